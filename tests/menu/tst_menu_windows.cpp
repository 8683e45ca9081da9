// The menu windows: the planner's opening rules, placement writes, comparison colours and the
// completion; the new-menu dialog's checks; the list's refusals.
#include "dish_library.h"
#include "dm.h"
#include "menu_list_window.h"
#include "new_menu_dialog.h"
#include "placement.h"
#include "placement_dialog.h"
#include "planner_window.h"
#include "press.h"
#include "record_grid.h"
#include "scripted_prompt.h"
#include "test_database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

using namespace yb;
using yb::test::SessionFixture;

namespace {

struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("menuwin")) {}

    // Rice 400 kcal per 100 g; a menu (sid 1) for the week of 2024-09-02 serving breakfast,
    // lunch and the evening snack, with one breakfast placement on Monday.
    bool open(int d0 = 1) {
        // When the session cannot be opened, open() returns false at once, so the caller's QVERIFY
        // stops the test before any insert runs.
        if (!open_session())
            return false;
        // The d0 argument fills the menu row's d0 column through %1. The planner test passes 0,
        // and its window then has no 晚点 grid and clears the 晚点 placement, so d0 decides whether
        // the evening snack is served. The 75 g of rice under BH 1 gives 400 × 75 / 100 = 300
        // kcal, and the 100 g of milk under BH 2 gives 50 kcal; the comparison test checks these
        // numbers.
        return test::exec_all(
            s, {QStringLiteral("insert into school_config (school_name, doctor) values ('幼儿园', '王医生')"),
                QStringLiteral("insert into food_nutr (FOODID, FOODNAME, FOODISH, ENERGY, PROTEIN, FAT, "
                               "CARBOHYDRA, xiancat)"
                               " values ('011111', '稻米', 100, 400, 10, 1, 80, 3), ('022222', '牛奶', 100, "
                               "50, 3, 3, 5, 1)"),
                QStringLiteral("insert into dris_v2 (sid, called, ENGK, PR, FA_W, CARB, VA, Vb1, VB2, VC, "
                               "VE, CA, Fe, ZN, SE)"
                               " values (9, '标准', 1000, 40, 10, 100, 100, 1, 1, 1, 1, 1, 1, 1, 1)"),
                QStringLiteral("insert into food_cookbook_main (sid, name, DRIS, sdate, m1, n1, d0, m1rate, "
                               "n1rate, d0rate, engstand)"
                               " values (1, '一周', '标准', '2024-09-02', 1, 1, %1, 30, 50, 20, 100)")
                    .arg(d0),
                QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values (1, 1, "
                               "'早餐', '米饭', 1),"
                               " (1, 2, '晚点', '牛奶', 1)"),
                QStringLiteral(
                    "insert into food_cookbook_b (sid, BH, FBH, FFN, W) values (1, 1, '011111', '稻米', 75),"
                    " (1, 2, '022222', '牛奶', 100)")});
    }
};

} // namespace

// QTEST_MAIN runs each private slot as one test case. Every case builds its own Fixture, so no
// case sees rows written by another.
class TstMenuWindows : public QObject {
    Q_OBJECT
private slots:
    void planner_hides_and_clears_meals_not_served();
    void comparison_colours_the_day();
    void placement_writes();
    void library_save_asks_before_replacing();
    void completion_outcomes();
    void new_menu_dialog_checks();
    void list_refuses_what_it_must();
};

void TstMenuWindows::planner_hides_and_clears_meals_not_served() {
    Fixture f;
    QVERIFY(f.open(0));
    // An empty services value is passed; this test only constructs the window and reads it.
    Tplan_food_week_form p(f.dm, {}, 1);
    QVERIFY(!p.meal_grid(QStringLiteral("晚点")));
    QVERIFY(p.meal_grid(QStringLiteral("早餐")));
    // No button is pressed before these queries, so constructing the planner is what deleted the
    // unserved 晚点 placement from food_cookbook_a and its ingredient row (BH 2) from
    // food_cookbook_b.
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_cookbook_a where CAT='晚点'")),
             QStringLiteral("0"));
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_cookbook_b where BH=2")), QStringLiteral("0"));
    // The served breakfast keeps its single rice placement.
    QCOMPARE(p.meal_grid(QStringLiteral("早餐"))->row_count(), 1);
    // 早% stays, 午% stays, 晚% goes with both supper meals unserved.
    QVERIFY(!p.week_table()->isColumnHidden(1));
    QVERIFY(p.week_table()->isColumnHidden(3));
}

