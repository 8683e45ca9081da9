/*
 * Brings the database up to the schema shipped as numbered .sql scripts in the Qt resource
 * directory :/schema. Scripts are listed in name order and split into statements by
 * split_sql_script. Each statement goes through run(), which turns a failure into the caller's
 * error text. apply_schema first makes sure the two bookkeeping tables exist and reads the
 * recorded script numbers and the stored revision. It then runs every script that is newer or
 * unrecorded, records each one, and writes the highest number into app_db_version.
 * current_schema_revision and stored_schema_revision give the shipped and the stored revision for
 * comparison.
 */
#include "schema.h"
#include "db_error_text.h"

#include "yb_version.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

// Q_INIT_RESOURCE has to be used outside any namespace, so the registration sits in this free
// static function that script_names calls from inside yb.
static void init_schema_resources() {
    Q_INIT_RESOURCE(schema);
}

namespace yb {

namespace {

QStringList script_names() {
    // Registers the resource on every listing, so :/schema can be read even when nothing
    // registered it earlier.
    init_schema_resources();
    // QDir::Name sorts textually, so the run order follows the names, not script_number:
    // "10_x.sql" comes before "2_x.sql" unless the numbers are zero-padded.
    QStringList names =
        QDir(QStringLiteral(":/schema")).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    return names;
}

int script_number(const QString& name) {
    // The number is the text before the first underscore: "012_food.sql" gives 12. A name without
    // an underscore is taken whole, fails toInt, and counts as 0.
    return name.section(QLatin1Char('_'), 0, 0).toInt();
}

QString read_script(const QString& name) {
    QFile f(QStringLiteral(":/schema/") + name);
    // A script that cannot be opened reads as empty text, which splits into no statements, so it
    // runs nothing but is still recorded.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool run(QSqlDatabase& db, const QString& statement, QString* error) {
    QSqlQuery q(db);
    if (q.exec(statement))
        return true;
    if (error)
        *error = server_text(q.lastError()) + QStringLiteral("\n") + statement.left(200);
    return false;
}

} // namespace

// Works line by line and carries the open quote character across lines, so a string spanning lines
// is never cut. `current` holds the statement in progress; `start` marks the first character of
// the line not yet moved into it.
QStringList split_sql_script(const QString& script) {
    QStringList out;
    QString delimiter = QStringLiteral(";");
    QString current;
    QChar quote;
    const QStringList lines =
        QString(script).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString trimmed = raw.trimmed();
        // DELIMITER lines and skippable lines are recognised only outside a quote; inside one
        // every line belongs to the string.
        if (quote.isNull()) {
            if (trimmed.startsWith(QLatin1String("DELIMITER "), Qt::CaseInsensitive)) {
                // mid(10) drops the ten characters of "DELIMITER ", so "DELIMITER $$" makes "$$"
                // the terminator until the next such line.
                delimiter = trimmed.mid(10).trimmed();
                continue;
            }
            // Blank and "--" lines are dropped only between statements. Inside a statement they go
            // through the character scan, which cuts a "-- " comment.
            if (current.trimmed().isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))))
                continue;
        }
        const QString line = raw + QLatin1Char('\n');
        qsizetype start = 0;
        qsizetype end = line.size();
        for (qsizetype i = 0; i < end; ++i) {
            const QChar c = line[i];
            if (!quote.isNull()) {
                // Inside ' or " a backslash skips the next character, so \' does not close the
                // string. Backtick names take no escapes.
                if (c == QLatin1Char('\\') && quote != QLatin1Char('`'))
                    ++i;
                else if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
                quote = c;
                continue;
            }
            // "-- " needs the space, and counts only outside quotes. `end` is pulled back so the
            // rest of the line is neither scanned nor kept.
            if (c == QLatin1Char('-') && line.mid(i, 3) == QLatin1String("-- ")) {
                end = i; // comment to the end of the line
                break;
            }
            // At a delimiter, the text from `start` completes the statement, which is emitted
            // trimmed unless blank (";;" gives one statement). Scanning resumes after the whole
            // delimiter: with "$$" at i, i becomes i+1 and start i+2.
            if (line.mid(i, delimiter.size()) == delimiter) {
                current += line.mid(start, i - start);
                if (!current.trimmed().isEmpty())
                    out << current.trimmed();
                current.clear();
                i += delimiter.size() - 1;
                start = i + 1;
            }
        }
        // The tail after the last delimiter on the line stays in `current` for the next line to
        // continue.
        if (start < end)
            current += line.mid(start, end - start);
        current += QLatin1Char('\n');
    }
    // A last statement without a terminator is still returned.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

// Highest number among the bundled script names, found by a full scan since the name order is
// textual; 0 when there are none.
int current_schema_revision() {
    int rev = 0;
    for (const QString& n : script_names())
        rev = qMax(rev, script_number(n));
    return rev;
}

