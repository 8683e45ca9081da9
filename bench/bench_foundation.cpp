// Start-up and menu-totals benchmarks of the foundation.
//
//   bench_foundation [--menus N]
//
// 1. Cold start: a new home folder, the private server initialised, the schema created,
//    up to "session open".
// 2. Warm start: the server already runs; a new session up to "session open" (median of 10).
// 3. One menu's daily totals through food_cookbook_view with 10 and with N (2000) stored
//    menus of about 30 placements and 150 ingredient rows each; median of 200 runs and the
//    ratio of the two, plus the plan the server chooses.
#include "bench_common.h"
#include "connection.h"
#include "dm.h"
#include "managed_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>

using namespace yb;
using bench::BenchHome;
using bench::int_option;
using bench::median;
using bench::run;

namespace {

QTextStream& out = bench::out();

// Adds menus numbered from `first` up to `last` (inclusive): five days, six meals, five
// dishes a day in all, five ingredients a dish, from a table of 1,500 foods.
bool add_menus(Sql& s, int first, int last) {
    // The generator is seeded with `first`, so the same range always gets the same foods and
    // weights.
    QRandomGenerator rng(first);
    const char* meals[] = {"早餐", "早点", "午餐", "午点", "晚餐", "晚点"};
    // Placement numbers start at first × 100. Menus 1 to 10 use 101 to 400, and the second call
    // (first = 11) starts at 1101, so the two calls never share a BH.
    int bh = first * 100;
    // Twenty menus are inserted per batch: 20 main rows, 600 placements and 3,000 ingredient rows
    // per statement.
    for (int sid = first; sid <= last; sid += 20) {
        QStringList mains, placements, ingredients;
        for (int m = sid; m <= qMin(last, sid + 19); ++m) {
            // Menu m is dated m weeks after 2020-01-06 and named 第m周.
            mains << QStringLiteral(
                         "(%1, '第%1周', '2023-09-01', DATE_ADD('2020-01-06', INTERVAL %1 WEEK), '是')")
                         .arg(m);
            for (int day = 1; day <= 5; ++day)
                for (int d = 0; d < 6; ++d) {
                    ++bh;
                    placements << QStringLiteral("(%1, %2, '%3', '菜%2', %4)")
                                      .arg(m)
                                      .arg(bh)
                                      .arg(QString::fromUtf8(meals[d]))
                                      .arg(day);
                    // FBH values 900000 + f match the FOODIDs that main inserts (900000 to
                    // 901499). The weights are whole numbers from 1 to 79, because bounded
                    // excludes its upper limit.
                    for (int f : bench::five_foods(rng, 1500))
                        ingredients << QStringLiteral("(%1, %2, '%3', '食物%3', %4)")
                                           .arg(m)
                                           .arg(bh)
                                           .arg(900000 + f)
                                           .arg(double(rng.bounded(1, 80)));
                }
        }
        // The three inserts run in this order and stop at the first failure. Batches already
        // inserted stay in the tables.
        if (!run(s, QStringLiteral("insert into food_cookbook_main (sid, name, DRIS, sdate, isok) values ") +
                        mains.join(QLatin1Char(','))) ||
            !run(s, QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values ") +
                        placements.join(QLatin1Char(','))) ||
            !run(s, QStringLiteral("insert into food_cookbook_b (sid, BH, FBH, FFN, W) values ") +
                        ingredients.join(QLatin1Char(','))))
            return false;
    }
    return true;
}

double time_menu_totals(Sql& s, int menus) {
    // The fixed seed makes both calls draw the same sequence. Each draw is a sid from 1 to menus,
    // because the upper limit is exclusive.
    QRandomGenerator rng(7);
    std::vector<double> times;
    // Grouping by weekday gives one row per day. Every menu has days 1 to 5, so five rows are
    // expected.
    const QString q = QStringLiteral(
        "select weekday, round(sum(en),2), round(sum(PR),2), round(sum(fa),2), round(sum(CARB),2),"
        " round(sum(w1+w2)/sum(en),3)*100, round(sum(ok1),2), round(sum(ok2),2), round(sum(va),2), "
        "round(sum(se),2)"
        " from food_cookbook_view where sid=:A group by weekday order by weekday");
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        // The timing covers the query and the reading of all its rows.
        QSqlQuery r = s.query(q, {{QStringLiteral("A"), int(rng.bounded(1, menus + 1))}});
        int rows = 0;
        while (r.next())
            ++rows;
        times.push_back(t.nsecsElapsed() / 1e6);
        // A wrong row count is only reported. Its time stays in the median.
        if (rows != 5)
            out << "unexpected row count " << rows << Qt::endl;
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int menus = int_option(app.arguments(), QLatin1String("--menus"), 2000);

    const BenchHome home;

    QElapsedTimer t;
    t.start();
    QString message;
    // The cold session lives on the heap so that it can be reset at the end, after the Sql uses
    // below. Its timing covers construction through open_session.
    auto cold = std::make_unique<TDM1>(home.path());
    if (!cold->open_session(&message, {false, false})) {
        out << "cold start failed: " << message << " " << cold->last_error << Qt::endl;
        return 1;
    }
    out << "cold start (new home: server initialised, schema created): " << t.elapsed() << " ms" << Qt::endl;

    std::vector<double> warm;
    // Each run builds a new data module on the same home folder while the cold session keeps the
    // server running. The refresh of the session settings is timed too. Destruction happens after
    // push_back, outside the timer.
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer w;
        w.start();
        TDM1 dm(home.path());
        if (!dm.open_session(&message, {false, false}))
            return 1;
        dm.refresh_session_settings();
        warm.push_back(w.nsecsElapsed() / 1e6);
    }
    out << "warm start (server up) to session open: median " << median(warm) << " ms (target < 500 ms)"
        << Qt::endl;

