#pragma once

#include <QSqlDatabase>
#include <QString>

namespace yb {

/// Loads the reference data the database is delivered with (food composition table and its
/// categories, reference intakes, growth tables, the single delivered rows). Brings an older
/// database up to date without touching the school's own data. One transaction.
bool load_reference_data(QSqlDatabase db, QString* error);

/// Applies the schema and, on a database that had none, loads the reference data.
bool prepare_database(QSqlDatabase db, QString* error, bool* created = nullptr);

} // namespace yb
