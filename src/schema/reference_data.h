#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace yb {

/// A table of the shipped reference data and the number of rows the program ships for it.
struct ReferenceTable {
    QString name;
    int rows = 0;
};

/// The reference tables, in the order they are loaded, with their shipped row counts. Empty when
/// the compiled-in files cannot be read (the loader then reports why).
QList<ReferenceTable> reference_tables();

/// The tables a new database starts with (dish keywords, the starter dishes and their
/// ingredients) with their shipped row counts; empty when the compiled-in files cannot be read.
QList<ReferenceTable> starter_tables();

/// Loads the reference data the database is delivered with, in one transaction: the food
/// composition table and its categories (SPELL computed, then the food classification), the
/// foods' sources and quality flags, the aliases, the published reference intakes, the growth
/// tables and dris_low replace their rows by key (the aliases as a whole); the single delivered
/// rows (school settings, counters, everyday categories, help categories) are written only where
/// missing. With `new_database` (the first initialisation only) the starter dish keywords and
/// dishes are written too. Rows of the school's own (dishes, keywords, menus, prices, children,
/// its settings row, school standards of dris_v2, ...) are never touched, so an older database is
/// brought up to date by calling this again. False with `error` set, and nothing changed, on
/// any error.
bool load_reference_data(QSqlDatabase db, QString* error, bool new_database = false);

/// Applies the schema and, on a database that had none, loads the reference data.
bool prepare_database(QSqlDatabase db, QString* error, bool* created = nullptr);

} // namespace yb
