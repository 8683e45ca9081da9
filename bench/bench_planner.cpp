// The weekly menu planner on a full menu (5 days × 6 meals × 5 dishes × 5 ingredients):
// opening it, switching the weekday tab and "评述", each with its database round trips, in a
// database holding 10 and then N (default 2000) other menus of 30 placements and 150
// ingredient rows each.
//
//   bench_planner [--menus N]
#include "bench_common.h"
#include "dm.h"
#include "planner_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTextStream>

#include <algorithm>

using namespace yb;
using bench::BenchHome;
using bench::int_option;
using bench::k_meals;
using bench::median;
using bench::run;

namespace {

QTextStream& out = bench::out();

// Menus first..last with `dishes` dishes per day spread over the meals, 5 ingredients each.
bool add_menus(Sql& s, const QStringList& foods, int first, int last, int dishes_per_meal, bool all_meals) {
    // Seeding with the first menu number makes each call reproducible.
    QRandomGenerator rng(first);
    // BH numbers run upward from first × 1000. The three calls in main use 1001..1150, 2001..2270
    // and from 11001 upward, so dish numbers never repeat.
    int bh = first * 1000;
    // Menus are inserted ten at a time, and qMin cuts the last group short.
    for (int sid = first; sid <= last; sid += 10) {
        QStringList mains, placements, ingredients;
        for (int m = sid; m <= qMin(last, sid + 9); ++m) {
            // Menu m is dated m weeks after 2020-01-06.
            mains << QStringLiteral("(%1, '第%1周', '标准', DATE_ADD('2020-01-06', INTERVAL %1 WEEK), 1, 1, "
                                    "1, 1, 1, 1, 100)")
                         .arg(m);
            for (int day = 1; day <= 5; ++day)
                for (int meal = 0; meal < 6; ++meal) {
                    const int n = all_meals ? dishes_per_meal : (meal == 2 ? 6 : 0); // 6 a day otherwise
                    for (int d = 0; d < n; ++d) {
                        ++bh;
                        placements << QStringLiteral("(%1, %2, '%3', '菜%2', %4)")
                                          .arg(m)
                                          .arg(bh)
                                          .arg(QString::fromUtf8(k_meals[meal]))
                                          .arg(day);
                        // Each dish gets the five food indexes chosen by five_foods, each with a
                        // weight from 5 to 59.
                        for (int f : bench::five_foods(rng, foods.size()))
                            ingredients << QStringLiteral("(%1, %2, '%3', '食物', %4)")
                                               .arg(m)
                                               .arg(bh)
                                               .arg(foods[f])
                                               .arg(double(rng.bounded(5, 60)));
                    }
                }
        }
        // The three inserts run in order and the chain returns false at the first failure.
        if (!run(s, QStringLiteral("insert into food_cookbook_main (sid, name, DRIS, sdate, m1, m0, n1, n0, "
                                   "d1, d0, engstand) values ") +
                        mains.join(QLatin1Char(','))) ||
            !run(s, QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values ") +
                        placements.join(QLatin1Char(','))) ||
            !run(s, QStringLiteral("insert into food_cookbook_b (sid, BH, FBH, FFN, W) values ") +
                        ingredients.join(QLatin1Char(','))))
            return false;
    }
    return true;
}

struct Timing {
    double open = 0, weekday = 0, comment = 0;
};

// Over 15 rounds, each round opens a new planner on menu sid, switches the weekday and runs 评述.
// The planner is destroyed at the end of each round, so every open starts fresh.
Timing measure(TDM1& dm, int sid) {
    std::vector<double> open, weekday, comment;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        Tplan_food_week_form planner(dm, {}, sid);
        planner.show();
        QApplication::processEvents();
        open.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        // The weekday cycles through 2, 3, 4, 5 (i = 0 gives 2, i = 4 gives 2 again), so each
        // round switches to a different tab than the one opened.
        planner.select_weekday(1 + (i % 4) + 1);
        QApplication::processEvents();
        weekday.push_back(t.nsecsElapsed() / 1e6);
        // The page switch happens before the timer restarts, so only comment() and the events it
        // causes are measured.
        planner.findChild<QTabWidget*>(QStringLiteral("pages"))->setCurrentIndex(1);
        t.restart();
        planner.comment();
        QApplication::processEvents();
        comment.push_back(t.nsecsElapsed() / 1e6);
    }
    return {median(open), median(weekday), median(comment)};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int menus = int_option(app.arguments(), QLatin1String("--menus"), 2000);

    const BenchHome home;
    TDM1 dm(home.path());
    if (!bench::open_session(dm))
        return 1;
    // Session settings are refreshed once, before any menu is written.
    dm.refresh_session_settings();
    Timing small, large;
    {
        Sql s = dm.sql();
        const QStringList foods = bench::food_ids(s);
        run(s, QStringLiteral(
                   "insert into dris_v2 (called, ENGK, PR, FA_W, CARB, VA, Vb1, VB2, VC, VE, CA, Fe, ZN, SE)"
                   " values ('标准', 1300, 30, 36, 120, 390, 0.9, 0.9, 50, 7, 600, 10, 5.5, 30)"));
        // The full menu that is opened: five dishes in every meal of every day.
        if (!add_menus(s, foods, 1, 1, 5, true) || !add_menus(s, foods, 2, 10, 0, false))
            return 1;
        run(s, QStringLiteral("analyze table food_cookbook_a, food_cookbook_b"));
        out << "full menu: "
            << s.value(QStringLiteral("select count(*) from food_cookbook_a where sid=1")).toString()
            << " placements, "
            << s.value(QStringLiteral("select count(*) from food_cookbook_b where sid=1")).toString()
            << " ingredient rows" << Qt::endl;
        // Menu 1 is measured with ten menus stored.
        small = measure(dm, 1);
        out << "with 10 menus:   open " << small.open << " ms, weekday tab " << small.weekday << " ms, 评述 "
            << small.comment << " ms (medians; target < 100 ms)" << Qt::endl;
        QElapsedTimer fill;
        fill.start();
        // Menus 11..N are added. With N at 10 or below, nothing is inserted.
        if (!add_menus(s, foods, 11, menus, 0, false))
            return 1;
        run(s, QStringLiteral("analyze table food_cookbook_a, food_cookbook_b"));
        out << "  (filled to " << menus << " menus, "
            << s.value(QStringLiteral("select count(*) from food_cookbook_b")).toString()
            << " ingredient rows, in " << fill.elapsed() << " ms)" << Qt::endl;
        // The same full menu is measured again, now among N menus.
        large = measure(dm, 1);
        out << "with " << menus << " menus: open " << large.open << " ms, weekday tab " << large.weekday
            << " ms, 评述 " << large.comment << " ms" << Qt::endl;
        // Each ratio is large over small, and it is compared with the 1.5 target.
        out << "ratios: open " << QString::number(large.open / small.open, 'f', 2) << ", weekday "
            << QString::number(large.weekday / small.weekday, 'f', 2) << ", 评述 "
            << QString::number(large.comment / small.comment, 'f', 2) << " (target <= 1.5)" << Qt::endl;
    }
    return 0;
}