void TstMenuWindows::comparison_colours_the_day() {
    Fixture f;
    QVERIFY(f.open());
    Tplan_food_week_form p(f.dm, {}, 1);
    // The pointer is kept across the tab change below. Opening another weekday refills this same
    // table, so c still shows the current day.
    QTableWidget* c = p.comparison();
    // Monday: 75 g rice (300 kcal) + 100 g milk (50 kcal) = 350 of 1000 kcal.
    QCOMPARE(c->item(0, 1)->text(), QStringLiteral("1000.00")); // every row with two decimals
    // Row 0 holds the standard, row 1 the day's actual value, and row 2 the actual as a percentage
    // of the standard: 350 / 1000 × 100 = 35.00.
    QCOMPARE(c->item(1, 1)->text(), QStringLiteral("350.00"));
    QCOMPARE(c->item(2, 1)->text(), QStringLiteral("35.00"));
    // At 35% of the energy standard, the cell's text is drawn in this red.
    QCOMPARE(c->item(2, 1)->foreground().color(), QColor(0xD0, 0x30, 0x30)); // red
    // Protein 7.5 + 3 = 10.5 of 40 g; fat 0.75 + 3 = 3.75 of 10.
    QCOMPARE(c->item(2, 2)->text(), QStringLiteral("26.25"));
    // The label gives each meal's share of the day's 350 kcal. Breakfast is 300 / 350 = 85.7%,
    // lunch has no dishes (0%), and the snack is 50 / 350 = 14.3%.
    QCOMPARE(p.shares_label()->text(), QStringLiteral("85.7%  0% 14.3%"));
    // Tuesday has no dishes: zeros, and the shares without numbers.
    QVERIFY(test::open_tab(&p, QStringLiteral("星期二")));
    QCOMPARE(c->item(1, 1)->text(), QStringLiteral("0.00"));
    QCOMPARE(c->item(2, 1)->text(), QStringLiteral("0.00"));
    // With a day total of zero, the label keeps only its percent signs and spacing.
    QCOMPARE(p.shares_label()->text(), QStringLiteral("%  % %"));
}

