// The notice run against the service double: the pending doctor application and its decision,
// the notices fetched incrementally, failures that make the session offline (or not); the report
// through the notice centre with the pop-up and the notice list; yumbrelctl's notice and remote
// table commands.
#include "ctl_run.h"
#include "dm.h"
#include "ini_file.h"
#include "notice_job.h"
#include "notice_windows.h"
#include "press.h"
#include "record_grid.h"
#include "scripted_prompt.h"
#include "service_client.h"
#include "service_double.h"
#include "test_database.h"
#include "worker.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// Builds one notice as the double returns it, with the catalog and author fixed; a test removes id
// to get a notice without one.
QJsonObject notice(int id, const QString& title, const QString& sdate) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("catalog"), QStringLiteral("系统")},
            {QStringLiteral("author"), QStringLiteral("平台")},
            {QStringLiteral("sdate"), sdate}};
}

// Starts the service double and a client for it; log collects the lines the notice run writes.
struct Fixture : SessionFixture {
    ServiceDouble service;
    std::shared_ptr<ServiceClient> client;
    QStringList log;

    explicit Fixture(const QString& tag)
        : SessionFixture(tag) {
        QString error;
        if (!service.start(&error))
            qWarning("double: %s", qPrintable(error));
        client = std::make_shared<ServiceClient>(service.base_url(), service.token_offset());
    }
    // Opens the session, writes the school row (doctor 王医生, mobile 13800000000, sex 女, user type
    // 企业) and any doctor rows, and returns exec_all's result.
    bool open(const QString& doctor_rows = {}) {
        if (!open_session())
            return false;
        QStringList statements{QStringLiteral(
            "insert into school_config (id, unitid, school_name, doctor, doctor_mob, doctor_sex, user_type) "
            "values (1, 'U100', '阳光幼儿园', '王医生', '13800000000', '女', '企业')")};
        // doctor_rows is the text of a VALUES list such as "(9, '李医生', …)", added after a fixed
        // insert prefix.
        if (!doctor_rows.isEmpty())
            statements << QStringLiteral("insert into doctor (id, cname, sex, tel, serv_id, state) values ") +
                              doctor_rows;
        return test::exec_all(s, statements);
    }
    // Runs the notice steps at once on the fixture's own session; each (processed, count) report
    // is appended when a list is given, and every log line goes into log.
    NoticeRun run(QList<std::pair<bool, int>>* reports = nullptr) {
        return run_notice_steps(
            *client, s,
            [reports](bool processed, int count) {
                if (reports)
                    reports->append({processed, count});
            },
            [this](const QString& line) { log << line; });
    }
};

} // namespace

class TstNotices : public QObject {
    Q_OBJECT
private slots:
    void doctor_decision_data();
    void doctor_decision();
    void notices_are_fetched_incrementally();
    void failures_data();
    void failures();
    void standalone_sends_nothing();
    void notice_centre_reports_on_the_main_thread();
    void a_backup_holds_the_notice_run();
    void notice_list_and_pop_up();
    void command_line();
};

// Only an answer for S9, the newest pending row, whose state is 通过 or 否决 is processed; 申请, an
// unknown 审核中, or an answer for S7 all leave the row at 申请, and only an approval makes 李医生 the
// school's doctor.
void TstNotices::doctor_decision_data() {
    QTest::addColumn<QString>("answer_serv_id");
    QTest::addColumn<QString>("answer_state");
    QTest::addColumn<QString>("row_state"); // the pending row afterwards
    QTest::addColumn<QString>("school_doctor");
    QTest::addColumn<bool>("processed");
    QTest::newRow("approved") << "S9" << QStringLiteral("通过") << QStringLiteral("通过")
                              << QStringLiteral("李医生") << true;
    QTest::newRow("rejected") << "S9" << QStringLiteral("否决") << QStringLiteral("否决")
                              << QStringLiteral("王医生") << true;
    QTest::newRow("still pending") << "S9" << QStringLiteral("申请") << QStringLiteral("申请")
                                   << QStringLiteral("王医生") << false;
    QTest::newRow("unknown state") << "S9" << QStringLiteral("审核中") << QStringLiteral("申请")
                                   << QStringLiteral("王医生") << false;
    QTest::newRow("another application")
        << "S7" << QStringLiteral("通过") << QStringLiteral("申请") << QStringLiteral("王医生") << false;
}

