// The group dining windows driven as a user does: the wizard of a weighing week (attendance with
// its check, menu choice, leftovers with their check, results, back and forward), of a bookkeeping
// week (adding and deleting foods), "察看" with its parameters, the record list's delete and the
// weekly report upload against the service double; and the grid export with its dialog.
#include "analysis_charts.h"
#include "analysis_report_source.h"
#include "analysis_results_view.h"
#include "clock.h"
#include "dining_fixture.h"
#include "dining_grid_edit.h"
#include "dining_rows_model.h"
#include "grid_export.h"
#include "group_fixture.h"
#include "group_list_window.h"
#include "group_record.h"
#include "group_wizard.h"
#include "group_wizard_pages.h"
#include "ini_file.h"
#include "press.h"
#include "record_grid.h"
#include "report_engine.h"
#include "scripted_prompt.h"
#include "service_client.h"
#include "service_double.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace yb;
using yb::test::edit;
using yb::test::k_absence;
using yb::test::k_leftover;
using yb::test::k_monday;
using yb::test::row_of;

namespace {

// Each test builds its own fixture, a database named "groupwin" seeded by add_group_school, so no
// test sees another's weeks or attendance.
struct Fixture : test::DiningFixture {
    Fixture()
        : DiningFixture(QStringLiteral("groupwin"), &test::add_group_school) {}
};

} // namespace

class TstGroupWindows : public QObject {
    Q_OBJECT
private slots:
    // Every time the code under test reads comes from m_clock while a test runs, so upload and
    // change stamps compare against one fixed time; cleanup removes it again.
    void init() { set_clock(&m_clock); }
    void cleanup() { set_clock(nullptr); }

    // Walks the weighing path, which is attendance, then menu, then leftovers, then results,
    // checking what each page saves before the next one opens.
    void weighing_wizard() {
        Fixture f;
        QVERIFY(f.open());
        // The scripted prompt stands in for every message box and file dialog; each expect_* call
        // queues the exact text the code must show next, and verify() at the end fails on any
        // unmet or unexpected prompt.
        ScriptedPrompt p;
        ScopedPrompt guard(&p);
        QStringList printed;
        AnalysisServices services;
        // Report printing is injected, so the test records the template file and parameter string
        // instead of opening a viewer.
        services.print_report = [&printed](const QString& file, const QString& params) {
            printed << file << params;
        };
        TForm8 w(f.dm, services, {k_monday, QStringLiteral("称重法")});
        QVERIFY(w.opened());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("全部在园学生营养分析"));
        QCOMPARE(w.page(), TForm8::attendance);

        // Supper is not served: its two absence columns are hidden.
        AttendancePage* att = w.attendance_page();
        QCOMPARE(att->model()->rowCount(), 4);
        QTableView* grid = att->grid();
        // Supper columns d1 and d0 are hidden while lunch's n1 stays visible, which shows the
        // columns follow the meals the school serves.
        QVERIFY(grid->isColumnHidden(att->model()->column_of(QStringLiteral("d1"))));
        QVERIFY(grid->isColumnHidden(att->model()->column_of(QStringLiteral("d0"))));
        QVERIFY(!grid->isColumnHidden(att->model()->column_of(QStringLiteral("n1"))));
        // More absent than expected, below 0 or not whole: refused.
        for (const char* bad : {"21", "-1", "1.5"}) {
            p.expect_message(k_absence);
            QVERIFY(!edit(att->model(), 0, QStringLiteral("n1"), QString::fromUtf8(bad)));
        }
        QVERIFY(edit(att->model(), 0, QStringLiteral("n1"), QStringLiteral("6")));
        // Changing the day saves the pending edit.
        QTest::mouseClick(att->days(), Qt::LeftButton, {}, att->days()->tabRect(2).center());
        QCOMPARE(f.one(QStringLiteral("select n1 from food_age_attend where age=3 and sat=1")),
                 QStringLiteral("6"));

