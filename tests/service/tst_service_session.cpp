// The service client on a real session: record-list JSON through the database driver, the
// start-up probe and the log-out notice of a data module, and yumbrelctl's service commands.
#include "dm.h"
#include "ini_file.h"
#include "record_json.h"
#include "service_client.h"
#include "service_double.h"
#include "ctl_run.h"
#include "test_database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace yb;
using yb::test::TestDatabase;

namespace {

using test::CtlRun;
using test::run_ctl;

} // namespace

// Each slot runs against the one test database built in initTestCase; the service tests start
// their own ServiceDouble, so each one gets its own port and its own recorded requests.
class TstServiceSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void records_to_json_writes_every_value_as_text();
    void page_to_json_takes_one_page();
    void session_probes_and_logs_out();
    void yumbrelctl_service_commands();

private:
    // Created once in initTestCase and used by every test through sql() and make_home(), so the
    // other slots depend on initTestCase succeeding.
    std::unique_ptr<TestDatabase> m_db;
};

void TstServiceSession::initTestCase() {
    m_db = std::make_unique<TestDatabase>(QStringLiteral("service"));
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    Sql s = m_db->sql();
    // json_case has one column of each kind the JSON writer must handle (int, text, decimal, date,
    // datetime, nullable text); school_config row 1 supplies the name, unit id and address that
    // later tests expect in the service requests.
    QVERIFY(test::exec_all(
        s,
        {QStringLiteral("create table json_case (id int, name varchar(50), price decimal(8,2), "
                        "day date, stamp datetime, note text null)"),
         QStringLiteral("insert into school_config (id, school_name, unitid, school_addr, city, user_type) "
                        "values (1, '阳光幼儿园', 'U100', '湖滨路1号', '杭州', '企业')")}));
    // The name is bound rather than written into the statement, so quotes, a backslash, CJK text,
    // CR/LF, a tab and a control character reach the table unchanged; note is null to check how a
    // null is written.
    QVERIFY(s.run(QStringLiteral("insert into json_case values (1, :A, 12.50, '2025-01-06', "
                                 "'2025-01-06 08:30:05', null)"),
                  {{QStringLiteral("A"), QStringLiteral("say \"hi\" \\ 好\r\n\t\x01")}}));
    // Row 2 covers empty text, a negative decimal, a null date and a datetime at exactly midnight.
    QVERIFY(s.run(
        QStringLiteral("insert into json_case values (2, '', -0.50, null, '2025-01-07 00:00:00', '')")));
}

void TstServiceSession::records_to_json_writes_every_value_as_text() {
    Sql s = m_db->sql();
    QSqlQuery q = s.query(QStringLiteral("select * from json_case order by id"));
    QVERIFY(s.ok());
    const QString json = records_to_json(q);
    QCOMPARE(json, QStringLiteral(
                       R"([{"id":"1","name":"say \"hi\" \\ 好\r\n\t\u0001","price":"12.5",)"
                       R"("day":"2025-01-06","stamp":"2025-01-06 08:30:05","note":""},)"
                       R"({"id":"2","name":"","price":"-0.5","day":"","stamp":"2025-01-07","note":""}])"));
    // It is valid JSON that gives the values back.
    QJsonParseError error;
    // Parsing the output back with Qt's own reader shows that the escaping gives the original name
    // back exactly.
    const QJsonArray rows = QJsonDocument::fromJson(json.toUtf8(), &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(rows[0].toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("say \"hi\" \\ 好\r\n\t\x01"));

    // An empty result and a query that was never executed both give "[]" and no error text.
    QSqlQuery none = s.query(QStringLiteral("select * from json_case where id < 0"));
    QCOMPARE(records_to_json(none), QStringLiteral("[]"));
    QSqlQuery closed(m_db->db());
    QCOMPARE(records_to_json(closed), QStringLiteral("[]"));
}