void TstMenuWindows::placement_writes() {
    Fixture f;
    QVERIFY(f.open());
    QStringList messages;
    // This target is menu 1, breakfast, weekday 1 and its date, which is the fixture's Monday
    // placement with BH 1.
    const PlacementTarget t{1, QStringLiteral("早餐"), 1, QDate(2024, 9, 2)};

    // Nothing changed: nothing written.
    PlacementDraft same{true,
                        1,
                        1,
                        QStringLiteral("米饭"),
                        {{QStringLiteral("011111"), QStringLiteral("稻米"), QStringLiteral("75")}}};
    // When the draft's changed flag is unset, write_placement returns false and leaves both tables
    // as they were.
    QVERIFY(!write_placement(f.dm, t, same, &messages));

    // A weight changed: rewritten under its old number.
    PlacementDraft weight = same;
    weight.changed = true;
    weight.ingredients[0].w = QStringLiteral("80");
    // The rice row keeps BH 1 and gets the new weight. W reads back with four decimals, as
    // "80.0000".
    QVERIFY(write_placement(f.dm, t, weight, &messages));
    QCOMPARE(
        f.one(QStringLiteral("select concat(BH, ':', W) from food_cookbook_b where sid=1 and FBH='011111'")),
        QStringLiteral("1:80.0000"));

    // A dish of the library picked: a new number (after the highest one in use).
    PlacementDraft picked{true,
                          1,
                          std::nullopt,
                          QStringLiteral("粥"),
                          {{QStringLiteral("011111"), QStringLiteral("稻米"), QStringLiteral("20")}},
                          true};
    // BH 1 and 2 are in use, so the picked dish gets 3. It replaces the old breakfast placement in
    // both tables, and no ingredient row is left under BH 1.
    QVERIFY(write_placement(f.dm, t, picked, &messages));
    QCOMPARE(
        f.one(QStringLiteral("select group_concat(concat(BH, CNAME)) from food_cookbook_a where CAT='早餐'")),
        QStringLiteral("3粥"));
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_cookbook_b where sid=1 and BH=1")),
             QStringLiteral("0"));

    // A new placement with a weight that is not a number stores 0.
    PlacementDraft added{false,
                         -1,
                         std::nullopt,
                         QStringLiteral("加餐"),
                         {{QStringLiteral("022222"), QStringLiteral("牛奶"), QStringLiteral("abc")}},
                         true};
    // This target is lunch on weekday 2. The highest BH in use is now 3, so the new placement gets
    // 4. "abc" does not parse as a number and is stored as 0. The joined text "420.0000" reads as
    // BH 4, WEEKDAY 2 and W 0.0000.
    QVERIFY(write_placement(f.dm, {1, QStringLiteral("午餐"), 2, QDate(2024, 9, 2)}, added, &messages));
    QCOMPARE(f.one(QStringLiteral("select concat(a.BH, a.WEEKDAY, b.W) from food_cookbook_a a join "
                                  "food_cookbook_b b on b.sid=a.sid and b.BH=a.BH where a.CAT='午餐'")),
             QStringLiteral("420.0000"));
    // None of the four writes above added a message.
    QVERIFY(messages.isEmpty());
}