        // Next: person-days, then the menu page (2024's finished menus).
        QVERIFY(test::press(&w, QStringLiteral("next")));
        // Six lunch absences at a lunch share of 40 % take 6 × 0.4 = 2.4 person-days off 500,
        // which gives 497.6.
        QCOMPARE(shortest_decimal(f.one(QStringLiteral("select persons from food_all_ana"))),
                 QStringLiteral("497.6"));
        QCOMPARE(w.page(), TForm8::menu);
        QCOMPARE(w.menu_page()->years()->currentText(), QStringLiteral("2024"));
        // The menu page starts on the current year taken from the fixed clock and lists that
        // year's two finished menus; row 0 becomes the menu the leftovers are built from.
        QCOMPARE(w.menu_page()->grid()->row_count(), 2);
        w.menu_page()->grid()->select_row(0);
        QVERIFY(test::press(&w, QStringLiteral("next")));
        QCOMPARE(w.page(), TForm8::leftovers);

        // Monday's rows: more left over than cooked, or below 0, is refused whichever is edited.
        LeftoversPage* left = w.leftovers_page();
        // Monday lunch under menu 1 gives five weighing rows, matching the Monday rows of the
        // planned list in the record tests.
        QCOMPARE(left->model()->rowCount(), 5);
        const int pork = row_of(left->model(), QStringLiteral("fbh"), QStringLiteral("022222"));
        QVERIFY(pork >= 0);
        // A food number is shown as stored, leading zero and all.
        QCOMPARE(
            left->model()->index(pork, left->model()->column_of(QStringLiteral("fbh"))).data().toString(),
            QStringLiteral("022222"));
        // The pork row was cooked at 40 g × 94 / 500 = 7.52, so a leftover of 8 is refused. A
        // leftover of -0.1 is refused too, while 1.5 is accepted.
        p.expect_message(k_leftover);
        QVERIFY(!edit(left->model(), pork, QStringLiteral("lefts"), QStringLiteral("8")));
        p.expect_message(k_leftover);
        QVERIFY(!edit(left->model(), pork, QStringLiteral("lefts"), QStringLiteral("-0.1")));
        QVERIFY(edit(left->model(), pork, QStringLiteral("lefts"), QStringLiteral("1.5")));
        p.expect_message(k_leftover);
        // Once 1.5 is left over, lowering the amount cooked to 1.4 is refused by the same check
        // from the other side, and 8 is accepted.
        QVERIFY(!edit(left->model(), pork, QStringLiteral("tta"), QStringLiteral("1.4")));
        QVERIFY(edit(left->model(), pork, QStringLiteral("tta"), QStringLiteral("8")));
        // Opening both register tabs and coming back must not disturb the wizard state that the
        // following "next" relies on.
        QVERIFY(test::open_tab(&w, QStringLiteral("周登记表")));
        QVERIFY(test::open_tab(&w, QStringLiteral("日登记表")));

        // Results: five tabs, the cost tab shown; the bookkeeping page was never on the way.
        QVERIFY(test::press(&w, QStringLiteral("next")));
        // The bookkeeping page is skipped for a weighing week, so one "next" from the leftovers
        // lands on the results.
        QCOMPARE(w.page(), TForm8::results);
        QVERIFY(w.analysis() && w.analysis()->ok());
        AnalysisResultsView* results = w.results_view();
        QCOMPARE(results->count(), 5);
        QCOMPARE(results->tabText(0), QStringLiteral("摄入营养素占比图"));
        QVERIFY(results->isTabVisible(results->cost_tab()));
        // The cost table shows one row per food of the chosen menu plus a subtotal row; the count
        // assumes the seeded menu's three distinct foods.
        QCOMPARE(results->cost()->table()->model()->rowCount(), 4); // three foods and 小计
        QCOMPARE(w.reports()->count(), 3);
        QCOMPARE(w.reports()->currentText(), QStringLiteral("一周营养分析"));

