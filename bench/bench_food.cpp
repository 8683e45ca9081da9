// The food list on the full shipped food table.
//
//   bench_food [--runs N]
//
// On a private server of a new home folder with the shipped reference data (offscreen):
// 1. opening the food list window "食物材料国家标准库" (tree, first big category listed, shown);
// 2. selecting the root that lists every food;
// 3. every keystroke of typed search texts (the filter over the fetched rows with the kitchen's
//    words, the ranking of the matches and the repaint); target: under 50 ms each;
// 4. selecting each kind of node: its time, the number of SELECT statements it sends (one) and
//    the server's plan for it.
#include "bench_common.h"
#include "dm.h"
#include "fetched_rows.h"
#include "food_browser.h"
#include "food_tree.h"
#include "foodbase_window.h"
#include "search_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QTreeWidget>

#include <algorithm>
#include <ctime>

using namespace yb;
using bench::BenchHome;
using bench::int_option;
using bench::median;
using bench::run;

namespace {

QTextStream& out = bench::out();

QString ms(double v) {
    return QString::number(v, 'f', 2) + QStringLiteral(" ms");
}

// The processor time this thread has used, in milliseconds: what a keystroke costs without the
// waits for a processor that other programs on a busy machine add to the wall-clock time.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
double g_last_cpu = 0; // of the last timed()

// Runs `what` and returns its time in milliseconds, the events it posted (painting) included.
template <typename F> double timed(F&& what) {
    QElapsedTimer t;
    const double cpu = thread_cpu_ms();
    t.start();
    what();
    QApplication::processEvents();
    g_last_cpu = thread_cpu_ms() - cpu;
    return t.nsecsElapsed() / 1e6;
}

qint64 selects(Sql& sql) {
    QSqlQuery q = sql.query(QStringLiteral("show session status like 'Com_select'"));
    return q.next() ? q.value(1).toLongLong() : -1;
}

// The server's plan of a node's query, one line per table.
QStringList plan(Sql& sql, const ListQuery& q) {
    QStringList lines;
    QSqlQuery e = sql.query(QStringLiteral("EXPLAIN ") + q.statement, q.binds);
    while (sql.ok() && e.next())
        lines << QStringLiteral("%1 type=%2 key=%3 rows=%4 %5")
                     .arg(e.value(QStringLiteral("table")).toString(),
                          e.value(QStringLiteral("type")).toString(),
                          e.value(QStringLiteral("key")).toString(),
                          e.value(QStringLiteral("rows")).toString(),
                          e.value(QStringLiteral("Extra")).toString());
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = qMax(1, int_option(app.arguments(), QLatin1String("--runs"), 5));

    const BenchHome home;
    TDM1 dm(home.path());
    if (!bench::open_session(dm, "FAILED: "))
        return 1;
    {
        Sql sql = dm.sql();
        out << "foods in the table: " << sql.value(QStringLiteral("select count(*) from food_nutr")).toInt()
            << Qt::endl;

        std::vector<double> opening;
        std::vector<double> root;
        std::vector<double> first_key;
        std::vector<double> keys;
        std::vector<double> key_cpu;
        double worst_key = 0;
        QString worst_text;
        const QStringList texts{QStringLiteral("0811"), QStringLiteral("dm"),  QStringLiteral("jd"),
                                QStringLiteral("牛奶"), QStringLiteral("xmz"), QStringLiteral("鸡蛋"),
                                QStringLiteral("大米"), QStringLiteral("盐"),  QStringLiteral("土豆"),
                                QStringLiteral("酱油"), QStringLiteral("cdj")};
        for (int run = 0; run < runs; ++run) {
            Tfoodbase* w = nullptr;
            opening.push_back(timed([&] {
                w = new Tfoodbase(dm);
                w->show();
            }));
            FoodBrowser* b = w->browser();
            // The first keystroke on the opening list lists all foods before it filters them.
            first_key.push_back(timed([&] { b->search_field()->setText(QStringLiteral("d")); }));
            b->search_field()->clear();
            b->select_first_big_category();
            QApplication::processEvents();
            root.push_back(timed([&] { b->select_first_root(); }));
            for (const QString& text : texts) {
                for (int n = 1; n <= text.size(); ++n) {
                    const double t = timed([&] { b->search_field()->setText(text.left(n)); });
                    keys.push_back(t);
                    key_cpu.push_back(g_last_cpu);
                    if (t > worst_key) {
                        worst_key = t;
                        worst_text = text.left(n);
                    }
                }
                b->search_field()->clear();
                QApplication::processEvents();
            }
            w->close();
            delete w;
        }
        {
            // For comparison: reading every value of every food up front, which the list avoids
            // (it reads the search's fields up front and the rest of a row when it is shown).
            std::vector<double> fetch;
            for (int run = 0; run < runs; ++run) {
                FetchedRows rows;
                fetch.push_back(timed([&] { rows.load(sql, food_node_query(FoodNode{}).statement); }));
            }
            out << "all values of all foods read up front (not done by the list): median "
                << ms(median(fetch)) << Qt::endl;
        }
        out << "open the food list (tree, first big category, shown): median " << ms(median(opening))
            << Qt::endl;
        out << "select the root (all foods fetched and shown): median " << ms(median(root)) << Qt::endl;
        out << "first keystroke on the opening list (all foods fetched, then filtered): median "
            << ms(median(first_key)) << Qt::endl;
        out << "search keystroke (" << keys.size() << " keystrokes): median " << ms(median(keys))
            << ", worst " << ms(worst_key) << " (\"" << worst_text << "\"; target < 50 ms)" << Qt::endl;
        out << "  processor time of a keystroke: median " << ms(median(key_cpu)) << ", worst "
            << ms(*std::max_element(key_cpu.begin(), key_cpu.end())) << Qt::endl;

        // Each kind of node: its time, its SELECTs and the server's plan.
        Tfoodbase w(dm);
        w.show();
        QApplication::processEvents();
        QTreeWidget* tree = w.browser()->tree();
        const struct {
            const char* caption;
            QTreeWidgetItem* item;
        } nodes[] = {{"root 统计分类", tree->topLevelItem(0)},
                     {"statistics category 5", tree->topLevelItem(0)->child(4)},
                     {"big category 8", tree->topLevelItem(1)->child(7)},
                     {"sub-category 081", tree->topLevelItem(1)->child(7)->child(0)},
                     {"sub-category 121", tree->topLevelItem(1)->child(11)->child(0)}};
        for (const auto& n : nodes) {
            tree->setCurrentItem(tree->topLevelItem(1)); // start elsewhere
            QApplication::processEvents();
            const qint64 before = selects(sql);
            const qint64 self = selects(sql) - before; // what the status query adds by itself
            std::vector<double> times;
            times.push_back(timed([&] { tree->setCurrentItem(n.item); }));
            const qint64 count = selects(sql) - before - 2 * self;
            for (int i = 1; i < runs; ++i) {
                tree->setCurrentItem(tree->topLevelItem(1));
                QApplication::processEvents();
                times.push_back(timed([&] { tree->setCurrentItem(n.item); }));
            }
            out << n.caption << " (" << n.item->text(0) << "): " << w.browser()->grid()->row_count()
                << " foods, median " << ms(median(times)) << ", " << count << " SELECT" << Qt::endl;
            for (const QString& line : plan(sql, food_node_query(*w.browser()->current_node())))
                out << "  " << line << Qt::endl;
        }
        w.close();
    }
    dm.close_session();
    return 0;
}
