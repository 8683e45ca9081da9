// Health events: the register's order and its commands without a row, the form's checks in
// order, reported events read-only and saved back to unreported, deleting, and the report to
// the service (window and command line) against the service double: the form as sent and every
// way it can fail, with the row unchanged on failure.
#include "clock.h"
#include "ctl_run.h"
#include "dm.h"
#include "event_windows.h"
#include "ini_file.h"
#include "press.h"
#include "record_grid.h"
#include "scripted_prompt.h"
#include "service_client.h"
#include "service_double.h"
#include "settings.h"
#include "test_database.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// Each test builds its own Fixture, so every test gets a fresh "events" session with its own clock
// and prompt.
struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("events")) {
        // Every date the program takes as today comes from this clock, 2025-03-10 09:30. The new
        // form's default date and the report date 2025-03-10 checked below both follow from it.
        set_clock(&fixed);
    }
    // Clears the process-wide clock so that no later code reads a clock object that has already
    // been destroyed with the fixture.
    ~Fixture() { set_clock(nullptr); }
    FixedClock fixed{QDateTime(QDate(2025, 3, 10), QTime(9, 30))};
    // Declared before guard, so it is constructed before guard and destroyed after it. Tests queue
    // each expected message with expect_message, or expect_ok_cancel with the answer to give, and
    // compare the queue against what was shown with verify().
    ScriptedPrompt prompt;
    // While guard lives, the program's messages and confirmations go to prompt instead of a real
    // dialog.
    ScopedPrompt guard{&prompt};

    // Returns false if the session cannot be opened or the unit row cannot be inserted. The unitid
    // and school name inserted here are the unitid and unitname parts the report test expects.
    bool open() {
        if (!open_session() ||
            !test::exec_all(s,
                            {QStringLiteral("insert into school_config (id, unitid, school_name, user_type) "
                                            "values (1, 'U100', '阳光幼儿园', '企业')")}))
            return false;
        // Done after the insert so that the session's settings include the school_config row just
        // written.
        dm.refresh_session_settings();
        // The report test expects this name as the person part of the form sent to the service.
        dm.user_name = QStringLiteral("王医生");
        return true;
    }

    // An event with the given title and date; reported when `up_date` is given.
    int add(const QString& header, const QString& sdate, const QString& up_date = {},
            const QString& info1 = QStringLiteral("三名儿童午餐后呕吐")) {
        // The finder, the confirmer and info2 are fixed; only the title, date and info1 vary.
        // up_load is 是 exactly when up_date is given, and up_date is stored as NULL otherwise,
        // which is how an unreported event looks.
        QSqlQuery q(s.db());
        const bool ok = s.exec(
            q,
            QStringLiteral("insert into food_event (header, sdate, firster, maintech, info1, info2, up_load, "
                           "up_date) values (:A, :B, '李老师', '王医生', :C, '疑似食物中毒', :D, :E)"),
            {{QStringLiteral("A"), header},
             {QStringLiteral("B"), sdate},
             {QStringLiteral("C"), info1},
             {QStringLiteral("D"), up_date.isEmpty() ? QStringLiteral("否") : QStringLiteral("是")},
             {QStringLiteral("E"), up_date.isEmpty() ? QVariant() : QVariant(up_date)}});
        // Returns the new idx, or 0 when the insert fails.
        return ok ? q.lastInsertId().toInt() : 0;
    }
    // up_load and up_date of an event, "否 -" without a date.
    QString state(int idx) {
        // coalesce turns a NULL up_date into "-", so an unreported event reads "否 -" and one
        // reported on 2025-03-02 reads "是 2025-03-02".
        return s
            .value(QStringLiteral("select concat(up_load, ' ', coalesce(up_date, '-')) from food_event "
                                  "where idx = :A"),
                   {{QStringLiteral("A"), idx}})
            .toString();
    }
};