void TstMenuWindows::library_save_asks_before_replacing() {
    Fixture f;
    QVERIFY(f.open());
    // The library dish 7 has the same name as the fixture's breakfast placement. That shared name
    // is what makes the dialog ask before replacing the library copy.
    QVERIFY(f.s.run(QStringLiteral(
        "insert into food_m_a (BH, CNAME, CATNAME, catid) values (7, '米饭', '主食', 50050)")));
    QVERIFY(
        f.s.run(QStringLiteral("insert into food_m_b (BH, FBH, FFN, W) values (7, '011111', '稻米', 50)")));
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    MenuServices services;
    // Each "add" press gets milk at 30 g from this stub, whatever is passed in.
    services.pick_food = [](QWidget*, const QString&, const QString&, const QString&, int) {
        return std::optional<FoodChoice>(
            {QStringLiteral("022222"), QStringLiteral("牛奶"), QStringLiteral("30")});
    };
    {
        // "No": the library stays as it was; the placement is still produced.
        TForm2 d(f.dm, services, {1, QStringLiteral("早餐"), 1, QDate(2024, 9, 2)}, 1,
                 QStringLiteral("米饭"));
        // The dialog starts from placement 1 with its rice, so after "add" the draft holds two
        // ingredients.
        QVERIFY(test::press(&d, QStringLiteral("add")));
        // Each expect_* call queues an answer before the press that raises the prompt. The text
        // must match exactly, including spacing and punctuation.
        p.expect_yes_no(QStringLiteral("食物库 存在同名的食物名称 , 是否替换原有食物材料清单?"), false);
        QVERIFY(test::press(&d, QStringLiteral("ok")));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.draft().ingredients.size(), 2);
        QVERIFY(d.draft().changed);
        // The "No" answer left the library's ingredient rows for BH 7 untouched, but the dialog
        // was still accepted and the placement was still produced.
        QCOMPARE(f.one(QStringLiteral("select count(*) from food_m_b where BH=7")), QStringLiteral("1"));
    }
    {
        // "Yes": replaced under its number, keywords and origin.
        TForm2 d(f.dm, services, {1, QStringLiteral("早餐"), 1, QDate(2024, 9, 2)}, 1,
                 QStringLiteral("米饭"));
        QVERIFY(test::press(&d, QStringLiteral("add")));
        p.expect_yes_no(QStringLiteral("食物库 存在同名的食物名称 , 是否替换原有食物材料清单?"), true);
        QVERIFY(test::press(&d, QStringLiteral("ok")));
        // The replaced dish keeps BH 7, 主食 and catid 50050. Its PYM column reads MF.
        QCOMPARE(f.one(QStringLiteral("select concat(BH, CATNAME, catid, PYM) from food_m_a")),
                 QStringLiteral("7主食50050MF"));
        // The library dish now has both the rice and the milk ingredient rows.
        QCOMPARE(f.one(QStringLiteral("select count(*) from food_m_b where BH=7")), QStringLiteral("2"));
    }
    {
        // A new name: a new library dish, "默认食物", origin 4001.
        TForm2 d(f.dm, services, {1, QStringLiteral("早餐"), 1, QDate(2024, 9, 2)}, -1, QString());
        d.name_field()->setText(QStringLiteral("牛奶饭"));
        QVERIFY(test::press(&d, QStringLiteral("add")));
        QVERIFY(test::press(&d, QStringLiteral("ok")));
        // The new library dish takes BH 8, one past the 7 already in use, with 默认食物 and 4001.
        QCOMPARE(f.one(QStringLiteral(
                     "select concat(BH, CATNAME, catid, PYM) from food_m_a where CNAME='牛奶饭'")),
                 QStringLiteral("8默认食物4001NNF"));
    }
    {
        // The same food a second time is refused at once: the write keeps one weight per food.
        TForm2 d(f.dm, services, {1, QStringLiteral("早餐"), 1, QDate(2024, 9, 2)}, -1, QString());
        QVERIFY(test::press(&d, QStringLiteral("add")));
        // The refusal message is queued before the second press. The table keeps one row, so the
        // duplicate milk never enters the draft.
        p.expect_message(duplicate_food_message(QStringLiteral("牛奶"), QStringLiteral("变更重量")));
        QVERIFY(test::press(&d, QStringLiteral("add")));
        QCOMPARE(d.ingredient_table()->rowCount(), 1);
    }
    // The weight dialog refuses 0 and text.
    {
        TForm2 d(f.dm, services, {1, QStringLiteral("早餐"), 1, QDate(2024, 9, 2)}, 1,
                 QStringLiteral("米饭"));
        // No ingredient row is current yet, so the weight button only asks the user to pick one.
        p.expect_message(QStringLiteral("请选择食材"));
        QVERIFY(test::press(&d, QStringLiteral("weight")));
        d.ingredient_table()->setCurrentCell(0, 0);
        // The prompt quotes the current 75 g. An input of 0 is refused because the weight must be
        // positive.
        p.expect_input(QStringLiteral("请输入新的重量(g), 原有重量为  75  (g)"), QStringLiteral("0"))
            .expect_message(QStringLiteral("输入的重量有误,应为一个正的数值"));
        QVERIFY(test::press(&d, QStringLiteral("weight")));
        p.expect_input(QStringLiteral("请输入新的重量(g), 原有重量为  75  (g)"), QStringLiteral("abc"))
            .expect_message(QStringLiteral("输入的重量有误,应为一个正的数值"));
        QVERIFY(test::press(&d, QStringLiteral("weight")));
        // Both refusals left the draft unchanged.
        QVERIFY(!d.draft().changed);
        p.expect_input(QStringLiteral("请输入新的重量(g), 原有重量为  75  (g)"), QStringLiteral("60.5"));
        QVERIFY(test::press(&d, QStringLiteral("weight")));
        QCOMPARE(d.draft().ingredients[0].w, QStringLiteral("60.5"));
        // A valid weight of 60.5 marks the draft as changed and also to be saved into the library.
        QVERIFY(d.draft().changed && d.draft().save_to_library);
    }
    // This fails if any queued answer went unused; report() then names it.
    QVERIFY2(p.verify(), p.report().constData());
}

