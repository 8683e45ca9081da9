#pragma once

#include <QString>

namespace yb {

// The checks of the dining records' entry grids, for the group and the individual records alike.
// Each returns the message that refuses the edit, or an empty text when the value is accepted.

/// An absence: a whole number from 0 to the children expected (`full`).
QString absence_check(const QString& value, int full);

/// A weighing row after an edit of either amount: 0 ≤ left over ≤ cooked.
QString weighing_check(const QString& tta, const QString& lefts);

/// A bookkeeping row after an edit: neither amount below 0 (more left over than cooked is
/// accepted: the same food may be entered several times).
QString bookkeeping_check(const QString& tta, const QString& lefts);

} // namespace yb
