#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace yb {

/// Splits an SQL script into statements: ';' at the end of a statement ends it, and a
/// "DELIMITER x" line switches the terminator (as the mariadb client does), so stored
/// routines can be written with their bodies intact. Comment lines and blank statements
/// are dropped; quoted text is never split.
QStringList split_sql_script(const QString& script);

/// The revision of the schema the program brings (the number of its newest script).
int current_schema_revision();

/// Brings the database on `db` to the current schema: runs, in order, every script newer than the
/// revision recorded in app_db_version and every script not recorded in app_schema_script (a
/// script may be numbered below one that already ran; on a database without that record every
/// script runs, each being harmless to run again), records each, and the highest number as the
/// revision. Harmless on a database that is up to date. `created` tells whether the database had no schema
/// before (so reference data should be loaded). False with `error` set on the first failing statement.
bool apply_schema(QSqlDatabase db, QString* error, bool* created = nullptr);

/// The stored schema revision (0 when there is none).
int stored_schema_revision(QSqlDatabase db);

/// The texts of app_db_version for a new database.
inline constexpr const char* k_db_version = "3.0.70";

} // namespace yb
