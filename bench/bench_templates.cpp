// Menu templates and menu files with N (default 2000) stored templates of 30 placements and 150
// ingredient rows each: opening the template list (with its purge), a keystroke of the tag
// filter, writing the menu file of a full menu (5 days × 6 meals × 5 dishes × 5 ingredients)
// and importing it.
//
//   bench_templates [--templates N]
#include "bench_common.h"
#include "dm.h"
#include "menu_file.h"
#include "menu_model.h"
#include "record_grid.h"
#include "template_list_window.h"
#include "template_store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSet>

using namespace yb;
using bench::BenchHome;
using bench::int_option;
using bench::k_meals;
using bench::median;
using bench::run;

namespace {

// Every report line of the benchmark goes to this shared stream.
QTextStream& out = bench::out();

// Template `m` gets the tags `k_tags[m % 8]`, so every eighth template shares a tag line; the
// texts typed into the filter in `main` match some of these lines and not others.
const char* const k_tags[] = {"三餐两点 春季",        "三餐一点 夏季",     "三餐两点 秋季",
                              "三餐一点 冬季 高蛋白", "两餐一点 节假日",   "三餐两点 托班 软食",
                              "三餐一点 控糖",        "三餐两点 秋季 清淡"};

// Menus (or templates, with `prefix` "public_") first..last, each with `dishes` dishes in every
// meal of every day (or 6 lunch dishes a day when 0), 5 ingredients each, and a summary row.
bool add(Sql& s, const QString& prefix, const QStringList& foods, int first, int last, int dishes) {
    // Seeding with `first` makes each call pick the same foods and weights on every run, so fills
    // are comparable between runs.
    QRandomGenerator rng(first);
    // Dish numbers (BH) run on from `first * 1000` across all menus of one call. For example, the
    // menu call (first 1) uses 1001 to 1150, and the template call (first 100001) starts at
    // 100001001, so the two calls never share a dish number.
    int bh = first * 1000;
    const bool templates = !prefix.isEmpty();
    // Menus are written ten at a time, one set of four inserts per batch. For example, 100001 to
    // 102000 gives 200 batches, and `qMin` cuts the last batch short when the count is not a
    // multiple of ten.
    for (int sid = first; sid <= last; sid += 10) {
        QStringList mains, summaries, placements, ingredients;
        for (int m = sid; m <= qMin(last, sid + 9); ++m) {
            // Templates carry the five extra values remarks (the tags), cat, age, price and engk;
            // their order must match `main_columns` below.
            mains << (templates
                          ? QStringLiteral("(%1, '推荐食谱%1', '标准', '2024-09-02', 1, 1, 1, 1, 1, 1, 100, "
                                           "'%2', '秋季', '3-6岁', '10元', 1300)")
                                .arg(m)
                                .arg(QString::fromUtf8(k_tags[m % 8]))
                          : QStringLiteral("(%1, '第%1周', '标准', '2024-09-02', 1, 1, 1, 1, 1, 1, 100)")
                                .arg(m));
            // Every menu gets the same summary figures; only its sid differs.
            summaries << QStringLiteral(
                             "(%1, 25, 45, 30, 3, 12, 1300.25, 5440, 40, 36, 180, 390, 0.9, 0.9, 8, "
                             "50, 7, 600, 10, 5.5, 30)")
                             .arg(m);
            for (int day = 1; day <= 5; ++day)
                for (int meal = 0; meal < 6; ++meal) {
                    // With `dishes` 0, only meal index 2 gets dishes (6 a day), giving 30
                    // placements and 150 ingredient rows per template. With `dishes` 5, a menu
                    // gets 5 × 6 × 5 = 150 placements and 750 ingredient rows.
                    const int n = dishes > 0 ? dishes : (meal == 2 ? 6 : 0);
                    for (int d = 0; d < n; ++d) {
                        ++bh;
                        placements << QStringLiteral("(%1, %2, '%3', '菜%2', %4, '2024-09-02')")
                                          .arg(m)
                                          .arg(bh)
                                          .arg(QString::fromUtf8(k_meals[meal]))
                                          .arg(day);
                        // Each dish takes five food indices from `five_foods`. The weight is drawn
                        // from 5 to 59 with 0.25 added, so every weight has a fraction.
                        for (int f : bench::five_foods(rng, foods.size()))
                            ingredients << QStringLiteral("(%1, %2, '%3', '食物', %4)")
                                               .arg(m)
                                               .arg(bh)
                                               .arg(foods[f])
                                               .arg(double(rng.bounded(5, 60)) + 0.25);
                    }
                }
        }
        const QString main_columns = templates
                                         ? QStringLiteral("(sid, name, DRIS, sdate, m1, m0, n1, n0, d1, d0, "
                                                          "engstand, remarks, cat, age, price, engk)")
                                         : QStringLiteral("(sid, name, DRIS, sdate, m1, m0, n1, n0, d1, d0, "
                                                          "engstand)");
        // The four tables are filled in the order main, dris, a, b. The first failed insert ends
        // the whole fill with false.
        if (!run(s, QStringLiteral("insert into ") + prefix + QStringLiteral("food_cookbook_main ") +
                        main_columns + QStringLiteral(" values ") + mains.join(QLatin1Char(','))) ||
            !run(s, QStringLiteral("insert into ") + prefix + QStringLiteral("food_cookbook_dris values ") +
                        summaries.join(QLatin1Char(','))) ||
            !run(s, QStringLiteral("insert into ") + prefix +
                        QStringLiteral("food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY, SDATE) values ") +
                        placements.join(QLatin1Char(','))) ||
            !run(s, QStringLiteral("insert into ") + prefix +
                        QStringLiteral("food_cookbook_b (sid, BH, FBH, FFN, W) values ") +
                        ingredients.join(QLatin1Char(','))))
            return false;
    }
    return true;
}

// Elapsed milliseconds with sub-millisecond precision, taken from the nanosecond count.
double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before the QApplication is built, so the template list window can be shown
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The count is not clamped: 0 gives last = 100000 < first, so no templates are written.
    const int count = int_option(app.arguments(), QLatin1String("--templates"), 2000);