// Presses a button as a user does; fails the test where a user could not.
void click(QWidget* w, const char* name) {
    // A failed press records the failure and returns from click only. The calling test goes on,
    // and its later checks then fail on the missing effect.
    QVERIFY2(test::press(w, QLatin1String(name)), name);
}

QPushButton* button(QWidget* w, const char* name) {
    // Returns nullptr when the window has no button with that object name.
    return w->findChild<QPushButton*>(QLatin1String(name));
}

// Collects the idx of each grid row in display order, which is how the tests check the register's
// sorting.
QList<int> listed(RecordGrid* g) {
    QList<int> idx;
    for (int r = 0; r < g->row_count(); ++r)
        idx << g->value(QStringLiteral("idx"), r).toInt();
    return idx;
}

} // namespace

class TstHealthEvents : public QObject {
    Q_OBJECT
private slots:
    void register_lists_newest_first_and_needs_a_row();
    void form_checks_fields_in_order_and_stores_text_as_typed();
    void reported_event_is_read_only_and_saves_back_to_unreported();
    void new_and_delete_from_the_register();
    void report_data();
    void report();
    void reported_or_cancelled_sends_nothing();
    void accepted_report_whose_local_update_fails();
    void command_line_report();
};

void TstHealthEvents::register_lists_newest_first_and_needs_a_row() {
    Fixture f;
    QVERIFY(f.open());
    {
        // No events exist yet, so edit, delete and report have no current row to act on.
        Tfood_event_List_frm empty(f.dm, nullptr);
        QCOMPARE(empty.windowTitle(), QStringLiteral("健康事件管理"));
        for (const char* name : {"edit_event", "delete_event", "report_event"}) {
            // One expectation is queued per press, so each of the three commands must show the
            // message once.
            f.prompt.expect_message(QStringLiteral("请先建立一个事件"));
            click(&empty, name);
        }
        // verify compares the queued messages against those shown; report gives the text printed
        // when they differ.
        QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    }

    // The events are inserted out of date order: winter, then spring, then january.
    const int winter = f.add(QStringLiteral("冬季流感"), QStringLiteral("2024-12-20"));
    // Only spring is reported, and it is the only event with a two-line info1.
    const int spring = f.add(QStringLiteral("手足口病"), QStringLiteral("2025-03-01"),
                             QStringLiteral("2025-03-02"), QStringLiteral("第一行\n第二行"));
    const int january = f.add(QStringLiteral("午餐后呕吐"), QStringLiteral("2025-01-05"));
    Tfood_event_List_frm w(f.dm, nullptr);
    RecordGrid* g = w.grid();
    // The grid sorts by discovery date, newest first, not by insertion order: 2025-03-01,
    // 2025-01-05, 2024-12-20.
    QCOMPARE(listed(g), (QList<int>{spring, january, winter}));

    QStringList captions;
    QHeaderView* h = g->horizontalHeader();
    // Walks the header in visual order and skips hidden columns, so the list is what a user sees
    // from left to right.
    for (int v = 0; v < h->count(); ++v)
        if (!g->isColumnHidden(h->logicalIndex(v)))
            captions << g->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
    QCOMPARE(captions, (QStringList{"编号", "事件标题", "发现日期", "发现人", "确认人", "基本情况",
                                    "初步判断", "上报日期"}));
    // A long text is shown on one line; the record keeps it whole.
    const QModelIndex info1 = g->model()->index(0, g->record(0).indexOf(QStringLiteral("info1")));
    // Row 0 is spring. The delegate's display text puts its two lines on one line with a space,
    // while the record value below keeps the newline.
    auto* delegate = qobject_cast<QStyledItemDelegate*>(g->itemDelegate());
    QVERIFY(delegate);
    QCOMPARE(delegate->displayText(info1.data(), QLocale()), QStringLiteral("第一行 第二行"));
    QCOMPARE(g->value(QStringLiteral("info1"), 0).toString(), QStringLiteral("第一行\n第二行"));
    // The reported event's up_date is shown as a plain date.
    QCOMPARE(g->model()->index(0, g->record(0).indexOf(QStringLiteral("up_date"))).data().toString(),
             QStringLiteral("2025-03-02"));
}