        // "保存为EXCEL" on the cost tab.
        QTemporaryDir dir;
        QVERIFY(test::open_tab(&w, QStringLiteral("食材成本估算")));
        // Only a base name is typed in the save dialog; the Excel filter makes the export add
        // .xlsx, which the file check two lines below relies on.
        p.expect_save_file_typed(dir.filePath(QStringLiteral("成本")), QStringLiteral("Excel 文档 (*.xlsx)"));
        p.expect_message(QStringLiteral("导出成功  "));
        QVERIFY(test::press(&w, QStringLiteral("save_excel")));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("成本.xlsx"))));

        QVERIFY(test::press(&w, QStringLiteral("view_report")));
        QCOMPARE(printed.size(), 2);
        QCOMPARE(printed[0], QStringLiteral("一周营养分析.fw6"));
        // The parameter string joins key=value pairs with "~~"; food_paper_id and drisid come from
        // the menu chosen earlier, and desid is the record's own.
        QCOMPARE(printed[1], QStringLiteral("sdate=2024-09-02~~food_paper_id=1~~desid=%1~~drisid=标准A")
                                 .arg(w.record()->desid));

        // Back to the leftovers, back to the menus and forward again: the planned amount comes
        // back, what was left over stays.
        QVERIFY(test::press(&w, QStringLiteral("back")));
        QCOMPARE(w.page(), TForm8::leftovers);
        QVERIFY(test::press(&w, QStringLiteral("back")));
        QCOMPARE(w.page(), TForm8::menu);
        QVERIFY(test::press(&w, QStringLiteral("next")));
        // Rebuilding from the menu restores the planned 7.52 over the 8 typed in earlier, while
        // the 1.5 left over survives the rebuild.
        QCOMPARE(
            f.one(QStringLiteral("select concat(tta, '|', lefts) from food_day_used_and_left where sat=1 "
                                 "and fbh='022222'")),
            QStringLiteral("7.5200|1.5000"));
        // Cancel only closes the window; the prompt check afterwards proves that no expected
        // message was skipped along the way.
        QVERIFY(test::press(&w, QStringLiteral("cancel")));
        QVERIFY(!w.isVisible());
        QVERIFY2(p.verify(), p.report().constData());
    }

    // The bookkeeping path has no menu page. Foods are picked one at a time through an injected
    // chooser, and the person's amounts are checked against zero only.
    void bookkeeping_wizard() {
        Fixture f;
        QVERIFY(f.open());
        ScriptedPrompt p;
        ScopedPrompt guard(&p);
        // While choice is empty, the picker returns no food, which is what drives the "没有选择食物"
        // message below.
        std::optional<FoodChoice> choice;
        int unit_mode = 0;
        AnalysisServices services;
        services.pick_food = [&](QWidget*, int mode) {
            unit_mode = mode;
            return choice;
        };
        TForm8 w(f.dm, services, {k_monday, QStringLiteral("记账法")});
        QVERIFY(w.opened());
        QVERIFY(test::press(&w, QStringLiteral("next")));
        QCOMPARE(w.page(), TForm8::bookkeeping);

        // With no rows yet, delete_food must refuse before it asks for any confirmation.
        p.expect_message(QStringLiteral("没有记录可以删除 ."));
        QVERIFY(test::press(&w, QStringLiteral("delete_food")));
        p.expect_message(QStringLiteral("没有选择食物"));
        QVERIFY(test::press(&w, QStringLiteral("add_food")));
        // The mode handed to the picker asks for the weight in 斤; the test only pins its value, 2.
        QCOMPARE(unit_mode, 2); // the weight is asked in 斤
        choice = FoodChoice{QStringLiteral("011111"), QStringLiteral("稻米"), QStringLiteral("12.5")};
        QVERIFY(test::press(&w, QStringLiteral("add_food")));
        QVERIFY(test::press(&w, QStringLiteral("add_food"))); // the same food twice is fine
        DiningRowsModel* m = w.bookkeeping_page()->model();
        QCOMPARE(m->rowCount(), 2);
        p.expect_message(QStringLiteral("下锅量 错误!!  下锅量 不能 小于 0"));
        QVERIFY(!edit(m, 0, QStringLiteral("tta"), QStringLiteral("-1")));
        p.expect_message(QStringLiteral("剩余量 错误!!  剩余量 不能 小于0"));
        QVERIFY(!edit(m, 0, QStringLiteral("lefts"), QStringLiteral("-1")));
        // Unlike the weighing check, a leftover of 13 above the 12.5 cooked is accepted here,
        // because only negatives are refused.
        QVERIFY(edit(m, 0, QStringLiteral("lefts"), QStringLiteral("13"))); // above the amount cooked
        QVERIFY(edit(m, 0, QStringLiteral("remark"), QStringLiteral("周一")));

        // Cancelling the delete keeps both rows. OK then removes row 0, and the query below shows
        // that the row left has the edited values, because both rows started from the same food.
        p.expect_ok_cancel(QStringLiteral("删除当前食物记录? "), false);
        QVERIFY(test::press(&w, QStringLiteral("delete_food")));
        QCOMPARE(m->rowCount(), 2);
        p.expect_ok_cancel(QStringLiteral("删除当前食物记录? "), true);
        QVERIFY(test::press(&w, QStringLiteral("delete_food")));
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(f.one(QStringLiteral(
                     "select concat(tta, '|', lefts, '|', remark) from food_day_used_and_left_v1")),
                 QStringLiteral("12.5000|13.0000|周一"));

        // Results without the cost tab; back returns to the bookkeeping page.
        QVERIFY(test::press(&w, QStringLiteral("next")));
        QCOMPARE(w.page(), TForm8::results);
        QVERIFY(!w.results_view()->isTabVisible(w.results_view()->cost_tab()));
        // Without a cost tab the report list has one entry fewer than a weighing week's three.
        QCOMPARE(w.reports()->count(), 2);
        // Back from the results returns to the bookkeeping page and then straight to attendance,
        // with no menu page in between.
        QVERIFY(test::press(&w, QStringLiteral("back")));
        QCOMPARE(w.page(), TForm8::bookkeeping);
        QVERIFY(test::press(&w, QStringLiteral("back")));
        QCOMPARE(w.page(), TForm8::attendance);
        QVERIFY2(p.verify(), p.report().constData());
    }

    // Runs the record list against a local service double so that uploads can be inspected field
    // by field and made to fail on request.
    void list_deletes_and_uploads() {
        ServiceDouble service;
        QVERIFY(service.start());
        test::TestDatabase db(QStringLiteral("grouplist"));
        const QString home = db.make_home();
        // The host key points the session's service client at the double's address, so nothing
        // leaves the machine.
        QVERIFY(IniFile(config_path(home))
                    .write(QStringLiteral("host"), QStringLiteral("host"), service.base_url()));
        TDM1 dm(home);
        QString message;
        QVERIFY2(dm.open_session(&message, {false, false}), qPrintable(message));
        Sql s = db.sql();
        QVERIFY(test::add_group_school(s));
        // The school rows are added after the session opens, so the settings are refreshed to pick
        // up the doctor and the platform flag.
        dm.refresh_session_settings();
        const auto first = open_group_record(dm, k_monday, QStringLiteral("称重法")).record;
        const auto second = open_group_record(dm, k_monday.addDays(7), QStringLiteral("记账法")).record;
        QVERIFY(first && second);
        QVERIFY(generate_day_foods(s, 1, first->desid, k_monday).ok);
        // Report sources and templates must be registered before upload, because upload renders
        // each report to PDF through the report engine.
        register_analysis_report_sources();
        configure_report_engine(db.settings(),
                                qEnvironmentVariable("YB_SOURCE_DIR") + QStringLiteral("/templates/"));

        ScriptedPrompt p;
        ScopedPrompt guard(&p);
        AnalysisServices services;
        services.service = make_service_client(dm);
        Tana_full_list_frm w(dm, services);
        w.show();
        RecordGrid* grid = w.findChild<RecordGrid*>(QStringLiteral("records"));
        QCOMPARE(grid->row_count(), 2);
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("upload"))->isVisible()); // a platform school
        // The grid lists the newer week first, so row 1 is the weighing week, which has three
        // reports.
        grid->select_row(1);                                                   // the older week, weighing
        QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("reports"))->count(), 3);

        // Upload: confirmed, the three reports as PDF files, then marked.
        p.expect_ok_cancel(QStringLiteral("确认上传 该星期的所有报告?"), true);
        p.expect_message(QStringLiteral("报告上传成功!"));
        QSignalSpy done(&w, &Tana_full_list_frm::uploaded);
        QVERIFY(test::press(&w, QStringLiteral("upload")));
        // Upload runs asynchronously; the uploaded signal marks its end, whether it succeeded or
        // failed.
        QVERIFY(done.wait(60000));
        auto sent = service.requests(QStringLiteral("upload_info"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].field(QStringLiteral("methode")), QStringLiteral("称重法"));
        QCOMPARE(sent[0].field(QStringLiteral("periods")), QStringLiteral("2024-09-02"));
        QCOMPARE(sent[0].field(QStringLiteral("year")), QStringLiteral("2024"));
        QCOMPARE(sent[0].field(QStringLiteral("month")), QStringLiteral("9"));
        // Year, month and week are derived from the record's Monday; the week number follows ISO
        // numbering for that Monday.
        QCOMPARE(sent[0].field(QStringLiteral("week")), QStringLiteral("36"));
        QCOMPARE(sent[0].field(QStringLiteral("doctor")), QStringLiteral("王医生"));
        // replist holds the report numbers, each one followed by a comma, and each PDF is named
        // after the Monday and its number.
        QCOMPARE(sent[0].field(QStringLiteral("replist")), QStringLiteral("101,102,103,"));
        const auto parts = sent[0].files(QStringLiteral("reports[]"));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0].file_name, QStringLiteral("2024-09-02-101.pdf"));
        QCOMPARE(parts[2].file_name, QStringLiteral("2024-09-02-103.pdf"));
        QVERIFY(parts[0].content.startsWith("%PDF"));
        // The PDFs are rendered into the program's export folder and must all be removed once the
        // upload has ended.
        QCOMPARE(QDir(dm.program_folder + QStringLiteral("export")).entryList(QDir::Files), QStringList());
        // A successful upload marks the row 是 and stamps it with the fixed clock's time.
        QCOMPARE(s.value(QStringLiteral(
                             "select concat(isupload, '|', upload_date) from food_all_ana where desid=:A"),
                         {{QStringLiteral("A"), first->desid}})
                     .toString(),
                 QStringLiteral("是|2024-09-06 10:00:00"));

        // Already uploaded: OK on the second question stops.
        grid->select_row(1);
        p.expect_ok_cancel(QStringLiteral("确认上传 该星期的所有报告?"), true);
        // A week already uploaded asks a second question; OK there means "do not upload again", so
        // the request count stays at one.
        p.expect_ok_cancel(QStringLiteral("该期报表已经上传 是否不再上传?"), true);
        QVERIFY(test::press(&w, QStringLiteral("upload")));
        QCOMPARE(service.requests(QStringLiteral("upload_info")).size(), 1);

        // A refusing service: failure, the row unchanged, no file left.
        service.set_failure(QStringLiteral("upload_info"), ServiceDouble::Failure::wrong_code);
        grid->select_row(0);
        p.expect_ok_cancel(QStringLiteral("确认上传 该星期的所有报告?"), true);
        p.expect_message(QStringLiteral("报告上传失败!"));
        QVERIFY(test::press(&w, QStringLiteral("upload")));
        QVERIFY(done.wait(60000));
        QCOMPARE(s.value(QStringLiteral("select isupload from food_all_ana where desid=:A"),
                         {{QStringLiteral("A"), second->desid}})
                     .toString(),
                 QStringLiteral("0"));
        QCOMPARE(QDir(dm.program_folder + QStringLiteral("export")).entryList(QDir::Files), QStringList());

        // Modify: the wizard opens on the record's week and method; only when it ends with a menu
        // does the record get the doctor and the time of the change.
        QList<WeekAndMethod> opened;
        // The injected wizard returns the menu it ended with. A value of 0 leaves the record's
        // maker and testdate untouched, while 5 stamps them, as the two stamp checks show.
        std::optional<int> chosen_menu = 0;
        w.open_wizard = [&](const WeekAndMethod& week) {
            opened << week;
            return chosen_menu;
        };
        const auto stamp = [&] {
            return s
                .value(QStringLiteral("select concat(ifnull(maker, ''), '|', testdate) from food_all_ana "
                                      "where desid=:A"),
                       {{QStringLiteral("A"), second->desid}})
                .toString();
        };
        // Blanking maker and back-dating testdate makes any stamp by modify show up in the
        // comparison.
        QVERIFY(s.run(QStringLiteral("update food_all_ana set maker='', testdate='2024-09-01 08:00:00'")));
        grid->select_row(0);
        QVERIFY(test::press(&w, QStringLiteral("modify")));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].monday, k_monday.addDays(7));
        QCOMPARE(opened[0].method, QStringLiteral("记账法"));
        QCOMPARE(stamp(), QStringLiteral("|2024-09-01 08:00:00"));
        chosen_menu = 5;
        grid->select_row(0);
        QVERIFY(test::press(&w, QStringLiteral("modify")));
        QCOMPARE(opened.size(), 2);
        QCOMPARE(stamp(), dm.doctor + QStringLiteral("|2024-09-06 10:00:00"));

        // Delete: Cancel keeps it, OK deletes that week only.
        grid->select_row(0);
        // The question names the selected week's Monday; the \r is part of the expected text.
        const QString question =
            QStringLiteral("真的确认删除吗  \r日期:2024-09-09 一周的就餐信息以及分析么? ");
        p.expect_ok_cancel(question, false);
        QVERIFY(test::press(&w, QStringLiteral("remove")));
        QCOMPARE(grid->row_count(), 2);
        p.expect_ok_cancel(question, true);
        QVERIFY(test::press(&w, QStringLiteral("remove")));
        QCOMPARE(grid->row_count(), 1);
        // Deleting the bookkeeping week leaves the weighing week's seven weighing rows, which
        // shows the delete is limited to the selected desid.
        QCOMPARE(s.value(QStringLiteral("select count(*) from food_day_used_and_left")).toString(),
                 QStringLiteral("7"));
        QVERIFY2(p.verify(), p.report().constData());
    }

    // Shows the same tab 21 times and compares the scene item and child object counts with those
    // after the first show; any growth would mean old series or axes are kept.
    void a_chart_shown_again_does_not_grow() {
        // The same window shows one analysis after another: each chart replaces the last one
        // whole, so drawing does not get slower.
        BarChartView bars;
        bars.resize(800, 400);
        ResultTab tab;
        tab.caption = QStringLiteral("营养素摄入量占标准的百分比");
        tab.drawn = true;
        tab.items = {{QStringLiteral("能量"), QStringLiteral("95.50")},
                     {QStringLiteral("蛋白质"), QStringLiteral("320.00"), ItemColour::red}};
        bars.show_tab(tab);
        const qsizetype items = bars.scene()->items().size();
        const qsizetype objects = bars.findChildren<QObject*>().size();
        for (int i = 0; i < 20; ++i)
            bars.show_tab(tab);
        QCOMPARE(bars.scene()->items().size(), items);
        QCOMPARE(bars.findChildren<QObject*>().size(), objects);
        QCOMPARE(bars.chart()->axes().size(), 2);
        QCOMPARE(bars.chart()->title(), tab.caption);
        // Value labels drop trailing zeros, so 95.50 shows as 95.5 % and 320.00 as 320 %.
        QCOMPARE(bars.value_texts(), (QStringList{"95.5%", "320%"}));
        bars.clear();
        QVERIFY(bars.chart()->series().isEmpty());
        QVERIFY(bars.value_texts().isEmpty());
    }

    void grid_export() {
        ScriptedPrompt p;
        ScopedPrompt guard(&p);
        QTemporaryDir dir;
        p.expect_message(QStringLiteral("没有可导出的数据"));
        // With no rows, export_grid shows a message and returns an empty path without opening a
        // save dialog.
        GridTable empty{{QStringLiteral("编号")}, {}};
        QVERIFY(export_grid(empty).isEmpty());

        // The cell text holds a comma, so the CSV case must quote it, while the tab-separated text
        // case leaves it bare.
        GridTable g{{QStringLiteral("食材"), QStringLiteral("元")},
                    {{{QStringLiteral("猪肉, 五花"), false}, {QStringLiteral("166.25"), true}}}};
        // The chosen type's extension is added; an existing file is replaced only after OK.
        const QString base = dir.filePath(QStringLiteral("成本"));
        struct Case {
            const char* filter;
            const char* ext;
            QByteArray expected;
        };
        const Case cases[] = {
            {"Text files (*.txt)", ".txt", QByteArray("\xEF\xBB\xBF") + "食材\t元\r\n猪肉, 五花\t166.25\r\n"},
            {"Comma separated values (*.csv)", ".csv",
             QByteArray("\xEF\xBB\xBF") + "食材,元\r\n\"猪肉, 五花\",166.25\r\n"},
            {"HTML file (*.htm)", ".htm", "<td>猪肉, 五花</td>"},
            {"Word 文档 (*.rtf)", ".rtf", "\\u29482?\\u-32631?"},
        };
        // Each case types the same base name and picks one filter, so the returned path is the
        // base plus that filter's extension. Each file is overwritten by the next case of the same
        // extension only.
        for (const Case& c : cases) {
            p.expect_save_file_typed(base, QString::fromUtf8(c.filter));
            p.expect_message(QStringLiteral("导出成功  "));
            const QString file = export_grid(g);
            QCOMPARE(file, base + QLatin1String(c.ext));
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray bytes = in.readAll();
            QVERIFY2(bytes.startsWith(c.expected) || bytes.contains(c.expected), bytes.left(200).constData());
        }
        // base.csv already exists from the loop, so the overwrite question appears; Cancel returns
        // an empty path and writes nothing.
        p.expect_save_file_typed(base, QStringLiteral("Comma separated values (*.csv)"));
        p.expect_ok_cancel(QStringLiteral("文件名已存在，是否覆盖   "), false);
        QVERIFY(export_grid(g).isEmpty());
        // Typing the name with its extension already present yields the same path, without a
        // doubled extension, once the overwrite is confirmed.
        p.expect_save_file_typed(base + QStringLiteral(".csv"),
                                 QStringLiteral("Comma separated values (*.csv)"));
        p.expect_ok_cancel(QStringLiteral("文件名已存在，是否覆盖   "), true);
        p.expect_message(QStringLiteral("导出成功  "));
        QCOMPARE(export_grid(g), base + QStringLiteral(".csv"));

        // An unwritable target: the error under "错误".
        p.expect_save_file_typed(dir.filePath(QStringLiteral("无此目录/成本")),
                                 QStringLiteral("Excel 文档 (*.xlsx)"));
        // An empty expected message accepts any text, since the error wording comes from the
        // failing write.
        p.expect_message(QString()); // any text
        const qsizetype before = p.titles().size();
        QVERIFY(export_grid(g).isEmpty());
        // The title list grows by two, one for the save dialog and one for the error box, and the
        // last one must be 错误.
        QCOMPARE(p.titles().size(), before + 2); // the dialog and the message
        QCOMPARE(p.titles().last(), QStringLiteral("错误"));
        QVERIFY2(p.verify(), p.report().constData());
    }

private:
    // A fixed time makes the current year, upload_date and testdate predictable in every assertion
    // above.
    FixedClock m_clock{QDateTime(QDate(2024, 9, 6), QTime(10, 0))};
};

// QTEST_MAIN provides a full application, since these tests show windows and click widgets.
QTEST_MAIN(TstGroupWindows)
#include "tst_group_windows.moc"
