// The judgement of a week's intake (bars, slices, colours, verdict texts on and beside their
// thresholds), the group analysis of a hand-computed week (decimals per method, the scaled
// standard, the cost estimate) and yumbrelctl's "analysis group" with its cost export.
#include "clock.h"
#include "ctl_run.h"
#include "decimal_text.h"
#include "group_analysis.h"
#include "group_fixture.h"
#include "group_record.h"
#include "xlsx_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <tuple>

using namespace yb;
using yb::test::k_monday;
using yb::test::SessionFixture;

namespace {

// An intake of whole values given by key; the others 0.
WeekIntake intake(const std::map<IntakeKey, QString>& values, bool weighing = true) {
    // Every key starts at "0" and realtt at "100", so a test sets only the amounts it judges. The
    // weighing flag picks the decimals, and false gives the bookkeeping whole numbers.
    WeekIntake in;
    in.realtt = QStringLiteral("100");
    in.decimals = intake_decimals(weighing);
    for (int k = 0; k < intake_count; ++k)
        in.values[k] = QStringLiteral("0");
    for (const auto& [k, v] : values)
        in.values[k] = v;
    return in;
}

// A standard of 100 for every amount, with the limits given (protein 12–15, carbohydrate 50–65,
// fat 20–35, high-quality protein 50 unless replaced).
GroupStandard standard(const std::map<LimitKey, QString>& limits = {}) {
    // With every amount at 100, an intake value reads directly as its percentage of the standard:
    // protein 80 draws an 80.00 bar.
    GroupStandard st;
    for (int k = 0; k < standard_count; ++k) {
        st.values[k] = QStringLiteral("100");
        st.decimals[k] = 2;
    }
    // The first six limits follow the order energy_sources indexes with LimitKey(0) to
    // LimitKey(5): protein low and high, carbohydrate low and high, fat low and high. High-quality
    // protein comes last.
    st.limits = {QStringLiteral("12"), QStringLiteral("15"), QStringLiteral("50"), QStringLiteral("65"),
                 QStringLiteral("20"), QStringLiteral("35"), QStringLiteral("50")};
    for (const auto& [k, v] : limits)
        st.limits[k] = v;
    return st;
}

// Flattens a tab's items into label/value/colour. Pie tabs leave out the value because their
// labels already carry the share, as in "豆类蛋白16.67%/green".
QStringList items(const ResultTab& t) {
    QStringList out;
    for (const ChartItem& i : t.items)
        out << i.label + QLatin1Char('/') + (t.pie ? QString() : i.value + QLatin1Char('/')) +
                   colour_name(i.colour);
    return out;
}

struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("groupana")) {}

    // The week of 2024-09-02 with 500 person-days (no absence) and an energy standard of 80 %.
    // Eaten: rice 28 斤 on Monday and 12 on Wednesday, pork 9.5 on Monday, tofu (no edible part
    // in the table) 5 on Tuesday, unpriced cabbage 10 on Tuesday.
    std::optional<GroupRecord> open(const QString& method) {
        // Every setup step must succeed or no record is returned. refresh_session_settings runs
        // after the school rows change and before the record opens.
        if (!open_session() || !test::add_group_school(s) ||
            !s.run(QStringLiteral("update school_config set engstand=80")))
            return std::nullopt;
        dm.refresh_session_settings();
        const GroupRecordOpening o = open_group_record(dm, k_monday, method);
        if (!o.record)
            return std::nullopt;
        // Every analysis row names reference 标准A, which add_group_school inserts as row 50. Two
        // tests later rename it to a missing name to get the lookup error.
        bool ok = s.run(QStringLiteral("update food_all_ana set drisid='标准A'"));
        // Weighing rows go straight into the table, with sat 1 to 3 as the day. Bookkeeping rows
        // go through add_bookkeeping, and each leftover is then written onto the row just
        // inserted, found through LAST_INSERT_ID().
        if (method == QString::fromUtf8(k_weighing))
            ok = ok &&
                 test::exec_all(
                     s, {QStringLiteral("insert into food_day_used_and_left (sdate, sat, cat, od, fbh, ffn, "
                                        "tta, lefts, desid) values"
                                        " ('2024-09-02', 1, '午餐', 3, '011111', '稻米', 30, 2, %1),"
                                        " ('2024-09-02', 1, '午餐', 3, '022222', '猪肉', 10, 0.5, %1),"
                                        " ('2024-09-02', 2, '午餐', 3, '033333', '豆腐', 6, 1, %1),"
                                        " ('2024-09-02', 2, '午餐', 3, '044444', '白菜', 10, 0, %1),"
                                        " ('2024-09-02', 3, '午餐', 3, '011111', '稻米', 12, 0, %1)")
                             .arg(o.record->desid)});
        else
            for (const auto& [fbh, ffn, tta, lefts] :
                 {std::tuple{"011111", "稻米", "30", "2"}, std::tuple{"022222", "猪肉", "10", "0.5"},
                  std::tuple{"033333", "豆腐", "6", "1"}, std::tuple{"044444", "白菜", "10", "0"},
                  std::tuple{"011111", "稻米", "12", "0"}})
                ok = ok &&
                     add_bookkeeping(s, *o.record, QString::fromUtf8(fbh), QString::fromUtf8(ffn),
                                     QString::fromUtf8(tta)) &&
                     s.run(QStringLiteral(
                               "update food_day_used_and_left_v1 set lefts=:A where idx=LAST_INSERT_ID()"),
                           {{QStringLiteral("A"), QString::fromUtf8(lefts)}});
        if (!ok)
            return std::nullopt;
        // The record is read back by its desid after the rows are in.
        return group_record_by_desid(s, o.record->desid);
    }
};

} // namespace

