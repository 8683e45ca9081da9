#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace yb {

/// The keys and values a report is printed with, in order.
using ReportParams = QList<QPair<QString, QString>>;

/// The parameter string: key, "=", value, each pair followed by "~~"; with
/// `final_separator` false the last pair has no "~~" (the group analysis reports). No escaping.
QString make_report_params(const ReportParams& params, bool final_separator = true);

/// Reads a parameter string back: pairs split at "~~", key and value at the first "=".
ReportParams parse_report_params(const QString& text);

} // namespace yb
