// The individual dining windows driven as a user does: the wizard of a weighing week (child page
// with its checks, menu, attendance of 0/1, leftovers with their check, results, "察看", back and
// forward keeping what was left over), cancelling a new and a modified record, a bookkeeping week
// (adding and deleting foods), the child picker, and the record list in both modes.
#include "analysis_results_view.h"
#include "clock.h"
#include "dining_fixture.h"
#include "dining_grid_edit.h"
#include "dining_rows_model.h"
#include "group_wizard_pages.h"
#include "person_fixture.h"
#include "person_list_window.h"
#include "person_record.h"
#include "person_wizard.h"
#include "press.h"
#include "record_grid.h"
#include "scripted_prompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace yb;
using yb::test::edit;
using yb::test::k_absence;
using yb::test::k_leftover;
using yb::test::k_monday;
using yb::test::row_of;

namespace {

// The same school setup as the record tests, under its own name "personwin". count pastes the
// table name into the SQL, so pass only literal table names.
struct Fixture : test::DiningFixture {
    Fixture()
        : DiningFixture(QStringLiteral("personwin"), &test::add_person_school) {}
    int count(const QString& table) { return one(QStringLiteral("select count(*) from ") + table).toInt(); }
};

// Fills in only the method and Monday. The other fields keep their defaults, and the tests rely on
// those defaults for a wizard that starts a new record.
IndividualWizardStart new_week(const QString& method) {
    IndividualWizardStart s;
    s.method = method;
    s.monday = k_monday;
    return s;
}

} // namespace

class TstPersonWindows : public QObject {
    Q_OBJECT
private slots:
    // Each test runs on the fixed clock of 2024-09-06 10:00, so the wizard's default birth date
    // and the age checks come out the same every run.
    void init() { set_clock(&m_clock); }
    void cleanup() { set_clock(nullptr); }

    void weighing_wizard() {
        Fixture f;
        QVERIFY(f.open());
        // While the guard is alive, messages go to p, and each expect_message has to come before
        // the action that should show that message.
        ScriptedPrompt p;
        ScopedPrompt guard(&p);
        QStringList printed;
        AnalysisServices services;
        // Instead of printing, report requests are recorded as a file name followed by its
        // parameters, so the report parameters can be compared.
        services.print_report = [&printed](const QString& file, const QString& params) {
            printed << file << params;
        };
        TForm9 w(f.dm, services, new_week(QStringLiteral("称重法")));
        QVERIFY(w.opened());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("个体营养分析"));
        QCOMPARE(w.page(), TForm9::child);
        QCOMPARE(w.sex_box()->currentText(), QStringLiteral("男"));
        // The default birth date is today, which is age 0. So once a name is entered, the next
        // press still fails, this time on the age check.
        QCOMPARE(w.birth_edit()->date(), QDate(2024, 9, 6));
        QVERIFY(w.free_entry()->isChecked());

        // The child page's checks keep the page.
        p.expect_message(QStringLiteral("姓名  不能为空白"));
        QVERIFY(test::press(&w, QStringLiteral("next")));
        w.name_edit()->setText(QStringLiteral("小明"));
        p.expect_message(QStringLiteral("请注意年龄 范围  应该在 1 - 18 岁"));
        QVERIFY(test::press(&w, QStringLiteral("next")));
        QCOMPARE(w.page(), TForm9::child);
        w.birth_edit()->setDate(QDate(2020, 3, 1));
        QVERIFY(test::press(&w, QStringLiteral("next")));
        QCOMPARE(w.page(), TForm9::menu);
        // Passing the child page writes nothing yet. The record is made only after a menu is
        // chosen.
        QCOMPARE(f.count(QStringLiteral("food_person_ana")), 0);

        // The menu page: a menu must be chosen; then the record is made.
        QCOMPARE(w.menu_page()->grid()->row_count(), 2);
        // The fixture has two menus. Pressing next with no row selected must keep the menu page.
        p.expect_message(QStringLiteral("请选择一个食谱!"));
        QVERIFY(test::press(&w, QStringLiteral("next")));
        w.menu_page()->grid()->select_row(0);
        QVERIFY(test::press(&w, QStringLiteral("next")));
        QCOMPARE(w.page(), TForm9::attendance);
        QVERIFY(w.desid() > 0);
        QCOMPARE(f.one(QStringLiteral("select concat(name, '|', testage, '|', drisid, '|', food_paper_id)"
                                      " from food_person_ana")),
                 QStringLiteral("小明|4|41|1"));