void TstMenuWindows::completion_outcomes() {
    Fixture f;
    QVERIFY(f.open());
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    int tasks = 0;
    MenuServices services;
    // This counts only starts with tag 0, so the final check of tasks == 1 also shows that the
    // refused finish started nothing.
    services.start_menu_task = [&](int tag) { tasks += tag == 0; };
    {
        Tplan_food_week_form planner(f.dm, services, 1);
        // Only Monday has dishes, so finishing is refused with this message, isok stays 否, and the
        // memo records the missing day.
        p.expect_message(QStringLiteral("食谱没有没有设计完整,有遗漏 天"));
        QVERIFY(test::open_tab(&planner, QStringLiteral("食谱分析")));
        QVERIFY(test::press(&planner, QStringLiteral("finish")));
        QCOMPARE(f.one(QStringLiteral("select isok from food_cookbook_main")), QStringLiteral("否"));
        QVERIFY(planner.memo()->toPlainText().contains(QStringLiteral("遗漏了设计某天的食谱")));
    }
    // Every weekday with dishes: some checks fail, the user confirms anyway.
    QVERIFY(f.s.run(QStringLiteral(
        "insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values (1, 11, '早餐', '米饭', 2),"
        " (1, 12, '早餐', '米饭', 3), (1, 13, '早餐', '米饭', 4), (1, 14, '早餐', '米饭', 5)")));
    QVERIFY(f.s.run(QStringLiteral(
        "insert into food_cookbook_b (sid, BH, FBH, FFN, W) values (1, 11, '011111', '稻米', 75),"
        " (1, 12, '011111', '稻米', 75), (1, 13, '011111', '稻米', 75), (1, 14, '011111', '稻米', 75)")));
    {
        Tplan_food_week_form planner(f.dm, services, 1);
        // The window is shown so that the isVisible check below means something.
        planner.show();
        // Cancelling at the confirmation leaves isok at 否.
        p.expect_ok_cancel(QStringLiteral("有部分项目没有达标 依然确认当前食谱设计完成吗 ?"), false);
        QVERIFY(test::open_tab(&planner, QStringLiteral("食谱分析")));
        QVERIFY(test::press(&planner, QStringLiteral("finish")));
        QCOMPARE(f.one(QStringLiteral("select isok from food_cookbook_main")), QStringLiteral("否"));
        // Confirming sets isok to 是, shows the congratulation message and starts one tag-0 task.
        p.expect_ok_cancel(QStringLiteral("有部分项目没有达标 依然确认当前食谱设计完成吗 ?"), true)
            .expect_message(QStringLiteral("恭喜,食谱设计完成了!"));
        QVERIFY(test::press(&planner, QStringLiteral("finish")));
        QCOMPARE(f.one(QStringLiteral("select isok from food_cookbook_main")), QStringLiteral("是"));
        QCOMPARE(tasks, 1);
        QVERIFY(planner.isVisible()); // stays open with failed checks
        // Completing the menu left exactly one summary row for menu 1 in food_cookbook_dris.
        QVERIFY(f.s.value(QStringLiteral("select count(*) from food_cookbook_dris where sid=1")).toInt() ==
                1);
    }
    QVERIFY2(p.verify(), p.report().constData());
}

