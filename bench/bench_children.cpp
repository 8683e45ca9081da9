// The children registry at the size of a big kindergarten.
//
//   bench_children [--runs N]
//
// On a private server of a new home folder (offscreen): 600 children in 20 classes and 2,000
// leavers over ten years, then
// 1. opening the registry "在校学生管理" (first load, shown); target < 50 ms;
// 2. every keystroke of typed search texts in each search field; target < 50 ms each;
// 3. the export of the 600 children to .xlsx (target < 1 s) and its import (every child
//    updated, target < 2 s);
// 4. a promotion (20 classes, 150 graduates); target < 1 s;
// 5. a year of leavers in "离园儿童信息" (about 200 rows); target < 50 ms; and the server's plan.
#include "bench_common.h"
#include "bench_school.h"
#include "children.h"
#include "children_sheet.h"
#include "children_window.h"
#include "clock.h"
#include "dm.h"
#include "leavers_window.h"
#include "promotion.h"
#include "record_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlQuery>

using namespace yb;
using bench::BenchHome;
using bench::child_name;
using bench::int_option;
using bench::k_levels;
using bench::median;
using bench::run;
using bench::surname_of;
using bench::timed;

namespace {

// Shares the single stdout stream from bench_common, so all lines come out in the order they are
// written.
QTextStream& out = bench::out();

QString ms(double v) {
    // Two decimals; for example, 3.14159 becomes "3.14 ms".
    return QString::number(v, 'f', 2) + QStringLiteral(" ms");
}

// 20 classes, five per level, oldest first; each level moves to the one above, 大 graduates.
bool make_classes(Sql& sql) {
    // idx = level × 5 + n numbers the classes 1 to 20. Level 0 moves to "毕业离园", and every other
    // class moves to the class with the same number one level lower. For example, level 2, n 4 has
    // idx 14 and moves to k_levels[1] + "4班". Only level 3 is marked "是".
    QStringList values;
    for (int level = 0; level < 4; ++level)
        for (int n = 1; n <= 5; ++n) {
            const QString name =
                QString::fromUtf8(k_levels[level]) + QString::number(n) + QStringLiteral("班");
            const QString next = level == 0 ? QStringLiteral("毕业离园")
                                            : QString::fromUtf8(k_levels[level - 1]) + QString::number(n) +
                                                  QStringLiteral("班");
            values << QStringLiteral("(%1, '%2', '%3班', '%4', '%5')")
                          .arg(level * 5 + n)
                          .arg(name, QString::fromUtf8(k_levels[level]), next,
                               level == 3 ? QStringLiteral("是") : QStringLiteral("否"));
        }
    return run(sql, QStringLiteral("insert into class_setup (idx, cname, level, F_cname, isfirst) values ") +
                        values.join(QLatin1Char(',')));
}

QString child_values(int i, const QString& class_name, const QString& extra) {
    const QString name = child_name(i);
    // Single arguments fill every occurrence of their placeholder, so %9 supplies both phone
    // numbers. For i = 5 this gives BH 2020005, birth date 2019-01-06 and phones 13810000035 and
    // 13910000035. Every fourth child (i % 4 == 0) gets the allergy remark. `extra` is appended
    // after the entry date as written, so it must begin with a comma or be empty.
    return QStringLiteral("('%1', '%2', '%3', '%4', '%5', '3.%6', '39', '自然产', '母乳喂养', '%7', '%8', "
                          "'138%9', '139%9', '杭州市西湖区文%10路%11号', '%12', '2023-09-01'%13)")
        .arg(QString::number(2020000 + i), name, i % 2 ? QStringLiteral("女") : QStringLiteral("男"),
             class_name)
        .arg(QDate(2019, 1, 1).addDays(i % 1400).toString(Qt::ISODate))
        .arg(i % 10)
        .arg(surname_of(i + 3) + QStringLiteral("妈妈"), surname_of(i) + QStringLiteral("爸爸"))
        .arg(QString::number(10000000 + i * 7).rightJustified(8, QLatin1Char('0')))
        .arg(i % 9 + 1)
        .arg(i % 200 + 1)
        .arg(i % 4 ? QString() : QStringLiteral("对花生过敏"))
        .arg(extra);
}

// 600 children, 30 per class, kept in a copy table so that each promotion starts afresh.
bool make_children(Sql& sql) {
    // Both inserts use these columns; the leaver rows add two more through `extra`.
    const char* columns =
        "BH, Cname, sex, class_name, birth, birthweight, gest, birthkind, feed, mname, fname, "
        "mtel, ftel, homeaddr, remark, entdate";
    QStringList values;
    for (int i = 0; i < 600; ++i) {
        // i / 30 is the class index 0 to 19, split as level = index / 5 and n = index % 5 + 1,
        // matching make_classes. For example, i = 425 is index 14, which gives level 2, class 5.
        const int level = (i / 30) / 5, n = (i / 30) % 5 + 1;
        values << child_values(
            i, QString::fromUtf8(k_levels[level]) + QString::number(n) + QStringLiteral("班"), {});
    }
    QStringList leavers;
    // Leaver numbers start at 100000, so their BH never collides with the 600 children. The leave
    // dates run from 2015-01-01 to 1999 × 3653 / 2000 = 3651 days later, all before 2025-01-01.
    // Two in three get "毕业离园" and every third (i % 3 == 0) gets "转退园".
    for (int i = 0; i < 2000; ++i)
        leavers << child_values(100000 + i, QStringLiteral("大%1班").arg(i % 5 + 1),
                                QStringLiteral(", '%1', '%2'")
                                    .arg(QDate(2015, 1, 1).addDays(i * 3653 / 2000).toString(Qt::ISODate),
                                         i % 3 ? QStringLiteral("毕业离园") : QStringLiteral("转退园")));
    // The copy table is created and filled only after both inserts, so it holds the 600 children
    // as seeded.
    return run(sql, QStringLiteral("insert into child_baseinfo (%1) values ").arg(QLatin1String(columns)) +
                        values.join(QLatin1Char(','))) &&
           run(sql, QStringLiteral("insert into child_baseinfo_leave (%1, leavedate, leave_reason) values ")
                            .arg(QLatin1String(columns)) +
                        leavers.join(QLatin1Char(','))) &&
           run(sql, QStringLiteral("create table bench_children like child_baseinfo")) &&
           run(sql, QStringLiteral("insert into bench_children select * from child_baseinfo"));
}

bool restore_children(Sql& sql) {
    // The children are reset from the copy. Because the seeded leavers all predate 2025, deleting
    // leavers dated from 2025-01-01 removes only rows with later dates, such as those a promotion
    // under the fixed clock can add.
    return run(sql, QStringLiteral("delete from child_baseinfo")) &&
           run(sql, QStringLiteral("insert into child_baseinfo select * from bench_children")) &&
           run(sql, QStringLiteral("delete from child_baseinfo_leave where leavedate >= '2025-01-01'"));
}

} // namespace

