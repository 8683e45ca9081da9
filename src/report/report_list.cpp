/*
 * Reads report_list: the names of one category in id order, and the id and template file name for
 * one name within a category.
 */
#include "report_list.h"

#include "sql.h"

namespace yb {

QStringList list_reports(Sql& sql, int category) {
    QStringList names;
    QSqlQuery q = sql.query(QStringLiteral("select * from report_list where cat=:A order by id"),
                            {{QStringLiteral("A"), category}});
    // A failed query gives an empty list.
    while (sql.ok() && q.next())
        names << q.value(QStringLiteral("repname")).toString();
    return names;
}

ReportRef find_report(Sql& sql, const QString& name, int category) {
    QSqlQuery q = sql.query(QStringLiteral("select * from report_list where cat=:A and repname=:B"),
                            {{QStringLiteral("A"), category}, {QStringLiteral("B"), name}});
    // A failed query or no matching row gives an empty ReportRef. When several rows match, only
    // the first is used.
    if (!sql.ok() || !q.next())
        return {};
    return {q.value(QStringLiteral("id")).toString(), q.value(QStringLiteral("fr3name")).toString()};
}

} // namespace yb
