#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace yb {

/// The rows of one compiled-in reference file: UTF-8 text, one row per line, fields separated
/// by tabs, the first line naming the table's columns, a field of exactly \N meaning NULL.
struct ReferenceFile {
    QStringList columns;
    /// Field values as bound to the statement: a text, or a null QVariant for NULL.
    QList<QList<QVariant>> rows;
};

/// Parses the text of a reference file. False with `error` set when the header names a column
/// that is not a plain identifier or a row has a different number of fields.
bool parse_reference_file(const QByteArray& text, ReferenceFile* file, QString* error);

/// Reads and parses the compiled-in file of `table`.
bool read_reference_file(const QString& table, ReferenceFile* file, QString* error);

/// REPLACE INTO `table` the rows of `file`, many rows per statement, every value bound. False
/// with `error` ("table: the server's text") at the first statement that fails.
bool replace_reference_rows(QSqlDatabase& db, const QString& table, const ReferenceFile& file,
                            QString* error);

} // namespace yb