void TstNotices::doctor_decision() {
    QFETCH(QString, answer_serv_id);
    QFETCH(QString, answer_state);
    QFETCH(QString, row_state);
    QFETCH(QString, school_doctor);
    QFETCH(bool, processed);
    Fixture f(QStringLiteral("doctor"));
    // An older pending row (7) and the newest one (9): only the newest is asked about.
    QVERIFY(f.open(QStringLiteral("(1, '王医生', '女', '13800000000', '', '录入'), "
                                  "(7, '赵医生', '男', '13700000000', 'S7', '申请'), "
                                  "(9, '李医生', '男', '13900000000', 'S9', '申请')")));
    // These tags set the fields of the double's query_new_doctor answer.
    f.service.set_tag(QStringLiteral("query_new_doctor"), QStringLiteral("serv_id"), answer_serv_id);
    f.service.set_tag(QStringLiteral("query_new_doctor"), QStringLiteral("state"), answer_state);
    f.service.set_tag(QStringLiteral("query_new_doctor"), QStringLiteral("sdate"),
                      QStringLiteral("2025-03-04 10:20:30"));

    QList<std::pair<bool, int>> reports;
    const NoticeRun r = f.run(&reports);
    QVERIFY2(r.ok(), qPrintable(r.error));
    const auto asked = f.service.requests(QStringLiteral("query_new_doctor"));
    QCOMPARE(asked.size(), 1);
    // The query names only the newest pending application, by its serv_id.
    QCOMPARE(asked[0].part_names(), (QStringList{"action", "unit_id", "serv_id"}));
    QCOMPARE(asked[0].field(QStringLiteral("unit_id")), QStringLiteral("U100"));
    QCOMPARE(asked[0].field(QStringLiteral("serv_id")), QStringLiteral("S9"));
    // The request asks for the connection to be closed after the answer.
    QCOMPARE(asked[0].header("Connection"), QByteArray("close"));

    QCOMPARE(f.one(QStringLiteral("select state from doctor where id = 9")), row_state);
    // Row 7, the older pending application, is never touched, whatever the answer says.
    QCOMPARE(f.one(QStringLiteral("select state from doctor where id = 7")), QStringLiteral("申请"));
    QCOMPARE(f.one(QStringLiteral("select doctor from school_config")), school_doctor);
    QCOMPARE(r.doctor_processed, processed);
    QCOMPARE(r.doctor_state, row_state);
    // When processed, s_date takes the answer's sdate, and the first report is (true, 0) for the
    // doctor step.
    if (processed) {
        QCOMPARE(
            f.one(QStringLiteral("select date_format(s_date, '%Y-%m-%d %H:%i:%s') from doctor where id = 9")),
            QStringLiteral("2025-03-04 10:20:30"));
        QCOMPARE(reports.first(), (std::pair<bool, int>{true, 0}));
    }
    // On approval the school's mobile and sex are copied from row 9; for the S7 answer, with 通过
    // but not processed, they stay 13800000000 and 女.
    if (answer_state == QStringLiteral("通过")) {
        QCOMPARE(f.one(QStringLiteral("select concat(doctor_mob, doctor_sex) from school_config")),
                 processed ? QStringLiteral("13900000000男") : QStringLiteral("13800000000女"));
    }
    // The notices follow the doctor step in every case.
    QCOMPARE(f.service.requests(QStringLiteral("notice")).size(), 1);
    // The notice step reports last, with a count of 0, since no notices were set on the double.
    QCOMPARE(reports.last(), (std::pair<bool, int>{false, 0}));
}

