// The group dining analysis on ten years of records: building the weighing rows of a week from a
// full menu (5 days × 6 meals × 5 dishes × 5 ingredients = 750 ingredient rows) and running the
// analysis with its charts and cost grid (offscreen), with 10 and then N (default 400) stored
// weeks of 300 weighing rows and 30 attendance rows each; the ratios, and the server's plan of
// the 27 sums of one week through the view.
//
//   bench_group_analysis [--weeks N]
#include "analysis_results_view.h"
#include "bench_dining.h"
#include "dining_tables.h"
#include "dm.h"
#include "group_analysis.h"
#include "group_record.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>

using namespace yb;
using bench::BenchHome;
using bench::int_option;
using bench::k_meals;
using bench::median;
using bench::run;

namespace {

// Every line is written to the shared bench stream, so the two timing lines, the ratios and the
// plan come out in the order they are produced.
QTextStream& out = bench::out();

// Stored week k starts 7 × k days after this Monday. For example, week 9 starts on 2015-03-09 and
// week 399 (the last with the default 400) falls in 2022, so these weeks lie before the measured
// week of 2030 unless N grows very large.
const QDate k_first(2015, 1, 5); // a Monday

// Stored weeks first..last (numbered from k_first): record, 6 ages × 5 days of attendance and
// 5 days × 6 meals × 10 foods of weighing rows.
bool add_weeks(Sql& s, const QStringList& foods, int first, int last) {
    // Seeding with the first week number makes each batch reproducible: the 0..9 fill and the
    // 10..N-1 fill get the same weights on every run.
    QRandomGenerator rng(first);
    // Each group of ten weeks goes into one set of three multi-row inserts. With the default 400
    // weeks, the 10..399 fill makes 39 groups, and qMin cuts the last group short when last + 1 is
    // not a multiple of ten.
    for (int w = first; w <= last; w += 10) {
        QStringList records, attend, rows;
        for (int k = w; k <= qMin(last, w + 9); ++k) {
            // The same ISO date is the sdate of the week's attendance and weighing rows and of its
            // record, and desid 100000 + k ties all three together.
            const QString monday = k_first.addDays(7 * k).toString(Qt::ISODate);
            records << QStringLiteral("(%1, '%2', '称重法', '2014-12-01', '2014-12-01', 1, 500, '医生')")
                           .arg(100000 + k)
                           .arg(monday);
            // 6 ages × 5 days gives 30 attendance rows per week, each with 20 in the fifth column.
            for (int age = 1; age <= 6; ++age)
                for (int day = 1; day <= 5; ++day)
                    attend << QStringLiteral("('%1', %2, %3, 20, %4)")
                                  .arg(monday)
                                  .arg(age)
                                  .arg(day)
                                  .arg(100000 + k);
            // 5 days × 6 meals × 10 foods gives the 300 weighing rows of a stored week.
            for (int day = 1; day <= 5; ++day)
                for (int meal = 0; meal < 6; ++meal)
                    for (int f = 0; f < 10; ++f) {
                        // bounded(100, 2000) gives 100..1999, so tta runs from 1.00 to 19.99 and
                        // lefts is a tenth of it. For example, 734 gives tta 7.34 and lefts 0.734.
                        const double tta = rng.bounded(100, 2000) / 100.0;
                        // Columns in order: day as sat, meal name as cat, meal + 1 as od, and the
                        // food as fbh. The food index (meal × 10 + f) wraps on the food list, so
                        // meal 2, food 3 takes food 23.
                        rows << QStringLiteral("('%1', %2, '%3', %4, '%5', '食物', 20, 120, %6, %7, %8)")
                                    .arg(monday)
                                    .arg(day)
                                    .arg(QString::fromUtf8(k_meals[meal]))
                                    .arg(meal + 1)
                                    .arg(foods[(meal * 10 + f) % foods.size()])
                                    .arg(tta)
                                    .arg(tta / 10)
                                    .arg(100000 + k);
                    }
        }
        // The three inserts run in order and the chain returns false at the first one that fails.
        // Groups inserted before it are left in place by this function.
        if (!run(s, QStringLiteral("insert into food_all_ana (desid, sdate, act, school_sdate, drisid, "
                                   "food_paper_id, persons, maker) values ") +
                        records.join(QLatin1Char(','))) ||
            !run(s, QStringLiteral("insert into food_age_attend (sdate, age, sat, full, desid) values ") +
                        attend.join(QLatin1Char(','))) ||
            !run(s,
                 QStringLiteral("insert into food_day_used_and_left (sdate, sat, cat, od, fbh, ffn, avg, am, "
                                "tta, lefts, desid) values ") +
                     rows.join(QLatin1Char(','))))
            return false;
    }
    return true;
}

// Each field holds the median, in milliseconds, of one phase over the 15 rounds of measure.
struct Timing {
    double build = 0, analysis = 0, sums = 0, logic = 0;
};

// Each round rebuilds the week's weighing rows from menu 1, runs the analysis and draws it, times
// the 27 sums on their own, and then runs the analysis again without drawing. If the build fails,
// measure returns an all-zero Timing.
Timing measure(TDM1& dm, AnalysisResultsView& view, const GroupRecord& r) {
    std::vector<double> build, analysis, sums, logic;
    Sql s = dm.sql();
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        // Menu 1 is the one main counts as the full menu, and this call is timed on its own as the
        // build.
        const WriteResult w = generate_day_foods(s, 1, r.desid, r.sdate);
        build.push_back(t.nsecsElapsed() / 1e6);
        if (!w.ok) {
            out << "build failed: " << w.message << Qt::endl;
            return {};
        }
        t.restart();
        const std::optional<GroupAnalysis> a = run_group_analysis(s, r.desid);
        // The view is fed only when an analysis is returned and reports ok. A missing cost grid is
        // passed as a null pointer.
        if (a && a->ok()) {
            view.show_judgement(a->judgement);
            view.show_cost(a->cost ? &*a->cost : nullptr);
        }
        // Processing events inside the timed span makes the offscreen painting of the charts part
        // of the analysis figure.
        QApplication::processEvents();
        analysis.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        (void)read_week_intake(s, r);
        sums.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        (void)run_group_analysis(s, r.desid);
        logic.push_back(t.nsecsElapsed() / 1e6);
    }
    return {median(build), median(analysis), median(sums), median(logic)};
}

