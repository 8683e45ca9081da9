#pragma once

#include <QString>

namespace yb {

/// The unit price rule every costing uses, as an SQL expression: the cost in yuan of
/// `gross_grams` (an SQL expression of grams as bought) of a priced food whose supply_price
/// row is reached through `alias` (empty: unqualified columns), that is
/// gross × p / baseweight with p the school's own price cu_price when above 0, else the
/// reference price. A baseweight of 0 gives NULL, so such a food drops out of cost sums
/// (without the division error strict mode would raise inside a write).
QString unit_price_sql(const QString& gross_grams, const QString& alias = {});

/// The gross weight rule every costing uses, as an SQL expression: `net_grams` × 100 / the edible
/// part `foodish` (an SQL expression, e.g. "b.FOODISH"). A food without an edible part (empty or
/// 0 in the table) counts as 100 % edible, so it is still priced rather than costing nothing.
QString gross_weight_sql(const QString& net_grams, const QString& foodish);

/// What the priced-food list says about the rule above.
inline constexpr const char* k_gross_weight_note = "没有食部数据的食材按 100% 可食计算毛重。";

} // namespace yb
