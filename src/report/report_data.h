#pragma once

#include "report_params.h"
#include "report_template.h"

#include <QHash>
#include <QSqlDatabase>
#include <QVariant>

namespace yb {

/// The rows of one query of a report.
struct ReportRows {
    QStringList fields;
    QList<QVariantList> rows;

    int index(const QString& field) const; ///< -1 when missing (compared without case)
    /// The value as text: dates as yyyy-MM-dd, numbers as the database gives them, null as "".
    QString text(int row, const QString& field) const;
};

/// Everything a report draws from: its parameters and the rows of its queries.
struct ReportData {
    ReportParams params;
    QHash<QString, ReportRows> queries;

    QString param(const QString& key) const;
};

/// Runs the template's queries on `db` inside a read-only transaction, each placeholder
/// bound to the parameter of that name. Only SELECT statements are run.
bool load_report_data(QSqlDatabase db, const ReportTemplate& t, const ReportParams& params, ReportData* out,
                      QString* error);

/// Expands "{q.field}", "{field}", "{field:2}" (rounded to 2 places), "{field:s}" (a number in
/// its shortest form), "{param.key}",
/// "{page}" and "{pages}" in `tmpl`. An unqualified field is looked up in `rows` at `row`
/// when given, else among the parameters.
QString expand_template(const QString& tmpl, const ReportData& d, const ReportRows* rows = nullptr,
                        int row = -1, int page = 0, int pages = 0);

/// A value as text for a report cell.
QString report_value_text(const QVariant& v);

} // namespace yb
