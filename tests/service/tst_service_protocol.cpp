// The service protocol against the test double: the exact forms the program sends, tokens,
// answer tags, failures and how each action reports them, cookies, the online flag, time-outs.
#include "answer_text.h"
#include "clock.h"
#include "dm.h"
#include "service_actions.h"
#include "service_client.h"
#include "service_double.h"
#include "service_form.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace yb;
using Failure = ServiceDouble::Failure;

// Registered so that both failure enums can be columns in the data-driven tables below.
Q_DECLARE_METATYPE(ServiceDouble::Failure)
Q_DECLARE_METATYPE(yb::ServiceFailure)

namespace {

// One offset shared by the double and every client here. The report upload expects token 12 to
// arrive as 20192, so this offset is 20180.
const qint64 k_offset = ServiceDouble::default_token_offset();

// A fixed identity whose fields the tables below expect to see again in the posted parts, such as
// unit id U100.
ServiceIdentity school() {
    ServiceIdentity id;
    id.unit_name = QStringLiteral("阳光幼儿园");
    id.unit_id = QStringLiteral("U100");
    id.person = QStringLiteral("李医生");
    id.doctor = QStringLiteral("王芳");
    id.user_type = QStringLiteral("企业");
    id.city = QStringLiteral("杭州");
    id.app_version = QStringLiteral("3.0.70");
    id.db_version = QStringLiteral("70");
    id.machine.local_mac = QStringLiteral("00-11-22-33-44-55");
    id.machine.getemac = QStringLiteral("a1b2-c3d4-e5f6-0718");
    id.machine.uuidcat = QStringLiteral("123456");
    id.machine.osinfo = QStringLiteral("Debian GNU/Linux 12 (书虫)");
    return id;
}

QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

// Short time-outs: a double that never answers must not hold a test for long.
ServiceTimeouts short_timeouts() {
    // Every action time-out, and the plain client's connect and read time-outs, become 300 ms.
    ServiceTimeouts t;
    t.standard_ms = t.notice_ms = t.doctor_apply_ms = t.table_view_ms = 300;
    t.plain_connect_ms = t.plain_read_ms = 300;
    return t;
}

// One action with fixed inputs, by name, for the tables of cases.
ServiceReply run_action(ServiceClient& c, const QString& action, const QTemporaryDir& dir) {
    // Each action gets fixed inputs so the failures table can name it by string. The backup action
    // uploads a two-byte file written for the call.
    const ServiceIdentity id = school();
    if (action == QLatin1String("school_baseinfo_update"))
        return school_baseinfo_update(c, id, {});
    if (action == QLatin1String("upload_fulldata"))
        return upload_fulldata(c, id, write_file(dir, QStringLiteral("temp000.zip"), "PK"),
                               QStringLiteral("backup-2025-01-06-9-7.db"));
    if (action == QLatin1String("getlist_info"))
        return getlist_info(c, id);
    if (action == QLatin1String("food_event_report"))
        return food_event_report(c, id, {});
    if (action == QLatin1String("apply_new_doctor"))
        return apply_new_doctor(c, id, {});
    if (action == QLatin1String("download_paper_all"))
        return download_paper_all(c, id, QStringLiteral("2024-09-30 00:00:01"));
    if (action == QLatin1String("upload_food_info"))
        return upload_food_info(c, id, QStringLiteral("[]"), QStringLiteral("{\"data\":[]}"));
    if (action == QLatin1String("notice"))
        return fetch_notices(c, id, 0);
    // An unknown name aborts the whole run instead of letting a row pass unchecked.
    qFatal("no such action in the test: %s", qPrintable(action));
}

} // namespace

class TstServiceProtocol : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void answer_tag_data();
    void answer_tag();
    void answer_arrays();
    void form_body_layout();
    void report_upload_reaches_the_service_as_sent();
    void field_order_data();
    void field_order();
    void token_failure_stops_before_posting_data();
    void token_failure_stops_before_posting();
    void failures_data();
    void failures();
    void answers_are_decoded_per_endpoint();
    void notices_and_remote_tables();
    void cookies_are_shared_across_threads();
    void online_flag_transitions();
    void silent_service_times_out();

private:
    std::unique_ptr<ServiceDouble> m_double;
    std::unique_ptr<ServiceClient> m_client;
    QTemporaryDir m_dir;
};