class TstGroupAnalysis : public QObject {
    Q_OBJECT
private slots:
    void adequacy_bars_and_verdict() {
        // Protein at 80 % is supplied but red; fat, carbohydrate and energy at 100 % green.
        IntakeJudgement j = judge_intake(intake({{in_PR, QStringLiteral("80")},
                                                 {in_FA, QStringLiteral("100")},
                                                 {in_CARB, QStringLiteral("100")},
                                                 {in_eng, QStringLiteral("100")},
                                                 {in_CA, QStringLiteral("79.99")}}),
                                         standard());
        // Bars are drawn only for nonzero amounts, in a fixed order; the vitamins and minerals
        // left at 0 get none.
        QCOMPARE(items(j.tabs[0]),
                 (QStringList{QStringLiteral("蛋白质/80.00/red"), QStringLiteral("脂肪/100.00/green"),
                              QStringLiteral("碳水化合物/100.00/green"), QStringLiteral("能量/100.00/green"),
                              QStringLiteral("钙/79.99/red")}));
        // The texts are one main verdict plus a numbered line for each amount judged not adequate.
        // Calcium at 79.99 and the eight amounts left at 0 make nine, while protein at 80 is not
        // listed.
        QCOMPARE(j.tabs[0].lines.size(), 10);
        QCOMPARE(j.tabs[0].lines.mid(0, 3),
                 (QStringList{QStringLiteral(" 主要营养素供给合理"), QStringLiteral("1  .钙 供给不合理."),
                              QStringLiteral("2  .铁 供给不合理.")}));
        QCOMPARE(j.tabs[0].lines.last(), QStringLiteral("9  .硒 供给不合理."));

        // Fat 0: no fat bar, fat not supplied, the main verdict fails.
        j = judge_intake(intake({{in_PR, QStringLiteral("100")},
                                 {in_CARB, QStringLiteral("100")},
                                 {in_eng, QStringLiteral("100")}}),
                         standard());
        // With fat at 0, only protein, carbohydrate and energy get bars.
        QCOMPARE(items(j.tabs[0]).size(), 3);
        QCOMPARE(j.tabs[0].lines.mid(0, 2), (QStringList{QStringLiteral(" 主要营养素供给不合理"),
                                                         QStringLiteral("1  .脂肪 供给不合理.")}));

        // No person-days: every value empty, nothing drawn, all thirteen listed.
        std::array<QString, intake_count> sums;
        sums.fill(QStringLiteral("100"));
        const WeekIntake none = intake_from_sums(sums, QStringLiteral("0"), intake_decimals(true));
        // text() still prints the empty protein value as 0.000, with the three decimals that
        // weighing gives protein.
        QCOMPARE(none.text(in_PR), QStringLiteral("0.000"));
        j = judge_intake(none, standard());
        QVERIFY(j.tabs[0].items.isEmpty());
        // The protein-source, energy-source and food-group tabs are not drawn either.
        QVERIFY(!j.tabs[1].drawn && !j.tabs[2].drawn && !j.tabs[3].drawn);
        QCOMPARE(j.tabs[0].lines.size(), 14);
        QCOMPARE(j.tabs[0].lines[0], QStringLiteral(" 主要营养素供给不合理"));
    }