    {
        Sql s = cold->sql();
        QStringList foods;
        // Foods 900000 to 901499 differ only in ID, name and xiancat (1 to 4 in turn). All
        // nutrient values are the same.
        for (int f = 0; f < 1500; ++f)
            foods << QStringLiteral("('%1', '食物%1', 100, 200, 837, 10.5, 5.25, 30.75, 12, 0.1, 0.2, 1.1, "
                                    "5, 1.5, 40, 2.1, 1.3, 3.4, 80, %2, 1, 1)")
                         .arg(900000 + f)
                         .arg(1 + f % 4);
        if (!run(s, QStringLiteral("insert into food_nutr (FOODID, FOODNAME, FOODISH, ENERGY, ENERGY_KJ, "
                                   "PROTEIN, FAT, CARBOHYDRA,"
                                   " VITA, THIAMIN, RIBOFLAVIN, NIACIN, VITC, VITE, CA, FE, ZN, SE, "
                                   "CAROTENE, xiancat, mincat, BIGCAT) values ") +
                        foods.join(QLatin1Char(','))))
            return 1;

        if (!add_menus(s, 1, 10))
            return 1;
        // Updates the server's statistics before timing, so the plan it chooses reflects the
        // current row counts. The result is not checked.
        run(s, QStringLiteral("analyze table food_cookbook_a, food_cookbook_b, food_nutr"));
        const double small = time_menu_totals(s, 10);
        out << "one menu's daily totals with 10 menus: median " << small << " ms" << Qt::endl;

        QElapsedTimer fill;
        fill.start();
        // Adds menus 11 up to `menus` to the 10 already stored.
        if (!add_menus(s, 11, menus))
            return 1;
        run(s, QStringLiteral("analyze table food_cookbook_a, food_cookbook_b, food_nutr"));
        out << "  (filled to " << menus << " menus, "
            << s.value(QStringLiteral("select count(*) from food_cookbook_b")).toString()
            << " ingredient rows, in " << fill.elapsed() << " ms)" << Qt::endl;
        const double large = time_menu_totals(s, menus);
        out << "one menu's daily totals with " << menus << " menus: median " << large << " ms" << Qt::endl;
        out << "ratio: " << QString::number(large / small, 'f', 2) << " (target <= 1.5)" << Qt::endl;

        out << "plan:" << Qt::endl;
        // The plan is printed for one fixed menu, sid 5.
        QSqlQuery plan =
            s.query(QStringLiteral("explain select sum(en) from food_cookbook_view where sid = 5"));
        bench::print_plan(plan);
    }
    cold.reset(); // stops the server it started
    return 0;
}