void TstNotices::notices_are_fetched_incrementally() {
    Fixture f(QStringLiteral("notices"));
    QVERIFY(f.open());
    const QString long_title(250, QChar(0x901A)); // "通" 250 times: longer than the column
    QJsonObject no_id = notice(0, QStringLiteral("没有编号"), QStringLiteral("2025-03-01"));
    no_id.remove(QStringLiteral("id"));
    f.service.set_notices({notice(3, QStringLiteral("寒假放假通知"), QStringLiteral("2025-01-10 08:00:00")),
                           notice(5, long_title, QStringLiteral("2025-02-01 08:00:00")), no_id});
    QList<std::pair<bool, int>> reports;
    NoticeRun r = f.run(&reports);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // No application pending: the service is not asked about one.
    QVERIFY(f.service.requests(QStringLiteral("query_new_doctor")).isEmpty());
    auto sent = f.service.requests(QStringLiteral("notice"));
    QCOMPARE(sent.size(), 1);
    // maxid is 0 while system_notice is empty, and M carries the school's user type 企业.
    QCOMPARE(sent[0].part_names(), (QStringList{"action", "unitid", "maxid", "M"}));
    QCOMPARE(sent[0].field(QStringLiteral("action")), QStringLiteral("apply_new_doctor"));
    QCOMPARE(sent[0].field(QStringLiteral("maxid")), QStringLiteral("0"));
    QCOMPARE(sent[0].field(QStringLiteral("M")), QStringLiteral("企业"));
    // The notice without an id is left out (and logged); the long title is cut to its column.
    QCOMPARE(r.new_notices, 2);
    // A single report: with nothing pending, the doctor step reports nothing.
    QCOMPARE(reports, (QList<std::pair<bool, int>>{{false, 2}}));
    QCOMPARE(f.one(QStringLiteral("select group_concat(id order by id) from system_notice")),
             QStringLiteral("3,5"));
    // The 250-character title is stored cut to 200 characters.
    QCOMPARE(f.one(QStringLiteral("select char_length(title) from system_notice where id = 5")),
             QStringLiteral("200"));
    // The test pins only the number of log lines, not what they say.
    QCOMPARE(f.log.size(), 2);

    // The next run asks for what is newer than the newest stored notice; a notice sent again
    // replaces its row.
    f.service.clear_requests();
    f.service.set_notices({notice(5, QStringLiteral("更正"), QStringLiteral("2025-02-01 08:00:00")),
                           notice(6, QStringLiteral("开学通知"), QStringLiteral("2025-02-20 08:00:00"))});
    r = f.run();
    QVERIFY(r.ok());
    // maxid is the highest stored id: from 3 and 5 it is 5.
    QCOMPARE(f.service.requests(QStringLiteral("notice"))[0].field(QStringLiteral("maxid")),
             QStringLiteral("5"));
    // Only 6 counts as new, while 5 overwrites its row, so the table holds 3, 5 and 6.
    QCOMPARE(r.new_notices, 1);
    QCOMPARE(f.one(QStringLiteral("select count(*) from system_notice")), QStringLiteral("3"));
}

void TstNotices::failures_data() {
    // key names the request whose answer fails; stop is the step the run ends at, online the
    // client's state afterwards, and notices_asked whether the notice request was still sent.
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("stop");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("notices_asked");
    using F = ServiceDouble::Failure;
    // A failed token probe takes the session offline before anything else; a failed doctor query
    // stops the run but keeps the session online; a failed notice fetch takes it offline.
    QTest::newRow("probe") << "gettoken" << int(F::status_500) << int(NoticeStop::probe) << false << false;
    QTest::newRow("doctor query") << "query_new_doctor" << int(F::status_500) << int(NoticeStop::doctor)
                                  << true << false;
    QTest::newRow("doctor query times out")
        << "query_new_doctor" << int(F::hang) << int(NoticeStop::doctor) << true << false;
    QTest::newRow("notices not a list")
        << "notice" << int(F::wrong_code) << int(NoticeStop::notices) << false << true;
    QTest::newRow("notices moved") << "notice" << int(F::status_302) << int(NoticeStop::notices) << false
                                   << true;
}

