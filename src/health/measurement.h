#pragma once

#include "decimal_text.h"

#include <QDate>
#include <QString>

#include <optional>

namespace yb {

/// A measurement typed in a form, read the way the growth ratings read it: a plain decimal,
/// rounded half away from zero to four decimals (the table values are compared at that
/// scale). An empty, unreadable ("1,5", "12.3.4") or negative text counts as 0.
DecimalText measurement_value(const QString& text);

/// Like measurement_value, rounded to `places` decimals first (eyesight: 2).
DecimalText measurement_value(const QString& text, int places);

/// A value of a growth table (a DECIMAL column, read as text); nothing for NULL or text that
/// is not a decimal, so that a missing limit is never taken for 0.
std::optional<DecimalText> table_value(const QVariant& v);

/// The sex code of the growth references: 1 for "男", 2 for "女", nothing for anything else.
std::optional<int> sex_code(const QString& sex);

/// Whole months of age: the days between the dates divided by 30.4375, truncated.
int months_of_age(const QDate& birth, const QDate& date);

} // namespace yb