    void protein_sources() {
        // High-quality share exactly on the limit is acceptable; labels carry the rounded share.
        IntakeJudgement j = judge_intake(intake({{in_PR, QStringLiteral("30")},
                                                 {in_ok1, QStringLiteral("5")},
                                                 {in_ok2, QStringLiteral("10")}}),
                                         standard());
        // Of protein 30, beans at 5 give 16.67 %, animal at 10 gives 33.33 % and the other 15 give
        // 50 %, written without trailing zeros. Beans plus animal are 15/30 = 50 %, exactly on the
        // limit.
        QCOMPARE(items(j.tabs[1]),
                 (QStringList{QStringLiteral("豆类蛋白16.67%/green"), QStringLiteral("动物蛋白33.33%/green"),
                              QStringLiteral("其他蛋白50%/grey")}));
        QCOMPARE(j.tabs[1].lines, QStringList{QStringLiteral("蛋白质来源分布合理。")});

        // Below it; the limit written in its shortest form.
        j = judge_intake(intake({{in_PR, QStringLiteral("30")}, {in_ok2, QStringLiteral("14.99")}}),
                         standard({{lim_hieg_pr_l, QStringLiteral("50.0000")}}));
        QCOMPARE(
            j.tabs[1].lines,
            (QStringList{
                QStringLiteral("不合理。"),
                QStringLiteral("正常情况下，每天摄入的蛋白质中，优质蛋白(动物蛋白+豆类蛋白)应达到50%或以上，"
                               "其他蛋白质应<50%。")}));

        // Bookkeeping whole numbers can leave "other protein" below 0: drawn as 0, labelled 0%.
        j = judge_intake(intake({{in_PR, QStringLiteral("13")},
                                 {in_ok1, QStringLiteral("3")},
                                 {in_ok2, QStringLiteral("11")}},
                                false),
                         standard());
        QCOMPARE(j.tabs[1].items[2].label, QStringLiteral("其他蛋白0%"));
        QCOMPARE(j.tabs[1].items[2].value, QStringLiteral("0"));
    }

