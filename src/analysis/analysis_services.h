#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace yb {

/// What the analysis windows use from other parts of the program; the application fills it
/// in. A service left empty makes its button say that it is not provided yet.
struct AnalysisServices {
    /// Shows the headcount of a date read-only (the school's headcount window).
    std::function<void(QWidget* parent, const QString& date)> show_headcount;
};

} // namespace yb