// Runs before each test function. Each test gets a fresh double, so recorded requests, failures
// and tags never carry over, plus a client with the same offset.
void TstServiceProtocol::init() {
    m_double = std::make_unique<ServiceDouble>(k_offset);
    QString error;
    QVERIFY2(m_double->start(&error), qPrintable(error));
    m_client = std::make_unique<ServiceClient>(m_double->base_url(), k_offset);
}

// The client is released before the double it talks to. The clock override installed by
// field_order is removed so that later tests see the real clock.
void TstServiceProtocol::cleanup() {
    m_client.reset();
    m_double.reset();
    set_clock(nullptr);
}

// Each row is an answer text, a tag name and the value expected. Case is ignored in tag names, but
// the value keeps its own case.
void TstServiceProtocol::answer_tag_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "<code>0</code>"
                           << "code"
                           << "0";
    QTest::newRow("tags in capitals") << "<CODE>0</CODE>"
                                      << "code"
                                      << "0";
    QTest::newRow("name in capitals") << "x<code>0</code>"
                                      << "CODE"
                                      << "0";
    QTest::newRow("mixed case") << "<Code>0</cODE>"
                                << "code"
                                << "0";
    QTest::newRow("value keeps its case") << "<msg>Token Error</msg>"
                                          << "MSG"
                                          << "Token Error";
    // Only the first opening and closing pair counts.
    QTest::newRow("first pair wins") << "<code>1</code><code>2</code>"
                                     << "code"
                                     << "1";
    QTest::newRow("no closing tag") << "<code>0"
                                    << "code"
                                    << "";
    QTest::newRow("no opening tag") << "0</code>"
                                    << "code"
                                    << "";
    // A closing tag found before the opening one gives an empty value.
    QTest::newRow("closing before opening") << "</code><code>0</code>"
                                            << "code"
                                            << "";
    // "<codes>" does not match "code", so the longer tag is passed over and the later code tag is
    // found.
    QTest::newRow("longer tag name is another tag") << "<codes>9</codes><code>0</code>"
                                                    << "code"
                                                    << "0";
    QTest::newRow("empty value") << "<code></code>"
                                 << "code"
                                 << "";
    // Blanks, tabs, line ends and control characters are trimmed from both ends. The blank between
    // the two characters inside is kept.
    QTest::newRow("blanks and controls trimmed") << "<msg> \t\r\n 好 的\x01\x7f\n</msg>"
                                                 << "msg"
                                                 << "好 的";
    QTest::newRow("inner markup kept") << "<msg>a<b>c</b></msg>"
                                       << "msg"
                                       << "a<b>c</b>";
    // Lower-casing must not move positions: İ lower-cases to two characters.
    QTest::newRow("text before the tag") << "İİ好<unitname>阳光</unitname>"
                                         << "unitname"
                                         << "阳光";
}

void TstServiceProtocol::answer_tag() {
    QFETCH(QString, answer);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(yb::answer_tag(answer, name), value);
}

// answer_array parses the JSON inside a tag. The ok flag tells a broken array apart from an empty
// or absent one, since all three return an empty list.
void TstServiceProtocol::answer_arrays() {
    const QString answer = QStringLiteral(
        "<code>0</code><foods> [{\"SID\":\"7\",\"CNAME\":\"番茄炒蛋\"}] </foods><food_cat></food_cat>"
        "<bad>[{]</bad>");
    bool ok = false;
    // Blanks around the array inside the tag are accepted.
    const QJsonArray foods = answer_array(answer, QStringLiteral("foods"), &ok);
    QVERIFY(ok);
    QCOMPARE(foods.size(), 1);
    QCOMPARE(foods[0].toObject().value(QStringLiteral("CNAME")).toString(), QStringLiteral("番茄炒蛋"));
    // An empty or missing tag is an empty list; a broken one says so.
    QVERIFY(answer_array(answer, QStringLiteral("food_cat"), &ok).isEmpty() && ok);
    QVERIFY(answer_array(answer, QStringLiteral("missing"), &ok).isEmpty() && ok);
    QVERIFY(answer_array(answer, QStringLiteral("bad"), &ok).isEmpty() && !ok);
}