void TstMenuWindows::new_menu_dialog_checks() {
    Fixture f;
    QVERIFY(f.open());
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    {
        // No school standard yet: the hint shows, and a menu without a reference row is refused.
        QVERIFY(f.s.run(QStringLiteral("delete from dris_v2 where sex='-'")));
        Tnew_food_paper_info d(f.dm, 0);
        d.show();
        QCOMPARE(d.dris_list()->count(), 0);
        d.description()->setText(QStringLiteral("秋季第一周"));
        // A description alone is not enough: with no reference row, the dialog shows this message
        // and rejects.
        p.expect_message(k_no_reference_row);
        QVERIFY(test::press(&d, QStringLiteral("ok")));
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
    // This adds one school standard. The dialog's default list then shows this row only.
    QVERIFY(f.s.run(
        QStringLiteral("insert into dris_v2 (sid, called, sex) values (2023500, '2024-09-01', '-')")));
    Tnew_food_paper_info d(f.dm, 0);
    d.show();
    QCOMPARE(d.week_list()->currentText(), QStringLiteral("下周"));
    QCOMPARE(d.dris_list()->count(), 1); // school standards only
    d.school_only()->click();
    // Clicking the checkbox widens the list to include the fixture's 标准 row as well: 1 + 1 = 2.
    QCOMPARE(d.dris_list()->count(), 2);
    // 41 characters is one over the 40-character limit, so the dialog rejects and stays usable for
    // the next tries.
    d.description()->setText(QString(41, QLatin1Char('x')));
    p.expect_message(QStringLiteral("说明  输入超过最大长度:40"));
    QVERIFY(test::press(&d, QStringLiteral("ok")));
    QCOMPARE(d.result(), int(QDialog::Rejected));
    // A week that already has a menu asks first.
    d.description()->setText(QStringLiteral("秋季第一周"));
    d.week_list()->setCurrentIndex(3); // 自定义
    d.start_field()->setDate(QDate(2024, 9, 4));
    // 2024-09-04 is a Wednesday, and the dialog moves it back to Monday 2024-09-02. QTRY_COMPARE
    // lets events run until the moved date shows.
    QTRY_COMPARE(d.start_field()->date(), QDate(2024, 9, 2)); // the start date moves to its Monday
    // Menu 1 already starts on 2024-09-02, so the dialog asks before creating a second menu for
    // that week. Cancel keeps the dialog open.
    p.expect_ok_cancel(QStringLiteral("已经存在此计划日期的食谱,继续吗"), false);
    QVERIFY(test::press(&d, QStringLiteral("ok")));
    QVERIFY(d.isVisible());
    p.expect_ok_cancel(QStringLiteral("已经存在此计划日期的食谱,继续吗"), true);
    QVERIFY(test::press(&d, QStringLiteral("ok")));
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.choice().monday, QDate(2024, 9, 2));
    QVERIFY2(p.verify(), p.report().constData());
}

void TstMenuWindows::list_refuses_what_it_must() {
    Fixture f;
    QVERIFY(f.open());
    // Every menu is marked as used, which must block deletion.
    QVERIFY(f.s.run(QStringLiteral("update food_cookbook_main set isused='是'")));
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    Tfood_paper_list list(f.dm, {}, Tfood_paper_list::Mode::Design);
    // The range 2024-01-01 to 2024-12-31 contains menu 1's start, 2024-09-02, so the query finds
    // exactly one row.
    list.from_field()->setDate(QDate(2024, 1, 1));
    list.to_field()->setDate(QDate(2024, 12, 31));
    QVERIFY(test::press(&list, QStringLiteral("query")));
    QCOMPARE(list.grid()->row_count(), 1);
    p.expect_message(QStringLiteral("食谱已经上报/使用,不允许删除!"));
    QVERIFY(test::press(&list, QStringLiteral("delete")));
    QVERIFY(f.s.run(QStringLiteral("update food_cookbook_main set isused='否'")));
    // The list is queried again so that the grid holds the new isused value before deleting.
    QVERIFY(test::press(&list, QStringLiteral("query")));
    p.expect_ok_cancel(QStringLiteral("真的确认删除吗  \n"), true);
    QVERIFY(test::press(&list, QStringLiteral("delete")));
    QCOMPARE(list.grid()->row_count(), 0);
    // Deleting the menu also removed its placements from food_cookbook_a.
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_cookbook_a")), QStringLiteral("0"));
    // With the grid empty, both modify and delete stop at the same message.
    p.expect_message(QStringLiteral("没有食谱,请先建立!!1"));
    QVERIFY(test::press(&list, QStringLiteral("modify")));
    p.expect_message(QStringLiteral("没有食谱,请先建立!!1"));
    QVERIFY(test::press(&list, QStringLiteral("delete")));
    QVERIFY2(p.verify(), p.report().constData());
}

QTEST_MAIN(TstMenuWindows)
#include "tst_menu_windows.moc"
