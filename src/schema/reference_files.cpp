/*
 * Reads the tab-separated reference files compiled in as Qt resources and writes their rows into
 * tables. read_reference_file opens ":/reference/<table>.tsv" and parse_reference_file turns its
 * text into column names plus rows of QVariant, with null for \N. replace_reference_rows sends
 * those rows as batches of multi-row REPLACE statements with positional binds. The parser only
 * accepts plain identifiers as column names, which is what lets the writer put them into the
 * statement text between backticks.
 */
#include "reference_files.h"
#include "db_error_text.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

static void init_reference_resources() {
    Q_INIT_RESOURCE(reference_data);
}

namespace yb {

namespace {

// Placeholders per statement: well below the protocol's 65,535, large enough that the food
// table goes in a handful of statements.
constexpr qsizetype k_values_per_statement = 20000;

} // namespace

bool parse_reference_file(const QByteArray& text, ReferenceFile* file, QString* error) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    file->columns.clear();
    file->rows.clear();
    const QString all = QString::fromUtf8(text);
    const QStringList lines = all.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // Stripping a trailing \r lets files with CRLF line endings parse the same as LF ones.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines are skipped anywhere, including before the header.
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (file->columns.isEmpty()) {
            for (const QString& name : fields)
                if (!identifier.match(name).hasMatch()) {
                    *error = QStringLiteral("bad column name '%1'").arg(name);
                    return false;
                }
            file->columns = fields;
            continue;
        }
        // n counts blank lines too, so the reported number matches the file's own line.
        if (fields.size() != file->columns.size()) {
            *error = QStringLiteral("line %1: %2 fields for %3 columns")
                         .arg(n + 1)
                         .arg(fields.size())
                         .arg(file->columns.size());
            return false;
        }
        QList<QVariant> row;
        row.reserve(fields.size());
        for (const QString& field : fields)
            row << (field == QLatin1String("\\N") ? QVariant() : QVariant(field));
        file->rows << row;
    }
    // Reached for empty text or text of blank lines only.
    if (file->columns.isEmpty()) {
        *error = QStringLiteral("no header line");
        return false;
    }
    return true;
}

bool read_reference_file(const QString& table, ReferenceFile* file, QString* error) {
    init_reference_resources();
    QFile f(QStringLiteral(":/reference/%1.tsv").arg(table));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1.tsv: not found").arg(table);
        return false;
    }
    if (!parse_reference_file(f.readAll(), file, error)) {
        *error = QStringLiteral("%1.tsv: %2").arg(table, *error);
        return false;
    }
    return true;
}

bool replace_reference_rows(QSqlDatabase& db, const QString& table, const ReferenceFile& file,
                            QString* error) {
    QStringList quoted;
    for (const QString& c : file.columns)
        quoted << QLatin1Char('`') + c + QLatin1Char('`');
    const QString head =
        QStringLiteral("REPLACE INTO `%1` (%2) VALUES ").arg(table, quoted.join(QLatin1Char(',')));
    const QString tuple = QLatin1Char('(') +
                          QStringList(file.columns.size(), QStringLiteral("?")).join(u',') + QLatin1Char(')');
    // With 10 columns there are 2000 rows (20,000 placeholders) per statement. The parser
    // guarantees at least one column, and qMax keeps at least one row when a file has more columns
    // than the limit.
    const qsizetype per_statement = qMax<qsizetype>(1, k_values_per_statement / file.columns.size());

    QSqlQuery q(db);
    auto failed = [&] {
        const QSqlError e = q.lastError();
        *error = table + QStringLiteral(": ") + (error_text(e));
        return false;
    };
    for (qsizetype first = 0; first < file.rows.size(); first += per_statement) {
        // 4500 rows of 10 columns go in as 2000, 2000 and 500. A file with no rows sends no
        // statement and returns true.
        const qsizetype count = qMin(per_statement, file.rows.size() - first);
        if (!q.prepare(head + QStringList(count, tuple).join(u',')))
            return failed();
        // Values are bound row by row in column order, matching the order of the placeholders in
        // the tuples.
        for (qsizetype r = first; r < first + count; ++r)
            for (const QVariant& v : file.rows[r])
                q.addBindValue(v);
        if (!q.exec())
            return failed();
    }
    return true;
}

} // namespace yb