// A fixed boundary lets the whole body be compared byte for byte. Each part opens with --XYZ and
// CRLF, and the body closes with --XYZ--.
void TstServiceProtocol::form_body_layout() {
    Form form;
    // The third argument selects UTF-8 for the value. With false, as for unitid, each non-ASCII
    // character becomes '?', so U1好 is sent as U1?.
    form.add_field(QStringLiteral("action"), QStringLiteral("upload_info"), false);
    form.add_field(QStringLiteral("unitname"), QStringLiteral("阳光幼儿园"), true);
    form.add_field(QStringLiteral("unitid"), QStringLiteral("U1好"), false); // ASCII only
    // Only the last path component becomes the filename, and the .pdf extension gives
    // application/pdf. Other names get application/octet-stream.
    form.add_file(QStringLiteral("reports[]"), QStringLiteral("/tmp/export/2025-01-06-12.pdf"), "%PDF-1.4");
    // A quote in the file name is sent percent-encoded as %22, so it cannot end the quoted
    // filename. Binary content, zero byte included, passes through unchanged.
    form.add_file(QStringLiteral("reports[]"), QStringLiteral("a\"b.dat"), QByteArray("\x00\x01", 2));

    const QByteArray expected =
        "--XYZ\r\n"
        "Content-Disposition: form-data; name=\"action\"\r\n"
        "\r\n"
        "upload_info\r\n"
        "--XYZ\r\n"
        "Content-Disposition: form-data; name=\"unitname\"\r\n"
        "\r\n"
        "\xe9\x98\xb3\xe5\x85\x89\xe5\xb9\xbc\xe5\x84\xbf\xe5\x9b\xad\r\n"
        "--XYZ\r\n"
        "Content-Disposition: form-data; name=\"unitid\"\r\n"
        "\r\n"
        "U1?\r\n"
        "--XYZ\r\n"
        "Content-Disposition: form-data; name=\"reports[]\"; filename=\"2025-01-06-12.pdf\"\r\n"
        "Content-Type: application/pdf\r\n"
        "\r\n"
        "%PDF-1.4\r\n"
        "--XYZ\r\n"
        "Content-Disposition: form-data; name=\"reports[]\"; filename=\"a%22b.dat\"\r\n"
        "Content-Type: application/octet-stream\r\n"
        "\r\n" +
        QByteArray("\x00\x01", 2) +
        "\r\n"
        "--XYZ--\r\n";
    QCOMPARE(form.body("XYZ"), expected);
    QCOMPARE(Form::content_type("XYZ"), QByteArray("multipart/form-data; boundary=XYZ"));
    // Each call produces a new boundary.
    QVERIFY(Form::new_boundary() != Form::new_boundary());
}

void TstServiceProtocol::report_upload_reaches_the_service_as_sent() {
    // Token 12 is issued next, so the posted token should be 12 plus k_offset.
    m_double->set_next_token(12);
    const QString a = write_file(m_dir, QStringLiteral("2025-01-06-3.pdf"), "%PDF first");
    const QString b = write_file(m_dir, QStringLiteral("2025-01-06-1.pdf"), "%PDF second");
    ReportUpload upload{QStringLiteral("称重法"),
                        QStringLiteral("2025"),
                        QStringLiteral("1"),
                        QStringLiteral("2"),
                        QStringLiteral("2025-01-06"),
                        QStringLiteral("3,1,"),
                        {a, b}};
    const ServiceReply reply = upload_info(*m_client, school(), upload);
    QVERIFY2(reply.ok(), qPrintable(reply.error + reply.text));

    const auto all = m_double->requests();
    // Exactly two requests: the token fetch, then the form, with nothing in between.
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].key, QStringLiteral("gettoken")); // a fresh token right before the form
    const ServiceDouble::Request& r = all[1];
    QCOMPARE(r.path, QStringLiteral("food_service/upload_report.php"));
    // Twelve field parts in a fixed order, the token last among them, then one file part per
    // report under the repeated name reports[].
    QCOMPARE(r.part_names(),
             QStringList({"action", "unitname", "methode", "person", "doctor", "unitid", "year", "month",
                          "week", "periods", "replist", "token", "reports[]", "reports[]"}));
    QCOMPARE(r.field(QStringLiteral("token")), QStringLiteral("20192")); // 12 + the offset
    QCOMPARE(r.token_valid, std::optional<bool>(true));
    // Indexes 1, 2 and 4 are unit name, method and doctor, compared as UTF-8 bytes.
    QCOMPARE(r.parts[1].content, QStringLiteral("阳光幼儿园").toUtf8());
    QCOMPARE(r.parts[2].content, QStringLiteral("称重法").toUtf8());
    QCOMPARE(r.parts[4].content, QStringLiteral("王芳").toUtf8());
    // Indexes 0 to 11 are the twelve fields counted in the part names above.
    for (int i = 0; i < 12; ++i) {
        QVERIFY(!r.parts[i].is_file());
        QVERIFY(r.parts[i].content_type.isEmpty()); // field parts carry no Content-Type line
    }
    const auto files = r.files(QStringLiteral("reports[]"));
    QCOMPARE(files.size(), 2);
    // Files arrive in the order listed, 3 before 1, not sorted by name.
    QCOMPARE(files[0].file_name, QStringLiteral("2025-01-06-3.pdf"));
    QCOMPARE(files[0].content, QByteArray("%PDF first"));
    QCOMPARE(files[0].content_type, QByteArray("application/pdf"));
    QCOMPARE(files[1].file_name, QStringLiteral("2025-01-06-1.pdf"));
    QCOMPARE(files[1].content, QByteArray("%PDF second"));

    QCOMPARE(r.header("User-Agent"),
             QByteArray("User-Agent: Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1; 360SE)"));
    QCOMPARE(r.header("Connection"), QByteArray("close"));
    QCOMPARE(r.header("Accept-Charset"), QByteArray("utf8"));
    QCOMPARE(r.header("Content-Encoding"), QByteArray("utf8"));
    // The form goes without an Expect header.
    QVERIFY(r.header("Expect").isEmpty());
    QVERIFY(r.content_type.startsWith("multipart/form-data; boundary="));

    // A file that cannot be read stops the action before anything is sent.
    m_double->clear_requests();
    upload.files = {a, m_dir.filePath(QStringLiteral("missing.pdf"))};
    // The unreadable file stops the action before even the token request, so the double records
    // nothing.
    QCOMPARE(upload_info(*m_client, school(), upload).failure, ServiceFailure::file);
    QVERIFY(m_double->requests().isEmpty());
}

