// The yearly promotion (one step per child whatever the class numbering, the successor check,
// the once-a-year rule, all or nothing) on the settings tab and the command line, and the class
// list with its roster and teacher editor.
#include "class_list_window.h"
#include "clock.h"
#include "ctl_run.h"
#include "dm.h"
#include "press.h"
#include "promotion.h"
#include "record_grid.h"
#include "scripted_prompt.h"
#include "settings_window.h"
#include "term_page.h"
#include "test_database.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// The one session all test functions share. initTestCase sets it and cleanupTestCase clears it, so
// a Fixture may only be built between the two.
SessionFixture* g_base = nullptr;

// The fixture borrows the shared session instead of opening its own. open() therefore wipes the
// tables it uses, so each test starts from the same data.
struct Fixture {
    Fixture()
        : dm(g_base->dm)
        , s(g_base->s) {}
    // Runs before the clock member is destroyed, so the global clock never points at a destroyed
    // object.
    ~Fixture() { set_clock(nullptr); }
    TDM1& dm;
    Sql& s;
    ScriptedPrompt prompt;
    ScopedPrompt guard{&prompt};
    FixedClock clock{QDateTime(QDate(2024, 7, 15), QTime(9, 0))};

    QString one(const QString& statement) { return s.value(statement).toString(); }

    // 大一班 graduates, 中一班 moves to 大一班, 小一班 to 中一班; `numbers` gives their idx in
    // that order. Two children in each class.
    bool open(const QList<int>& numbers = {1, 2, 3}) {
        set_clock(&clock);
        return test::exec_all(
            s,
            {QStringLiteral("drop trigger if exists tst_refuse_date"),
             QStringLiteral("delete from child_baseinfo"), QStringLiteral("delete from child_baseinfo_leave"),
             QStringLiteral("delete from class_setup"), QStringLiteral("delete from class_info"),
             QStringLiteral(
                 "insert into class_setup (id, idx, cname, level, F_cname, isfirst, maintech) values "
                 "(1, %1, '大一班', '大班', '毕业离园', '否', '周老师'), "
                 "(2, %2, '中一班', '中班', '大一班', '否', ''), "
                 "(3, %3, '小一班', '小班', '中一班', '是', '')")
                 .arg(numbers[0])
                 .arg(numbers[1])
                 .arg(numbers[2]),
             QStringLiteral(
                 "insert into child_baseinfo (ID, BH, Cname, sex, class_name, birth, munit) values "
                 "(1, '101', '大甲', '男', '大一班', '2018-03-01', '医院'), "
                 "(2, '102', '大乙', '女', '大一班', '2018-04-01', ''), "
                 "(3, '201', '中甲', '男', '中一班', '2019-03-01', ''), "
                 "(4, '202', '中乙', '女', '中一班', '2019-04-01', ''), "
                 "(5, '301', '小甲', '男', '小一班', '2020-03-01', ''), "
                 "(6, '302', '小乙', '女', '小一班', '2020-04-01', '')")});
    }
    // "BH:class" of every child, by number.
    QString classes() {
        return one(QStringLiteral(
            "select group_concat(concat(BH, ':', class_name) order by BH) from child_baseinfo"));
    }
    // concat_ws skips nulls, and an empty munit shows as two adjacent separators. Entries are
    // joined with ';'.
    QString leavers() {
        return one(QStringLiteral("select group_concat(concat_ws('|', ID, BH, class_name, munit, leavedate, "
                                  "leave_reason) order by BH separator ';') from child_baseinfo_leave"));
    }
    // A failed press is reported with the button's name.
    void click(QWidget* w, const char* name) { QVERIFY2(test::press(w, QLatin1String(name)), name); }
};

// The state after one promotion: 101 and 102 have left, 中一班's children are in 大一班 and 小一班's are in
// 中一班.
const QString k_after = QStringLiteral("201:大一班,202:大一班,301:中一班,302:中一班");

} // namespace

class TstPromotion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_base = std::make_unique<SessionFixture>(QStringLiteral("promotion"));
        QVERIFY(m_base->open_session());
        g_base = m_base.get();
    }
    void cleanupTestCase() {
        g_base = nullptr;
        m_base.reset();
    }
    void every_child_moves_one_step_data();
    void every_child_moves_one_step();
    void missing_successor_stops_before_any_change();
    void once_a_year_on_the_settings_tab();
    void error_rolls_back_everything();
    void command_line();
    void class_list_roster_and_teachers();

