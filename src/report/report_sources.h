#pragma once

#include "report_data.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace yb {

class Sql;

/// A data source of the program for reports: figures that the program computes (an analysis
/// with its judgements) rather than one query can give. It reads the database through `sql`
/// (inside the report's read-only transaction) with the report's parameters and returns named
/// row sets, which the template uses like its queries. False with a message on error.
using ReportSource = std::function<bool(Sql& sql, const ReportParams& params, QHash<QString, ReportRows>* out,
                                        QString* error)>;

/// Makes a source available to templates as <source name="…"/>. Registering a name again
/// replaces its source. Safe from every thread.
void register_report_source(const QString& name, ReportSource source);
/// The source registered under `name`.
std::optional<ReportSource> find_report_source(const QString& name);

} // namespace yb