int stored_schema_revision(QSqlDatabase db) {
    QSqlQuery q(db);
    // A failed query (table missing), no row, or a NULL MAX from an empty table all give 0.
    if (!q.exec(QStringLiteral("SELECT MAX(schema_rev) FROM app_db_version")) || !q.next() ||
        q.value(0).isNull())
        return 0;
    return q.value(0).toInt();
}

bool apply_schema(QSqlDatabase db, QString* error, bool* created) {
    if (created)
        *created = false;
    // The version table carries the revision, so it comes first and outside the scripts.
    if (!run(db,
             QStringLiteral("CREATE TABLE IF NOT EXISTS app_db_version ("
                            " dbver VARCHAR(20) NOT NULL DEFAULT '',"
                            " state VARCHAR(20) NOT NULL DEFAULT '',"
                            " appver VARCHAR(20) NOT NULL DEFAULT '',"
                            " schema_rev INT NOT NULL DEFAULT 0"
                            ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"),
             error) ||
        !run(db,
             QStringLiteral(
                 "ALTER TABLE app_db_version ADD COLUMN IF NOT EXISTS schema_rev INT NOT NULL DEFAULT 0"),
             error))
        return false;

    // Which scripts ran is recorded script by script: a script is numbered by the work that added
    // it, not by when it arrived, so one may come numbered below a script that already ran.
    if (!run(db,
             QStringLiteral("CREATE TABLE IF NOT EXISTS app_schema_script (script INT NOT NULL PRIMARY KEY)"
                            " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"),
             error))
        return false;
    // Script numbers already recorded; failing to read them stops before any script runs.
    QSet<int> done;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT script FROM app_schema_script"))) {
            if (error)
                *error = server_text(q.lastError());
            return false;
        }
        while (q.next())
            done.insert(q.value(0).toInt());
    }

    const int stored = stored_schema_revision(db);
    // A database counts as new when it has no food table yet (a database of an earlier
    // release has the tables but no recorded revision).
    bool had_tables = true;
    {
        QSqlQuery q(db);
        // Counted before any script runs, so a table the scripts create does not count; a failed
        // query counts as no table.
        had_tables =
            q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                  "DATABASE() AND TABLE_NAME = 'food_nutr'")) &&
            q.next() && q.value(0).toInt() > 0;
    }
    // A script runs when it is newer than the stored revision or not recorded: a database without
    // the record (a new one, or one of an earlier release) runs every script, each being harmless
    // to run again.
    int rev = stored;
    bool ran = false;
    for (const QString& name : script_names()) {
        const int n = script_number(name);
        // Skipped only when both at or below the stored revision and recorded. With stored 12 and
        // 7 unrecorded, script 7 runs again and 13 runs as newer.
        if (n <= stored && done.contains(n))
            continue;
        // No transaction is opened here: on a failing statement the script stays unrecorded, and
        // the next call runs it from the start.
        for (const QString& statement : split_sql_script(read_script(name)))
            if (!run(db, statement, error))
                return false;
        QSqlQuery record(db);
        // INSERT IGNORE keeps a rerun of a script already recorded, for example one newer than the
        // stored revision, from failing on the primary key.
        record.prepare(QStringLiteral("INSERT IGNORE INTO app_schema_script (script) VALUES (:A)"));
        record.bindValue(QStringLiteral(":A"), n);
        if (!record.exec()) {
            if (error)
                *error = server_text(record.lastError());
            return false;
        }
        rev = qMax(rev, n);
        ran = true;
    }
    // Nothing ran, so the version row and `created` stay as they are.
    if (!ran)
        return true;

    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT COUNT(*) FROM app_db_version"));
    const bool has_row = q.next() && q.value(0).toInt() > 0;
    // The UPDATE has no WHERE, so it sets every row; only an empty table gets a new row with the
    // package texts and state '0'.
    if (has_row) {
        q.prepare(QStringLiteral("UPDATE app_db_version SET schema_rev = :A"));
        q.bindValue(QStringLiteral(":A"), rev);
    } else {
        q.prepare(QStringLiteral(
            "INSERT INTO app_db_version (dbver, state, appver, schema_rev) VALUES (:A, '0', :B, :C)"));
        q.bindValue(QStringLiteral(":A"), QString::fromLatin1(k_db_version));
        q.bindValue(QStringLiteral(":B"), QStringLiteral(YB_VERSION));
        q.bindValue(QStringLiteral(":C"), rev);
    }
    if (!q.exec()) {
        if (error)
            *error = server_text(q.lastError());
        return false;
    }
    // `created` is reported only after every script and the version row were written.
    if (created)
        *created = !had_tables;
    return true;
}

} // namespace yb