void TstNotices::failures() {
    QFETCH(QString, key);
    QFETCH(int, failure);
    QFETCH(int, stop);
    QFETCH(bool, online);
    QFETCH(bool, notices_asked);
    Fixture f(QStringLiteral("fail"));
    // The pending row S9 and an approving answer make the doctor step write, so a failed step can
    // show that nothing was stored.
    QVERIFY(f.open(QStringLiteral("(9, '李医生', '男', '13900000000', 'S9', '申请')")));
    f.service.set_tag(QStringLiteral("query_new_doctor"), QStringLiteral("state"), QStringLiteral("通过"));
    f.service.set_notices({notice(1, QStringLiteral("通知"), QStringLiteral("2025-01-01"))});
    f.service.set_failure(key, ServiceDouble::Failure(failure));
    // The double holds a hung request for up to 3000 ms, longer than the run may wait, so the time
    // check below shows the run gave up by itself.
    f.service.set_hang_limit_ms(3000);
    QElapsedTimer clock;
    clock.start();
    const NoticeRun r = f.run();
    QCOMPARE(int(r.stop), stop);
    // 2500 ms leaves room over the 1000 ms time-out while staying under the 3000 ms hang.
    QVERIFY(clock.elapsed() < 2500); // the thread's time-outs are 1000 ms
    QCOMPARE(f.client->online(), online);
    QCOMPARE(f.service.requests(QStringLiteral("notice")).isEmpty(), !notices_asked);
    // Nothing is written half: a failed step leaves the tables as they were.
    QCOMPARE(f.one(QStringLiteral("select count(*) from system_notice")), QStringLiteral("0"));
    // For the notice failures the doctor step has already run, so the doctor row is only checked
    // when an earlier step failed.
    if (key != QLatin1String("notice"))
        QCOMPARE(f.one(QStringLiteral("select state from doctor")), QStringLiteral("申请"));
}

void TstNotices::standalone_sends_nothing() {
    Fixture f(QStringLiteral("alone"));
    QVERIFY(f.open());
    // A client with an empty address and no token offset is a standalone client.
    auto standalone = std::make_shared<ServiceClient>(QString(), 0);
    Sql sql = f.dm.sql();
    // The run stops at the offline step before sending anything.
    QCOMPARE(run_notice_steps(*standalone, sql).stop, NoticeStop::offline);

    // The notice centre of a standalone program starts no run at all.
    QWidget main;
    NoticeCentre centre(f.dm, standalone, &main, {}, {});
    QVERIFY(!centre.start());
    QVERIFY(!centre.worker()->running());

    // A run whose own connection cannot be opened takes the session offline and sends nothing.
    WorkerOwner owner(std::make_unique<Jv_notice>(
        f.client, test::fixture_settings(QStringLiteral("yb_no_such_database")), SqlErrorHook{}));
    QSignalSpy done(&owner, &WorkerOwner::finished);
    QVERIFY(owner.start(0));
    QVERIFY(done.wait(15000));
    // The second argument of finished is false: the run did not succeed.
    QVERIFY(!done.first().at(1).toBool());
    QVERIFY(!f.client->online());
    // requests() without a key lists every request, so nothing at all reached the double.
    QVERIFY(f.service.requests().isEmpty());
}

void TstNotices::notice_centre_reports_on_the_main_thread() {
    Fixture f(QStringLiteral("centre"));
    QVERIFY(f.open(QStringLiteral("(9, '李医生', '男', '13900000000', 'S9', '申请')")));
    f.service.set_tag(QStringLiteral("query_new_doctor"), QStringLiteral("state"), QStringLiteral("否决"));
    f.service.set_notices({notice(1, QStringLiteral("一"), QStringLiteral("2025-01-01")),
                           notice(2, QStringLiteral("二"), QStringLiteral("2025-01-02"))});
    QWidget main;
    main.setGeometry(100, 80, 1200, 800);
    main.show();
    QStringList panel;
    // The third argument receives each report line for the panel; no browser windows are given.
    NoticeCentre centre(f.dm, f.client, &main, [&](const QString& t) { panel << t; }, {});
    QSignalSpy ended(&centre, &NoticeCentre::run_finished);
    QVERIFY(centre.start());
    QVERIFY(!centre.start()); // once per program run
    QVERIFY(ended.wait(10000));
    // run_finished reports true for a run that completed.
    QCOMPARE(ended.first().first().toBool(), true);
    // The doctor line comes first, then the count of new notices, matching the order of the steps.
    QCOMPARE(panel, (QStringList{"保健医生申请已经进行了处理.", "您有2条新的系统通知消息"}));
    QVERIFY(centre.tip() && centre.tip()->isVisible());
    QCOMPARE(centre.tip()->windowTitle(), QStringLiteral("通知提示"));
    QCOMPARE(centre.tip()->message_label()->text(), QStringLiteral("您有2条新的系统通知消息"));
    const QRect g = main.frameGeometry();
    // The pop-up sits 370 px left of the frame's right edge and 200 px above its bottom: a frame
    // at (100, 80) sized 1200×800 would put it at (930, 680).
    QCOMPARE(centre.tip()->pos(), QPoint(g.left() + g.width() - 370, g.top() + g.height() - 200));
    // The doctor row was written by the run's own connection.
    QCOMPARE(f.one(QStringLiteral("select state from doctor")), QStringLiteral("否决"));

    // A report of nothing new shows nothing.
    centre.tip()->close();
    panel.clear();
    // tip() becomes null once the closed pop-up is gone, so this is polled.
    QTRY_VERIFY(!centre.tip());
    // A report with nothing processed and no notices neither writes to the panel nor opens a
    // pop-up.
    centre.report(false, 0);
    QVERIFY(panel.isEmpty());
    QVERIFY(!centre.tip());
}