    void energy_sources_data() {
        QTest::addColumn<QString>("pr_en");
        QTest::addColumn<QString>("fa_en");
        QTest::addColumn<QString>("ca_en");
        QTest::addColumn<QStringList>("limits"); // protein low, high, carbohydrate low, high, fat low, high
        QTest::addColumn<QStringList>("lines");
        const QStringList usual{QStringLiteral("12"), QStringLiteral("15"), QStringLiteral("50"),
                                QStringLiteral("65"), QStringLiteral("20"), QStringLiteral("35")};
        const QStringList wrong{QStringLiteral("不合理。"),
                                QStringLiteral("正常情况下，每天摄入的热能中来源于蛋白质的应为12-15%。"),
                                QStringLiteral("来源于脂肪的应为20-35%。"),
                                QStringLiteral("来源于碳水化合物的应为50-65%.")};
        // 12 sits exactly on the lower protein limit of 12, so the energy sources pass.
        QTest::newRow("protein on its lower limit")
            << QStringLiteral("12") << QStringLiteral("30") << QStringLiteral("58") << usual
            << QStringList{QStringLiteral("热能来源合理。")};
        // Only protein fails, yet the advice writes all three ranges.
        QTest::newRow("protein just below")
            << QStringLiteral("11.99") << QStringLiteral("30") << QStringLiteral("58.01") << usual << wrong;
        QTest::newRow("fat on its upper limit")
            << QStringLiteral("13") << QStringLiteral("35") << QStringLiteral("52") << usual
            << QStringList{QStringLiteral("热能来源合理。")};
        // Ages 1–3 have no protein range: protein is not judged and not written out.
        QStringList no_protein = usual;
        no_protein[0] = no_protein[1] = QString();
        // Protein 30 goes unjudged. Fat 25 lies within 20–35, but carbohydrate 45 is under 50, and
        // the advice still writes the fat range.
        QTest::newRow("protein range empty")
            << QStringLiteral("30") << QStringLiteral("25") << QStringLiteral("45") << no_protein
            << QStringList{QStringLiteral("不合理。"), QStringLiteral("来源于脂肪的应为20-35%。"),
                           QStringLiteral("来源于碳水化合物的应为50-65%.")};
        // Six empty limits replace the whole advice with a single line.
        QTest::newRow("no range at all")
            << QStringLiteral("30") << QStringLiteral("25") << QStringLiteral("45")
            << QStringList(6, QString()) << QStringList{QStringLiteral("DRIs基准未给出供能比范围")};
    }
    void energy_sources() {
        QFETCH(QString, pr_en);
        QFETCH(QString, fa_en);
        QFETCH(QString, ca_en);
        QFETCH(QStringList, limits);
        QFETCH(QStringList, lines);
        // Only keys 0 to 5 are set, so the high-quality protein limit stays at the standard's 50.
        std::map<LimitKey, QString> l;
        for (int k = 0; k < 6; ++k)
            l[LimitKey(k)] = limits[k];
        const IntakeJudgement j =
            judge_intake(intake({{in_pr_en, pr_en}, {in_fa_en, fa_en}, {in_ca_en, ca_en}}), standard(l));
        QCOMPARE(j.tabs[2].lines, lines);
        // In every row the first item of the energy tab is expected to be fat, followed by a
        // space.
        QCOMPARE(j.tabs[2].items[0].label.left(3), QStringLiteral("脂肪 "));
    }

