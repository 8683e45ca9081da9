#pragma once

// A small school for the group dining suites: four ages (100 children) counted on 2024-08-26,
// breakfast 30 %, morning snack 10 %, lunch 40 %, afternoon snack 20 %, no supper; four foods,
// three of them priced; a finished menu (sid 1) for the week of 2024-09-02 and a second one
// (sid 2) that serves fewer foods.
#include "test_database.h"

#include <QDate>

namespace yb::test {

inline const QDate k_monday(2024, 9, 2);

inline bool add_group_school(Sql& s) {
    return exec_all(
        s,
        {QStringLiteral(
             "insert into school_config (id, school_name, doctor, user_type, engstand, m1, m0, n1, "
             "n0, d1, d0, m1rate, m0rate, n1rate, n0rate, d1rate, d0rate)"
             " values (1, '阳光幼儿园', '王医生', '企业', 100, '1', '1', '1', '1', '0', '0', 30, 10, "
             "40, 20, 0, 0)"),
         QStringLiteral("insert into students (sdate, age, m0, f0) values ('2024-08-26', 3, 10, 10),"
                        " ('2024-08-26', 4, 15, 15), ('2024-08-26', 5, 12, 13), ('2024-08-26', 6, 12, 13)"),
         QStringLiteral("insert into food_nutr (FOODID, FOODNAME, FOODISH, ENERGY, ENERGY_KJ, PROTEIN, FAT, "
                        "CARBOHYDRA, BIGCAT, mincat, xiancat) values"
                        " ('011111', '稻米', 100, 350, 1464, 8, 1, 77, 1, 1, 0),"
                        " ('022222', '猪肉', 80, 200, 837, 20, 13, 0, 3, 0, 1),"
                        " ('033333', '豆腐', NULL, 80, 335, 8, 4, 3, 2, 0, 2),"
                        " ('044444', '白菜', 90, 20, 84, 1, 0, 4, 1, 0, 0)"),
         QStringLiteral("insert into supply_price (foodid, foodname, price, baseweight, cu_price) values"
                        " ('011111', '稻米', 3, 500, 0), ('022222', '猪肉', 15, 500, 14),"
                        " ('033333', '豆腐', 4, 1000, 0)"),
         QStringLiteral(
             "insert into dris_v2 (sid, called, ENGK, PR, FA_W, CARB, VA, Vb1, VB2, VB3, VC, VE, CA,"
             " ZN, Fe, SE, st_pr_low, st_pr_h, st_carb_l, st_carb_h, st_fat_l, st_fat_h,"
             " st_hieg_pr_l) values"
             " (50, '标准A', 1200, 30, 40, 160, 300, 0.6, 0.6, 6, 40, 6, 600, 4, 10, 25, 12, 15,"
             " 50, 65, 20, 35, 50)"),
         QStringLiteral(
             "insert into food_cookbook_main (sid, name, DRIS, sdate, isok) values"
             " (1, '第一周', '标准A', '2024-09-02', '是'), (2, '第二周', '标准A', '2024-09-09', '是')"),
         // Menu 1: Monday lunch rice, pork with tofu and cabbage with pork (pork in two dishes);
         // Monday morning snack rice 12.3456 g; Tuesday lunch rice and pork.
         QStringLiteral(
             "insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values"
             " (1, 1, '午餐', '米饭', 1), (1, 2, '午餐', '肉炒豆腐', 1), (1, 3, '午餐', '白菜炒肉', 1),"
             " (1, 4, '早点', '米糕', 1), (1, 5, '午餐', '米饭', 2), (1, 6, '午餐', '红烧肉', 2),"
             // Menu 2: only rice at lunch, on Tuesday.
             " (2, 7, '午餐', '米饭', 2)"),
         QStringLiteral(
             "insert into food_cookbook_b (sid, BH, FBH, FFN, W) values"
             " (1, 1, '011111', '稻米', 50), (1, 2, '022222', '猪肉', 30), (1, 2, '033333', '豆腐', 20),"
             " (1, 3, '044444', '白菜', 40), (1, 3, '022222', '猪肉', 10), (1, 4, '011111', '稻米', "
             "12.3456),"
             " (1, 5, '011111', '稻米', 60), (1, 6, '022222', '猪肉', 25), (2, 7, '011111', '稻米', 55)")});
}

} // namespace yb::test