private:
    std::unique_ptr<SessionFixture> m_base;
};

void TstPromotion::every_child_moves_one_step_data() {
    QTest::addColumn<QList<int>>("numbers");
    // The numbering orders the classes differently in each row. However the classes are ordered,
    // each child must move only one step and never be carried again by a later move.
    QTest::newRow("oldest first") << QList<int>{1, 2, 3};
    QTest::newRow("youngest first") << QList<int>{3, 2, 1};
    QTest::newRow("mixed") << QList<int>{2, 3, 1};
}

void TstPromotion::every_child_moves_one_step() {
    QFETCH(QList<int>, numbers);
    Fixture f;
    QVERIFY(f.open(numbers));
    Sql sql = f.dm.sql();
    const PromotionResult r = promote_classes(sql, QDate(2024, 7, 15));
    QVERIFY2(r.outcome == PromotionResult::Outcome::done, qPrintable(r.message));
    QCOMPARE(f.classes(), k_after);
    QCOMPARE(f.leavers(),
             QStringLiteral("1|101|大一班|医院|2024-07-15|毕业离园;2|102|大一班||2024-07-15|毕业离园"));
    QCOMPARE(r.graduated, 2);
    // The moves in class order, each with the children it had before the promotion.
    QStringList moves;
    for (const PromotionMove& m : r.moves)
        moves << QStringLiteral("%1->%2:%3").arg(m.from, m.to).arg(m.children);
    QStringList expected{QStringLiteral("中一班->大一班:2"), QStringLiteral("小一班->中一班:2")};
    // Moves are listed in class-number order. With {2, 3, 1}, 小一班 has number 1 and 中一班 has 3, so
    // the 小一班 move comes first and the list is reversed.
    if (numbers[1] > numbers[2])
        std::reverse(expected.begin(), expected.end());
    QCOMPARE(moves, expected);
    QCOMPARE(f.one(QStringLiteral("select concat(Y, ' ', start_date_a) from class_info")),
             QStringLiteral("0 2024-07-15"));
}

void TstPromotion::missing_successor_stops_before_any_change() {
    Fixture f;
    QVERIFY(f.open());
    // 大一班 was renamed; 中一班 still names the old class.
    QVERIFY(f.s.run(QStringLiteral("update class_setup set cname='大一(1)班' where id=1")));
    QVERIFY(f.s.run(
        QStringLiteral("update child_baseinfo set class_name='大一(1)班' where class_name='大一班'")));
    const QString before = f.classes();
    TForm11 w(f.dm, nullptr);
    QVERIFY(test::open_tab(&w, QStringLiteral("学期设置")));
    f.prompt.expect_ok_cancel(QStringLiteral("是否确认进行升级操作 最近操作日期是 ---?"), true);
    f.prompt.expect_message(
        QStringLiteral("班级 [中一班] 的升级后班级 [大一班] 不存在, 请先在 班级设置 中改正。"));
    // The check comes after confirmation but before any change. Classes, leavers and class_info
    // must all be as they were.
    f.click(w.term_page(), "promote");
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    QCOMPARE(f.classes(), before);
    QCOMPARE(f.leavers(), QString());
    QCOMPARE(f.one(QStringLiteral("select count(*) from class_info")), QStringLiteral("0"));
}

