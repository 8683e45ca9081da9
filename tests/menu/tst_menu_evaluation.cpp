// A menu's week analysis, summary and evaluation on a small menu whose figures are worked
// out by hand: 100 g of rice a day (36.4 g at breakfast, 63.6 g at lunch), 400 kcal per 100 g.
#include "gbk.h"
#include "menu_evaluation.h"
#include "test_database.h"

#include <QTest>

using namespace yb;
using yb::test::TestDatabase;

namespace {

bool fixture(Sql& s) {
    QStringList placements, ingredients;
    for (int day = 1; day <= 5; ++day) {
        placements << QStringLiteral("(1, %1, '早餐', '米饭', %2)").arg(day * 10).arg(day)
                   << QStringLiteral("(1, %1, '午餐', '米饭', %2)").arg(day * 10 + 1).arg(day);
        ingredients << QStringLiteral("(1, %1, '011111', '稻米', 36.4)").arg(day * 10)
                    << QStringLiteral("(1, %1, '011111', '稻米', 63.6)").arg(day * 10 + 1);
    }
    // The water goes into placement 11, the lunch of day 1. It has no supply_price row, so the
    // evaluation lists it among the unpriced foods, and at 0 kcal it changes no energy figure.
    ingredients << QStringLiteral("(1, 11, '022222', '饮用水', 200)");
    // The header's fr23 = 50 and fr3 = 30 with the reference PR of 40 give the OK1 and OK2 of 8
    // and 12 checked below. Its m1rate + m0rate = 30 and n1rate + n0rate = 40 + 10 = 50 match the
    // reference row's Z1 and Z2.
    return test::exec_all(
        s,
        {QStringLiteral("insert into food_nutr (FOODID, FOODNAME, FOODISH, ENERGY, ENERGY_KJ, PROTEIN, FAT, "
                        "CARBOHYDRA, xiancat)"
                        " values ('011111', '稻米', 80, 400, 1674, 10, 1, 80, 3), ('022222', '饮用水', 100, "
                        "0, 0, 0, 0, 0, 4)"),
         QStringLiteral(
             "insert into food_cookbook_main (sid, name, DRIS, fr23, fr3, m1rate, m0rate, n1rate, n0rate, "
             "d1rate,"
             " d0rate, m1, n1, engstand) values (1, '测试', '标准', 50, 30, 30, 0, 40, 10, 0, 0, 1, 1, 100)"),
         QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values ") +
             placements.join(QLatin1Char(',')),
         QStringLiteral("insert into food_cookbook_b (sid, BH, FBH, FFN, W) values ") +
             ingredients.join(QLatin1Char(',')),
         QStringLiteral("insert into dris_v2 (sid, called, ENGK, PR, FA_W, CARB, VA) values (9, '标准', 400, "
                        "40, 10, 50, 100)"),
         QStringLiteral("insert into supply_price (foodid, foodname, price, baseweight, cu_price) values "
                        "('011111', '稻米', 5, 500, 0)"),
         QStringLiteral("insert into dris_low (SNAME, FOODNAME) values ('钙', '牛奶、豆腐')")});
}

// Switches on only breakfast and lunch, so the evaluation checks two meal shares and reports no
// supper line.
Tschool_config breakfast_and_lunch() {
    Tschool_config c;
    c.flags = {0, 1, 1, 1, 0, 0}; // m0 m1 n0 n1 d1 d0: no supper
    return c;
}

} // namespace

// Each data-using slot opens its own TestDatabase under a distinct name and seeds it with
// fixture(), so no case sees another's changes.
class TstMenuEvaluation : public QObject {
    Q_OBJECT
private slots:
    void week_rows_and_summary();
    void evaluation_text();
    void incomplete_week();
    void shares_and_colours_data();
    void shares_and_colours();
    void day_comparison_of_a_day();
};

