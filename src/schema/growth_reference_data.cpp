/*
 * Writes the compiled-in growth reference tables into a database. Both public functions read the
 * files through read_growth_file, which registers the growth resource before delegating to
 * read_reference_file. ensure_growth_references probes who_lms and loads the tables in a
 * transaction of its own only when that table is empty.
 */
#include "growth_reference_data.h"
#include "db_error_text.h"

#include "reference_files.h"

#include <QSqlError>
#include <QSqlQuery>

static void init_growth_reference_resources() {
    Q_INIT_RESOURCE(growth_reference);
}

namespace yb {

namespace {

const char* const k_growth_tables[] = {"who_lms", "cn_growth_2022"};

bool fail(const QString& text, QString* error) {
    if (error)
        *error = text;
    return false;
}

QString query_error(const QSqlQuery& q) {
    const QSqlError e = q.lastError();
    return error_text(e);
}

bool read_growth_file(const QString& table, ReferenceFile* file, QString* error) {
    init_growth_reference_resources();
    return read_reference_file(table, file, error);
}

} // namespace

QList<ReferenceTable> growth_reference_tables() {
    QList<ReferenceTable> out;
    for (const char* table : k_growth_tables) {
        ReferenceFile file;
        QString error;
        // The error is discarded: any unreadable file yields an empty list, never a partial one.
        if (!read_growth_file(QString::fromLatin1(table), &file, &error))
            return {};
        out << ReferenceTable{QString::fromLatin1(table), int(file.rows.size())};
    }
    return out;
}

bool load_growth_references(QSqlDatabase db, QString* error) {
    // Both files are read before the first row is written.
    QList<QPair<QString, ReferenceFile>> files;
    for (const char* table : k_growth_tables) {
        ReferenceFile file;
        if (!read_growth_file(QString::fromLatin1(table), &file, error))
            return false;
        files << qMakePair(QString::fromLatin1(table), file);
    }
    for (const auto& [table, file] : files)
        if (!replace_reference_rows(db, table, file, error))
            return false;
    return true;
}

bool ensure_growth_references(QSqlDatabase db, QString* error) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM who_lms LIMIT 1")))
        return fail(query_error(q), error);
    if (q.next())
        return true;
    // Releases the probe's result before the connection starts a transaction.
    q.finish();
    // Ends any transaction already open on the connection so that db.transaction() can begin a new
    // one. Its result is not checked.
    q.exec(QStringLiteral("COMMIT"));
    if (!db.transaction())
        return fail(db.lastError().text(), error);
    if (!load_growth_references(db, error)) {
        // Undoes rows already written for the first table when the second one fails.
        db.rollback();
        return false;
    }
    if (!db.commit())
        return fail(db.lastError().text(), error);
    return true;
}

} // namespace yb