int main(int argc, char** argv) {
    // Windows are created without a display unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = qMax(1, int_option(app.arguments(), QLatin1String("--runs"), 5));
    // A fixed "now" keeps the promotion and the dates it uses identical across runs; the clock
    // must be unset before `today` is destroyed.
    const FixedClock today(QDateTime(QDate(2025, 7, 15), QTime(9, 0)));
    set_clock(&today);

    const BenchHome home;
    TDM1 dm(home.path());
    if (!bench::open_session(dm, "FAILED: "))
        return 1;
    {
        Sql sql = dm.sql();
        if (!make_classes(sql) || !make_children(sql))
            return 1;
        out << "children: " << sql.value(QStringLiteral("select count(*) from child_baseinfo")).toInt()
            << " in " << sql.value(QStringLiteral("select count(*) from class_setup")).toInt()
            << " classes, leavers: "
            << sql.value(QStringLiteral("select count(*) from child_baseinfo_leave")).toInt() << Qt::endl;

        // 1 and 2: the registry and its search.
        std::vector<double> opening, keys;
        double worst = 0;
        QString worst_text;
        // Each field number selects both the search field's entry in the combo box and its caption
        // in child_search_captions. The texts give 5 + 2 + 2 + 2 + 7 + 3 = 21 keystrokes per run.
        const QList<std::pair<int, QString>> texts{
            {0, QStringLiteral("20201")}, {1, QStringLiteral("王子")},    {2, QStringLiteral("中3")},
            {3, QStringLiteral("李妈")},  {4, QStringLiteral("1380001")}, {5, QStringLiteral("文5路")}};
        for (int r = 0; r < runs; ++r) {
            ChildRegistry* w = nullptr;
            // timed() also processes posted events, so the time covers construction, showing and
            // the first paint.
            opening.push_back(timed([&] {
                w = new ChildRegistry(dm, ChildRegistry::Mode::manage);
                w->show();
            }));
            for (const auto& [field, text] : texts) {
                // The previous text is cleared and events are processed outside the timing, so
                // each measured keystroke filters starting from an empty field.
                w->search_bar()->text_field()->clear();
                w->search_bar()->field_choice()->setCurrentIndex(field);
                QApplication::processEvents();
                for (int n = 1; n <= text.size(); ++n) {
                    // Each keystroke is simulated by setting the next longer prefix; "王子" gives
                    // two measurements.
                    const double t = timed([&] { w->search_bar()->text_field()->setText(text.left(n)); });
                    keys.push_back(t);
                    // The worst keystroke is tracked over all runs together with its field caption
                    // and prefix for the report.
                    if (t > worst) {
                        worst = t;
                        worst_text = child_search_captions()[field] + QStringLiteral(" \"") + text.left(n) +
                                     QLatin1Char('"');
                    }
                }
            }
            // Each run deletes its window, so the next opening is measured on a new one.
            w->close();
            delete w;
        }
        out << "open the registry (600 children, shown): median " << ms(median(opening))
            << " (target < 50 ms)" << Qt::endl;
        out << "search keystroke (" << keys.size() << " keystrokes over the six fields): median "
            << ms(median(keys)) << ", worst " << ms(worst) << " (" << worst_text << "; target < 50 ms)"
            << Qt::endl;

        // 3: export and import.
        const QString file = QDir(home.path()).filePath(QStringLiteral("children.xlsx"));
        std::vector<double> exports, imports;
        for (int r = 0; r < runs; ++r) {
            ChildExportResult e;
            // Each run exports the registry's rows again, overwriting the same file.
            exports.push_back(
                timed([&] { e = export_children(fetch_records(sql, registry_query()), file); }));
            if (!e.ok) {
                out << "FAILED: " << e.error << Qt::endl;
                return 1;
            }
            ChildImportResult i;
            imports.push_back(timed([&] { i = import_children_file(sql, file); }));
            // The import must update exactly the 600 exported children; any other count stops the
            // benchmark.
            if (!i.ok || i.updated != 600) {
                out << "FAILED: " << i.message << Qt::endl;
                return 1;
            }
        }
        out << "export 600 children: median " << ms(median(exports)) << " (target < 1000 ms), file "
            << QFileInfo(file).size() / 1024 << " KB" << Qt::endl;
        out << "import them again (600 updated): median " << ms(median(imports)) << " (target < 2000 ms)"
            << Qt::endl;

        // 4: the promotion, each run on the same children.
        std::vector<double> promotions;
        int graduated = 0;
        for (int r = 0; r < runs; ++r) {
            // The children are reset before every run, so each promotion starts from the same 600
            // children in the same classes.
            if (!restore_children(sql))
                return 1;
            PromotionResult p;
            promotions.push_back(timed([&] { p = promote_classes(sql, today.today()); }));
            if (p.outcome != PromotionResult::Outcome::done) {
                out << "FAILED: " << p.message << Qt::endl;
                return 1;
            }
            // Only the last run's graduate count is reported; since every run starts from the same
            // state, the runs should agree.
            graduated = p.graduated;
        }
        out << "promotion (" << graduated << " graduates, 15 classes moved): median "
            << ms(median(promotions)) << " (target < 1000 ms)" << Qt::endl;
        // This reset after the last promotion leaves the leaver measurement with only the seeded
        // data.
        if (!restore_children(sql))
            return 1;

        // 5: a year of leavers.
        std::vector<double> years;
        int rows = 0;
        for (int r = 0; r < runs; ++r) {
            LeaversWindow w(dm);
            w.show();
            // The window is shown and its pending events are handled before timing, so only the
            // switch of year is measured.
            QApplication::processEvents();
            years.push_back(timed([&] { w.year_choice()->setCurrentText(QStringLiteral("2020")); }));
            // The number of rows shown for the year chosen in the last run.
            rows = w.grid()->row_count();
        }
        out << "a year of leavers (" << rows << " rows): median " << ms(median(years)) << " (target < 50 ms)"
            << Qt::endl;
        // The plan is printed for the leavers query of that year, searching by class with no text.
        const ListQuery q = leavers_query(2020, ChildSearch::class_name, {});
        QSqlQuery e = sql.query(QStringLiteral("EXPLAIN ") + q.statement, q.binds);
        // Rows are read only while the statement reports no error.
        while (sql.ok() && e.next())
            out << "  " << e.value(QStringLiteral("table")).toString()
                << " type=" << e.value(QStringLiteral("type")).toString()
                << " key=" << e.value(QStringLiteral("key")).toString()
                << " rows=" << e.value(QStringLiteral("rows")).toString() << Qt::endl;
    }
    // The clock is unset here, while `today` still exists, so nothing can read it after it is
    // destroyed.
    set_clock(nullptr);
    dm.close_session();
    return 0;
}