        // Attendance: five days, 0 or 1 only; supper is not served.
        DiningRowsModel* att = w.attendance_model();
        // One row per weekday. The d1 column is hidden because supper is not served.
        QCOMPARE(att->rowCount(), 5);
        QVERIFY(w.attendance_grid()->isColumnHidden(att->column_of(QStringLiteral("d1"))));
        QCOMPARE(att->data(att->index(0, 0)).toString(), QStringLiteral("星期一"));
        // Both 2 and -1 are rejected with the absence message, and edit returns false each time.
        for (const char* bad : {"2", "-1"}) {
            p.expect_message(k_absence);
            QVERIFY(!edit(att, 1, QStringLiteral("n1"), QString::fromUtf8(bad)));
        }
        // Row 1 is Tuesday. The flag is saved as sat 2 when leaving the page, as the query after
        // the press shows.
        QVERIFY(edit(att, 1, QStringLiteral("n1"), QStringLiteral("1")));
        QVERIFY(test::press(&w, QStringLiteral("next")));
        QCOMPARE(w.page(), TForm9::leftovers);
        QCOMPARE(f.one(QStringLiteral("select n1 from food_person_attend where sat=2")), QStringLiteral("1"));

        // Leftovers: never more than served nor below 0.
        DiningRowsModel* day = w.day_model();
        // The day grid holds Monday's five weighing rows: one at breakfast and four at lunch, the
        // same rows the record tests build from menu 1.
        QCOMPARE(day->rowCount(), 5);
        const int rice = row_of(day, QStringLiteral("cat"), QStringLiteral("午餐"));
        QVERIFY(rice >= 0);
        QCOMPARE(day->record(rice).value(QStringLiteral("fbh")).toString(), QStringLiteral("011111"));
        p.expect_message(k_leftover);
        // The rice lunch row has tta 0.1, so leftovers of 0.2 exceed what was served and are
        // rejected.
        QVERIFY(!edit(day, rice, QStringLiteral("lefts"), QStringLiteral("0.2")));
        p.expect_message(k_leftover);
        QVERIFY(!edit(day, rice, QStringLiteral("lefts"), QStringLiteral("-0.01")));
        QVERIFY(edit(day, rice, QStringLiteral("lefts"), QStringLiteral("0.05")));
        QVERIFY(test::open_tab(&w, QStringLiteral("周登记表")));
        // 0.0747 equals breakfast's 0.0247 plus lunch's 0.1 − 0.05 for food 011111, so the week
        // grid shows the entered leftovers straight away.
        QCOMPARE(w.week_grid()->value(QStringLiteral("d1"), 0).toString().toDouble(), 0.0747);

        // Results: number, name, the four tabs, the weighing reports.
        QVERIFY(test::open_tab(&w, QStringLiteral("日登记表")));
        QVERIFY(test::press(&w, QStringLiteral("next")));
        QCOMPARE(w.page(), TForm9::results);
        QCOMPARE(w.number_label()->text(), QString::number(w.desid()));
        QCOMPARE(w.child_label()->text(), QStringLiteral("小明"));
        QVERIFY(w.analysis() && w.analysis()->ok());
        // Five result tabs exist, but the cost tab is hidden for a person analysis.
        QCOMPARE(w.results_view()->count(), 5);
        QVERIFY(!w.results_view()->isTabVisible(w.results_view()->cost_tab()));
        QCOMPARE(w.reports()->count(), 2);
        QCOMPARE(w.reports()->currentText(), QStringLiteral("个人营养分析"));
        // The current report is handed to print_report with sid 41, the record's desid, menu 1 and
        // Monday. Parameters are joined with "~~", with a trailing "~~" at the end.
        QVERIFY(test::press(&w, QStringLiteral("view_report")));
        QCOMPARE(
            printed,
            (QStringList{
                QStringLiteral("个人营养分析.fw6"),
                QStringLiteral("sid=41~~desid=%1~~food_paper_id=1~~sdate=2024-09-02~~").arg(w.desid())}));

