#pragma once

#include "sql.h"

#include <QMetaType>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace yb {

/// `text` as a JSON string: in double quotes, with quotation marks, reverse solidi and
/// control characters escaped; everything else as it is.
QString json_string(const QString& text);

/// A field's value as the record-list text shows it: dates "yyyy-MM-dd" (with
/// " hh:mm:ss" when the value has a time of day), numbers in plain decimal form without
/// trailing zeros, null as "". `field_type` is the column's type as the driver reports it.
QString field_text(const QVariant& value, QMetaType field_type);

/// The record-list JSON text of a query's rows: "[" + one object per row, in row order,
/// joined by "," + "]"; each object holds the columns in query order as "name":"text" pairs,
/// every value a JSON string. "[]" for an inactive query or one without rows. Reads the rows
/// from the first one; a forward-only query must not have been moved yet.
QString records_to_json(QSqlQuery& query);

/// One row as a JSON object for people and scripts: the columns as keys in the record's order,
/// numbers as JSON numbers (shortest form), NULL and empty values as null, other values as strings.
QString record_object_json(const QSqlRecord& record);

/// Runs `query` + " limit " + (count × page) + " ," + count and returns the record-list JSON
/// text of the rows. "[]" on a database error (see `sql.error()`).
QString page_to_json(Sql& sql, const QString& query, int count, int page, const Binds& binds = {});

} // namespace yb
