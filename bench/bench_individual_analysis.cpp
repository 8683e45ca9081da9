// The individual dining analysis on ten years of records: building one child's weighing rows
// from a full menu (5 days × 6 meals × 5 dishes × 5 ingredients = 750 ingredient rows) and
// running the analysis with its charts (offscreen), with 10 and then N (default 500) stored
// children's weeks of 300 weighing rows and 5 attendance rows each; the ratios; and the record
// list's name filter per keystroke.
//
//   bench_individual_analysis [--records N]
#include "analysis_results_view.h"
#include "bench_dining.h"
#include "dm.h"
#include "person_analysis.h"
#include "person_list_window.h"
#include "person_record.h"
#include "record_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>

using namespace yb;
using bench::BenchHome;
using bench::int_option;
using bench::k_meals;
using bench::median;
using bench::run;

namespace {

QTextStream& out = bench::out();

// Record i is named surname i % 10 + "小" + i. For example, record 0 is "王小0" and record 10 is
// "王小10", so the filter text "王小1" matches records 1, 10..19 and so on.
const char* const k_names[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
// Record i is dated 7 × (i % 520) days after this Monday. Weeks 0..51 fall in 2015, so the ten
// first records and records 520..571 all land in that year.
const QDate k_first(2015, 1, 5); // a Monday

// Stored records first..last: the record, 5 days of attendance and 5 days × 6 meals × 10 foods of
// weighing rows; testdate spread over ten years.
bool add_records(Sql& s, const QStringList& foods, int first, int last) {
    // Seeding with first + 1 makes each fill reproducible from run to run.
    QRandomGenerator rng(first + 1);
    // Records are inserted twenty at a time, and qMin cuts the last group short.
    for (int k = first; k <= last; k += 20) {
        QStringList records, attend, rows;
        for (int i = k; i <= qMin(last, k + 19); ++i) {
            const int desid = 100000 + i;
            const QDate monday = k_first.addDays(7 * (i % 520));
            // testdate is the Monday at 10:00 and sdate the same Monday. The birth date 2018-03-01
            // and age 4 are the same for every stored record.
            records
                << QStringLiteral(
                       "(%1, '称重法', '%2小%3', '男', '2018-03-01', 4, '', '%4 10:00:00', '%4', 1, '医生')")
                       .arg(desid)
                       .arg(QString::fromUtf8(k_names[i % 10]))
                       .arg(i)
                       .arg(monday.toString(Qt::ISODate));
            // Five attendance rows per record, one per day, each with 1 in the last column.
            for (int day = 1; day <= 5; ++day)
                attend << QStringLiteral("(%1, %2, 1)").arg(desid).arg(day);
            for (int day = 1; day <= 5; ++day)
                for (int meal = 0; meal < 6; ++meal)
                    for (int f = 0; f < 10; ++f) {
                        // bounded(10, 200) gives 10..199, so tta runs from 0.010 to 0.199 and
                        // lefts is a tenth of it. For example, 57 gives 0.057 and 0.0057.
                        const double tta = rng.bounded(10, 200) / 1000.0;
                        rows << QStringLiteral("(%1, %2, '%3', %4, '%5', '食物', 20, 1, %6, %7)")
                                    .arg(desid)
                                    .arg(day)
                                    .arg(QString::fromUtf8(k_meals[meal]))
                                    .arg(meal + 1)
                                    .arg(foods[(meal * 10 + f) % foods.size()])
                                    .arg(tta)
                                    .arg(tta / 10);
                    }
        }
        // The inserts run in order and the chain returns false at the first failure. Groups
        // already inserted stay in place.
        if (!run(s,
                 QStringLiteral("insert into food_person_ana (desid, act, name, sex, birth, testage, drisid, "
                                "testdate, sdate, food_paper_id, maker) values ") +
                     records.join(QLatin1Char(','))) ||
            !run(s, QStringLiteral("insert into food_person_attend (desid, sat, full) values ") +
                        attend.join(QLatin1Char(','))) ||
            !run(s, QStringLiteral(
                        "insert into food_person_used_and_left (desID, sat, cat, od, fbh, ffn, avg, am, "
                        "tta, lefts) values ") +
                        rows.join(QLatin1Char(','))))
            return false;
    }
    return true;
}

struct Timing {
    double build = 0, analysis = 0;
};

// Over 15 rounds, each round rebuilds the child's weighing rows from menu 1 and then times the
// analysis together with its drawing. If a build fails, measure returns an all-zero Timing.
Timing measure(TDM1& dm, AnalysisResultsView& view, int desid) {
    std::vector<double> build, analysis;
    Sql s = dm.sql();
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        const WriteResult w = generate_person_foods(s, 1, desid);
        build.push_back(t.nsecsElapsed() / 1e6);
        if (!w.ok) {
            out << "build failed: " << w.message << Qt::endl;
            return {};
        }
        t.restart();
        // The date is three days after the record's week start of 2030-01-07, which is set in
        // main.
        const std::optional<PersonAnalysis> a = run_individual_analysis(s, desid, QDate(2030, 1, 10));
        if (a && a->ok())
            view.show_judgement(a->judgement);
        // Processing events inside the span puts the offscreen painting into the analysis time.
        QApplication::processEvents();
        analysis.push_back(t.nsecsElapsed() / 1e6);
    }
    return {median(build), median(analysis)};
}

// Typing a name into the list's filter, one keystroke at a time, in the year with most records.
double measure_filter(TDM1& dm, int year) {
    // A fresh list window is built on each call, so the small and the large filter timings each
    // start from a newly opened list.
    TForm12 w(dm, AnalysisServices{}, false);
    w.show();
    // findData returns -1 when the year is not offered, and setCurrentIndex(-1) then leaves no
    // year selected.
    w.years()->setCurrentIndex(w.years()->findData(year));
    std::vector<double> keys;
    // Five rounds of five texts give 25 timings: typing two characters, then a third, deleting
    // back, and clearing.
    for (int round = 0; round < 5; ++round)
        for (const QString& text : {QStringLiteral("王"), QStringLiteral("王小"), QStringLiteral("王小1"),
                                    QStringLiteral("王小"), QString()}) {
            QElapsedTimer t;
            t.start();
            // Each change of text is followed by event processing inside the span, so the
            // filtering it triggers is counted.
            w.name_filter()->setText(text);
            QApplication::processEvents();
            keys.push_back(t.nsecsElapsed() / 1e6);
        }
    return median(keys);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With 10 or fewer records, add_records(10, records - 1) inserts nothing and returns true.
    const int records = int_option(app.arguments(), QLatin1String("--records"), 500);

    const BenchHome home;
    TDM1 dm(home.path());
    if (!bench::open_session(dm))
        return 1;
    Sql s = dm.sql();
    const QStringList foods = bench::dining_foods(s);
    // An empty food list stops the run because add_records takes indexes modulo the list's size.
    if (foods.isEmpty())
        return 1;
    // The standard is written with sid 900041 so that the measured record can be pointed at it
    // below.
    if (!bench::set_school_meals(s) ||
        !run(s, QStringLiteral(
                    "insert into dris_v2 (sid, called, AGE, sex, ENGK, PR, FA_W, CARB, VA, Vb1, VB2, VB3, VC,"
                    " VE, CA, Fe, ZN, SE, st_pr_low, st_pr_h, st_carb_l, st_carb_h, st_fat_l, st_fat_h,"
                    " st_hieg_pr_l) values (900041, '标准', 4, '男', 1300, 30, 36, 120, 390, 0.9, 0.9, 8,"
                    " 50, 7, 600, 10, 5.5, 30, 12, 15, 50, 65, 20, 35, 50)")))
        return 1;
    dm.refresh_session_settings();
    // Menu 1 plus records 0..9 give the ten stored records of the small measurement.
    if (!bench::add_full_menu(s, foods) || !add_records(s, foods, 0, 9))
        return 1;
    // The first field starts at 0. The statements below use d.desid after ensure_individual_record
    // has run on d.
    PersonDraft d{0, QStringLiteral("称重法"),
                  ChildData{QStringLiteral("测试"), QDate(2018, 3, 1), QStringLiteral("男")},
                  QDate(2030, 1, 7), 1};
    // The record is linked to standard 900041 and statistics are refreshed before anything is
    // timed.
    if (!ensure_individual_record(dm, d) ||
        !run(s, QStringLiteral("update food_person_ana set drisid='900041' where desid=%1").arg(d.desid)) ||
        !run(s,
             QStringLiteral("analyze table food_person_used_and_left, food_person_attend, food_person_ana")))
        return 1;
    AnalysisResultsView view;
    view.resize(1100, 700);
    view.show();
    const Timing small = measure(dm, view, d.desid);
    out << "weighing rows of the child's week: "
        << s.value(
                QStringLiteral("select count(*) from food_person_used_and_left where desID=%1").arg(d.desid))
               .toString()
        << Qt::endl;
    // The year 2015 holds every record of the small fill.
    const double small_filter = measure_filter(dm, 2015);
    out << "with 10 records:  build " << small.build << " ms, analysis with charts " << small.analysis
        << " ms (medians; target < 100 ms); list name filter " << small_filter << " ms per keystroke"
        << Qt::endl;
    QElapsedTimer fill;
    fill.start();
    // Records 10..N-1 are added and statistics are refreshed before the second measurement.
    if (!add_records(s, foods, 10, records - 1) ||
        !run(s,
             QStringLiteral("analyze table food_person_used_and_left, food_person_attend, food_person_ana")))
        return 1;
    out << "  (filled to " << records << " records, "
        << s.value(QStringLiteral("select count(*) from food_person_used_and_left")).toString()
        << " weighing rows, in " << fill.elapsed() << " ms)" << Qt::endl;
    const Timing large = measure(dm, view, d.desid);
    const double large_filter = measure_filter(dm, 2015);
    out << "with " << records << " records: build " << large.build << " ms, analysis with charts "
        << large.analysis << " ms; list name filter " << large_filter << " ms per keystroke (target < 50 ms)"
        << Qt::endl;
    // Each ratio is large over small. For example, 75 ms against 50 ms prints 1.50, which is the
    // limit.
    out << "ratios: build " << QString::number(large.build / small.build, 'f', 2) << ", analysis "
        << QString::number(large.analysis / small.analysis, 'f', 2) << " (target <= 1.5)" << Qt::endl;
    return 0;
}