void TstServiceSession::page_to_json_takes_one_page() {
    Sql s = m_db->sql();
    QVERIFY(s.run(QStringLiteral("create table page_case (n int, k varchar(5))")));
    for (int i = 1; i <= 25; ++i)
        QVERIFY(s.run(QStringLiteral("insert into page_case values (:A, 'x')"), {{QStringLiteral("A"), i}}));
    // Pages are counted from zero: page 1 with size 10 over n = 1..25 starts at 11. The binds are
    // applied to the paged statement.
    const QString page = page_to_json(s, QStringLiteral("select n from page_case where k=:A order by n"), 10,
                                      1, {{QStringLiteral("A"), QStringLiteral("x")}});
    const QJsonArray rows = QJsonDocument::fromJson(page.toUtf8()).array();
    QCOMPARE(rows.size(), 10);
    QCOMPARE(rows.first().toObject().value(QStringLiteral("n")).toString(), QStringLiteral("11"));
    // Page 3 with size 10 would start at row 31, past the 25 rows, so the answer is an empty
    // array.
    QCOMPARE(page_to_json(s, QStringLiteral("select n from page_case order by n"), 10, 3),
             QStringLiteral("[]"));
    // A page larger than the table returns all 25 rows; counting '{' counts the row objects
    // because n holds only digits.
    QCOMPARE(page_to_json(s, QStringLiteral("select n from page_case order by n"), 10000, 0)
                 .count(QLatin1Char('{')),
             25);
}

void TstServiceSession::session_probes_and_logs_out() {
    ServiceDouble service;
    QVERIFY(service.start());

    // The [host] address replaces the default; the probe runs once the database is open.
    const QString home = m_db->make_home();
    // The URL is written with two leading blanks, and the comparison with base_url() below shows
    // the blanks are dropped when it is read.
    QVERIFY(IniFile(config_path(home))
                .write(QStringLiteral("host"), QStringLiteral("host"),
                       QStringLiteral("  ") + service.base_url()));
    TDM1 dm(home);
    std::shared_ptr<ServiceClient> client;
    // The hook captures client by reference so the test can inspect the client that the session
    // built during open_session.
    dm.probe_service = [&client](TDM1& d) {
        client = make_service_client(d);
        return yb::probe_service(*client);
    };
    QString message;
    QVERIFY2(dm.open_session(&message, {false, false}), qPrintable(message + dm.last_error));
    dm.refresh_session_settings();
    QCOMPARE(dm.service_base, service.base_url());
    // Exactly one "time" request shows the probe ran once while the session opened.
    QCOMPARE(service.requests(QStringLiteral("time")).size(), 1);
    QVERIFY(client && client->online());

    // unitname and unitid come from school_config row 1 seeded in initTestCase, localmac comes
    // from the session's machine data, and token_valid true shows a valid token went with the
    // request.
    login_out(*client, dm);
    const auto out = service.requests(QStringLiteral("login_out"));
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0].field(QStringLiteral("unitname")), QStringLiteral("阳光幼儿园"));
    QCOMPARE(out[0].field(QStringLiteral("unitid")), QStringLiteral("U100"));
    QCOMPARE(out[0].field(QStringLiteral("localmac")), dm.machine.local_mac);
    QCOMPARE(out[0].token_valid, std::optional<bool>(true));

    // A service that does not answer leaves the session offline, and nothing is sent on close.
    const int port = service.port();
    // The config still names the stopped port, so the second session probes an address that gives
    // no answer.
    service.stop();
    TDM1 offline(home);
    offline.probe_service = [&client](TDM1& d) {
        client = make_service_client(d);
        return yb::probe_service(*client);
    };
    // Opening the session still succeeds when the probe fails; only the client's online state is
    // false.
    QVERIFY(offline.open_session(&message, {false, false}));
    QVERIFY(!client->online());
    QCOMPARE(offline.service_base, QStringLiteral("http://127.0.0.1:%1/").arg(port));
    login_out(*client, offline);
}

