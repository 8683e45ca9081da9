#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace yb {

/// One row (or set of rows) the database is delivered with, written only where missing: the
/// statement runs unless `exists` (when given) returns a row. The statement itself must leave
/// existing rows alone (INSERT IGNORE on the table's key, or a plain INSERT guarded by `exists`).
struct DeliveredRows {
    QString exists;
    QString insert;
    QList<QPair<QString, QVariant>> binds; ///< {"A", value} binds ":A"
};

/// The delivered rows in the order they are written: the school's settings row with its meal
/// pattern, the record-number counters, the everyday food categories and the help categories.
/// Another delivered row is one more entry here.
QList<DeliveredRows> delivered_rows();

} // namespace yb
