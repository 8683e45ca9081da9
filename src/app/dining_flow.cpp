/*
 * Runs the two "new dining record" flows over steps supplied from outside. A week is chosen first,
 * and any step left empty stops the flow with the not-provided message.
 */
#include "dining_flow.h"

#include "prompt.h"

namespace yb {

namespace {

const QString k_not_provided = QStringLiteral("此功能尚未提供");

// The week dialog, when it is there; nothing when cancelled (or not provided yet, said so).
std::optional<WeekAndMethod> choose_week(const DiningFlowSteps& s) {
    if (!s.choose_week) {
        prompt().message(k_not_provided);
        return std::nullopt;
    }
    return s.choose_week();
}

} // namespace

void ana_a_one(const DiningFlowSteps& s) {
    const std::optional<WeekAndMethod> week = choose_week(s);
    if (!week)
        return;
    // All three group steps are checked before any of them is called, so a missing one stops the
    // flow right after the week dialog. An existing record for that Monday is reported before a
    // missing headcount.
    if (!s.group_record_exists || !s.has_headcount_before || !s.open_group_record) {
        prompt().message(k_not_provided);
        return;
    }
    if (s.group_record_exists(week->monday)) {
        prompt().message(QStringLiteral("已经存在相关日期的分析报告,请选择修改,无须新建."));
        return;
    }
    if (!s.has_headcount_before(week->monday)) {
        prompt().message(QStringLiteral("请先点击[ 基础信息]->[学校人数] 输入 满足分析的在校人数 记录 ."));
        return;
    }
    s.open_group_record(*week);
}

void ANA_P_ONE(const DiningFlowSteps& s) {
    const std::optional<WeekAndMethod> week = choose_week(s);
    if (!week)
        return;
    if (!s.open_individual_record) {
        prompt().message(k_not_provided);
        return;
    }
    s.open_individual_record(*week);
}

} // namespace yb
