// The main window: the show handler's checks and start-up work, the close query on every
// path, the function keys, the command bar and quick buttons, and the dining-record flows.
#include "command_bar.h"
#include "commands.h"
#include "dm.h"
#include "mainform.h"
#include "scripted_prompt.h"
#include "service_client.h"
#include "startup.h"
#include "test_database.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// Each test builds its own fixture, so every test starts from a fresh session. open() adds one
// school_config row with an empty user_type. The status panel and the exam_event checks read that
// row.
struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("mainform")) {}
    // A configured service that nothing here talks to: the tests set whether it is online.
    std::shared_ptr<ServiceClient> service =
        std::make_shared<ServiceClient>(QStringLiteral("http://127.0.0.1:9/"), 0);
    // Returns false when the session fails. Otherwise it returns the insert's result, so a failed
    // insert also stops the calling test before any window is built.
    bool open() {
        if (!open_session())
            return false;
        return s.run(
            QStringLiteral("insert into school_config (school_name, user_type) values ('阳光幼儿园', '')"));
    }
};

} // namespace

// Each slot is one behaviour of the main window. The window's hooks are replaced by lambdas, so
// the tests record exit codes and calls instead of ending the process or showing real dialogs.
class TstMainform : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setup_application_identity(); }
    void lost_connection_or_cancelled_login_end_with_code_1();
    void show_handler_finishes_start_up();
    void close_query_on_every_path();
    void function_keys_run_their_commands();
    void exam_event_stays_hidden_for_the_run();
    void command_bar_and_quick_buttons();
    void dining_flows_check_before_opening();
};

// First pass: the login hook reports a cancelled login, so the show handler exits with code 1
// after one login attempt. Second pass: the connection is closed, so the handler shows the
// database error and exits with 1 without trying to log in again.
void TstMainform::lost_connection_or_cancelled_login_end_with_code_1() {
    Fixture f;
    QVERIFY(f.open());
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    Tmainform w(f.dm, f.service);
    int code = -1, logins = 0;
    w.exit_program = [&](int c) { code = c; };
    // The comma expression counts the call, then returns false, which the handler treats as a
    // cancelled login.
    w.run_login = [&] { return ++logins, false; };
    w.run_show_handler();
    QCOMPARE(code, 1);
    QCOMPARE(logins, 1);

    code = -1;
    // The expected message ends with this last_error text, which shows that the handler appends
    // dm.last_error after its fixed wording.
    f.dm.last_error = QStringLiteral("Lost connection to server");
    // Closing the connection is what sends the handler down the database-failure path instead of
    // the login path.
    f.dm.conn().close();
    p.expect_message(
        QStringLiteral("数据库连接失败，请检查软件安装环境。错误信息:\r\rLost connection to server"));
    w.run_show_handler();
    QCOMPARE(code, 1);
    QCOMPARE(logins, 1); // no login without a database
    QVERIFY2(p.verify(), p.report().constData());
}