void TstNotices::a_backup_holds_the_notice_run() {
    Fixture f(QStringLiteral("held"));
    QVERIFY(f.open(QStringLiteral("(9, '李医生', '男', '13900000000', 'S9', '申请')")));
    QWidget main;
    {
        // Held before its timer fires: the run waits for the release, then starts.
        NoticeCentre centre(f.dm, f.client, &main, {}, {});
        QSignalSpy ended(&centre, &NoticeCentre::run_finished);
        // While held, start() returns false and no request goes out, even after 50 ms of events.
        centre.hold(true);
        QVERIFY(!centre.start());
        QTest::qWait(50);
        QVERIFY(f.service.requests().isEmpty());
        centre.hold(false);
        // Releasing the hold starts the run that start() put off.
        QVERIFY(centre.worker()->running());
        QVERIFY(ended.wait(10000));
        QVERIFY(!f.service.requests().isEmpty());
    }
    {
        // Held while it runs: holding returns once the run has ended.
        f.service.clear_requests();
        // A 300 ms delay on the doctor query keeps the run going while hold(true) is called.
        f.service.set_failure(QStringLiteral("query_new_doctor"), ServiceDouble::Failure::slow);
        f.service.set_slow_ms(300);
        NoticeCentre centre(f.dm, f.client, &main, {}, {});
        QSignalSpy ended(&centre, &NoticeCentre::run_finished);
        QVERIFY(centre.start());
        QTRY_VERIFY(!f.service.requests().isEmpty());
        centre.hold(true);
        // hold(true) returns only after the run has ended, so run_finished has already fired once.
        QVERIFY(!centre.worker()->running());
        QCOMPARE(ended.size(), 1);
        centre.hold(false);
        // Releasing does not start a second run.
        QVERIFY(!centre.worker()->running()); // once per program run
    }
}

void TstNotices::notice_list_and_pop_up() {
    Fixture f(QStringLiteral("list"));
    QVERIFY(f.open());
    ScriptedPrompt prompt;
    ScopedPrompt guard(&prompt);
    QList<std::pair<QString, QString>> opened;
    BrowserWindows pages;
    // The help-page opener is replaced to record the category and id it is asked to show.
    pages.show_help_page = [&](QWidget*, const QString& category, const QString& id) {
        opened.append({category, id});
    };
    QWidget main;
    NoticeCentre centre(f.dm, f.client, &main, {}, pages);

    // The empty list opens; "查看&L" does nothing on it.
    centre.show_notice_list();
    NoticeList* list = centre.list();
    QVERIFY(list && list->isVisible());
    QCOMPARE(list->windowTitle(), QStringLiteral("通知中心"));
    // Pressing view with no row selected opens nothing.
    QVERIFY(test::press(list, QStringLiteral("view")));
    QVERIFY(opened.isEmpty());
    QVERIFY(test::press(list, QStringLiteral("close")));

    // Notices stored meanwhile show when the list opens again, newest first.
    QVERIFY(test::exec_all(
        f.s, {QStringLiteral("insert into system_notice (id, title, catalog, author, sdate) values "
                             "(3, '旧', '系统', '平台', '2025-01-10'), "
                             "(8, '新', '培训', '卫健委', '2025-03-01')")}));
    centre.report(false, 2);
    NoticeTip* tip = centre.tip();
    QVERIFY(tip);
    // The pop-up closes itself after 10000 ms unless it is clicked first.
    QCOMPARE(tip->close_timer().interval(), 10000);
    QVERIFY(tip->close_timer().isActive());
    QTest::mouseClick(tip->message_label(), Qt::LeftButton);
    QTRY_VERIFY(!centre.tip()); // a click on the message opens the list and closes the pop-up
    list = centre.list();
    QVERIFY(list && list->isVisible());
    QStringList captions;
    // Only the visible columns count: four of the list's columns show.
    for (int i = 0; i < list->grid()->model()->columnCount(); ++i)
        if (!list->grid()->isColumnHidden(i))
            captions << list->grid()->model()->headerData(i, Qt::Horizontal).toString();
    QCOMPARE(captions.size(), 4);
    QCOMPARE(list->grid()->row_count(), 2);
    // Row 0 holds id 8, which is newer than id 3 by both id and date.
    QCOMPARE(list->grid()->value(QStringLiteral("title"), 0).toString(), QStringLiteral("新"));
    QVERIFY(test::press(list, QStringLiteral("view")));
    // View opens the selected notice under the category "notice", with its id as text.
    QCOMPARE(opened, (QList<std::pair<QString, QString>>{{QStringLiteral("notice"), QStringLiteral("8")}}));

    // The pop-up closes by itself.
    centre.report(false, 1);
    // Restarting the close timer at 20 ms lets the self-close happen within the test.
    centre.tip()->close_timer().setInterval(20);
    centre.tip()->close_timer().start();
    QTRY_VERIFY(!centre.tip());
}

