#pragma once

#include "dining_week.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace yb {

/// The steps of starting a new dining record, each served by the part of the program that
/// owns it; a step nobody serves yet leaves the flow with "此功能尚未提供".
struct DiningFlowSteps {
    std::function<std::optional<WeekAndMethod>()> choose_week;
    std::function<bool(const QDate& monday)> group_record_exists;
    std::function<bool(const QDate& monday)> has_headcount_before;
    std::function<void(const WeekAndMethod&)> open_group_record;
    std::function<void(const WeekAndMethod&)> open_individual_record;
};

/// "新建就餐/分析" of the group records: week dialog, the existing-record and headcount checks,
/// then the record.
void ana_a_one(const DiningFlowSteps& steps);
/// "新建就餐/分析" of the individual records: week dialog, then the record in new mode.
void ANA_P_ONE(const DiningFlowSteps& steps);

} // namespace yb
