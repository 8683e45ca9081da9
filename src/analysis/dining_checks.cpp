/*
 * Three checks on entry-grid edits; each parses its own inputs, so text that does not parse is
 * refused with the same message as a value out of range.
 */
#include "dining_checks.h"

#include "decimal_text.h"

namespace yb {

QString absence_check(const QString& value, int full) {
    bool whole = false;
    // Trimmed whole numbers only: " 3 " passes, while "3.0" and "" fail because toInt reports them
    // as not whole. With full 30, 30 passes and 31 is refused.
    const int n = value.trimmed().toInt(&whole);
    if (!whole || n < 0 || n > full)
        return QStringLiteral(" 缺勤人数不能小于0 或者大于 在校学生总数 !");
    return {};
}

QString weighing_check(const QString& tta, const QString& lefts) {
    const auto total = DecimalText::parse(tta);
    const auto left = DecimalText::parse(lefts);
    // Equal amounts pass: cooked 5 and left over 5 is accepted.
    if (!total || !left || *left < DecimalText() || *total < *left)
        return QStringLiteral("剩余量 错误!!  剩余量 不能 大于总量 或者 小于 0");
    return {};
}

QString bookkeeping_check(const QString& tta, const QString& lefts) {
    const auto total = DecimalText::parse(tta);
    // Cooked is checked first, so when both amounts are wrong only its message shows.
    if (!total || *total < DecimalText())
        return QStringLiteral("下锅量 错误!!  下锅量 不能 小于 0");
    const auto left = DecimalText::parse(lefts);
    if (!left || *left < DecimalText())
        return QStringLiteral("剩余量 错误!!  剩余量 不能 小于0");
    return {};
}

} // namespace yb
