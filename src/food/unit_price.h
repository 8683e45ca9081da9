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

} // namespace yb