void TstHealthEvents::form_checks_fields_in_order_and_stores_text_as_typed() {
    Fixture f;
    QVERIFY(f.open());
    // std::nullopt opens the form for a new event.
    EventForm form(f.dm, std::nullopt);
    QCOMPARE(form.windowTitle(), QStringLiteral("登记表"));
    QCOMPARE(form.date_field()->date(), QDate(2025, 3, 10)); // today, from the program's clock
    // A new event shows no report fields.
    QVERIFY(!form.shows_report());

    // Quotes, a semicolon, a backslash, an SQL comment marker, a newline and an emoji: text that
    // must reach the database exactly as typed.
    const QString tricky = QStringLiteral("午餐后\"呕吐\" 'x'; \\ 共3人\n-- 第二行 😷");
    // The steps are cumulative. Each one adds to what the earlier ones entered, so each message
    // names the first field still wrong, in the order title, finder, confirmer, situation,
    // judgment.
    const struct {
        std::function<void()> enter; // what the user enters before pressing 确定
        QString message;             // empty: saved
    } steps[] = {
        {[] {}, QStringLiteral("标题  不能为空白")},
        {[&] { form.header_field()->setText(QString(51, QChar(0x75AB))); },
         QStringLiteral("标题  输入超过最大长度:100")},
        // 50 Chinese characters are 100 bytes: the title passes, the finder is next.
        {[&] { form.header_field()->setText(QString(50, QChar(0x75AB))); },
         QStringLiteral("发现人  不能为空白")},
        {[&] { form.firster_field()->setText(QStringLiteral("欧阳诸葛长青")); },
         QStringLiteral("发现人  输入超过最大长度:10")},
        {[&] { form.firster_field()->setText(QStringLiteral("李老师")); },
         QStringLiteral("确认人  不能为空白")},
        {[&] { form.maintech_field()->setText(QStringLiteral("王医生")); },
         QStringLiteral("基本情况  不能为空白")},
        {[&] { form.info1_field()->setPlainText(QString(1501, QChar(0x75AB))); },
         QStringLiteral("基本情况  输入超过最大长度:3000")},
        {[&] { form.info1_field()->setPlainText(tricky); }, QStringLiteral("初步判断  不能为空白")},
        {[&] { form.info2_field()->setPlainText(QString(1500, QChar(0x75AB))); }, QString()},
    };
    // Lengths are counted in bytes at two per Chinese character, as the 50-character title shows.
    // So 51 characters are 102 bytes against the title's 100, 欧阳诸葛长青 is 12 against the finder's
    // 10, and 1501 characters are 3002 against info1's 3000. info2's 1500 characters are exactly
    // 3000 and pass.
    for (const auto& step : steps) {
        step.enter();
        // An empty message marks the last step, where the form saves and shows nothing.
        if (!step.message.isEmpty())
            f.prompt.expect_message(step.message);
        click(&form, "ok");
        QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
        // result() stays 0 while the form refuses and becomes Accepted only at the step that
        // saves.
        QCOMPARE(form.result(), step.message.isEmpty() ? int(QDialog::Accepted) : 0);
    }
    // saved_idx is the idx of the row the form inserted; the query below checks that it matches
    // the table's only row.
    QVERIFY(form.saved_idx() > 0);
    QSqlQuery q = f.s.query(QStringLiteral("select * from food_event"));
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("idx")).toInt(), form.saved_idx());
    QCOMPARE(q.value(QStringLiteral("header")).toString(), QString(50, QChar(0x75AB)));
    QCOMPARE(q.value(QStringLiteral("info1")).toString(), tricky);
    QCOMPARE(q.value(QStringLiteral("sdate")).toDate(), QDate(2025, 3, 10));
    QCOMPARE(q.value(QStringLiteral("firster")).toString(), QStringLiteral("李老师"));
    QCOMPARE(q.value(QStringLiteral("maintech")).toString(), QStringLiteral("王医生"));
    // A new event is saved unreported and with no report date.
    QCOMPARE(q.value(QStringLiteral("up_load")).toString(), QStringLiteral("否"));
    QVERIFY(q.value(QStringLiteral("up_date")).isNull());
    QCOMPARE(q.value(QStringLiteral("person")).toString(), QString());
    QVERIFY(!q.next());

    // 取消 writes nothing.
    EventForm other(f.dm, std::nullopt);
    // The first form's row is already saved, so the count of 1 below shows that the cancelled form
    // added none.
    other.header_field()->setText(QStringLiteral("不保存"));
    click(&other, "cancel");
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_event")), QStringLiteral("1"));
}

