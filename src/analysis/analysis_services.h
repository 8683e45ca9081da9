#pragma once

#include "food_choice.h"
#include "person_record.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace yb {

class ServiceClient;

/// What the analysis windows use from other parts of the program; the application fills it
/// in. A service left empty makes its button say that it is not provided yet.
struct AnalysisServices {
    /// Shows the headcount of a date read-only (the school's headcount window).
    std::function<void(QWidget* parent, const QString& date)> show_headcount;
    /// The food picker with the weight asked in `unit_mode` (2: 斤); nothing when cancelled.
    std::function<std::optional<FoodChoice>(QWidget* parent, int unit_mode)> pick_food;
    /// Previews a report template (a file of the program folder) with a parameter string; the
    /// preview shows its own errors.
    std::function<void(const QString& file, const QString& params)> print_report;
    /// Starts a new group record the way "新建就餐/分析" does (week dialog, checks, wizard).
    std::function<void(QWidget* parent)> new_group_record;
    /// The children registry's picker: name, date of birth and sex of the child chosen; nothing
    /// when cancelled.
    std::function<std::optional<ChildData>(QWidget* parent)> pick_child;
    /// Starts a new individual record the way "新建就餐/分析" does (week dialog, wizard).
    std::function<void(QWidget* parent)> new_person_record;
    /// The program's service client (the weekly report upload); may be empty.
    std::shared_ptr<ServiceClient> service;
};

} // namespace yb