void TstMainform::show_handler_finishes_start_up() {
    Fixture f;
    QVERIFY(f.open());
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    Tmainform w(f.dm, f.service);
    int code = -1, syncs = 0;
    w.exit_program = [&](int c) { code = c; };
    // A successful login sets the user name that the second status panel must show.
    w.run_login = [&] {
        f.dm.user_name = QStringLiteral("王医生");
        return true;
    };
    // The show handler must ask for a synchronisation with tag 0, and here exactly once.
    w.sync_task = [&](int tag) {
        QCOMPARE(tag, 0);
        ++syncs;
    };
    f.service->set_online(true);
    w.run_show_handler();
    // On success exit_program is never called, so code keeps its starting value of -1.
    QCOMPARE(code, -1);
    QCOMPARE(syncs, 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Yumbrel[") + read_program_version() + QLatin1Char(']'));
    QCOMPARE(w.status_panel(0)->text(), QStringLiteral("使用单位:阳光幼儿园"));
    QCOMPARE(w.status_panel(1)->text(), QStringLiteral("登录用户:王医生"));
    // The notice timer is a one-shot timer of 6000 ms, while the status timer runs with a 20000 ms
    // interval.
    QVERIFY(w.notice_timer().isActive());
    QVERIFY(w.notice_timer().isSingleShot());
    QCOMPARE(w.notice_timer().interval(), 6000);
    QCOMPARE(w.status_timer().interval(), 20000);
    QVERIFY(w.status_timer().isActive());

    // Offline: no synchronisation.
    Tmainform offline(f.dm, f.service);
    offline.run_login = [] { return true; };
    offline.sync_task = [&](int) { ++syncs; };
    f.service->set_online(false);
    offline.run_show_handler();
    QCOMPARE(syncs, 1);
    QVERIFY2(p.verify(), p.report().constData());
}

// The close box and the Quit action both go through the same OK/Cancel query. Declining keeps the
// window up. Accepting hides it, and it calls log_out only while the service is online.
void TstMainform::close_query_on_every_path() {
    Fixture f;
    QVERIFY(f.open());
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    Tmainform w(f.dm, f.service);
    int logouts = 0;
    w.log_out = [&] { ++logouts; };
    f.service->set_online(true);
    w.show();

    // The window's close box (and Alt+F4, which the window manager turns into the same close).
    p.expect_ok_cancel(QStringLiteral("确认退出程序么"), false);
    // close() returns false here because the declined query ignores the close event.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    // The command 退出.
    p.expect_ok_cancel(QStringLiteral("确认退出程序么"), false);
    w.action(QStringLiteral("Quit"))->trigger();
    // A declined Quit leaves the window visible and calls no log-out.
    QVERIFY(w.isVisible());
    QCOMPARE(logouts, 0);
    p.expect_ok_cancel(QStringLiteral("确认退出程序么"), true);
    w.action(QStringLiteral("Quit"))->trigger();
    QVERIFY(!w.isVisible());
    QCOMPARE(logouts, 1);
    // The query dialogs carry the application's title, checked on the last prompt shown.
    QCOMPARE(p.titles().last(), QStringLiteral("Yumbrel"));

    // Offline the log-out notice is not sent.
    f.service->set_online(false);
    w.show();
    p.expect_ok_cancel(QStringLiteral("确认退出程序么"), true);
    QVERIFY(w.close());
    // The count is still 1 after an accepted offline close, so log_out depends on the service
    // being online.
    QCOMPARE(logouts, 1);
    QVERIFY2(p.verify(), p.report().constData());
}

// F1 to F8 each emit command_triggered with their command name. No window exists yet for any of
// them, so each key also shows the "not provided" message, scripted eight times.
void TstMainform::function_keys_run_their_commands() {
    Fixture f;
    QVERIFY(f.open());
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    Tmainform w(f.dm, f.service);
    w.show();
    w.activateWindow();
    // Window shortcuts only reach the window while it is active, so the test waits for activation
    // before pressing keys.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QSignalSpy spy(&w, &Tmainform::command_triggered);
    // expected[k] is the command bound to F(k+1). For example, k = 4 is F5 → food_des, the same
    // shortcut the command bar test reads back from the food_des action.
    const QStringList expected = {QStringLiteral("ana_a_one"),   QStringLiteral("ana_a_list"),
                                  QStringLiteral("ANA_P_ONE"),   QStringLiteral("ANA_P_LIST"),
                                  QStringLiteral("food_des"),    QStringLiteral("food_detials"),
                                  QStringLiteral("base_config"), QStringLiteral("school_boys")};
    // From a widget deep inside the window, with the command's page closed.
    QWidget* inner = w.findChild<QToolButton*>(QStringLiteral("quick_onlineqq"));
    QVERIFY(inner);
    for (int k = 0; k < 8; ++k) {
        p.expect_message(QStringLiteral("此功能尚未提供")); // none of these windows exists yet
        // Qt's F-key codes are consecutive, so Key_F1 + k gives F1 for k = 0 up to F8 for k = 7.
        QTest::keyClick(inner, Qt::Key(Qt::Key_F1 + k));
    }
    QCOMPARE(spy.count(), 8);
    for (int k = 0; k < 8; ++k)
        QCOMPARE(spy.at(k).at(0).toString(), expected[k]);
    QVERIFY2(p.verify(), p.report().constData());
}

// The exam_event action is hidden while user_type is empty. The same window keeps it hidden even
// after refresh_status reads the new user_type. Only a new window shows it.
void TstMainform::exam_event_stays_hidden_for_the_run() {
    Fixture f;
    QVERIFY(f.open());
    Tmainform w(f.dm, f.service);
    w.refresh_status();
    QAction* event = w.action(QStringLiteral("exam_event"));
    QVERIFY(!event->isVisible());
    // A separate Sql handle changes the row behind the window's back, so refresh_status is the
    // only way the new value reaches dm.
    Sql s = f.db.sql();
    QVERIFY(s.run(QStringLiteral("update school_config set user_type='企业'")));
    w.refresh_status();
    QCOMPARE(f.dm.user_type, QStringLiteral("企业"));
    // dm.user_type already holds the new value here, so the action's visibility does not follow
    // later refreshes of this window.
    QVERIFY(!event->isVisible()); // back only after the next start
    Tmainform next(f.dm, f.service);
    next.refresh_status();
    QVERIFY(next.action(QStringLiteral("exam_event"))->isVisible());
}

// The command bar has eight pages, with page 1 open at start holding three buttons, and page 5
// holds ten. The quick buttons are laid out right to left in quick_buttons() order. Alt+letter
// acts on the open page's captions.
void TstMainform::command_bar_and_quick_buttons() {
    Fixture f;
    QVERIFY(f.open());
    Tmainform w(f.dm, f.service);
    w.resize(1400, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CommandBar* bar = w.command_bar();
    QCOMPARE(bar->page_count(), 8);
    QCOMPARE(bar->open_page_index(), 1); // 食谱管理
    QStringList page1;
    for (BarButton* b : bar->buttons_of(1))
        page1 << b->objectName();
    QCOMPARE(page1, (QStringList{QStringLiteral("food_des"), QStringLiteral("food_detials"),
                                 QStringLiteral("Action1")}));
    QCOMPARE(bar->buttons_of(5).size(), 10);
    // Quick buttons from right to left in the listed order.
    int last_x = INT_MAX;
    for (const QuickButton& q : quick_buttons()) {
        auto* b = w.findChild<QToolButton*>(QStringLiteral("quick_") + q.command);
        QVERIFY(b);
        // Mapping to window coordinates puts buttons with different parents on one x axis.
        const int x = b->mapTo(&w, QPoint(0, 0)).x();
        // On failure the message names the caption of the button that is out of order.
        QVERIFY2(x < last_x, qPrintable(q.caption));
        last_x = x;
    }
    QCOMPARE(w.action(QStringLiteral("food_des"))->shortcut(), QKeySequence(Qt::Key_F5));
    // The captions keep their accelerators, and Alt+letter presses what the open page shows.
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QSignalSpy spy(&w, &Tmainform::command_triggered);
    p.expect_message(QStringLiteral("此功能尚未提供"));
    // Alt+L reaches the food_detials button on the open page 1 through its caption's accelerator.
    // That button's command shows the scripted "not provided" message.
    QTest::keyClick(&w, Qt::Key_L, Qt::AltModifier);
    // The press is delivered through the event loop, so QTRY_COMPARE polls until the signal
    // arrives.
    QTRY_COMPARE(spy.count(), 1); // the button is pressed as by a click
    QCOMPARE(spy.value(0).value(0).toString(), QStringLiteral("food_detials"));
    // An accelerator that belongs to a page title opens that page instead of pressing a button.
    // Here it opens page index 4.
    QTest::keyClick(&w, Qt::Key_K, Qt::AltModifier); // 健康管理(&K)
    QTRY_COMPARE(bar->open_page_index(), 4);
    QCOMPARE(w.action(QStringLiteral("about"))->text(), QStringLiteral("应用信息"));
}

// The dining steps are injected hooks, so the dispatch logic is tested without dialogs. The order
// is: pick a week, refuse if a group record exists, refuse if no headcount is entered before that
// date, and otherwise open the record.
void TstMainform::dining_flows_check_before_opening() {
    Fixture f;
    QVERIFY(f.open());
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    Tmainform w(f.dm, f.service);
    const QDate monday(2024, 9, 2);
    bool exists = true, headcount = false;
    QStringList opened;
    w.dining_steps.choose_week = [&] {
        return std::optional<WeekAndMethod>({monday, QStringLiteral("称重法")});
    };
    // choose_week returns Monday, so the exists flag alone decides this check.
    w.dining_steps.group_record_exists = [&](const QDate& d) { return d == monday && exists; };
    w.dining_steps.has_headcount_before = [&](const QDate&) { return headcount; };
    w.dining_steps.open_group_record = [&](const WeekAndMethod& m) {
        opened << QStringLiteral("group ") + m.method;
    };
    w.dining_steps.open_individual_record = [&](const WeekAndMethod& m) {
        opened << QStringLiteral("person ") + m.method;
    };

    p.expect_message(QStringLiteral("已经存在相关日期的分析报告,请选择修改,无须新建."));
    // With a record for the week, dispatch only shows the "already exists" message and opens
    // nothing.
    w.dispatch(QStringLiteral("ana_a_one"));
    exists = false;
    // Once the record check passes, a missing headcount produces the second message.
    p.expect_message(QStringLiteral("请先点击[ 基础信息]->[学校人数] 输入 满足分析的在校人数 记录 ."));
    w.dispatch(QStringLiteral("ana_a_one"));
    // Neither refusal reached an open hook.
    QVERIFY(opened.isEmpty());
    headcount = true;
    w.dispatch(QStringLiteral("ana_a_one"));
    // ANA_P_ONE opens the individual record and passes on the same week and method that
    // choose_week returned.
    w.dispatch(QStringLiteral("ANA_P_ONE"));
    QCOMPARE(opened, (QStringList{QStringLiteral("group 称重法"), QStringLiteral("person 称重法")}));
    // A cancelled week dialog opens nothing and says nothing.
    w.dining_steps.choose_week = [] { return std::optional<WeekAndMethod>(); };
    w.dispatch(QStringLiteral("ana_a_one"));
    w.dispatch(QStringLiteral("ANA_P_ONE"));
    // Both dispatches after the cancel returned before opening anything, so the list still has
    // only the two earlier entries.
    QCOMPARE(opened.size(), 2);
    QVERIFY2(p.verify(), p.report().constData());
}

QTEST_MAIN(TstMainform)
#include "tst_mainform.moc"