    void food_groups_data() {
        QTest::addColumn<QStringList>("w"); // w1 w2 w3 w4 g1 g2
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("verdict");
        // Cereal at exactly 70 % still passes, with beans 0 plus animal 30 as the quality foods.
        // In each row w1 + w2 + w3 + w4 makes 100, so other foods stay at 0 %.
        QTest::newRow("cereal exactly 70 %")
            << QStringList{QStringLiteral("70"), QStringLiteral("0"),  QStringLiteral("30"),
                           QStringLiteral("0"),  QStringLiteral("70"), QStringLiteral("0")}
            << QStringList{QStringLiteral("谷物类 70%/red"),    QStringLiteral("薯类 0%/grey"),
                           QStringLiteral("豆类 0%/green"),     QStringLiteral("动物类 30%/green"),
                           QStringLiteral("其他植物 0%/white"), QStringLiteral("其他食物类 0%/white")}
            << QStringLiteral("热能来源合理。");
        // Beans are w2 only: the other plant foods are w1 − g1 − g2 and the slices add up to 100 %.
        QTest::newRow("high quality exactly 20 %")
            << QStringList{QStringLiteral("80"), QStringLiteral("5"),  QStringLiteral("15"),
                           QStringLiteral("0"),  QStringLiteral("50"), QStringLiteral("10")}
            << QStringList{QStringLiteral("谷物类 50%/green"),   QStringLiteral("薯类 10%/grey"),
                           QStringLiteral("豆类 5%/red"),        QStringLiteral("动物类 15%/red"),
                           QStringLiteral("其他植物 20%/white"), QStringLiteral("其他食物类 0%/white")}
            << QStringLiteral("热能来源合理。");
        // Cereal at 70.01 fails on its own: beans 0 and animal 25 still clear 20, and other plants
        // are 75 − 70.01 − 0 = 4.99.
        QTest::newRow("cereal above 70 %")
            << QStringList{QStringLiteral("75"), QStringLiteral("0"),     QStringLiteral("25"),
                           QStringLiteral("0"),  QStringLiteral("70.01"), QStringLiteral("0")}
            << QStringList{QStringLiteral("谷物类 70.01%/red"),    QStringLiteral("薯类 0%/grey"),
                           QStringLiteral("豆类 0%/green"),        QStringLiteral("动物类 25%/green"),
                           QStringLiteral("其他植物 4.99%/white"), QStringLiteral("其他食物类 0%/white")}
            << QStringLiteral("不合理。");
    }
    void food_groups() {
        QFETCH(QStringList, w);
        QFETCH(QStringList, items);
        QFETCH(QString, verdict);
        const IntakeJudgement j = judge_intake(
            intake(
                {{in_w1, w[0]}, {in_w2, w[1]}, {in_w3, w[2]}, {in_w4, w[3]}, {in_g1, w[4]}, {in_g2, w[5]}}),
            standard());
        // ::items names the file's helper, which the local list called items hides.
        QCOMPARE(::items(j.tabs[3]), items);
        QCOMPARE(j.tabs[3].lines[0], verdict);
        // The two advice lines follow only when the verdict fails.
        if (verdict == QStringLiteral("不合理。"))
            QCOMPARE(j.tabs[3].lines.mid(1),
                     (QStringList{QStringLiteral("正常情况下，谷物类食物能量应小于70%"),
                                  QStringLiteral("来自优质食物(肉类,豆类)应大于20%")}));
    }

