// Physical examinations at the size of a big kindergarten.
//
//   bench_exams [--runs N]
//
// On a private server of a new home folder (offscreen): examinations of 600 children each, then
// 1. opening the child list "身体检查" of one examination (600 rows, shown, with the z-scores
//    worked out) with 1 and with 20 examinations stored (ten years, two a year: 12,000 rows);
//    target < 100 ms, ratio <= 1.5;
// 2. the routine and the full export of the 600 rows to .xlsx; target < 1 s each;
// 3. importing the routine sheet again, every child rated and updated; target < 5 s;
// 4. each of the four examination reports as PDF; target < 3 s each.
#include "bench_common.h"
#include "bench_school.h"
#include "clock.h"
#include "dm.h"
#include "exam_columns.h"
#include "exam_list_window.h"
#include "exam_sheet.h"
#include "report_engine.h"
#include "report_params.h"
#include "shipped_files.h"
#include "who_reference.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

using namespace yb;
using bench::BenchHome;
using bench::child_name;
using bench::int_option;
using bench::k_levels;
using bench::median;
using bench::run;
using bench::timed;

namespace {

QTextStream& out = bench::out();

// Formats with one decimal, so 12.345 prints as "12.3 ms".
QString ms(double v) {
    return QString::number(v, 'f', 1) + QStringLiteral(" ms");
}

// The seven rating texts that make_exam cycles through by child index. It reads them at offsets i,
// i+2 and i+4, so one child's three rating columns differ: child 0 gets entries 0, 2 and 4.
const char* const k_grades[] = {"中", "中+", "中-", "中上", "中下", "上", "下"};

// Puts 30 children in a class and five classes in a level. For i = 185, c = 6, which gives level
// k_levels[1] and number 6 % 5 + 1 = 2. With 600 children, c reaches 19, so k_levels[0..3] are
// used.
QString class_of(int i) {
    const int c = i / 30;
    return QString::fromUtf8(k_levels[c / 5]) + QString::number(c % 5 + 1) + QStringLiteral("班");
}

// Inserts 20 classes with idx 1 to 20. Each name comes from class_of(c * 30), the first child of
// that class, so the class names match the ch_clsname values that make_exam writes. The level
// column is the level text followed by "班".
bool make_classes(Sql& sql) {
    QStringList values;
    for (int c = 0; c < 20; ++c)
        values << QStringLiteral("(%1, '%2', '%3班')")
                      .arg(c + 1)
                      .arg(class_of(c * 30), QString::fromUtf8(k_levels[c / 5]));
    // All 20 classes go in one multi-row insert, and the result of run is returned unchanged.
    return run(sql, QStringLiteral("insert into class_setup (idx, cname, level) values ") +
                        values.join(QLatin1Char(',')));
}

// Examination `n` (1 = spring 2016 … 20 = autumn 2025) with its 600 children measured and rated.
bool make_exam(Sql& sql, int n) {
    // Two examinations a year: n = 1 and 2 fall in 2016, and n = 20 gives 2016 + 19 / 2 = 2025.
    // Odd n is dated 12 March and even n 16 September, so examination 20 is 2025-09-16.
    const int year = 2016 + (n - 1) / 2;
    const QDate day = n % 2 ? QDate(year, 3, 12) : QDate(year, 9, 16);
    // BH is n itself, so later queries and reports refer to an examination by this number, for
    // example 20.
    if (!run(sql, QStringLiteral("insert into phy_exam (BH, sdate, exam_desc, exam_fulldesc) values "
                                 "(%1, '%2', '%3年%4体检', '全园')")
                      .arg(n)
                      .arg(day.toString(Qt::ISODate))
                      .arg(year)
                      .arg(n % 2 ? QStringLiteral("春季") : QStringLiteral("秋季"))))
        return false;
    QStringList values;
    for (int i = 0; i < 600; ++i) {
        // Ages cycle through 30 to 77 months in steps of 7 modulo 48. For example, i = 10 gives 30
        // + 70 % 48 = 52.
        const int months = 30 + (i * 7) % 48;
        // The birth date also moves back i % 27 days, so children of the same age in months have
        // different birthdays.
        const QDate birth = day.addMonths(-months).addDays(-(i % 27));
        // Height grows with the logarithm of age. At 30 months, 49.9 + 25 × log1p(5) is about
        // 94.7. Child 0 then gets 94.7 + 0 − 2 = 92.7.
        const double height = 49.9 + 25.0 * std::log1p(months / 6.0) + (i % 11) * 0.4 - 2;
        // For child 0 (30 months), 30^0.82 is about 16.26, so the weight is 3.3 + 8.46 − 1, which
        // is about 10.8.
        const double weight = 3.3 + 0.52 * std::pow(months, 0.82) + (i % 7) * 0.3 - 1;
        // For example, 30 months gives "2岁6月".
        const QString age = QStringLiteral("%1岁%2月").arg(months / 12).arg(months % 12);
        // The 21 placeholders and the literal values fill the 29 columns in order. T_res is always
        // '-' and the eye, tooth, hearing, heart, result and checker columns are constant. ch_id
        // is year × 10000 + i, so in examination 20 child 0 (even, 男) is 20250000 and child 1 (女)
        // is 20250001. Hemoglobin runs from 104 to 128, and values below 110 are rated 轻度. The
        // vision column is 异常 only from 48 months on.
        values << QStringLiteral("(%1, '%2', '%3', '%4', '%5', '%6', '%7', %8, '%9', '%10', '%11', "
                                 "'%12', '%13', '%14', '%15', '-', '%16', '%17', '%18', '%19', '%20', "
                                 "'5.0', '4.9', '20', '%21', '正常', '正常', '健康', '王医生')")
                      .arg(n)
                      .arg(day.toString(Qt::ISODate))
                      .arg(QString::number(year * 10000 + i))
                      .arg(child_name(i))
                      .arg(class_of(i))
                      .arg(birth.toString(Qt::ISODate))
                      .arg(i % 2 ? QStringLiteral("女") : QStringLiteral("男"))
                      .arg(months)
                      .arg(age)
                      .arg(QString::number(height, 'f', 1))
                      .arg(QString::number(weight, 'f', 1))
                      .arg(QString::fromUtf8(k_grades[i % 7]))
                      .arg(QString::fromUtf8(k_grades[(i + 2) % 7]))
                      .arg(QString::fromUtf8(k_grades[(i + 4) % 7]))
                      .arg(i % 13 == 5 ? QStringLiteral("超重") : QStringLiteral("正常"))
                      .arg(i % 29 == 3 ? QStringLiteral("是") : QStringLiteral("-"))
                      .arg(i % 31 == 4 ? QStringLiteral("是") : QStringLiteral("-"))
                      .arg(104 + i % 25)
                      .arg(104 + i % 25 < 110 ? QStringLiteral("轻度") : QStringLiteral("正常"))
                      .arg(months >= 48 && i % 9 == 4 ? QStringLiteral("异常") : QStringLiteral("正常"))
                      .arg(i % 5 == 2 ? 2 : 0);
    }
    // All 600 children of the examination go in one statement. On failure the phy_exam row
    // inserted above stays in place.
    return run(sql,
               QStringLiteral("insert into phy_exam_person_full (ex_Id, sdate, ch_id, ch_name, ch_clsname, "
                              "ch_birth, ch_sex, M, age, H, W, H_res, W_res, hw_res, F_res, T_res, a_h_low, "
                              "w_w_low, a_hem, a_hem_res, e_e_low, lefteye, righteye, a_tooth, a_caries, "
                              "e_hear, c_hearts, res, checker) values ") +
                   values.join(QLatin1Char(',')));
}

// The median and the best of `runs` openings: on a machine shared with other work the best shows
// what the opening itself costs, the median what a user meets.
struct Timing {
    double median = 0;
    double best = 0;
};

// Only construction and show are timed. Closing, deleting and the following processEvents run
// outside the timer, so one run's teardown is not charged to the next opening. main keeps runs at
// least 1, which min_element needs below.
Timing open_list(TDM1& dm, int exam, int runs, int* rows) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        Tchild_phexam_list* w = nullptr;
        times.push_back(timed([&] {
            w = new Tchild_phexam_list(dm, exam);
            w->show();
        }));
        *rows = w->rows()->rowCount();
        w->close();
        delete w;
        QApplication::processEvents();
    }
    return {median(times), *std::min_element(times.begin(), times.end())};
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set only when the caller has not chosen one, so a visible run is
    // still possible.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = qMax(1, int_option(app.arguments(), QLatin1String("--runs"), 5));
    // Fixes the program clock at 20 November 2025, 09:00, so results that depend on the current
    // date repeat from run to run. `today` must outlive every use, which is why set_clock(nullptr)
    // comes before main returns.
    const FixedClock today(QDateTime(QDate(2025, 11, 20), QTime(9, 0)));
    set_clock(&today);

    const BenchHome home;
    // The shipped files are installed into the home folder before the data module is created on
    // it.
    install_shipped_files(home.path());
    TDM1 dm(home.path());
    if (!bench::open_session(dm, "FAILED: "))
        return 1;
    {
        Sql sql = dm.sql();
        // Only examination 20 exists at this point, so the first timing is the one-examination
        // case.
        if (!make_classes(sql) || !make_exam(sql, 20))
            return 1;

        // 1: the child list with one and with twenty examinations stored.
        int rows = 0;
        const Timing one = open_list(dm, 20, runs, &rows);
        out << "child list with 1 examination stored (" << rows << " rows shown): median " << ms(one.median)
            << ", best " << ms(one.best) << " (target < 100 ms)" << Qt::endl;
        QElapsedTimer fill;
        fill.start();
        // Adds examinations 1 to 19. With 20 examinations of 600 children each, the table holds
        // 12,000 rows, while the list still opens examination 20 only.
        for (int n = 1; n < 20; ++n)
            if (!make_exam(sql, n))
                return 1;
        out << "  (filled to " << sql.value(QStringLiteral("select count(*) from phy_exam")).toInt()
            << " examinations, "
            << sql.value(QStringLiteral("select count(*) from phy_exam_person_full")).toInt() << " rows, in "
            << fill.elapsed() << " ms)" << Qt::endl;
        const Timing twenty = open_list(dm, 20, runs, &rows);
        out << "child list with 20 examinations stored (" << rows << " rows shown): median "
            << ms(twenty.median) << ", best " << ms(twenty.best) << Qt::endl;
        // A ratio near 1 means the opening cost does not grow with the other 11,400 stored rows.
        out << "ratio: medians " << QString::number(twenty.median / one.median, 'f', 2) << ", best "
            << QString::number(twenty.best / one.best, 'f', 2) << " (target <= 1.5)" << Qt::endl;
        {
            // Where the opening goes: reading the rows, and their z-scores.
            std::vector<double> reads, scores;
            for (int r = 0; r < runs; ++r) {
                QList<QSqlRecord> rows;
                // The reading and the z-scores are timed separately. This splits the opening cost
                // into its database part and its computation part.
                reads.push_back(timed([&] { rows = fetch_exam_rows(sql, 20); }));
                scores.push_back(timed([&] {
                    // The reference is fetched inside the timed step, so its lookup is part of the
                    // z-score cost.
                    const std::shared_ptr<const WhoReference> who = who_reference(sql);
                    // The results are discarded, because only the work of computing them is
                    // measured.
                    for (const QSqlRecord& rec : std::as_const(rows))
                        (void)who_zscores(*who, rec.value(QStringLiteral("ch_sex")).toString(),
                                          rec.value(QStringLiteral("ch_birth")).toDate(),
                                          rec.value(QStringLiteral("sdate")).toDate(),
                                          rec.value(QStringLiteral("H")).toString(),
                                          rec.value(QStringLiteral("W")).toString());
                }));
            }
            // Explains the exact statement and binds that the list uses, so the printed plan is
            // the one behind the timing. The loop stops on the first SQL error.
            const ListQuery lq = exam_rows_query(20);
            QSqlQuery e = sql.query(QStringLiteral("EXPLAIN ") + lq.statement, lq.binds);
            out << "  plan:";
            while (sql.ok() && e.next())
                out << " " << e.value(QStringLiteral("table")).toString()
                    << " type=" << e.value(QStringLiteral("type")).toString()
                    << " key=" << e.value(QStringLiteral("key")).toString()
                    << " rows=" << e.value(QStringLiteral("rows")).toString();
            out << Qt::endl;
            out << "  of which reading the 600 rows: median " << ms(median(reads))
                << ", their z-scores: median " << ms(median(scores)) << Qt::endl;
        }

        // 2 and 3: the exports and the import.
        const QString routine = QDir(home.path()).filePath(QStringLiteral("routine.xlsx"));
        const QString full = QDir(home.path()).filePath(QStringLiteral("full.xlsx"));
        std::vector<double> routines, fulls, imports;
        for (int r = 0; r < runs; ++r) {
            ExamExportResult e, f;
            // Each export re-reads the rows inside its timing. 27 and 49 are the column counts of
            // the routine and the full sheet.
            routines.push_back(timed([&] { e = export_exam_rows(fetch_exam_rows(sql, 20), 27, routine); }));
            fulls.push_back(timed([&] { f = export_exam_rows(fetch_exam_rows(sql, 20), 49, full); }));
            if (!e.ok || !f.ok) {
                out << "FAILED: " << e.error << f.error << Qt::endl;
                return 1;
            }
            ExamImportResult i;
            // Reads back the routine sheet written just above. Any count other than 600 updated
            // rows fails the benchmark, so every child must be matched and updated.
            imports.push_back(timed([&] { i = import_exam_file(sql, 20, routine); }));
            if (!i.ok || i.updated != 600) {
                out << "FAILED: " << i.message << " (updated " << i.updated << ")" << Qt::endl;
                return 1;
            }
        }
        out << "routine export (600 rows, 27 columns): median " << ms(median(routines))
            << " (target < 1000 ms), file " << QFileInfo(routine).size() / 1024 << " KB" << Qt::endl;
        out << "full export (600 rows, 49 columns): median " << ms(median(fulls))
            << " (target < 1000 ms), file " << QFileInfo(full).size() / 1024 << " KB" << Qt::endl;
        out << "import of the routine sheet (600 rows rated and updated): median " << ms(median(imports))
            << " (target < 5000 ms)" << Qt::endl;

        // 4: the reports.
        configure_report_engine(dm.connection_settings(), dm.program_folder);
        // Both examination reports take examination 20 as ch_id. The boy and girl reports take sid
        // 20250000 (child 0, 男) and 20250001 (child 1, 女) of that examination, and desid 20.
        const QString exam = make_report_params({{QStringLiteral("ch_id"), QStringLiteral("20")}});
        const QString boy = make_report_params({{QStringLiteral("sid"), QStringLiteral("20250000")},
                                                {QStringLiteral("desid"), QStringLiteral("20")}});
        const QString girl = make_report_params({{QStringLiteral("sid"), QStringLiteral("20250001")},
                                                 {QStringLiteral("desid"), QStringLiteral("20")}});
        const struct {
            const char* file;
            QString params;
        } reports[] = {{"儿童健康检查分析表.fw6", exam},
                       {"年龄分段体检报告.fw6", exam},
                       {"发育评价报告汇总_BOY.fw6", boy},
                       {"发育评价报告汇总_GIRL.fw6", girl}};
        for (const auto& rep : reports) {
            std::vector<double> times;
            // Every run and every report write to the same file, which each export overwrites.
            const QString pdf = QDir(home.path()).filePath(QStringLiteral("report.pdf"));
            for (int r = 0; r < runs; ++r) {
                QString error;
                bool ok = false;
                times.push_back(timed([&] {
                    ok = exportreport(report_template_path(QString::fromUtf8(rep.file)), rep.params, 0, pdf,
                                      &error);
                }));
                if (!ok) {
                    out << "FAILED: " << rep.file << ": " << error << Qt::endl;
                    return 1;
                }
            }
            out << "report " << QString::fromUtf8(rep.file) << " as PDF: median " << ms(median(times))
                << " (target < 3000 ms)" << Qt::endl;
        }
    }
    // The clock is reset before the session closes, while `today` is still alive.
    set_clock(nullptr);
    dm.close_session();
    return 0;
}
