// Growth ratings, z-scores and the growth chart on a school's ten years of examinations: 600
// children examined twice a year (12,000 rows of phy_exam_person_full).
//
//   bench_growth [--runs N]
//
// 1. Rating the 600 children of one examination with the growth tables (one rater, its
//    statements prepared once; every child's rows read from the database), with the read of
//    the examination's rows: total (target < 1 s) and median per child (target < 2 ms).
// 2. The WHO z-scores of those 600 children (target < 20 ms), the reference already in memory;
//    reading the reference once is shown apart.
// 3. The growth chart of a child with 20 examinations, offscreen: the first opening (which
//    reads the references) and the median of N (default 15) later ones (target < 150 ms),
//    with the plan of its one query.
#include "bench_common.h"
#include "cn_standard.h"
#include "dm.h"
#include "growth_chart_window.h"
#include "growth_evaluation.h"
#include "growth_history.h"
#include "who_reference.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTextStream>

using namespace yb;
using bench::BenchHome;
using bench::int_option;
using bench::median;
using bench::run;

namespace {

QTextStream& out = bench::out();

constexpr int k_children = 600;
constexpr int k_exams = 20;

// Children born in 2013 and 2014, examined every March and September from 2015 to 2024, with
// heights and weights that grow from about 1 to 11 years of age.
bool add_examinations(Sql& s) {
    QRandomGenerator rng(18);
    QList<QDate> births;
    QList<double> height_z, weight_z;
    for (int c = 0; c < k_children; ++c) {
        births << QDate(2013, 1, 1).addDays(rng.bounded(730));
        height_z << (rng.generateDouble() - 0.5) * 3;
        weight_z << (rng.generateDouble() - 0.5) * 3;
    }
    for (int e = 0; e < k_exams; ++e) {
        const QDate date = QDate(2015, 3, 1).addMonths(6 * e);
        QStringList rows;
        for (int c = 0; c < k_children; ++c) {
            const double years = births[c].daysTo(date) / 365.25;
            const double h = 50 + 25 * std::min(years, 1.0) + 6.2 * std::max(0.0, years - 1) +
                             2 * height_z[c] + rng.generateDouble();
            const double w = 3.4 + 6.4 * std::min(years, 1.0) + 2.2 * std::max(0.0, years - 1) + weight_z[c] +
                             rng.generateDouble() * 0.5;
            rows << QStringLiteral(
                        "(%1, '%2', '%3', '童%3', '%4', '%5', '%6', '%7', '%8', '118', '1.0', '1.0')")
                        .arg(e + 1)
                        .arg(date.toString(QStringLiteral("yyyy-MM-dd")))
                        .arg(c + 1)
                        .arg(births[c].toString(QStringLiteral("yyyy-MM-dd")))
                        .arg(c % 2 ? QStringLiteral("女") : QStringLiteral("男"))
                        .arg(h, 0, 'f', 1)
                        .arg(w, 0, 'f', 1)
                        .arg(years < 3 ? QStringLiteral("47.5") : QString());
        }
        if (!run(s,
                 QStringLiteral("insert into phy_exam_person_full (ex_Id, sdate, ch_id, ch_name, ch_birth, "
                                "ch_sex, H, W, T, a_hem, lefteye, righteye) values ") +
                     rows.join(QLatin1Char(','))))
            return false;
    }
    return run(s, QStringLiteral("analyze table phy_exam_person_full"));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = int_option(app.arguments(), QLatin1String("--runs"), 15);
    const BenchHome home;
    TDM1 dm(home.path());
    if (!bench::open_session(dm))
        return 1;
    Sql s = dm.sql();
    QElapsedTimer fill;
    fill.start();
    if (!add_examinations(s))
        return 1;
    out << "examinations: " << s.value(QStringLiteral("select count(*) from phy_exam_person_full")).toString()
        << " rows, " << k_children << " children (filled in " << fill.elapsed() << " ms)" << Qt::endl;

    // 1. One examination rated again: the examination of March 2017 (children of 2 to 4 years).
    const int exam = 5;
    QElapsedTimer total;
    total.start();
    QList<GrowthInput> inputs;
    {
        QSqlQuery q =
            s.query(QStringLiteral("select ch_sex, H, W, T, a_hem, lefteye, righteye, ch_birth, sdate "
                                   "from phy_exam_person_full where ex_Id = :A order by ch_id"),
                    {{QStringLiteral("A"), exam}});
        while (q.next())
            inputs << GrowthInput{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                  q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                  q.value(6).toString(), q.value(7).toDate(),   q.value(8).toDate()};
    }
    std::vector<double> per_child;
    GrowthRater rater(s);
    int failed = 0;
    for (const GrowthInput& in : inputs) {
        QElapsedTimer t;
        t.start();
        if (!rater.rate(in).ok)
            ++failed;
        per_child.push_back(t.nsecsElapsed() / 1e6);
    }
    const double rate_ms = total.nsecsElapsed() / 1e6;
    out << "rating one examination (" << inputs.size() << " children, " << failed
        << " not rated): " << QString::number(rate_ms, 'f', 1) << " ms (target < 1000 ms), median per child "
        << QString::number(median(per_child), 'f', 3) << " ms (target < 2 ms)" << Qt::endl;

    // 2. The z-scores of the same children.
    QElapsedTimer load;
    load.start();
    WhoReference who;
    if (!who.load(s)) {
        out << "FAILED: " << s.error() << Qt::endl;
        return 1;
    }
    const double load_ms = load.nsecsElapsed() / 1e6;
    std::vector<double> zscores;
    int scored = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        scored = 0;
        for (const GrowthInput& in : inputs)
            if (who_zscores(who, in.sex, in.birth, in.date, in.height, in.weight).waz.value)
                ++scored;
        zscores.push_back(t.nsecsElapsed() / 1e6);
    }
    out << "z-scores of " << inputs.size() << " children (" << scored << " with WAZ): median "
        << QString::number(median(zscores), 'f', 2) << " ms (target < 20 ms); reading who_lms (" << who.rows()
        << " rows) once: " << QString::number(load_ms, 'f', 1) << " ms" << Qt::endl;

    // 3. The growth chart of child 17 (20 examinations).
    const QString child = QStringLiteral("17");
    std::vector<double> opens;
    double first = 0;
    int points = 0;
    for (int r = 0; r <= runs; ++r) {
        QElapsedTimer t;
        t.start();
        Tgrowth_chart w(dm, child);
        w.show();
        QApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        points = int(w.history().rows.size());
        if (r == 0)
            first = ms;
        else
            opens.push_back(ms);
    }
    out << "growth chart of a child with " << points << " examinations: first opening "
        << QString::number(first, 'f', 1) << " ms (reads the references), then median "
        << QString::number(median(opens), 'f', 1) << " ms (target < 150 ms)" << Qt::endl;
    QSqlQuery plan(dm.conn());
    plan.prepare(QStringLiteral("explain ") + growth_history_statement());
    plan.bindValue(QStringLiteral(":A"), child);
    if (plan.exec()) {
        out << "its query: " << growth_history_statement() << Qt::endl;
        while (plan.next()) {
            const QSqlRecord r = plan.record();
            out << "  " << r.value(QStringLiteral("table")).toString()
                << " type=" << r.value(QStringLiteral("type")).toString()
                << " key=" << r.value(QStringLiteral("key")).toString()
                << " rows=" << r.value(QStringLiteral("rows")).toString() << " "
                << r.value(QStringLiteral("Extra")).toString() << Qt::endl;
        }
    }
    return 0;
}