void TstHealthEvents::reported_event_is_read_only_and_saves_back_to_unreported() {
    Fixture f;
    QVERIFY(f.open());
    const int reported =
        f.add(QStringLiteral("手足口病"), QStringLiteral("2025-03-01"), QStringLiteral("2025-03-02"));
    const int open = f.add(QStringLiteral("午餐后呕吐"), QStringLiteral("2025-01-05"));
    Tfood_event_List_frm w(f.dm, nullptr);

    struct Seen {
        bool report_row = false;
        QList<bool> read_only;
        QString up_date, up_load, header;
    } seen;
    // run_form takes the place of the form's modal run. The register builds the form and hands it
    // here, and this records what the form shows and then presses ok, so each edit below runs
    // without a user.
    w.run_form = [&seen](EventForm& form) {
        seen.report_row = form.shows_report();
        seen.read_only = {form.date_field()->isReadOnly(),     form.firster_field()->isReadOnly(),
                          form.maintech_field()->isReadOnly(), form.header_field()->isReadOnly(),
                          form.info1_field()->isReadOnly(),    form.info2_field()->isReadOnly()};
        seen.up_date = form.findChild<QLineEdit*>(QStringLiteral("up_date"))->text();
        seen.up_load = form.findChild<QLineEdit*>(QStringLiteral("up_load"))->text();
        seen.header = form.header_field()->text();
        click(&form, "ok");
    };
    // The reported event, dated 2025-03-01, lists above the open one, dated 2025-01-05.
    QCOMPARE(listed(w.grid()), (QList<int>{reported, open}));
    // Row 0, the reported event, is current when the register opens.
    click(&w, "edit_event");
    QVERIFY(seen.report_row);
    QCOMPARE(seen.read_only, (QList<bool>{true, true, true, true, true, true}));
    QCOMPARE(seen.up_date, QStringLiteral("2025-03-02"));
    QCOMPARE(seen.up_load, QStringLiteral("是"));
    // Saved again it can be reported once more; its report date stays, and so does what it said.
    QCOMPARE(f.state(reported), QStringLiteral("否 2025-03-02"));
    // The read-only fields were written back with the values they showed.
    QCOMPARE(
        f.one(
            QStringLiteral("select concat(header, ' ', sdate) from food_event where idx = %1").arg(reported)),
        QStringLiteral("手足口病 2025-03-01"));
    // After the save, the edited event is still the grid's current row.
    QCOMPARE(w.grid()->value(QStringLiteral("idx")).toInt(), reported);

    // An unreported event: editable, no report fields.
    w.grid()->select_row(1);
    // Row 1, selected just above, is the unreported event.
    click(&w, "edit_event");
    QVERIFY(!seen.report_row);
    QCOMPARE(seen.read_only, (QList<bool>{false, false, false, false, false, false}));
    QCOMPARE(seen.header, QStringLiteral("午餐后呕吐"));
    QCOMPARE(w.grid()->value(QStringLiteral("idx")).toInt(), open);
}