void print_plan(Sql& s, const QDate& monday) {
    // The statement the analysis sends.
    QSqlQuery q = s.query(
        QStringLiteral("explain ") +
            dining_tables::intake_sums_sql(QStringLiteral("food_day_used_view"), QStringLiteral("sdate=:A")),
        {{QStringLiteral("A"), monday}});
    out << "plan of the 27 sums of one week through food_day_used_view:" << Qt::endl;
    bench::print_plan(q);
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform must be set before QApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With fewer than 11 weeks, the later add_weeks(10, weeks - 1) call has first > last, inserts
    // nothing and returns true.
    const int weeks = int_option(app.arguments(), QLatin1String("--weeks"), 400);

    const BenchHome home;
    TDM1 dm(home.path());
    if (!bench::open_session(dm))
        return 1;
    Sql s = dm.sql();
    // An empty food list stops the run because add_weeks takes indexes modulo the list's size.
    const QStringList foods = bench::dining_foods(s);
    if (foods.isEmpty())
        return 1;
    // The school sdate '2014-12-01' of the students rows matches the one written into every stored
    // record. The supply_price insert ignores rows that already exist and prices the first 200
    // foods at 5 per 500.
    if (!bench::set_school_meals(s) ||
        !run(s, QStringLiteral(
                    "insert into dris_v2 (called, ENGK, PR, FA_W, CARB, VA, Vb1, VB2, VB3, VC, VE, CA, Fe, "
                    "ZN, SE, st_pr_low, st_pr_h, st_carb_l, st_carb_h, st_fat_l, st_fat_h, st_hieg_pr_l)"
                    " values ('标准', 1300, 30, 36, 120, 390, 0.9, 0.9, 8, 50, 7, 600, 10, 5.5, 30, 12, 15,"
                    " 50, 65, 20, 35, 50)")) ||
        !run(s,
             QStringLiteral("insert into students (sdate, age, m0, f0) select '2014-12-01', a.n, 10, 10 from"
                            " (select 1 n union all select 2 union all select 3 union all select 4 union all"
                            " select 5 union all select 6) a")) ||
        !run(s, QStringLiteral(
                    "insert ignore into supply_price (foodid, foodname, price, baseweight) select FOODID,"
                    " FOODNAME, 5, 500 from food_nutr order by FOODID limit 200")))
        return 1;
    dm.refresh_session_settings();
    // Menu 1 plus weeks 0..9 give the ten stored weeks of the small measurement.
    if (!bench::add_full_menu(s, foods) || !add_weeks(s, foods, 0, 9))
        return 1;
    // The week measured comes after every stored one.
    const QDate monday(2030, 1, 7);
    // Without a record nothing can be measured, so the message is printed and the run ends.
    const GroupRecordOpening o = open_group_record(dm, monday, QStringLiteral("称重法"));
    if (!o.record) {
        out << "record: " << o.message << Qt::endl;
        return 1;
    }
    // Statistics are refreshed after the ten-week fill, so the plans used by the small measurement
    // see the current row counts.
    if (!run(s, QStringLiteral("analyze table food_day_used_and_left, food_age_attend, food_all_ana")))
        return 1;
    // The view is sized and shown so that show_judgement and show_cost really paint during the
    // timed rounds.
    AnalysisResultsView view;
    view.resize(1100, 700);
    view.show();
    out << "full menu: "
        << s.value(QStringLiteral("select count(*) from food_cookbook_b where sid=1")).toString()
        << " ingredient rows" << Qt::endl;
    const Timing small = measure(dm, view, *o.record);
    // This count is taken after measure has built the week, so it reports the rows the analysis
    // read.
    out << "weighing rows of the week: "
        << s.value(QStringLiteral("select count(*) from food_day_used_and_left where sdate=:A"),
                   {{QStringLiteral("A"), monday}})
               .toString()
        << Qt::endl;
    out << "with 10 weeks:  build " << small.build << " ms, analysis with charts and cost " << small.analysis
        << " ms (of which the analysis without drawing " << small.logic << " ms), the 27 sums " << small.sums
        << " ms (medians; target < 200 ms)" << Qt::endl;
    QElapsedTimer fill;
    fill.start();
    // Weeks 10..N-1 are added on top of the first ten and the statistics are refreshed again
    // before the second measurement.
    if (!add_weeks(s, foods, 10, weeks - 1) ||
        !run(s, QStringLiteral("analyze table food_day_used_and_left, food_age_attend, food_all_ana")))
        return 1;
    out << "  (filled to " << weeks << " weeks, "
        << s.value(QStringLiteral("select count(*) from food_day_used_and_left")).toString()
        << " weighing rows, " << s.value(QStringLiteral("select count(*) from food_age_attend")).toString()
        << " attendance rows, in " << fill.elapsed() << " ms)" << Qt::endl;
    // The same record and view are reused, so the only difference from the small run is the amount
    // of stored data.
    const Timing large = measure(dm, view, *o.record);
    out << "with " << weeks << " weeks: build " << large.build << " ms, analysis with charts and cost "
        << large.analysis << " ms (of which the analysis without drawing " << large.logic
        << " ms), the 27 sums " << large.sums << " ms" << Qt::endl;
    // Each ratio is large over small. For example, 90 ms against 60 ms prints 1.50, which is
    // exactly the target.
    out << "ratios: build " << QString::number(large.build / small.build, 'f', 2) << ", analysis "
        << QString::number(large.analysis / small.analysis, 'f', 2) << ", sums "
        << QString::number(large.sums / small.sums, 'f', 2) << " (target <= 1.5)" << Qt::endl;
    // The plan is printed after the large fill, so it shows the access path at full size.
    print_plan(s, monday);
    return 0;
}