    void analyses_a_weighing_week() {
        // The clock is fixed only around the analysis and removed before the checks, so a failing
        // check cannot leave it installed.
        FixedClock clock(QDateTime(QDate(2024, 9, 6), QTime(10, 0)));
        set_clock(&clock);
        Fixture f;
        const auto r = f.open(QStringLiteral("称重法"));
        QVERIFY(r);
        const std::optional<GroupAnalysis> a = run_group_analysis(f.s, r->desid);
        set_clock(nullptr);
        QVERIFY(a && a->ok());
        QCOMPARE(a->intake.realtt, QStringLiteral("500"));
        // 82500 kcal, 2800 g protein (tofu 200, pork 950), 917.5 g fat over 500 person-days.
        QCOMPARE(a->intake.text(in_eng), QStringLiteral("165.00"));
        // Protein from rice 1600 g, pork 950, tofu 200 and cabbage 50 makes 2800, and 2800/500 =
        // 5.600. The sums use raw weights, with 斤 at 500 g and no edible share: pork is 4750 g ×
        // 20/100 = 950.
        QCOMPARE(a->intake.text(in_PR), QStringLiteral("5.600"));
        QCOMPARE(a->intake.text(in_ok1), QStringLiteral("0.400"));
        QCOMPARE(a->intake.text(in_ok2), QStringLiteral("1.900"));
        // Fat is 200 + 617.5 + 100 = 917.5, and 917.5/500 = 1.835, shown as 1.84. Carbohydrate is
        // 15400 + 75 + 200 = 15675, and 15675/500 = 31.35.
        QCOMPARE(a->intake.text(in_FA), QStringLiteral("1.84"));
        QCOMPARE(a->intake.text(in_CARB), QStringLiteral("31.35"));
        QCOMPARE(a->intake.text(in_CA), QStringLiteral("0.00")); // no calcium values: a sum over none
        // The standard scaled by 80 %; limits never.
        QCOMPARE(a->standard->text(st_eng), QStringLiteral("960.000"));
        // Energy 1200 × 80 % = 960 and vitamin B1 0.6 × 80 % = 0.48, while the protein floor of 12
        // is left unscaled.
        QCOMPARE(a->standard->text(st_vb1), QStringLiteral("0.48"));
        QCOMPARE(a->standard->limits[lim_pr_low], QStringLiteral("12"));

        // Cost: pork (edible 80 %, own price 14) first, rice, tofu counted 100 % edible; cabbage
        // has no price.
        const CostEstimate& c = *a->cost;
        // Cabbage has no price row, so only three foods are costed.
        QCOMPARE(c.rows.size(), 3);
        auto line = [](const CostRow& row) {
            return (QStringList{row.fbh, row.ffn} + QStringList(row.cells.begin(), row.cells.end()))
                .join(QLatin1Char(' '));
        };
        // The cells are total weight and cost, then weight and cost for each weekday from Monday
        // to Friday. Pork eaten at 9.5 斤 with 80 % edible is 11.875 斤 bought, and at its nonzero
        // cu_price of 14 rather than price 15 it costs 166.25.
        QCOMPARE(
            line(c.rows[0]),
            QStringLiteral("022222 猪肉 11.88 166.25 11.88 166.25 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"));
        // Rice at 3 per 500 g is 3 per 斤: 28 斤 on Monday cost 84 and 12 on Wednesday cost 36.
        QCOMPARE(
            line(c.rows[1]),
            QStringLiteral("011111 稻米 40.00 120.00 28.00 84.00 0.00 0.00 12.00 36.00 0.00 0.00 0.00 0.00"));
        // Tofu at 4 per 1000 g is 2 per 斤, so 5 斤 on Tuesday cost 10.
        QCOMPARE(line(c.rows[2]),
                 QStringLiteral("033333 豆腐 5.00 10.00 0.00 0.00 5.00 10.00 0.00 0.00 0.00 0.00 0.00 0.00"));
        // The footer sums the costs: 296.25 in all, then each weekday, with Monday at 166.25 + 84
        // = 250.25.
        QCOMPARE(line(c.footer), QStringLiteral(" 小计  296.25  250.25  10.00  36.00  0.00  0.00"));
        // Tofu has no edible share, so it is counted whole and named in the note.
        QCOMPARE(c.whole_foods, QStringList{QStringLiteral("豆腐")});
        QVERIFY(cost_note(c).contains(QStringLiteral("豆腐")));
    }

    void analyses_a_bookkeeping_week() {
        Fixture f;
        const auto r = f.open(QStringLiteral("记账法"));
        QVERIFY(r);
        const std::optional<GroupAnalysis> a = run_group_analysis(f.s, r->desid);
        QVERIFY(a && a->ok());
        // Whole numbers except energy; no cost estimate.
        QCOMPARE(a->intake.text(in_eng), QStringLiteral("165.00"));
        // The same sums rounded to whole numbers: 5.6 gives 6, 1.835 gives 2 and 31.35 gives 31.
        QCOMPARE(a->intake.text(in_PR), QStringLiteral("6"));
        QCOMPARE(a->intake.text(in_FA), QStringLiteral("2"));
        QCOMPARE(a->intake.text(in_CARB), QStringLiteral("31"));
        // Energy in kJ is 292800 + 39757.5 + 8375 + 4200 = 345132.5, and over 500 that is about
        // 690.27, shown as 690.
        QCOMPARE(a->intake.text(in_en_KJ), QStringLiteral("690"));
        QVERIFY(!a->cost);

        // A reference row that is gone says so.
        QVERIFY(f.s.run(QStringLiteral("update food_all_ana set drisid='不存在'")));
        // The analysis still returns a result, flagged not ok, that carries the message.
        const std::optional<GroupAnalysis> gone = run_group_analysis(f.s, r->desid);
        QVERIFY(gone && !gone->ok());
        QCOMPARE(gone->message, QStringLiteral("没有找到DRIs基准: 不存在"));
    }

