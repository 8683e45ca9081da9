/*
 * Builds the asterisk and tool tip for figures that some foods lack, empty when none.
 */
#include "missing_values.h"

namespace yb {

QString missing_mark(int foods) {
    return foods > 0 ? QStringLiteral("*") : QString();
}

QString missing_tip(int foods) {
    return foods > 0 ? QStringLiteral("%1 种食材缺少此项数据").arg(foods) : QString();
}

} // namespace yb