void TstNotices::command_line() {
    Fixture f(QStringLiteral("ctl"));
    QVERIFY(f.open(QStringLiteral("(9, '李医生', '男', '13900000000', 'S9', '申请')")));
    // The config in the new home points yumbrelctl at the double.
    const QString home = f.db.make_home();
    QVERIFY(IniFile(config_path(home))
                .write(QStringLiteral("host"), QStringLiteral("host"), f.service.base_url()));
    f.service.set_tag(QStringLiteral("query_new_doctor"), QStringLiteral("state"), QStringLiteral("通过"));
    f.service.set_notices({notice(4, QStringLiteral("通知"), QStringLiteral("2025-01-01"))});
    test::CtlRun r = test::run_ctl(home, {QStringLiteral("notices"), QStringLiteral("fetch")});
    QCOMPARE(r.exit_code, 0);
    QCOMPARE(r.out, QStringLiteral("doctor: 通过\nnotices: 1\n"));
    r = test::run_ctl(home, {QStringLiteral("notices"), QStringLiteral("fetch")});
    // The second fetch has nothing pending and notice 4 already stored, so it prints none and 0.
    QCOMPARE(r.out, QStringLiteral("doctor: none\nnotices: 0\n"));

    r = test::run_ctl(home, {QStringLiteral("remote"), QStringLiteral("select"),
                             QStringLiteral("help_article"), QStringLiteral("--filter"),
                             QStringLiteral("catalog=常见问题"), QStringLiteral("--page"),
                             QStringLiteral("2"), QStringLiteral("--size"), QStringLiteral("10")});
    QCOMPARE(r.exit_code, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first output line is the query text as printed, with the filter turned into a catalog
    // condition.
    QCOMPARE(lines.value(0),
             QStringLiteral(" select id,catalog,title,sdate  FROM  help_article where 1=1  and   "
                            "catalog = '常见问题'  order by id ASC "));
    QCOMPARE(lines.value(1), QStringLiteral("page: 2/2"));
    // Page 2 of 2 at 10 rows a page with 5 rows listed means 15 articles match; the first of them,
    // id 41, is the double's 11th 常见问题 article.
    QCOMPARE(lines.size(), 2 + 5);
    QCOMPARE(lines.value(2),
             QStringLiteral("41\t常见问题\t问答第11篇：同步资料失败怎么办\t2025-02-13 09:00:00"));
    QCOMPARE(
        test::run_ctl(home, {QStringLiteral("remote"), QStringLiteral("select"), QStringLiteral("x;drop")})
            .exit_code,
        2);
    f.service.stop();
    // With the double stopped the fetch fails with exit code 1 and writes to standard error.
    r = test::run_ctl(home, {QStringLiteral("notices"), QStringLiteral("fetch")});
    QCOMPARE(r.exit_code, 1);
    QVERIFY(!r.err.isEmpty());
}

QTEST_MAIN(TstNotices)
#include "tst_notices.moc"