    void yumbrelctl_prints_the_analysis_and_exports_the_cost() {
        Fixture f;
        const auto r = f.open(QStringLiteral("称重法"));
        QVERIFY(r);
        // The command-line tool runs against the home built for this database.
        const QString home = f.db.make_home();
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(QStringLiteral("cost.xlsx"));
        test::CtlRun run = test::run_ctl(home, {QStringLiteral("analysis"), QStringLiteral("group"),
                                                QString::number(r->desid), QStringLiteral("--cost"), xlsx});
        QVERIFY2(run.exit_code == 0, qPrintable(run.err));
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The output is tab-separated lines, with realtt first and the energy intake next.
        QCOMPARE(lines[0], QStringLiteral("realtt\t500"));
        QCOMPARE(lines[1], QStringLiteral("intake\teng\t165.00"));
        QVERIFY(lines.contains(QStringLiteral("intake\tCA\t0.00")));
        // Protein 30 × 80 % = 24, so 5.6/24 gives the red 23.33 % bar; beans' 0.4 of 5.6 gives the
        // 7.14 % slice.
        QVERIFY(lines.contains(QStringLiteral("standard\tpr\t24.000")));
        QVERIFY(lines.contains(QStringLiteral("standard\tst_hieg_pr_l\t50")));
        QVERIFY(lines.contains(QStringLiteral("bar\t蛋白质\t23.33\tred")));
        QVERIFY(lines.contains(QStringLiteral("slice\t豆类蛋白7.14%\tgreen")));
        QVERIFY(lines.contains(QStringLiteral("text\t 主要营养素供给不合理")));
        // After the cost tab line come exactly four lines, the three food rows and then the
        // footer, so the footer is the last line.
        const qsizetype cost = lines.indexOf(QStringLiteral("tab\t食材成本估算"));
        QVERIFY(cost > 0);
        QCOMPARE(lines.size(), cost + 5);
        QCOMPARE(lines.last(),
                 QStringLiteral("cost\t\t小计\t\t296.25\t\t250.25\t\t10.00\t\t36.00\t\t0.00\t\t0.00"));

        // The export read back: captions, and numbers as numbers.
        const SheetReadResult sheet = read_first_sheet(xlsx);
        QVERIFY2(sheet.ok, qPrintable(sheet.message));
        // Row 0 holds the captions and row 1 the first cost row, pork; its cost cell is stored as
        // a number, not as text.
        QCOMPARE(sheet.sheet.cell(0, 2)->display(), QStringLiteral("周用量-毛重[斤]"));
        QCOMPARE(sheet.sheet.cell(1, 1)->display(), QStringLiteral("猪肉"));
        QCOMPARE(sheet.sheet.cell(1, 3)->kind, SheetCell::Kind::number);
        QCOMPARE(sheet.sheet.cell(1, 3)->display(), QStringLiteral("166.25"));

        // No reference row: exit 1 with the message.
        QVERIFY(f.s.run(QStringLiteral("update food_all_ana set drisid='不存在'")));
        // Without --cost the command still fails with exit code 1 and reports the missing
        // reference on stderr.
        run = test::run_ctl(home,
                            {QStringLiteral("analysis"), QStringLiteral("group"), QString::number(r->desid)});
        QCOMPARE(run.exit_code, 1);
        QVERIFY(run.err.contains(QStringLiteral("没有找到DRIs基准: 不存在")));
    }
};

QTEST_GUILESS_MAIN(TstGroupAnalysis)
#include "tst_group_analysis.moc"
