#pragma once

// The individual dining suites: the group suites' school (breakfast 30 %, morning snack 10 %,
// lunch 40 %, afternoon snack 20 %; menus 1 and 2; reference row 50 "标准A" for age 5) with the
// 2023 edition as the default and a per-age row 41 for boys of 4; the energy standard 90 %.
#include "group_fixture.h"

namespace yb::test {

inline bool add_person_school(Sql& s) {
    return add_group_school(s) &&
           exec_all(
               s,
               {QStringLiteral("update school_config set default_dris=2023, engstand=90"),
                QStringLiteral("update dris_v2 set AGE=5, sex='女', st_year=2023 where sid=50"),
                QStringLiteral(
                    "insert into dris_v2 (sid, called, AGE, sex, st_year, ENGK, PR, FA_W, CARB, VA, Vb1, VB2,"
                    " VB3, VC, VE, CA, ZN, Fe, SE, st_pr_low, st_pr_h, st_carb_l, st_carb_h, st_fat_l,"
                    " st_fat_h, st_hieg_pr_l) values"
                    " (41, '4岁男', 4, '男', 2023, 1400, 30, 40, 70, 333, 0.75, 0.7, 8, 50, 7, 600, 5, 10,"
                    " 0, 10, 15, 50, 65, 20, 35, 50)")});
}

} // namespace yb::test