// Week rows come as five numbered days, the average at index 5 and the 100 % reference at index 6.
// Values are strings with each column's own decimals, indexed by column constant minus one.
void TstMenuEvaluation::week_rows_and_summary() {
    TestDatabase t(QStringLiteral("week"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(fixture(s));
    const QList<MenuWeekRow> rows = week_analysis(s, 1, QStringLiteral("标准"));
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows[0].label, QStringLiteral("1"));
    // Breakfast share: 36.4 g × 4 kcal/g = 145.6 kcal of the day's 400, i.e. 36.400 percent; lunch
    // takes the remaining 63.600.
    QCOMPARE(rows[0].values[Z1 - 1], QStringLiteral("36.400"));
    QCOMPARE(rows[0].values[Z2 - 1], QStringLiteral("63.600"));
    QCOMPARE(rows[0].values[EN - 1], QStringLiteral("400.00"));
    QCOMPARE(rows[5].label, QStringLiteral("平均"));
    QCOMPARE(rows[5].values[EN - 1], QStringLiteral("400.00"));
    // Protein: 100 g of rice a day at 10 g per 100 g gives 10.00 g.
    QCOMPARE(rows[5].values[PR - 1], QStringLiteral("10.00"));
    const MenuWeekRow& st = rows[6];
    QCOMPARE(st.label, QStringLiteral("100% 标准值"));
    QCOMPARE(st.values[Z1 - 1], QStringLiteral("30.000")); // as the union of the three parts types it
    QCOMPARE(st.values[Z2 - 1], QStringLiteral("50.000"));
    QCOMPARE(st.values[OK1 - 1], QStringLiteral("8.00"));   // 40 g × (50 − 30) / 100
    QCOMPARE(st.values[OK2 - 1], QStringLiteral("12.00"));  // 40 g × 30 / 100
    QCOMPARE(st.values[KJ - 1], QStringLiteral("1673.60")); // 400 kcal × 4.184
    QCOMPARE(st.values[CARO - 1], QStringLiteral("0.00"));

    // The average divides by five even with dishes on four days only.
    QVERIFY(s.run(QStringLiteral("delete from food_cookbook_a where WEEKDAY=5")));
    // Day 5 no longer has a row of its own, so index 4 is now the average: four days of 400 kcal
    // give 1600, and 1600 / 5 = 320.00.
    QCOMPARE(week_analysis(s, 1, QStringLiteral("标准"))[4].values[EN - 1], QStringLiteral("320.00"));

    // The summary is written from that reduced week, and its shares are whole percents: 36.4
    // becomes 36 and 63.6 becomes 64. Energy is 320 and protein 4 × 10 / 5 = 8, both stored with
    // four decimals.
    QVERIFY(write_menu_summary(s, 1));
    QCOMPARE(s.value(QStringLiteral(
                         "select concat(z1,'|',z2,'|',ENGK,'|',pr) from food_cookbook_dris where sid=1"))
                 .toString(),
             QStringLiteral("36.0000|64.0000|320.0000|8.0000")); // whole percent
    // A menu without ingredients loses its summary instead of failing.
    QVERIFY(s.run(QStringLiteral("delete from food_cookbook_a where sid=1")));
    // With no placements left, write_menu_summary still returns true, and the count below shows
    // menu 1's summary row deleted.
    QVERIFY2(write_menu_summary(s, 1), qPrintable(s.error()));
    QCOMPARE(s.value(QStringLiteral("select count(*) from food_cookbook_dris")).toInt(), 0);
}

// Runs the full evaluation on the seeded week and compares every line's text, then the verdicts.
void TstMenuEvaluation::evaluation_text() {
    TestDatabase t(QStringLiteral("evaluate"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(fixture(s));
    const MenuEvaluation e =
        evaluate_menu(s, 1, week_analysis(s, 1, QStringLiteral("标准")), breakfast_and_lunch());
    const QStringList expected = {
        QStringLiteral("早饭能量比 36.40 超出合理范围  25.00 ~ 35.00"),
        QStringLiteral("午饭能量比 63.60 超出合理范围  45.00 ~ 55.00"),
        QStringLiteral("能量不达标（KCAL)  400.00 < 400.00"), // equal is not enough
        QStringLiteral("蛋白质不达标(g)  10.00 < 40.00"),
        QStringLiteral("豆类蛋白质比例不达标(g)  0.00 < 8.00"),
        QStringLiteral("动物类蛋白质比例不达标(g)  0.00 < 12.00"),
        QStringLiteral("脂肪含量不达标(g)  1.00 < 10.00"),
        QStringLiteral("碳水化合物达标"),
        QStringLiteral("维生素部分："),
        QStringLiteral("维生素A含量不达标(μg)  0.00 < 100.00"),
        QStringLiteral("维生素B1含量不达标(mg)  0.00 < 0.00"),
        QStringLiteral("维生素B2含量不达标(mg)  0.00 < 0.00"),
        QStringLiteral("维生素C含量不达标(mg)  0.00 < 0.00"),
        QStringLiteral("维生素E含量不达标(mg)  0.00 < 0.00"),
        QStringLiteral("微量元素部分："),
        QStringLiteral("钙含量不达标(mg)  0.00 < 0.00"),
        QStringLiteral("铁含量不达标(mg)  0.00 < 0.00"),
        QStringLiteral("锌含量不达标(mg)  0.00 < 0.00"),
        QStringLiteral("硒含量不达标(μg)  0.00 < 0.00"),
        // 500 g net at 80 % edible is 625 g gross; 625 × 5.00 / 500 = 6.25, a fifth of it 1.25.
        QStringLiteral("食谱价格为:6.25元(按照毛重计价，且不含未进入带价范围的食材)"),
        QStringLiteral("日均价 :1.25元"),
        QStringLiteral("该份食材前10位 ") + pad_left(QStringLiteral("成本(元)"), 31) +
            pad_left(QStringLiteral("净重g"), 11) + pad_left(QStringLiteral("毛重g"), 10),
        QStringLiteral(" 1.稻米") + QString(26, QLatin1Char(' ')) +
            QStringLiteral("      6.25元     500.0g     625.0g"),
        QStringLiteral("该份尚未设定价格的食材清单:"),
        QStringLiteral(" 1.022222 饮用水") + QString(29, QLatin1Char(' ')) +
            QStringLiteral("  200.0000g     200.0g"),
        QStringLiteral("维生素及微量元素含量较高的一些食材:"),
        QStringLiteral("钙:牛奶、豆腐"),
    };
    QCOMPARE(e.texts(), expected);
    // The 16 failures are the two meal shares, energy, protein, the two protein sources and fat
    // (7), five vitamin lines and four mineral lines.
    QCOMPARE(e.failures, 16);
    // The planner colours by verdict, not by wording: every failure counted is a "fail" line,
    // and the two passes are the ones that say so.
    QCOMPARE(std::count_if(e.lines.begin(), e.lines.end(),
                           [](const EvaluationLine& l) { return l.verdict == Verdict::fail; }),
             16);
    QCOMPARE(e.lines[7], (EvaluationLine{QStringLiteral("碳水化合物达标"), Verdict::pass}));
    QCOMPARE(e.lines[8].verdict, Verdict::none);

    // A school that serves no breakfast gets no breakfast line; with a cu_price the price follows it.
    Tschool_config lunch_only;
    // Flags in the order m0 m1 n0 n1 d1 d0 switch on lunch only, so the first line is the lunch
    // share.
    lunch_only.flags = {0, 0, 1, 1, 0, 0};
    // With cu_price 8, the 625 g gross costs 625 × 8 / 500 = 10.00 over the week and 10 / 5 = 2 a
    // day, so cu_price is used here in place of price 5.
    QVERIFY(s.run(QStringLiteral("update supply_price set cu_price=8")));
    const MenuEvaluation l = evaluate_menu(s, 1, week_analysis(s, 1, QStringLiteral("标准")), lunch_only);
    QVERIFY(l.texts()[0].startsWith(QStringLiteral("午饭能量比")));
    QVERIFY(
        l.texts().contains(QStringLiteral("食谱价格为:10.00元(按照毛重计价，且不含未进入带价范围的食材)")));
    QVERIFY(l.texts().contains(QStringLiteral("日均价 :2元")));
    // A priced food without an edible part counts as 100 % edible instead of costing nothing.
    QVERIFY(s.run(QStringLiteral("update food_nutr set FOODISH=NULL where FOODID='011111'")));
    // With FOODISH NULL, the 500 g net is taken as 500 g gross: 500 × 8 / 500 = 8.00.
    const MenuEvaluation n = evaluate_menu(s, 1, week_analysis(s, 1, QStringLiteral("标准")), lunch_only);
    QVERIFY2(
        n.texts().contains(QStringLiteral("食谱价格为:8.00元(按照毛重计价，且不含未进入带价范围的食材)")),
        qPrintable(n.texts().join(QLatin1Char('\n'))));
}

// Removing day 3's placements leaves a gap in the week. evaluate_menu then returns failures = -1
// and only the two lines asking for the week to be completed.
void TstMenuEvaluation::incomplete_week() {
    TestDatabase t(QStringLiteral("incomplete"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(fixture(s));
    QVERIFY(s.run(QStringLiteral("delete from food_cookbook_a where WEEKDAY=3")));
    MenuEvaluation e =
        evaluate_menu(s, 1, week_analysis(s, 1, QStringLiteral("标准")), breakfast_and_lunch());
    QCOMPARE(e.failures, -1);
    QCOMPARE(e.texts(), (QStringList{QStringLiteral(" 遗漏了设计某天的食谱  "),
                                     QStringLiteral("******请仔细检查下并完成该周的完整食谱.******")}));
    // A full week against a reference row that does not exist is incomplete too.
    TestDatabase u(QStringLiteral("nostandard"));
    Sql s2 = u.sql();
    QVERIFY(fixture(s2));
    // No dris_v2 row is called by that name, so week_analysis returns the five days and the
    // average without the reference row, and the evaluation treats this like a missing day.
    QCOMPARE(week_analysis(s2, 1, QStringLiteral("没有")).size(), 6);
    QCOMPARE(
        evaluate_menu(s2, 1, week_analysis(s2, 1, QStringLiteral("没有")), breakfast_and_lunch()).failures,
        -1);
}

// Each row gives intake and reference as text, the two-decimal share that share_of_standard must
// print, and the colour share_colour picks for that printed share. The rows put 80 in red, 90 and
// 100 in green and 100.01 in blue, and a zero reference gives "-" with no colour.
void TstMenuEvaluation::shares_and_colours_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("share");
    QTest::addColumn<ShareColour>("colour");
    QTest::newRow("30 percent") << "300.00"
                                << "1000.00"
                                << "30.00" << ShareColour::red;
    QTest::newRow("90 is green") << "900"
                                 << "1000"
                                 << "90.00" << ShareColour::green;
    QTest::newRow("80 is red") << "800"
                               << "1000"
                               << "80.00" << ShareColour::red;
    QTest::newRow("100.01 is blue") << "1000.1"
                                    << "1000"
                                    << "100.01" << ShareColour::blue;
    QTest::newRow("100 is green") << "50"
                                  << "50"
                                  << "100.00" << ShareColour::green;
    QTest::newRow("no standard") << "12"
                                 << "0"
                                 << "-" << ShareColour::none;
    // Rounded once from the exact quotient: 192.02 / 240.01 is 80.00499… → 80.00, red (a
    // rounding to 6 places first gave 80.005 → 80.01, green); and a half rounds up.
    QTest::newRow("just below a limit") << "192.02"
                                        << "240.01"
                                        << "80.00" << ShareColour::red;
    QTest::newRow("half up") << "1"
                             << "8"
                             << "12.50" << ShareColour::red;
    QTest::newRow("third") << "1"
                           << "3"
                           << "33.33" << ShareColour::red;
    QTest::newRow("empty day") << "0.00"
                               << "1000.00"
                               << "0.00" << ShareColour::red;
}

// The colour is computed from the formatted share string, so it follows the two-decimal rounding;
// that is why 80.00499… lands on red.
void TstMenuEvaluation::shares_and_colours() {
    QFETCH(QString, current);
    QFETCH(QString, standard);
    QFETCH(QString, share);
    QFETCH(ShareColour, colour);
    QCOMPARE(share_of_standard(current, standard), share);
    QCOMPARE(share_colour(share), colour);
}

// day_comparison takes the menu, a weekday and a percent of the reference. Here 80 scales the 400
// kcal reference down to 320.00, while weekday 1 still eats 400.00.
void TstMenuEvaluation::day_comparison_of_a_day() {
    TestDatabase t(QStringLiteral("dayc"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(fixture(s));
    DayComparison c = day_comparison(s, 1, 1, QStringLiteral("标准"), 80);
    QVERIFY(c.has_standard);
    QCOMPARE(c.standard[0], QStringLiteral("320.00")); // 400 kcal × 80 %
    QCOMPARE(c.current[0], QStringLiteral("400.00"));
    // The meal shares here are plain numbers with no padded decimals: 36.4 and 63.6, and "0" for
    // the absent supper and for ok1.
    QCOMPARE(c.z1, QStringLiteral("36.4"));
    QCOMPARE(c.z2, QStringLiteral("63.6"));
    QCOMPARE(c.z3, QStringLiteral("0"));
    QCOMPARE(c.ok1, QStringLiteral("0"));
    // A day without dishes: zeros, and no energy shares.
    c = day_comparison(s, 1, 6, QStringLiteral("标准"), 100);
    QCOMPARE(c.current[0], QStringLiteral("0.00"));
    QVERIFY(c.z1.isEmpty());
    QCOMPARE(share_of_standard(c.current[0], c.standard[0]), QStringLiteral("0.00"));
}

QTEST_GUILESS_MAIN(TstMenuEvaluation)
#include "tst_menu_evaluation.moc"
