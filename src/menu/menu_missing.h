#pragma once

#include "menu_evaluation.h"

#include <QHash>

#include <array>

namespace yb {

class Sql;

/// How many different foods of a menu lack the value each figure of the week analysis is
/// summed from (MenuWeekRow's 20 values; the energy shares count the foods without energy, the
/// bean and animal protein the bean and animal foods without protein): per weekday 1–5, and for
/// the whole week under 0 (the average row). Weekdays without foods are absent.
struct MenuMissing {
    QHash<int, std::array<int, 20>> by_day;

    /// The count for a weekday (0: the week) and a WeekColumn; 0 when nothing is missing.
    int foods(int weekday, int column) const {
        const auto it = by_day.constFind(weekday);
        return it == by_day.constEnd() || column < 1 || column > 20 ? 0 : (*it)[column - 1];
    }
};

/// Reads the counts of menu `sid`; empty on a database error (kept in `sql`).
MenuMissing menu_missing_values(Sql& sql, int sid);

/// The counts of one weekday only (what the day comparison shows): a single pass over that
/// day's rows instead of two over the whole week.
MenuMissing menu_missing_values_of_day(Sql& sql, int sid, int weekday);

/// The day comparison's columns (DayComparison's 13 values) as columns of the week analysis.
inline constexpr std::array<int, DayComparison::k_values> k_day_comparison_columns = {
    EN, PR, FAT, CARB, VA, TH, RI, VC, VE, CA, FE, ZN, SE};

} // namespace yb