// Each row names an action, the exact part names in order and the value expected at each position.
// "*" marks a value that is not compared, such as the token.
void TstServiceProtocol::field_order_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    // Values checked where they are not the table's plain session values.
    QTest::newRow("token before action")
        << "download_paper_all" << QStringList{"token", "action", "unitid", "version", "last_download"}
        << QStringList{"*", "download_paper_all", "U100", "20251009", "2024-09-30 00:00:01"};
    // This action posts no token and puts count and unitid before action. Each input pair becomes
    // json_N and sid_N, numbered from 1.
    QTest::newRow("count and unit before action, no token")
        << "upload_food_paper"
        << QStringList{"count", "unitid", "action", "json_1", "sid_1", "json_2", "sid_2"}
        << QStringList{"2", "U100", "upload_food_paper", "{\"main\": []}", "41", "{\"名\":1}", "42"};
    QTest::newRow("machine identity and fixed account type")
        << "school_baseinfo_update"
        << QStringList{"action",  "person",      "unitid",     "token",    "unitname", "unitaddr",
                       "street",  "manager_mob", "getemac",    "locmac",   "uuidcat",  "osinfo",
                       "manager", "manager_tel", "doctor_mob", "ent_type", "city",     "area"}
        << QStringList{"school_baseinfo_update",
                       "李医生",
                       "U100",
                       "*",
                       "阳光幼儿园",
                       "湖滨路1号",
                       "湖滨街道",
                       "13900000000",
                       "a1b2-c3d4-e5f6-0718",
                       "00-11-22-33-44-55",
                       "123456",
                       "Debian GNU/Linux 12 (书虫)",
                       "张园长",
                       "0571-8888",
                       "13800000000",
                       "企业",
                       "杭州",
                       "西湖区"};
    // applydate is today's date, taken from the clock that field_order fixes, so the expected
    // value is that fixed day.
    QTest::newRow("today's date") << "apply_new_doctor"
                                  << QStringList{"action", "unit_id", "unit_name", "cname",
                                                 "csex",   "ctel",    "cinfo",     "applydate"}
                                  << QStringList{
                                         "apply_new_doctor", "U100",        "阳光幼儿园", "赵敏", "女",
                                         "13700000000",      "<p>简历</p>", "2025-03-04"};
}

