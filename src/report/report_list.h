#pragma once

#include <QString>
#include <QStringList>

namespace yb {

class Sql;

/// Report categories of report_list.
enum ReportCategory {
    GroupWeighing = 1,
    IndividualWeighing = 2,
    GroupBookkeeping = 3,
    IndividualBookkeeping = 4
};

/// The names (repname) of the reports of a category, in id order.
QStringList list_reports(Sql& sql, int category);

struct ReportRef {
    QString id;      ///< empty when no report of that name exists
    QString fr3name; ///< template file name
};

/// The report of `name` in `category`.
ReportRef find_report(Sql& sql, const QString& name, int category);

} // namespace yb
