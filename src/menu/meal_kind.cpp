/*
 * A fixed table of the day's six meals in serving order, a lookup by stored name, and the names of
 * weekdays 1 to 7.
 */
#include "meal_kind.h"

namespace yb {

const std::array<MealKind, 6>& meal_kinds() {
    static const std::array<MealKind, 6> kinds = {{
        {"早餐", "m1", 0, 1},
        {"早点", "m0", 0, 2},
        {"午餐", "n1", 1, 3},
        {"午点", "n0", 1, 4},
        {"晚餐", "d1", 2, 5},
        {"晚点", "d0", 2, 6},
    }};
    return kinds;
}

QString meal_name(const MealKind& m) {
    return QString::fromUtf8(m.name);
}

// Linear search by stored name. The result points into the static table, and an unknown name gives
// nullptr.
const MealKind* meal_by_name(const QString& name) {
    for (const MealKind& m : meal_kinds())
        if (name == meal_name(m))
            return &m;
    return nullptr;
}

QString weekday_name(int weekday) {
    static const char* const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    // Any weekday outside 1..7 gives an empty string.
    return weekday >= 1 && weekday <= 7 ? QString::fromUtf8(names[weekday - 1]) : QString();
}

} // namespace yb