void TstServiceProtocol::field_order() {
    QFETCH(QString, action);
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    // Fixing the clock makes applydate predictable; cleanup removes the override.
    FixedClock fixed(QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
    set_clock(&fixed);
    const ServiceIdentity id = school();
    ServiceReply reply;
    if (action == QLatin1String("download_paper_all")) {
        reply = download_paper_all(*m_client, id, QStringLiteral("2024-09-30 00:00:01"));
    } else if (action == QLatin1String("upload_food_paper")) {
        reply = upload_food_paper(*m_client, id,
                                  {{QStringLiteral("41"), QStringLiteral("{\"main\": []}")},
                                   {QStringLiteral("42"), QStringLiteral("{\"名\":1}")}});
    } else if (action == QLatin1String("school_baseinfo_update")) {
        SchoolBaseInfo info{QStringLiteral("湖滨路1号"),   QStringLiteral("湖滨街道"),
                            QStringLiteral("13900000000"), QStringLiteral("张园长"),
                            QStringLiteral("0571-8888"),   QStringLiteral("13800000000"),
                            QStringLiteral("杭州"),        QStringLiteral("西湖区")};
        reply = school_baseinfo_update(*m_client, id, info);
    } else {
        // The last branch serves the apply_new_doctor row.
        reply = apply_new_doctor(*m_client, id,
                                 {QStringLiteral("赵敏"), QStringLiteral("女"), QStringLiteral("13700000000"),
                                  QStringLiteral("<p>简历</p>")});
    }
    QVERIFY2(reply.ok(), qPrintable(reply.error + reply.text));
    const auto posted = m_double->requests(action);
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted[0].part_names(), names);
    // Values are compared by position, so a row's names and values must have the same length.
    for (int i = 0; i < names.size(); ++i)
        if (values[i] != QLatin1String("*"))
            QCOMPARE(posted[0].parts[i].text(), values[i]);
    // An action that posts a token must have fetched exactly one; an action that posts none must
    // have fetched none.
    const bool carries_token = names.contains(QStringLiteral("token"));
    QCOMPARE(m_double->requests(QStringLiteral("gettoken")).size(), carries_token ? 1 : 0);
}

// Three ways to lose the token: a body that is no integer, an HTTP 500, or no service listening at
// all.
void TstServiceProtocol::token_failure_stops_before_posting_data() {
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<bool>("service_down");
    QTest::newRow("body not an integer") << Failure::not_integer << false;
    QTest::newRow("error status") << Failure::status_500 << false;
    QTest::newRow("no service") << Failure::none << true;
}

void TstServiceProtocol::token_failure_stops_before_posting() {
    QFETCH(Failure, failure);
    QFETCH(bool, service_down);
    m_double->set_failure(QStringLiteral("gettoken"), failure);
    // Stopping the double makes the connection itself fail, not just the answer.
    if (service_down)
        m_double->stop();

    // A window action reports the network error and leaves the online flag alone.
    const ServiceReply window = school_baseinfo_update(*m_client, school(), {});
    QCOMPARE(window.failure, ServiceFailure::token);
    QVERIFY(window.message.startsWith(QStringLiteral("网络错误: ")));
    // The prefix 网络错误 plus colon and blank is 6 characters, so a size above 6 shows that a reason
    // follows it.
    QVERIFY(window.message.size() > 6);
    QVERIFY(m_client->online());
    // A background thread's failed token request makes the session offline.
    const ServiceReply background = download_paper_all(*m_client, school(), QStringLiteral("2024-09-30"));
    QCOMPARE(background.failure, ServiceFailure::token);
    // The background action's message stays empty; only the offline flag records the failure.
    QVERIFY(background.message.isEmpty());
    QVERIFY(!m_client->online());

    // Every recorded request is a GET, so no form was posted after the token failed.
    for (const auto& r : m_double->requests())
        QCOMPARE(r.method, QStringLiteral("GET"));
}