void TstPromotion::once_a_year_on_the_settings_tab() {
    Fixture f;
    QVERIFY(f.open());
    // The last day of a year, so that the following day can test the year boundary.
    f.clock.set(QDateTime(QDate(2024, 12, 31), QTime(17, 0)));
    TForm11 w(f.dm, nullptr);
    QVERIFY(test::open_tab(&w, QStringLiteral("学期设置")));
    TermPage* page = w.term_page();
    QCOMPARE(page->last_date_label()->text(), QStringLiteral("---"));
    QCOMPARE(page->force_box()->text(), QStringLiteral("强制升级【 忽略次数限制】"));

    // Cancel (preselected) changes nothing.
    f.prompt.expect_ok_cancel(QStringLiteral("是否确认进行升级操作 最近操作日期是 ---?"), false);
    f.click(page, "promote");
    QCOMPARE(f.one(QStringLiteral("select count(*) from child_baseinfo_leave")), QStringLiteral("0"));

    f.prompt.expect_ok_cancel(QStringLiteral("是否确认进行升级操作 最近操作日期是 ---?"), true);
    f.prompt.expect_message(QStringLiteral("学年开始处理成功!"));
    f.click(page, "promote");
    QCOMPARE(page->last_date_label()->text(), QStringLiteral("2024-12-31"));
    QCOMPARE(f.classes(), k_after);

    // The same calendar year again: refused, unless forced.
    f.prompt.expect_message(QStringLiteral(
        "上次升级日期的 [年度 2024]  和 当前日期 [年度: 2024]  一致，同一个年度内不允许进行2次升级."));
    f.click(page, "promote");
    QCOMPARE(f.classes(), k_after);
    QTest::mouseClick(page->force_box(), Qt::LeftButton);
    QVERIFY(page->force_box()->isChecked());
    f.prompt.expect_ok_cancel(QStringLiteral("是否确认进行升级操作 最近操作日期是 2024-12-31?"), true);
    f.prompt.expect_message(QStringLiteral("学年开始处理成功!"));
    f.click(page, "promote");
    // Forced a second time, 301 and 302 move up once more to 大一班, and 201 and 202 graduate.
    QCOMPARE(f.classes(), QStringLiteral("301:大一班,302:大一班"));

    // The next day is a new year.
    QTest::mouseClick(page->force_box(), Qt::LeftButton);
    // Only one day later, but 2025 is a different year from the last date, so no force is needed.
    // The last two children graduate.
    f.clock.set(QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
    f.prompt.expect_ok_cancel(QStringLiteral("是否确认进行升级操作 最近操作日期是 2024-12-31?"), true);
    f.prompt.expect_message(QStringLiteral("学年开始处理成功!"));
    f.click(page, "promote");
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    QCOMPARE(page->last_date_label()->text(), QStringLiteral("2025-01-01"));
    QCOMPARE(f.one(QStringLiteral("select count(*) from child_baseinfo")), QStringLiteral("0"));
    QCOMPARE(f.one(QStringLiteral("select group_concat(leavedate order by BH) from child_baseinfo_leave")),
             QStringLiteral("2024-12-31,2024-12-31,2024-12-31,2024-12-31,2025-01-01,2025-01-01"));
}

void TstPromotion::error_rolls_back_everything() {
    Fixture f;
    QVERIFY(f.open());
    const QString before = f.classes();
    // The last step, recording the date, fails: the graduates and the moves go back too.
    QVERIFY(f.s.run(QStringLiteral("create trigger tst_refuse_date before insert on class_info for each row "
                                   "signal sqlstate '45000' set message_text = 'refused by the test'")));
    TForm11 w(f.dm, nullptr);
    QVERIFY(test::open_tab(&w, QStringLiteral("学期设置")));
    f.prompt.expect_ok_cancel(QStringLiteral("是否确认进行升级操作 最近操作日期是 ---?"), true);
    f.prompt.expect_message(QStringLiteral("refused by the test"));
    f.prompt.expect_message(QStringLiteral("学年开始处理失败"));
    f.click(w.term_page(), "promote");
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    QCOMPARE(f.classes(), before);
    QCOMPARE(f.leavers(), QString());
    // The label still shows "---", because no date was recorded.
    QCOMPARE(w.term_page()->last_date_label()->text(), QStringLiteral("---"));
}

void TstPromotion::command_line() {
    Fixture f;
    // With {3, 2, 1}, 小一班 has number 1 and 中一班 has 2. 托一班, number 9, moves up to 小一班 and has no
    // children.
    QVERIFY(f.open({3, 2, 1}));
    QVERIFY(f.s.run(QStringLiteral("insert into class_setup (id, idx, cname, level, F_cname) values "
                                   "(4, 9, '托一班', '托班', '小一班')")));
    const QStringList promote{QStringLiteral("classes"), QStringLiteral("promote")};
    test::CtlRun r = test::run_ctl(
        f.dm.home, promote + QStringList{QStringLiteral("--today"), QStringLiteral("2024-07-15")});
    QCOMPARE(r.exit_code, 0);
    // Graduates come first and the date last, with moves in number order: 小(1), 中(2), 托(9). 托一班
    // reports 0 because it had no children.
    QCOMPARE(r.out, QStringLiteral("graduated: 2\nmoved: 小一班 -> 中一班: 2\nmoved: 中一班 -> 大一班: 2\n"
                                   "moved: 托一班 -> 小一班: 0\ndate: 2024-07-15\n"));
    QCOMPARE(f.classes(), k_after);

    r = test::run_ctl(f.dm.home,
                      promote + QStringList{QStringLiteral("--today"), QStringLiteral("2024-08-01")});
    // A refusal in the same year exits with 1 and writes its message to stderr, leaving the
    // classes as they are.
    QCOMPARE(r.exit_code, 1);
    QCOMPARE(
        r.err,
        QStringLiteral(
            "上次升级日期的 [年度 2024]  和 当前日期 [年度: 2024]  一致，同一个年度内不允许进行2次升级.\n"));
    QCOMPARE(f.classes(), k_after);
    r = test::run_ctl(f.dm.home, promote + QStringList{QStringLiteral("--force"), QStringLiteral("--today"),
                                                       QStringLiteral("2024-08-01")});
    QCOMPARE(r.exit_code, 0);
    QCOMPARE(r.out.section(QLatin1Char('\n'), 0, 0), QStringLiteral("graduated: 2"));
    // Month 13 is not a date, so the command exits with 2, separate from a refusal.
    QCOMPARE(test::run_ctl(f.dm.home,
                           promote + QStringList{QStringLiteral("--today"), QStringLiteral("2024-13-01")})
                 .exit_code,
             2);
}

void TstPromotion::class_list_roster_and_teachers() {
    Fixture f;
    QVERIFY(f.open());
    ClassListWindow w(f.dm);
    w.show();
    QCOMPARE(w.grid()->row_count(), 3);
    QStringList shown;
    for (int c = 0; c < w.grid()->model()->columnCount(); ++c)
        if (!w.grid()->isColumnHidden(c))
            shown << w.grid()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(shown.size(), 5);

    // The roster of the current class.
    QStringList roster;
    // Stands in for the roster window. It collects the children's names and requires 14 visible
    // columns.
    w.run_roster = [&](ClassRoster& r) {
        for (int i = 0; i < r.grid()->row_count(); ++i)
            roster << r.grid()->value(QStringLiteral("Cname"), i).toString();
        int visible = 0;
        for (int c = 0; c < r.grid()->model()->columnCount(); ++c)
            visible += r.grid()->isColumnHidden(c) ? 0 : 1;
        QCOMPARE(visible, 14);
    };
    int row = -1;
    // The row is found by name, so the test does not depend on the grid's row order.
    for (int i = 0; i < w.grid()->row_count(); ++i)
        if (w.grid()->value(QStringLiteral("cname"), i).toString() == QStringLiteral("中一班"))
            row = i;
    w.grid()->select_row(row);
    f.click(&w, "roster");
    QCOMPARE(roster, (QStringList{"中甲", "中乙"}));

    // The teacher editor: the head teacher is required; name read-only.
    w.run_editor = [&](ClassTeacherEditor& e) {
        e.show();
        QVERIFY(e.name_field()->isReadOnly());
        QCOMPARE(e.name_field()->text(), QStringLiteral("中一班"));
        f.prompt.expect_message(QStringLiteral("班主任  不能为空白"));
        f.click(&e, "save");
        QCOMPARE(e.result(), 0);
        e.maintech_field()->setText(QStringLiteral("王老师"));
        // Eleven characters are refused against a limit of 20, so the length is not counted in
        // characters.
        e.othertech_field()->setText(QStringLiteral("一二三四五六七八九十一"));
        f.prompt.expect_message(QStringLiteral("辅导员  输入超过最大长度:20"));
        f.click(&e, "save");
        e.othertech_field()->setText(QStringLiteral("李老师"));
        e.remark_field()->setPlainText(QStringLiteral("午睡室在二楼"));
        f.click(&e, "save");
        QCOMPARE(e.result(), int(QDialog::Accepted));
    };
    f.click(&w, "teachers");
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    // F_cname is not touched by the teacher editor.
    QCOMPARE(f.one(QStringLiteral("select concat_ws('|', cname, maintech, othertech, remark, F_cname) from "
                                  "class_setup where id=2")),
             QStringLiteral("中一班|王老师|李老师|午睡室在二楼|大一班"));
    // The list grid shows the new head teacher after the save.
    QCOMPARE(w.grid()->value(QStringLiteral("maintech")).toString(), QStringLiteral("王老师"));

    // Without a class there is no roster.
    QVERIFY(f.s.run(QStringLiteral("delete from class_setup")));
    ClassListWindow empty(f.dm);
    empty.show();
    f.prompt.expect_message(QStringLiteral("请先在系统设置中建立班级,并在学生管理中录入学生!"));
    f.click(&empty, "roster");
}

QTEST_MAIN(TstPromotion)
#include "tst_promotion.moc"
