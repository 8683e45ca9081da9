#pragma once
// What the group and the individual dining benchmarks share: the full menu their weeks are
// built from and the school's meals with their rates.

#include "bench_common.h"

namespace yb::bench {

/// The first 400 foods the weeks are made of; empty (with a message) when the food table is.
inline QStringList dining_foods(Sql& s) {
    const QStringList foods = food_ids(s, 400);
    if (foods.isEmpty())
        out() << "no foods in the reference data" << Qt::endl;
    return foods;
}

/// The full menu (sid 1): five dishes of five foods in every meal of every day.
inline bool add_full_menu(Sql& s, const QStringList& foods) {
    QRandomGenerator rng(7);
    QStringList placements, ingredients;
    int bh = 0;
    for (int day = 1; day <= 5; ++day)
        for (int meal = 0; meal < 6; ++meal)
            for (int d = 0; d < 5; ++d) {
                ++bh;
                placements << QStringLiteral("(1, %1, '%2', '菜%1', %3)")
                                  .arg(bh)
                                  .arg(QString::fromUtf8(k_meals[meal]))
                                  .arg(day);
                for (int f : five_foods(rng, foods.size()))
                    ingredients << QStringLiteral("(1, %1, '%2', '食物', %3)")
                                       .arg(bh)
                                       .arg(foods[f])
                                       .arg(rng.bounded(5, 60));
            }
    return run(s, QStringLiteral("insert into food_cookbook_main (sid, name, DRIS, sdate, isok) values "
                                 "(1, '全周', '标准', '2030-01-07', '是')")) &&
           run(s, QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values ") +
                      placements.join(QLatin1Char(','))) &&
           run(s, QStringLiteral("insert into food_cookbook_b (sid, BH, FBH, FFN, W) values ") +
                      ingredients.join(QLatin1Char(',')));
}

/// The school serving breakfast, morning snack, lunch and afternoon snack with their shares of
/// the day.
inline bool set_school_meals(Sql& s) {
    return run(s, QStringLiteral("delete from school_config")) &&
           run(s, QStringLiteral(
                      "insert into school_config (id, school_name, doctor, engstand, m1, m0, n1, n0, "
                      "m1rate, m0rate, n1rate, n0rate) values (1, '测试幼儿园', '医生', 100, '1', '1', '1', "
                      "'1', 30, 10, 40, 20)"));
}

} // namespace yb::bench
