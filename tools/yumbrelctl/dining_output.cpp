/*
 * Prints a dining record for the build commands: the first row of the record query as one JSON
 * line, then each weighing row as one line of eight tab-separated columns, numbers in their
 * shortest decimal form. A failing or empty record query, or a failing row query, gives exit 1.
 */
#include "dining_output.h"

#include "ctl.h"
#include "decimal_text.h"
#include "record_json.h"

#include <QSqlRecord>

namespace yb {

namespace {

QString cell(const QVariant& v) {
    if (v.isNull())
        return {};
    const auto d = DecimalText::parse(v.toString());
    // A value that parses as a decimal prints through shortest(); one that does not parse prints
    // as its plain text.
    return d ? d->shortest() : v.toString();
}

} // namespace

int print_dining_record(Ctl& c, Sql& sql, const ListQuery& record, const ListQuery& rows) {
    QSqlQuery r = sql.query(record.statement, record.binds);
    if (!sql.ok() || !r.next())
        return c.fail(sql.error());
    c.out() << record_object_json(r.record()) << Qt::endl;
    QSqlQuery q = sql.query(rows.statement, rows.binds);
    // Stops at the first query error, which is then reported with exit 1; rows already printed
    // stay on stdout.
    while (sql.ok() && q.next()) {
        QStringList cells;
        // The meal and the food number are text ("011111" keeps its zero); the rest numbers.
        for (int i = 0; i < 8; ++i)
            cells << (i == 1 || i == 3 ? q.value(i).toString() : cell(q.value(i)));
        c.out() << cells.join(QLatin1Char('\t')) << Qt::endl;
    }
    return sql.ok() ? 0 : c.fail(sql.error());
}

} // namespace yb