// Each row gives the action, the simulated failure, an optional answer tag to override, the
// failure kind and the exact message. An empty message means the action shows nothing itself and
// leaves that to its caller.
void TstServiceProtocol::failures_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("tag_value");
    QTest::addColumn<ServiceFailure>("kind");
    QTest::addColumn<QString>("message");
    const QString none;
    QTest::newRow("settings: wrong code names the school from the answer")
        << "school_baseinfo_update" << Failure::wrong_code << none << none << ServiceFailure::answer
        << "编号: U100 名称:  阳光幼儿园 变更失败!!!";
    // With unclosed tags, the values read from the answer are empty, which leaves blanks in the
    // message.
    QTest::newRow("settings: no closing tags mean an empty code")
        << "school_baseinfo_update" << Failure::no_closing_tag << none << none << ServiceFailure::answer
        << "编号:  名称:   变更失败!!!";
    QTest::newRow("settings: error status is a network error")
        << "school_baseinfo_update" << Failure::status_500 << none << none << ServiceFailure::transport
        << "网络错误: 服务器错误 (HTTP 500)";
    QTest::newRow("backup: wrong code shows the whole answer")
        << "upload_fulldata" << Failure::wrong_code << none << none << ServiceFailure::answer
        << "错误:<code>1</code>\n";
    QTest::newRow("backup: error status") << "upload_fulldata" << Failure::status_500 << none << none
                                          << ServiceFailure::transport << "错误:服务器错误 (HTTP 500)";
    // A redirect status counts as a failed list, with no message.
    QTest::newRow("list needs HTTP 200 whatever the code")
        << "getlist_info" << Failure::status_302 << none << none << ServiceFailure::status << "";
    // The code must be exactly "OK"; "ok!" fails without a message.
    QTest::newRow("event: OK is success") << "food_event_report" << Failure::none << "code"
                                          << "OK" << ServiceFailure::none << "";
    QTest::newRow("event: other codes fail silently") << "food_event_report" << Failure::none << "code"
                                                      << "ok!" << ServiceFailure::answer << "";
    QTest::newRow("dish upload: transport error left to the window")
        << "upload_food_info" << Failure::status_500 << none << none << ServiceFailure::transport << "";
    QTest::newRow("doctor application: transport error")
        << "apply_new_doctor" << Failure::status_500 << none << none << ServiceFailure::transport
        << "发生错误: 服务器错误 (HTTP 500)";
    QTest::newRow("doctor application: refused") << "apply_new_doctor" << Failure::none << "CODE"
                                                 << "3" << ServiceFailure::answer << "";
}

void TstServiceProtocol::failures() {
    QFETCH(QString, action);
    QFETCH(Failure, failure);
    QFETCH(QString, tag);
    QFETCH(QString, tag_value);
    QFETCH(ServiceFailure, kind);
    QFETCH(QString, message);
    // Rows that only override a tag set Failure::none here.
    m_double->set_failure(action, failure);
    if (!tag.isEmpty())
        m_double->set_tag(action, tag, tag_value);
    const ServiceReply reply = run_action(*m_client, action, m_dir);
    QCOMPARE(reply.failure, kind);
    QCOMPARE(reply.message, message);
    // Each action sends exactly one request under its own name whatever the failure, so none
    // retries.
    QCOMPARE(m_double->requests(action).size(), 1);
    QVERIFY(m_client->online()); // window actions never change the flag
}

void TstServiceProtocol::answers_are_decoded_per_endpoint() {
    // "school/action.php" answers in the service's code page, taken as received.
    m_double->set_tag(QStringLiteral("query_new_doctor"), QStringLiteral("state"), QStringLiteral("通过"));
    m_double->set_tag(QStringLiteral("query_new_doctor"), QStringLiteral("sdate"),
                      QStringLiteral("2025-01-08"));
    const ServiceReply doctor = query_new_doctor(*m_client, school(), QStringLiteral("88"));
    QVERIFY(doctor.ok());
    QCOMPARE(doctor.tag(QStringLiteral("state")), QStringLiteral("通过"));
    // serv_id was never set on the double, so its 88 comes from the value the request sent.
    QCOMPARE(doctor.tag(QStringLiteral("serv_id")), QStringLiteral("88"));
    QCOMPARE(m_double->requests(QStringLiteral("query_new_doctor"))[0].part_names(),
             QStringList({"action", "unit_id", "serv_id"}));

    const ServiceReply applied = apply_new_doctor(*m_client, school(), {});
    // The double's default answer gives result 0 and carries a non-empty id.
    QCOMPARE(doctor_application_result(applied), 0);
    QVERIFY(!applied.tag(QStringLiteral("id")).isEmpty());
    // The application's time-outs stay on the shared client.
    QCOMPARE(m_client->action_profile().read_timeout_ms, m_client->timeouts().doctor_apply_ms);

    // The other endpoints answer in UTF-8.
    m_double->set_tag(QStringLiteral("getlist_info"), QStringLiteral("paper_modal_list"),
                      QStringLiteral("[{\"id\":\"5\",\"memo\":\"春季食谱\"}]"));
    // The list arrives as JSON inside a tag, read with array() from the reply.
    const ServiceReply list = getlist_info(*m_client, school());
    QVERIFY(list.ok());
    QCOMPARE(
        list.array(QStringLiteral("paper_modal_list"))[0].toObject().value(QStringLiteral("memo")).toString(),
        QStringLiteral("春季食谱"));

    m_double->set_tag(QStringLiteral("query_max_upload_food_paper"), QStringLiteral("last_sid"),
                      QStringLiteral("x"));
    // A last_sid that is no number reads as 0, while "37" reads as 37.
    QCOMPARE(last_sid(query_max_upload_food_paper(*m_client, school())), 0); // not a number: 0
    m_double->set_tag(QStringLiteral("query_max_upload_food_paper"), QStringLiteral("last_sid"),
                      QStringLiteral("37"));
    QCOMPARE(last_sid(query_max_upload_food_paper(*m_client, school())), 37);
}

