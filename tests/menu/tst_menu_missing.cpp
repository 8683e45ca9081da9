// Figures summed over foods that lack a value: how many foods lack each one per weekday and for
// the week, and the "*" with its tip in the planner's day comparison and week table.
#include "dm.h"
#include "menu_missing.h"
#include "planner_window.h"
#include "test_database.h"

#include <QTableWidget>
#include <QTest>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// Monday: rice twice (no vitamin A or carotene) and a broth of an animal food without energy or
// protein; Tuesday: milk (no carotene).
struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("menumiss")) {}

    bool open() {
        if (!open_session())
            return false;
        return test::exec_all(
            s,
            {QStringLiteral("insert into school_config (school_name) values ('幼儿园')"),
             QStringLiteral(
                 "insert into food_nutr (FOODID, FOODNAME, FOODISH, ENERGY, PROTEIN, FAT, CARBOHYDRA, "
                 "VITA, xiancat) values ('011111', '稻米', 100, 400, 10, 1, 80, null, 3),"
                 " ('022222', '牛奶', 100, 50, 3, 3, 5, 24, 1), ('033333', '鸡汤', 100, null, null, 1, "
                 "1, null, 1)"),
             QStringLiteral(
                 "insert into dris_v2 (sid, called, ENGK, PR, FA_W, CARB, VA, Vb1, VB2, VC, VE, CA, "
                 "Fe, ZN, SE) values (9, '标准', 1000, 40, 10, 100, 100, 1, 1, 1, 1, 1, 1, 1, 1)"),
             QStringLiteral("insert into food_cookbook_main (sid, name, DRIS, sdate, m1, n1, m1rate, n1rate, "
                            "engstand) values (1, '一周', '标准', '2024-09-02', 1, 1, 40, 60, 100)"),
             QStringLiteral(
                 "insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values"
                 " (1, 1, '早餐', '米饭', 1), (1, 2, '午餐', '米饭', 1), (1, 3, '午餐', '鸡汤', 1),"
                 " (1, 4, '早餐', '牛奶', 2)"),
             QStringLiteral(
                 "insert into food_cookbook_b (sid, BH, FBH, FFN, W) values (1, 1, '011111', '稻米', "
                 "50), (1, 2, '011111', '稻米', 50), (1, 3, '033333', '鸡汤', 100), (1, 4, '022222', "
                 "'牛奶', 200)")});
    }
};

// The week table's columns: weekday, 早%, 午%, 晚%, energy (kcal), kJ, bean, animal and all
// protein, fat, carbohydrate, vitamin A, carotene ...
constexpr int k_energy = 4, k_animal = 7, k_protein = 8, k_fat = 9, k_vitamin_a = 11, k_carotene = 12;

} // namespace

class TstMenuMissing : public QObject {
    Q_OBJECT
private slots:
    void counts_per_day_and_week();
    void planner_marks_the_figures();
};

void TstMenuMissing::counts_per_day_and_week() {
    Fixture f;
    QVERIFY(f.open());
    const MenuMissing m = menu_missing_values(f.s, 1);
    QVERIFY(f.s.ok());
    struct Case {
        int day, column, foods;
    } cases[] = {
        {1, EN, 1},  {1, Z1, 1},   {1, PR, 1},   {1, OK2, 1},
        {1, OK1, 0}, {1, FAT, 0},  {1, VA, 2},   {1, CARO, 2}, // rice counts once although placed twice
        {2, EN, 0},  {2, VA, 0},   {2, CARO, 1}, {0, EN, 1},
        {0, VA, 2},  {0, CARO, 3}, {3, EN, 0}, // the week; a day without foods
    };
    for (const Case& c : cases)
        QVERIFY2(m.foods(c.day, c.column) == c.foods, qPrintable(QStringLiteral("day %1 column %2: %3")
                                                                     .arg(c.day)
                                                                     .arg(c.column)
                                                                     .arg(m.foods(c.day, c.column))));
    // One day read alone gives that day's counts of the whole read, and nothing else.
    for (int day : {1, 2, 3}) {
        const MenuMissing d = menu_missing_values_of_day(f.s, 1, day);
        QVERIFY(f.s.ok());
        QCOMPARE(d.by_day.value(day), m.by_day.value(day));
        QVERIFY(d.by_day.size() <= 1);
    }
}

void TstMenuMissing::planner_marks_the_figures() {
    Fixture f;
    QVERIFY(f.open());
    Tplan_food_week_form p(f.dm, {}, 1);
    QTableWidget* c = p.comparison();
    // Monday's "当前" row: energy from 100 g rice only, marked; fat is complete.
    QCOMPARE(c->item(1, 1)->text(), QStringLiteral("400.00*"));
    QCOMPARE(c->item(1, 1)->toolTip(), QStringLiteral("1 种食材缺少此项数据"));
    QCOMPARE(c->item(1, 5)->toolTip(), QStringLiteral("2 种食材缺少此项数据"));
    QCOMPARE(c->item(1, 3)->text(), QStringLiteral("2.00"));
    QCOMPARE(c->item(1, 3)->toolTip(), QString());
    QCOMPARE(c->item(0, 1)->text().endsWith(QLatin1Char('*')), false); // the standard is not a sum of foods
    p.select_weekday(2);
    QCOMPARE(c->item(1, 1)->text(), QStringLiteral("100.00"));
    QCOMPARE(c->item(1, 5)->toolTip(), QString());

    QVERIFY(p.show_analysis());
    QTableWidget* w = p.week_table();
    QCOMPARE(w->rowCount(), 4); // Monday, Tuesday, 平均, the standard
    QCOMPARE(w->item(0, k_energy)->text(), QStringLiteral("400*"));
    QCOMPARE(w->item(0, k_animal)->toolTip(), QStringLiteral("1 种食材缺少此项数据"));
    QCOMPARE(w->item(0, k_protein)->text().endsWith(QLatin1Char('*')), true);
    QCOMPARE(w->item(0, k_fat)->toolTip(), QString());
    QCOMPARE(w->item(1, k_energy)->text(), QStringLiteral("100"));
    QCOMPARE(w->item(1, k_carotene)->toolTip(), QStringLiteral("1 种食材缺少此项数据"));
    QCOMPARE(w->item(2, k_vitamin_a)->toolTip(), QStringLiteral("2 种食材缺少此项数据"));
    QCOMPARE(w->item(2, k_carotene)->toolTip(), QStringLiteral("3 种食材缺少此项数据"));
    for (int col = 1; col < w->columnCount(); ++col)
        QVERIFY(!w->item(3, col)->text().endsWith(QLatin1Char('*')));
}

QTEST_MAIN(TstMenuMissing)
#include "tst_menu_missing.moc"