void TstHealthEvents::new_and_delete_from_the_register() {
    Fixture f;
    QVERIFY(f.open());
    const int old = f.add(QStringLiteral("冬季流感"), QStringLiteral("2024-12-20"));
    const int newer = f.add(QStringLiteral("手足口病"), QStringLiteral("2025-03-01"));
    Tfood_event_List_frm w(f.dm, nullptr);
    // Fills every required field with valid values and saves, in place of the user.
    w.run_form = [](EventForm& form) {
        form.date_field()->setDate(QDate(2025, 2, 1));
        form.header_field()->setText(QStringLiteral("水痘"));
        form.firster_field()->setText(QStringLiteral("李老师"));
        form.maintech_field()->setText(QStringLiteral("王医生"));
        form.info1_field()->setPlainText(QStringLiteral("两名儿童出疹"));
        form.info2_field()->setPlainText(QStringLiteral("水痘"));
        click(&form, "ok");
    };
    click(&w, "new_event");
    const QList<int> rows = listed(w.grid());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], newer);
    QCOMPARE(rows[2], old);
    // 2025-02-01 falls between 2025-03-01 and 2024-12-20, so the new event sorts into the middle
    // row.
    const int added = rows[1];
    QCOMPARE(w.grid()->current_row(), 1); // the new event is the current one
    QCOMPARE(
        f.one(QStringLiteral("select concat(header, ' ', sdate, ' ', up_load) from food_event where idx = %1")
                  .arg(added)),
        QStringLiteral("水痘 2025-02-01 否"));

    // The confirmation quotes the current event's title. Answering false cancels it, and the count
    // of 3 shows nothing was deleted.
    f.prompt.expect_ok_cancel(QStringLiteral("真的删除此事件么  \r水痘 ？"), false);
    click(&w, "delete_event");
    QCOMPARE(listed(w.grid()).size(), 3);
    // The same question answered true deletes the event.
    f.prompt.expect_ok_cancel(QStringLiteral("真的删除此事件么  \r水痘 ？"), true);
    click(&w, "delete_event");
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    QCOMPARE(f.prompt.titles(), (QStringList{"警告", "警告"}));
    QCOMPARE(listed(w.grid()), (QList<int>{newer, old}));
    // Row 1 now holds old, the event that followed the deleted one.
    QCOMPARE(w.grid()->current_row(), 1); // the grid keeps its place
}

void TstHealthEvents::report_data() {
    // The options are pairs of option and value, applied to the double in the order given.
    QTest::addColumn<QStringList>("double_options"); // as given to the manual double
    QTest::addColumn<QString>("client");             // service, wrong_offset, short_timeout, standalone
    QTest::addColumn<bool>("ok");
    const QStringList none;
    // With no options, the double accepts the report with code 0.
    QTest::newRow("code 0") << none << "service" << true;
    QTest::newRow("code OK") << QStringList{"--tag", "food_event_report:code=OK"} << "service" << true;
    QTest::newRow("code 1") << QStringList{"--tag", "food_event_report:code=1"} << "service" << false;
    // Only 0 and the exact text OK count as acceptance; ok in lower case is a failure.
    QTest::newRow("code ok in lower case")
        << QStringList{"--tag", "food_event_report:code=ok"} << "service" << false;
    QTest::newRow("HTTP 500") << QStringList{"--fail", "food_event_report:500"} << "service" << false;
    // The token request fails, so the report itself is never accepted.
    QTest::newRow("no token") << QStringList{"--fail", "gettoken:500"} << "service" << false;
    // The client's token offset is shifted by 7, so the double judges the token invalid.
    QTest::newRow("token refused") << none << "wrong_offset" << false;
    // The double hangs the report, and the client's 300 ms time-out set in report() runs out
    // before the double's 3000 ms hang limit.
    QTest::newRow("time-out") << QStringList{"--fail", "food_event_report:hang"} << "short_timeout" << false;
    // An empty base URL gives a client with no service configured.
    QTest::newRow("no service configured") << none << "standalone" << false;
}