void TstServiceProtocol::notices_and_remote_tables() {
    QJsonArray notices;
    notices.append(QJsonObject{{"id", "8"}, {"title", "寒假通知"}, {"catalog", "系统"}});
    notices.append(QJsonObject{{"id", "9"}, {"title", "升级"}, {"catalog", "系统"}});
    m_double->set_notices(notices);
    const ServiceReply n = fetch_notices(*m_client, school(), 7);
    QVERIFY(n.ok());
    QCOMPARE(json_array(n.text), notices);
    const auto sent = m_double->requests(QStringLiteral("notice"));
    // maxid carries the number passed to fetch_notices, 7, and M carries the identity's user type.
    QCOMPARE(sent[0].part_names(), QStringList({"action", "unitid", "maxid", "M"}));
    QCOMPARE(sent[0].field(QStringLiteral("action")), QStringLiteral("apply_new_doctor"));
    QCOMPARE(sent[0].field(QStringLiteral("maxid")), QStringLiteral("7"));
    QCOMPARE(sent[0].field(QStringLiteral("M")), QStringLiteral("企业"));

    QJsonArray rows;
    for (int i = 1; i <= 45; ++i)
        rows.append(QJsonObject{{"id", QString::number(i)}, {"catalog", i % 2 ? "饮食" : "保健"}});
    m_double->set_table(QStringLiteral("help_article"), rows);
    const TableViewToken token = table_view_token(*m_client);
    QVERIFY(token.ok);
    const QString sql =
        QStringLiteral(" select id,catalog  FROM  help_article where 1=1  and   catalog = '饮食' ");
    // One token serves every page of a view.
    ServiceReply page = table_select(*m_client, token.body, sql, 2, 20);
    QVERIFY2(page.ok(), qPrintable(page.error + page.text));
    // total_record counts all 23 matches. Page 2 of 20 holds matches 21 to 23: three rows, the
    // first being id 41, the 21st odd number.
    QCOMPARE(page.total_record, QStringLiteral("23"));
    QCOMPARE(json_array(page.text).size(), 3);
    QCOMPARE(json_array(page.text)[0].toObject().value(QStringLiteral("id")).toString(),
             QStringLiteral("41"));
    page = table_select(*m_client, token.body, sql, 1, 20);
    QCOMPARE(json_array(page.text).size(), 20);
    const auto selects = m_double->requests(QStringLiteral("select"));
    QCOMPARE(selects.size(), 2);
    QCOMPARE(selects[1].part_names(), QStringList({"token", "action", "sql", "pageno", "pagenums"}));
    QCOMPARE(selects[1].token_valid, std::optional<bool>(true));
    // Table selects ask for gbk, where the report upload asked for utf8.
    QCOMPARE(selects[1].header("Accept-Charset"), QByteArray("gbk"));
    // A view without a usable token fails when it loads a page.
    QCOMPARE(table_select(*m_client, "<html>", sql, 1, 20).failure, ServiceFailure::token);
}

void TstServiceProtocol::cookies_are_shared_across_threads() {
    // The double sets a session cookie in its answers.
    m_double->set_cookie("PHPSESSID=abc123; Path=/");
    bool probed = false;
    bool listed = false;
    // The probe runs on its own thread and receives the cookie there.
    std::thread first([&] { probed = probe_service(*m_client); });
    first.join();
    QVERIFY(probed);
    m_double->clear_requests();
    // A second thread: after the clear above, its two requests are this action's token fetch and
    // form.
    std::thread second([&] { listed = getlist_info(*m_client, school()).ok(); });
    second.join();
    QVERIFY(listed);
    const auto requests = m_double->requests();
    QCOMPARE(requests.size(), 2);
    // The other thread's very first request already carries the cookie.
    QCOMPARE(requests[0].header("Cookie"), QByteArray("PHPSESSID=abc123"));
    QCOMPARE(requests[1].header("Cookie"), QByteArray("PHPSESSID=abc123"));

    // The backup upload's plain client has none of the standard settings, cookies included.
    m_double->clear_requests();
    // upload_fulldata goes through the backup's plain client, whose requests are checked below.
    QVERIFY(run_action(*m_client, QStringLiteral("upload_fulldata"), m_dir).ok());
    for (const auto& r : m_double->requests()) {
        QVERIFY(r.header("Cookie").isEmpty());
        QVERIFY(r.header("User-Agent").isEmpty());
    }
}