        // Back to the leftovers, the attendance, and forward again: the rows are rebuilt and what
        // was left over stays.
        QVERIFY(test::press(&w, QStringLiteral("back")));
        // Going back to attendance and forward again rebuilds the weighing rows. The leftovers of
        // 0.05 must survive the rebuild, just as in the record tests.
        QCOMPARE(w.page(), TForm9::leftovers);
        QVERIFY(test::press(&w, QStringLiteral("back")));
        QCOMPARE(w.page(), TForm9::attendance);
        QVERIFY(test::press(&w, QStringLiteral("next")));
        QCOMPARE(
            f.one(QStringLiteral("select lefts+0 from food_person_used_and_left where sat=1 and cat='午餐'"
                                 " and fbh='011111'")),
            QStringLiteral("0.0500"));
        QVERIFY(test::press(&w, QStringLiteral("next")));
        // Finish hides the window and keeps the record, unlike cancel on a new record.
        QVERIFY(test::press(&w, QStringLiteral("finish")));
        QVERIFY(!w.isVisible());
        QCOMPARE(f.count(QStringLiteral("food_person_ana")), 1);
    }

    void cancelling() {
        Fixture f;
        QVERIFY(f.open());
        ScriptedPrompt p;
        ScopedPrompt guard(&p);
        AnalysisServices services;
        int desid = 0;
        {
            // A new record, cancelled on the attendance page: it goes with all its rows.
            TForm9 w(f.dm, services, new_week(QStringLiteral("称重法")));
            // This wizard is never shown. The page buttons are pressed straight away with a name
            // and a valid birth date.
            w.name_edit()->setText(QStringLiteral("小红"));
            w.birth_edit()->setDate(QDate(2019, 5, 1));
            QVERIFY(test::press(&w, QStringLiteral("next")));
            w.menu_page()->grid()->select_row(0);
            QVERIFY(test::press(&w, QStringLiteral("next")));
            // The third next leaves the attendance page, and that is when the weighing rows are
            // built. The count check confirms they exist before cancelling.
            QVERIFY(test::press(&w, QStringLiteral("next")));
            QVERIFY(f.count(QStringLiteral("food_person_used_and_left")) > 0);
            // Because the record was made in this wizard, cancel deletes it along with its
            // attendance and weighing rows.
            QVERIFY(test::press(&w, QStringLiteral("cancel")));
            for (const char* t : {"food_person_ana", "food_person_attend", "food_person_used_and_left"})
                QCOMPARE(f.count(QLatin1String(t)), 0);
        }
        {
            // A bookkeeping record kept, then modified and cancelled: it stays as saved.
            PersonDraft d{0, QStringLiteral("记账法"),
                          ChildData{QStringLiteral("小红"), QDate(2019, 5, 1), QStringLiteral("女")},
                          k_monday, 0};
            desid = ensure_individual_record(f.dm, d).value_or(0);
            QVERIFY(desid > 0);
            // Setting is_new to false with an existing desid opens the wizard on the attendance
            // page, with the child's data loaded.
            IndividualWizardStart s;
            s.desid = desid;
            s.is_new = false;
            TForm9 w(f.dm, services, s);
            QVERIFY(w.opened());
            w.show();
            QCOMPARE(w.page(), TForm9::attendance);
            QCOMPARE(w.name_edit()->text(), QStringLiteral("小红"));
            // Cancelling a wizard that opened an existing record leaves the record and its five
            // attendance rows as they were saved.
            QVERIFY(test::press(&w, QStringLiteral("cancel")));
            QCOMPARE(f.count(QStringLiteral("food_person_ana")), 1);
            QCOMPARE(f.count(QStringLiteral("food_person_attend")), 5);
        }
        {
            // Cancel on the child page only closes.
            TForm9 w(f.dm, services, new_week(QStringLiteral("记账法")));
            // No record exists yet on the child page, so the count stays at the 1 left over from
            // the block above.
            QVERIFY(test::press(&w, QStringLiteral("cancel")));
            QCOMPARE(f.count(QStringLiteral("food_person_ana")), 1);
        }
    }

    void bookkeeping_wizard_and_child_picker() {
        Fixture f;
        QVERIFY(f.open());
        ScriptedPrompt p;
        ScopedPrompt guard(&p);
        AnalysisServices services;
        std::optional<FoodChoice> food;
        // The picker hands back the current food only when asked with unit 2, and nothing
        // otherwise. Changing food later therefore changes what add_food receives.
        services.pick_food = [&food](QWidget*, int unit) { return unit == 2 ? food : std::nullopt; };
        TForm9 w(f.dm, services, new_week(QStringLiteral("记账法")));
        w.show();
        // Without the children registry's picker "选择" says so.
        p.expect_message(QStringLiteral("此功能尚未提供"));
        // With no pick_child service set, the button only shows the message, and free entry stays
        // selected.
        QTest::mouseClick(w.choose_child(), Qt::LeftButton);
        QVERIFY(w.free_entry()->isChecked());
        w.name_edit()->setText(QStringLiteral("小华"));
        w.birth_edit()->setDate(QDate(2020, 3, 1));
        QVERIFY(test::press(&w, QStringLiteral("next")));
        QCOMPARE(w.page(), TForm9::attendance); // no menu page for bookkeeping
        QVERIFY(test::press(&w, QStringLiteral("next")));
        QCOMPARE(w.page(), TForm9::bookkeeping);

        // food is still empty here, so adding shows the no-food message.
        p.expect_message(QStringLiteral("没有选择食物"));
        QVERIFY(test::press(&w, QStringLiteral("add_food")));
        // A negative weight is rejected with its own message and no row is added.
        food = FoodChoice{QStringLiteral("011111"), QStringLiteral("稻米"), QStringLiteral("-1")};
        p.expect_message(QStringLiteral("下锅量 错误!!  下锅量 不能 小于 0"));
        QVERIFY(test::press(&w, QStringLiteral("add_food")));
        food->weight = QStringLiteral("1");
        QVERIFY(test::press(&w, QStringLiteral("add_food")));
        // Adding the same food twice gives two separate rows, as the row count of 2 shows.
        QVERIFY(test::press(&w, QStringLiteral("add_food")));
        DiningRowsModel* book = w.bookkeeping_model();
        QCOMPARE(book->rowCount(), 2);
        p.expect_message(QStringLiteral("剩余量 错误!!  剩余量 不能 小于0"));
        QVERIFY(!edit(book, 0, QStringLiteral("lefts"), QStringLiteral("-1")));
        // Unlike weighing leftovers, bookkeeping leftovers are only checked against 0 and may
        // exceed tta.
        QVERIFY(edit(book, 0, QStringLiteral("lefts"), QStringLiteral("2"))); // above tta: accepted
        // The delete acts on the current row of the grid, so row 1 is made current before
        // confirming with OK.
        w.bookkeeping_grid()->setCurrentIndex(book->index(1, 2));
        p.expect_ok_cancel(QStringLiteral("删除当前食物记录? "), true);
        QVERIFY(test::press(&w, QStringLiteral("delete_food")));
        // The row that is left has tta 1 and the leftovers of 2 entered above.
        QCOMPARE(f.one(QStringLiteral("select concat(count(*), '|', sum(tta)+0, '|', sum(lefts)+0)"
                                      " from food_person_used_and_left_v1")),
                 QStringLiteral("1|1.0000|2.0000"));
        // Leftovers are set back to 0 before going to results.
        QVERIFY(edit(book, 0, QStringLiteral("lefts"), QStringLiteral("0")));
        QVERIFY(test::press(&w, QStringLiteral("next")));
        QCOMPARE(w.page(), TForm9::results);
        QCOMPARE(w.reports()->currentText(), QStringLiteral("个人营养分析"));
        QCOMPARE(w.reports()->itemText(1), QStringLiteral("个人食物登记表"));
        // For bookkeeping, back from results returns to the bookkeeping page, not to leftovers.
        QVERIFY(test::press(&w, QStringLiteral("back")));
        QCOMPARE(w.page(), TForm9::bookkeeping);

        // The picker copies name, birth and sex.
        AnalysisServices with_picker;
        // A picker that always returns one child shows that its name, birth date and sex are all
        // copied into the child page.
        with_picker.pick_child = [](QWidget*) {
            return std::optional<ChildData>(
                ChildData{QStringLiteral("李四"), QDate(2018, 2, 3), QStringLiteral("女")});
        };
        TForm9 picked(f.dm, with_picker, new_week(QStringLiteral("记账法")));
        picked.show();
        QTest::mouseClick(picked.choose_child(), Qt::LeftButton);
        QCOMPARE(picked.name_edit()->text(), QStringLiteral("李四"));
        QCOMPARE(picked.birth_edit()->date(), QDate(2018, 2, 3));
        QCOMPARE(picked.sex_box()->currentText(), QStringLiteral("女"));
    }

    void record_list() {
        Fixture f;
        QVERIFY(f.open());
        ScriptedPrompt p;
        ScopedPrompt guard(&p);
        PersonDraft a{0, QStringLiteral("称重法"),
                      ChildData{QStringLiteral("张小明"), QDate(2020, 3, 1), QStringLiteral("男")}, k_monday,
                      1};
        PersonDraft b{0, QStringLiteral("记账法"),
                      ChildData{QStringLiteral("李%红"), QDate(2019, 3, 1), QStringLiteral("女")}, k_monday,
                      0};
        // a is made before b, so b gets the newer desid and is listed first.
        QVERIFY(ensure_individual_record(f.dm, a) && ensure_individual_record(f.dm, b));
        AnalysisServices services;
        TForm12 w(f.dm, services, false);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("个人营养分析列表"));
        QCOMPARE(w.grid()->row_count(), 2);
        QCOMPARE(w.grid()->value(QStringLiteral("desid"), 0).toInt(), b.desid); // newest first
        // The name filter: contains, wildcards taken literally.
        w.name_filter()->setText(QStringLiteral("小明"));
        // The filter matches any name containing the text. "%" matches only the name that
        // literally contains it, so it is not treated as a wildcard.
        QCOMPARE(w.grid()->row_count(), 1);
        w.name_filter()->setText(QStringLiteral("%"));
        QCOMPARE(w.grid()->row_count(), 1);
        QCOMPARE(w.grid()->value(QStringLiteral("name"), 0).toString(), QStringLiteral("李%红"));
        QCOMPARE(w.reports()->count(), 2);
        QCOMPARE(w.reports()->itemText(1), QStringLiteral("个人食物登记表"));
        // Clearing the filter and searching brings back both records.
        w.name_filter()->setText(QString());
        QVERIFY(test::press(&w, QStringLiteral("search")));
        QCOMPARE(w.grid()->row_count(), 2);

        // Modify: the wizard, then maker and testdate.
        int opened = 0;
        // Replacing open_wizard records the desid the list would open, so no wizard window is
        // created.
        w.open_wizard = [&opened](int desid) { opened = desid; };
        // Row 1 is record a, the older one.
        w.grid()->select_row(1);
        // Modify writes the current doctor into the record's maker, so changing dm.doctor first
        // makes the update visible.
        f.dm.doctor = QStringLiteral("李医生");
        QVERIFY(test::press(&w, QStringLiteral("modify")));
        QCOMPARE(opened, a.desid);
        QCOMPARE(f.one(QStringLiteral("select maker from food_person_ana where desid=%1").arg(a.desid)),
                 QStringLiteral("李医生"));
        QCOMPARE(w.grid()->current_row(), 1); // position kept

        // Delete: Cancel keeps it, OK deletes that record only.
        const QString question = QStringLiteral("真的确认删除吗  \r编号:%1 姓名: 张小明").arg(a.desid);
        // The question carries a "\r" and the record's number and name. Answering Cancel must keep
        // all records.
        p.expect_ok_cancel(question, false);
        QVERIFY(test::press(&w, QStringLiteral("remove")));
        QCOMPARE(f.count(QStringLiteral("food_person_ana")), 2);
        p.expect_ok_cancel(question, true);
        QVERIFY(test::press(&w, QStringLiteral("remove")));
        QCOMPARE(f.one(QStringLiteral("select group_concat(desid) from food_person_ana")),
                 QString::number(b.desid));

        // Another year: no record, only new and close.
        w.years()->setCurrentIndex(1);
        // Year index 1 has no records. Modify and view_report need a selected row, so they are
        // disabled, while add stays enabled.
        QCOMPARE(w.grid()->row_count(), 0);
        QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("modify"))->isEnabled());
        QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("view_report"))->isEnabled());
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("add"))->isEnabled());

        // View mode: without new, modify and delete.
        TForm12 view(f.dm, services, true);
        // In view mode, add, modify and remove are hidden rather than just disabled, and chart
        // stays visible.
        view.show();
        for (const char* button : {"add", "modify", "remove"})
            QVERIFY(!view.findChild<QPushButton*>(QLatin1String(button))->isVisible());
        QVERIFY(view.findChild<QPushButton*>(QStringLiteral("chart"))->isVisible());
    }

private:
    // Shared by every test through init, so the wizard's default dates and the analysis's ages
    // come from this fixed moment.
    FixedClock m_clock{QDateTime(QDate(2024, 9, 6), QTime(10, 0))};
};

QTEST_MAIN(TstPersonWindows)
#include "tst_person_windows.moc"
