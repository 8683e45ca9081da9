#pragma once

#include <QString>

#include <array>

namespace yb {

/// The six meals of a menu day: the name the tables store, the code that names the flag,
/// rate and absence columns, and the energy-share group (0 breakfast, 1 lunch, 2 supper).
struct MealKind {
    const char* name;
    const char* code;
    int group;
    int order; ///< 1..6: 早餐, 早点, 午餐, 午点, 晚餐, 晚点
};

/// In the order of the day.
const std::array<MealKind, 6>& meal_kinds();
const MealKind* meal_by_name(const QString& name);
QString meal_name(const MealKind& m);

/// "星期一" … "星期五" for weekdays 1 to 5.
QString weekday_name(int weekday);

} // namespace yb