void TstServiceProtocol::online_flag_transitions() {
    QTemporaryDir home;
    TDM1 dm(home.path());
    dm.service_base = m_double->base_url();
    dm.school_name = QStringLiteral("阳光幼儿园");
    dm.unit_id = QStringLiteral("U100");
    dm.machine.local_mac = QStringLiteral("00-11-22-33-44-55");

    // make_service_client builds the client from the settings' service address.
    const std::shared_ptr<ServiceClient> client = make_service_client(dm);
    QVERIFY(yb::probe_service(*client));
    QVERIFY(client->online());
    // The probe costs one "time" request.
    QCOMPARE(m_double->requests(QStringLiteral("time")).size(), 1);
    login_out(*client, dm);
    const auto out = m_double->requests(QStringLiteral("login_out"));
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0].part_names(),
             QStringList({"action", "token", "unitname", "unitid", "localmac", "period"}));
    QCOMPARE(out[0].field(QStringLiteral("period")), QStringLiteral("0")); // whole seconds since the start
    QCOMPARE(out[0].field(QStringLiteral("localmac")), QStringLiteral("00-11-22-33-44-55"));

    // While offline the log-out notice is not sent.
    client->set_online(false);
    // With the flag off, login_out sends nothing, so the count stays at 1.
    login_out(*client, dm);
    QCOMPARE(m_double->requests(QStringLiteral("login_out")).size(), 1);

    // A remote table view's token request brings the session back online, a failed one not.
    QVERIFY(table_view_token(*client).ok);
    QVERIFY(client->online());
    // The notice thread: a broken notice answer, then a failed probe, make it offline.
    m_double->set_failure(QStringLiteral("notice"), Failure::wrong_code);
    QCOMPARE(fetch_notices(*client, ServiceIdentity::from(dm), 0).failure, ServiceFailure::answer);
    QVERIFY(!client->online());
    client->set_online(true);
    m_double->set_failure(QStringLiteral("gettoken"), Failure::not_integer);
    QVERIFY(notice_probe(*client)); // the probe needs an answer, not a number
    // Once the double stops, the probe fails and clears the flag.
    m_double->stop();
    QVERIFY(!notice_probe(*client));
    QVERIFY(!client->online());
    // The flag is set back before each step, so each failure is shown to clear it on its own.
    client->set_online(true);
    QVERIFY(!table_view_token(*client).ok);
    QVERIFY(!client->online());
    // With the double stopped, the plain probe fails too.
    QVERIFY(!yb::probe_service(*client));
}

void TstServiceProtocol::silent_service_times_out() {
    // A client with 300 ms time-outs, against a double that holds each hanging answer for up to
    // 20000 ms. A quick failure therefore shows the client gave up, not the double.
    ServiceClient client(m_double->base_url(), k_offset, short_timeouts());
    m_double->set_hang_limit_ms(20000);
    QElapsedTimer timer;

    // The token request hangs.
    m_double->set_failure(QStringLiteral("gettoken"), Failure::hang);
    timer.start();
    ServiceReply r = getlist_info(client, school());
    QCOMPARE(r.failure, ServiceFailure::token);
    QCOMPARE(r.error, QStringLiteral("连接超时")); // the user's words; the library's are logged
    // 5000 ms leaves room for a 300 ms time-out plus slack, far below the 20000 ms the double
    // would wait.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));

    // The answer to the form hangs; the plain client of the backup gives up as well.
    m_double->set_failure(QStringLiteral("gettoken"), Failure::none);
    // The token now comes back, so only the form's answer hangs and the list fails as transport,
    // not token.
    m_double->set_failure(QStringLiteral("getlist_info"), Failure::hang);
    m_double->set_failure(QStringLiteral("upload_fulldata"), Failure::hang);
    timer.restart();
    r = getlist_info(client, school());
    QCOMPARE(r.failure, ServiceFailure::transport);
    r = run_action(client, QStringLiteral("upload_fulldata"), m_dir);
    QCOMPARE(r.failure, ServiceFailure::transport);
    // The backup's error message starts with 错误:, as in the failures table.
    QVERIFY(r.message.startsWith(QStringLiteral("错误:")));
    // Both hangs together must end within 8000 ms, again well below the double's 20000 ms.
    QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TstServiceProtocol)
#include "tst_service_protocol.moc"