void TstHealthEvents::report() {
    QFETCH(QStringList, double_options);
    QFETCH(QString, client);
    QFETCH(bool, ok);
    Fixture f;
    QVERIFY(f.open());
    ServiceDouble service;
    // Bounds how long a hanging request is held, so the time-out row ends well inside the 15 s
    // wait below.
    service.set_hang_limit_ms(3000);
    QVERIFY(service.start());
    // Reads the options two at a time; a trailing option without a value is ignored.
    for (qsizetype i = 0; i + 1 < double_options.size(); i += 2) {
        QString error;
        QVERIFY2(service.configure(double_options[i], double_options[i + 1], &error), qPrintable(error));
    }
    ServiceTimeouts timeouts;
    if (client == QLatin1String("short_timeout"))
        timeouts.standard_ms = 300;
    // Only the wrong_offset row adds 7, which makes the token the client derives differ from what
    // the double expects.
    const qint64 offset = service.token_offset() + (client == QLatin1String("wrong_offset") ? 7 : 0);
    const QString base = client == QLatin1String("standalone") ? QString() : service.base_url();

    const QString info1 = QStringLiteral("中一班\"三名\"儿童 \\ 呕吐\n第二行 😷");
    f.add(QStringLiteral("冬季流感"), QStringLiteral("2024-12-20"));
    // The middle event by date, carrying text that must arrive unchanged; this is the event that
    // is reported.
    const int idx = f.add(QStringLiteral("午餐后呕吐"), QStringLiteral("2025-01-05"), {}, info1);
    f.add(QStringLiteral("手足口病"), QStringLiteral("2025-03-01"));
    Tfood_event_List_frm w(f.dm, std::make_shared<ServiceClient>(base, offset, timeouts));
    // The rows by date are 2025-03-01, 2025-01-05 and 2024-12-20, so row 1 is idx.
    w.grid()->select_row(1);
    QCOMPARE(w.grid()->value(QStringLiteral("idx")).toInt(), idx);

    // report_finished carries whether the report succeeded. QDialog::finished would fire only if
    // the window closed, which the count of 0 later rules out.
    QSignalSpy finished(&w, &Tfood_event_List_frm::report_finished);
    QSignalSpy closed(&w, &QDialog::finished);
    f.prompt.expect_ok_cancel(QStringLiteral("真的确认上报吗  \r午餐后呕吐 ？"), true);
    // The confirmation is answered yes, and the click returns while the exchange is still running,
    // so the checks below see the window mid-exchange.
    click(&w, "report_event");
    // While the exchange runs: a wait cursor and no command to be had.
    QVERIFY(w.busy());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    for (const char* name : {"new_event", "edit_event", "delete_event", "report_event", "close"})
        QVERIFY2(!button(&w, name)->isEnabled(), name);
    w.reject(); // Escape or the close box wait for the answer too
    // Queued only now, because the success or failure message appears when the exchange ends.
    f.prompt.expect_message(ok ? QStringLiteral("该事件上报成功.") : QStringLiteral("该事件上报失败."));
    // The event loop runs inside this wait and lets the exchange complete. 15 s covers both the
    // 300 ms time-out and the double's 3000 ms hang limit.
    QVERIFY(finished.wait(15000));
    QCOMPARE(finished.at(0).at(0).toBool(), ok);
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    QCOMPARE(f.prompt.titles().first(), QStringLiteral("警告"));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(button(&w, "delete_event")->isEnabled());
    QCOMPARE(closed.count(), 0);                                   // not closed by the reject() above
    QCOMPARE(w.grid()->value(QStringLiteral("idx")).toInt(), idx); // the grid keeps its row

    // On success, up_load becomes 是 and up_date is the fixed clock's day, 2025-03-10. On any
    // failure the row keeps 否 and no date.
    QCOMPARE(f.state(idx), ok ? QStringLiteral("是 2025-03-10") : QStringLiteral("否 -"));
    // No other event was marked reported.
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_event where up_load = '是'")),
             ok ? QStringLiteral("1") : QStringLiteral("0"));
    if (!ok)
        return;
    // The form as sent is checked only for the rows that succeed.
    const QList<ServiceDouble::Request> sent = service.requests(QStringLiteral("food_event_report"));
    QCOMPARE(sent.size(), 1);
    const ServiceDouble::Request& r = sent[0];
    QCOMPARE(r.path, QStringLiteral("food_service/food_event/report_event.php"));
    // The parts must arrive in exactly this order.
    QCOMPARE(r.part_names(), (QStringList{"action", "person", "token", "unitname", "unitid", "idx", "firster",
                                          "header", "info1", "info2", "sdate", "maintech", "up_date"}));
    // The token's value depends on the offset, so only its validity, as judged by the double, is
    // checked.
    QCOMPARE(r.token_valid, std::optional<bool>(true));
    const QList<std::pair<QString, QString>> fields = {
        {"action", "food_event_report"}, {"person", "王医生"},
        {"unitname", "阳光幼儿园"},      {"unitid", "U100"},
        {"idx", QString::number(idx)},   {"firster", "李老师"},
        {"header", "午餐后呕吐"},        {"info1", info1},
        {"info2", "疑似食物中毒"},       {"sdate", "2025-01-05"},
        {"maintech", "王医生"},          {"up_date", "2025-03-10"}};
    for (const auto& [name, value] : fields) {
        const auto part =
            std::find_if(r.parts.begin(), r.parts.end(), [&](const auto& p) { return p.name == name; });
        // Each named part's bytes must equal the UTF-8 form of the expected value; idx is sent as
        // decimal text.
        QCOMPARE(part->content, value.toUtf8()); // the Chinese texts as UTF-8 bytes, the emoji too
    }
}