    const BenchHome home;
    TDM1 dm(home.path());
    if (!bench::open_session(dm))
        return 1;
    dm.refresh_session_settings();
    Sql s = dm.sql();
    // The ingredient rows use the food ids of the session database.
    const QStringList foods = bench::food_ids(s);

    QElapsedTimer fill;
    fill.start();
    // Menu sid 1 has 5 dishes in every meal. The templates get sids 100001 to 100000 + count,
    // lunch only.
    if (!add(s, {}, foods, 1, 1, 5) || !add(s, QStringLiteral("public_"), foods, 100001, 100000 + count, 0))
        return 1;
    // Refreshes the table statistics after the bulk fill, before the timed queries run; a failure
    // here is ignored.
    run(s, QStringLiteral("analyze table public_food_cookbook_main, public_food_cookbook_a, "
                          "public_food_cookbook_b, public_food_cookbook_dris"));
    out << "full menu: "
        << s.value(QStringLiteral("select count(*) from food_cookbook_a where sid=1")).toString()
        << " placements, "
        << s.value(QStringLiteral("select count(*) from food_cookbook_b where sid=1")).toString()
        << " ingredient rows" << Qt::endl;
    out << count << " templates, "
        << s.value(QStringLiteral("select count(*) from public_food_cookbook_b")).toString()
        << " template ingredient rows (filled in " << fill.elapsed() << " ms)" << Qt::endl;

    // Each round adds one sample to every list except `keys`, which gets one per typed text (six
    // per round).
    std::vector<double> purge, look, open, keys, write, import;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("full.cu"));
    // The same password is used to write and to read the menu file.
    const QString password = menu_file_password(dm);
    const QStringList typed = {QStringLiteral("三"),        QStringLiteral("三餐"),
                               QStringLiteral("三餐 "),     QStringLiteral("三餐 秋"),
                               QStringLiteral("三餐 秋季"), QStringLiteral("三餐 秋季 清")};
    int listed = 0;
    // Seven rounds; the reports give the median of the seven samples.
    for (int i = 0; i < 7; ++i) {
        // Both purge calls have their results ignored; only their time is kept.
        QElapsedTimer t;
        t.start();
        (void)purge_orphan_template_dishes(s);
        purge.push_back(ms(t));
        t.restart();
        (void)purge_orphan_template_dishes_if_any(s);
        look.push_back(ms(t));

        // The list window lives only inside this block, so it is closed and destroyed before the
        // file export is timed. The open time covers construction, showing it and one pass of the
        // event loop.
        t.restart();
        {
            Tfood_paper_lists list(dm, {}, Tfood_paper_lists::Mode::Manage);
            list.show();
            QApplication::processEvents();
            open.push_back(ms(t));
            listed = list.grid()->row_count();
            // The texts grow one keystroke at a time. Each is followed by `processEvents`, so
            // filtering work done in the event loop is part of the time.
            for (const QString& text : typed) {
                t.restart();
                list.tag_filter()->setText(text);
                QApplication::processEvents();
                keys.push_back(ms(t));
            }
        }

        t.restart();
        // Every round writes menu 1 to the same path, replacing the file of the round before.
        const MenuFileResult w = export_menu_file(s, 1, file, password);
        write.push_back(ms(t));
        if (!w.ok) {
            out << "export failed: " << w.message << Qt::endl;
            return 1;
        }
        t.restart();
        const ImportResult r = import_menu_file(s, file, password);
        import.push_back(ms(t));
        // A sid of zero or below is what signals a failed import.
        if (r.sid <= 0) {
            out << "import failed: " << r.message << Qt::endl;
            return 1;
        }
    }
    // The first figure is the unconditional purge; the second is the call that looks for orphans
    // first.
    out << "purge statement alone: median " << median(purge)
        << " ms; the list's look for orphans first: median " << median(look) << " ms" << Qt::endl;
    out << "open the template list (purge, " << listed << " templates listed): median " << median(open)
        << " ms (target <= 500 ms)" << Qt::endl;
    // Worst and median are taken over all 42 keystrokes.
    out << "tag filter keystroke (" << keys.size() << " keystrokes): median " << median(keys) << " ms, worst "
        << *std::max_element(keys.begin(), keys.end()) << " ms (target < 50 ms)" << Qt::endl;
    // The size is that of the file written in the last round.
    out << "export of the full menu (" << QFileInfo(file).size() << " bytes): median " << median(write)
        << " ms (target < 100 ms)" << Qt::endl;
    out << "import of that file: median " << median(import) << " ms (target < 500 ms)" << Qt::endl;
    return 0;
}