void TstServiceSession::yumbrelctl_service_commands() {
    ServiceDouble service;
    QVERIFY(service.start());
    const QString home = m_db->make_home();
    QVERIFY(
        IniFile(config_path(home)).write(QStringLiteral("host"), QStringLiteral("host"), service.base_url()));

    // run_ctl runs yumbrelctl against this home's config; "service probe" prints the state and
    // base on stdout and exits 0 when online.
    CtlRun r = run_ctl(home, {QStringLiteral("service"), QStringLiteral("probe")});
    QCOMPARE(r.exit_code, 0);
    QCOMPARE(r.out, QStringLiteral("service: online\nbase: %1\n").arg(service.base_url()));

    // A small file with a CJK name is attached twice under the same array key, which checks that
    // each "@path" argument becomes its own file part and that the file name is kept.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("周报.pdf")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("%PDF");
    f.close();
    // The double answers upload_info with this msg tag; the command prints the HTTP status line
    // first and then the answer body.
    service.set_tag(QStringLiteral("upload_info"), QStringLiteral("msg"), QStringLiteral("已收到"));
    r = run_ctl(home,
                {QStringLiteral("service"), QStringLiteral("call"), QStringLiteral("upload_info"),
                 QStringLiteral("methode=称重法"), QStringLiteral("replist=3,"),
                 QStringLiteral("reports[]=@") + f.fileName(), QStringLiteral("reports[]=@") + f.fileName()});
    QCOMPARE(r.exit_code, 0);
    QCOMPARE(r.out, QStringLiteral("200\n<code>0</code>\n<msg>已收到</msg>\n"));
    const auto sent = service.requests(QStringLiteral("upload_info"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].field(QStringLiteral("unitname")), QStringLiteral("阳光幼儿园"));
    QCOMPARE(sent[0].field(QStringLiteral("person")), QString()); // nobody is logged in
    QCOMPARE(sent[0].field(QStringLiteral("methode")), QStringLiteral("称重法"));
    QCOMPARE(sent[0].token_valid, std::optional<bool>(true));
    QCOMPARE(sent[0].files(QStringLiteral("reports[]")).size(), 2);
    QCOMPARE(sent[0].files(QStringLiteral("reports[]"))[1].file_name, QStringLiteral("周报.pdf"));

    // The caller's values a window takes from the school's settings come from the database.
    r = run_ctl(home, {QStringLiteral("service"), QStringLiteral("call"),
                       QStringLiteral("school_baseinfo_update"), QStringLiteral("area=西湖区")});
    QCOMPARE(r.exit_code, 0);
    const auto update = service.requests(QStringLiteral("school_baseinfo_update"));
    // Only area was given on the command line; unitaddr is filled from school_config.school_addr.
    QCOMPARE(update[0].field(QStringLiteral("unitaddr")), QStringLiteral("湖滨路1号"));
    QCOMPARE(update[0].field(QStringLiteral("area")), QStringLiteral("西湖区"));

    // An error status is an answer; no answer at all is a failure.
    service.set_failure(QStringLiteral("getlist_info"), ServiceDouble::Failure::status_500);
    r = run_ctl(home, {QStringLiteral("service"), QStringLiteral("call"), QStringLiteral("getlist_info")});
    QCOMPARE(r.exit_code, 0);
    QVERIFY(r.out.startsWith(QStringLiteral("500\n")));
    // Exit code 2 differs from an answer (0) and from no answer (1).
    QCOMPARE(run_ctl(home, {QStringLiteral("service"), QStringLiteral("call"), QStringLiteral("login_out"),
                            QStringLiteral("token=1")})
                 .exit_code,
             2);
    service.stop();
    // With the double stopped there is no answer at all: exit code 1 and a message on stderr.
    r = run_ctl(home, {QStringLiteral("service"), QStringLiteral("call"), QStringLiteral("getlist_info")});
    QCOMPARE(r.exit_code, 1);
    QVERIFY(!r.err.isEmpty());
    r = run_ctl(home, {QStringLiteral("service"), QStringLiteral("probe")});
    QCOMPARE(r.exit_code, 1);
    // Even when offline, probe writes its state line to stdout.
    QVERIFY(r.out.startsWith(QStringLiteral("service: offline\n")));
}

QTEST_GUILESS_MAIN(TstServiceSession)
#include "tst_service_session.moc"