void TstHealthEvents::reported_or_cancelled_sends_nothing() {
    Fixture f;
    QVERIFY(f.open());
    ServiceDouble service;
    QVERIFY(service.start());
    const int open = f.add(QStringLiteral("午餐后呕吐"), QStringLiteral("2025-01-05"));
    const int reported =
        f.add(QStringLiteral("手足口病"), QStringLiteral("2025-03-01"), QStringLiteral("2025-03-02"));
    Tfood_event_List_frm w(f.dm, std::make_shared<ServiceClient>(service.base_url(), service.token_offset()));
    // The reported event, dated 2025-03-01, is row 0 and current.
    QCOMPARE(listed(w.grid()), (QList<int>{reported, open}));
    // A reported event is refused before any exchange begins, so the window never becomes busy.
    f.prompt.expect_message(QStringLiteral("该事件已经上报过了."));
    click(&w, "report_event");
    QVERIFY(!w.busy());
    w.grid()->select_row(1);
    // Cancelling the confirmation also starts nothing.
    f.prompt.expect_ok_cancel(QStringLiteral("真的确认上报吗  \r午餐后呕吐 ？"), false);
    click(&w, "report_event");
    QVERIFY(!w.busy());
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    // The double received no request of any kind, not even one for a token.
    QVERIFY(service.requests().isEmpty());
    QCOMPARE(f.state(open), QStringLiteral("否 -"));
    QCOMPARE(f.state(reported), QStringLiteral("是 2025-03-02"));
}

