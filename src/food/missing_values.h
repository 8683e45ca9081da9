#pragma once

#include <QString>

namespace yb {

/// A figure summed from foods of which `foods` lack the value (an empty cell of the food table
/// counts as missing, never as 0) is marked: "*" after the figure, and a tool tip that says how
/// many foods lack it. Both are empty when no food lacks it.
QString missing_mark(int foods);
QString missing_tip(int foods);

} // namespace yb