void TstHealthEvents::accepted_report_whose_local_update_fails() {
    Fixture f;
    QVERIFY(f.open());
    ServiceDouble service;
    QVERIFY(service.start());
    const int idx = f.add(QStringLiteral("午餐后呕吐"), QStringLiteral("2025-01-05"));
    // The service takes the report, then the database refuses to record it.
    QVERIFY(f.s.run(QStringLiteral(
        "create trigger tst_event_refuse before update on food_event for each row begin "
        "if new.up_load = '是' then signal sqlstate '45000' set message_text = 'disk full'; end if; end")));
    // The trigger created above fails only updates that set up_load to 是. So the service accepts
    // the report, but marking it locally fails with the text disk full, which the window's message
    // carries.
    Tfood_event_List_frm w(f.dm, std::make_shared<ServiceClient>(service.base_url(), service.token_offset()));
    QSignalSpy finished(&w, &Tfood_event_List_frm::report_finished);
    f.prompt.expect_ok_cancel(QStringLiteral("真的确认上报吗  \r午餐后呕吐 ？"), true);
    // Both expectations are queued before the click: the confirmation comes first and the failure
    // message at the end.
    f.prompt.expect_message(QStringLiteral("该事件已上报, 但本地保存失败: disk full"));
    click(&w, "report_event");
    QVERIFY(finished.wait(15000));
    // The signal reports false even though the service took the report.
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    // Exactly one report reached the service, yet the row stays unreported below.
    QCOMPARE(service.requests(QStringLiteral("food_event_report")).size(), 1);
    QCOMPARE(f.state(idx), QStringLiteral("否 -"));
}

void TstHealthEvents::command_line_report() {
    Fixture f;
    QVERIFY(f.open());
    ServiceDouble service;
    QVERIFY(service.start());
    // A home for the command-line tool. The host entry written into its config file points the
    // tool at the double.
    const QString home = f.db.make_home();
    QVERIFY(
        IniFile(config_path(home)).write(QStringLiteral("host"), QStringLiteral("host"), service.base_url()));
    const int idx = f.add(QStringLiteral("午餐后呕吐"), QStringLiteral("2025-01-05"));
    const int refused = f.add(QStringLiteral("手足口病"), QStringLiteral("2025-03-01"));
    auto report = [&](const QStringList& args) {
        return test::run_ctl(home, QStringList{QStringLiteral("event"), QStringLiteral("report")} + args);
    };

    // --today sets the report date. The tool runs as a separate process and does not see this
    // test's fixed clock.
    test::CtlRun r = report({QString::number(idx), QStringLiteral("--today"), QStringLiteral("2025-04-01")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exit_code, 0);
    // On success, stdout is a single line naming the idx.
    QCOMPARE(r.out, QStringLiteral("reported: %1\n").arg(idx));
    QCOMPARE(f.state(idx), QStringLiteral("是 2025-04-01"));
    QCOMPARE(service.requests(QStringLiteral("food_event_report")).at(0).field(QStringLiteral("up_date")),
             QStringLiteral("2025-04-01"));

    // Exit code 1 means a refusal or a failed report, and 2 means bad arguments. stderr is
    // compared only where a message is given.
    const struct {
        QStringList args;
        int exit_code;
        QString err;
    } failures[] = {
        {{QString::number(idx)}, 1, QStringLiteral("该事件已经上报过了.\n")},
        {{QStringLiteral("99")}, 1, QStringLiteral("没有编号为 99 的事件\n")},
        {{QString::number(refused)}, 1, QStringLiteral("该事件上报失败.\n")},
        {{QStringLiteral("x")}, 2, QString()},
        {{QString::number(refused), QStringLiteral("--today"), QStringLiteral("2025-13-01")}, 2, QString()},
    };
    // From here on the double refuses every report with a wrong code, and its request log starts
    // empty.
    service.set_failure(QStringLiteral("food_event_report"), ServiceDouble::Failure::wrong_code);
    service.clear_requests();
    for (const auto& c : failures) {
        r = report(c.args);
        QCOMPARE(r.exit_code, c.exit_code);
        if (!c.err.isEmpty())
            QCOMPARE(r.err, c.err);
    }
    // The already-reported, missing and malformed cases stop before any request. The case with the
    // invalid --today date exits with 2 before refused is sent a second time.
    QCOMPARE(service.requests(QStringLiteral("food_event_report")).size(),
             1); // only the refused one was sent
    // refused stays unreported after both attempts.
    QCOMPARE(f.state(refused), QStringLiteral("否 -"));
}

QTEST_MAIN(TstHealthEvents)
#include "tst_health_events.moc"
