/*
 * Writes a database as one or two SQL scripts through the mariadb C client. dump_database builds a
 * Dumper, and its run() opens one consistent-snapshot transaction and reads the table list and
 * every table's column flags. It then writes the prologue, each base table's rows (with the
 * table's definition in the full script), and, for the full script only, sequences, routines,
 * views and triggers, then the epilogue and the trailer line. Every piece goes through Writer,
 * which sends it to the data script, the full script or both. Dumper keeps the first error of any
 * query or write, and every later step is skipped once one fails.
 */
#include "sql_dump.h"

#include "raw_connection.h"

#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <string>
#include <vector>

#include <mysql.h>

namespace yb {

namespace {

// A statement of rows grows to about this size, as the mariadb tools write them: big enough
// that a restore runs few statements, small enough for any server's packet limit.
constexpr size_t k_statement_bytes = 1024 * 1024 - 1024;

// Bit flags for Writer::put: Both is Data | Full, so a piece marked Both reaches each target that
// is set.
enum Where { Data = 1, Full = 2, Both = 3 };

// Writes to one or both scripts; the first failure is kept and stops every later write.
class Writer {
public:
    explicit Writer(const DumpTargets& t)
        : m_t(t) {}

    // Writes n bytes to every target that `where` selects and that is non-null, so Full costs
    // nothing when no full script is wanted. Once an error is kept, nothing more is written
    // anywhere; if the data script fails, that same piece is not written to the full script
    // either.
    bool put(int where, const char* p, qsizetype n) {
        if (!m_error.isEmpty())
            return false;
        if ((where & Data) && m_t.data && !write(m_t.data, p, n))
            return false;
        if ((where & Full) && m_t.full && !write(m_t.full, p, n))
            return false;
        return true;
    }
    bool put(int where, const QByteArray& b) { return put(where, b.constData(), b.size()); }
    bool put(int where, const std::string& s) { return put(where, s.data(), qsizetype(s.size())); }
    bool put(int where, const char* s) { return put(where, s, qsizetype(qstrlen(s))); }
    const QString& error() const { return m_error; }

private:
    // A short write counts as a failure. The device's own message is kept, or a fixed message when
    // the device gives none.
    bool write(QIODevice* d, const char* p, qsizetype n) {
        if (d->write(p, n) == n)
            return true;
        m_error = d->errorString().isEmpty() ? QStringLiteral("写入文件失败") : d->errorString();
        return false;
    }

    // Copies of the caller's device pointers; Writer never closes or deletes the devices.
    DumpTargets m_t;
    QString m_error;
};

// Written before any table in both scripts. Each setting is first saved in a user variable, then
// the session is switched to utf8mb4, UTC, no unique or foreign-key checks, NO_AUTO_VALUE_ON_ZERO
// and no notes. This lets rows load in any table order and keeps 0 in an AUTO_INCREMENT column as
// 0.
const char* const k_prologue =
    "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
    "/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;\n"
    "/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;\n"
    "/*!40101 SET NAMES utf8mb4 */;\n"
    "/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;\n"
    "/*!40103 SET TIME_ZONE='+00:00' */;\n"
    "/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;\n"
    "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;\n"
    "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
    "/*!40111 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 */;\n";

// Restores each setting from the user variables that k_prologue saved, so it only works after the
// prologue has run in the same session.
const char* const k_epilogue = "\n/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;\n"
                               "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n"
                               "/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;\n"
                               "/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;\n"
                               "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;\n"
                               "/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;\n"
                               "/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;\n"
                               "/*!40111 SET SQL_NOTES=@OLD_SQL_NOTES */;\n\n";

// How a value is written in an INSERT: numbers bare, text quoted and escaped, binary as 0x
// hexadecimal.
enum class ValueKind { number, text, binary };

// Chooses by the field's type: BIT is always hexadecimal, and string and blob types depend on
// their character set. For example, a VARBINARY column arrives as VAR_STRING with charsetnr 63 and
// is written in hex, while a VARCHAR is written as quoted text.
ValueKind kind_of(const MYSQL_FIELD& f) {
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_YEAR:
        return ValueKind::number;
    case MYSQL_TYPE_BIT:
        return ValueKind::binary;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_GEOMETRY:
        // Character set 63 is "binary": bytes that are no text travel as hexadecimal, so the
        // script stays valid text whatever they hold.
        return f.charsetnr == 63 ? ValueKind::binary : ValueKind::text;
    default:
        return ValueKind::text; // dates and times, ENUM, SET
    }
}

// One column from information_schema.COLUMNS. Generated columns are left out of both the SELECT
// and the INSERT column lists, since their values come from the server.
struct Column {
    QByteArray name;
    bool generated = false;
    bool listed = false; // generated or invisible: the table's rows need a column list
};

class Dumper {
public:
    Dumper(RawConnection& c, const DumpTargets& t, const DumpProgress& progress)
        : m_c(c)
        , m_out(t)
        , m_full(t.full != nullptr)
        , m_progress(progress) {}

    DumpResult run();

private:
    // Keeps only the first error, so the message names the step that failed rather than a later
    // one. It always returns false, so callers can write `return fail(...)`.
    bool fail(const QString& text) {
        if (m_error.isEmpty())
            m_error = text;
        return false;
    }
    // On failure the connection's error becomes the kept error; exec and put below do the same
    // with their own error sources.
    bool query(const QByteArray& q, QList<QList<QByteArray>>* rows) {
        return m_c.rows(q, rows) || fail(m_c.error());
    }
    bool exec(const QByteArray& q) { return m_c.exec(q) || fail(m_c.error()); }
    bool put(int where, const QByteArray& b) { return m_out.put(where, b) || fail(m_out.error()); }
    bool put(int where, const std::string& b) { return m_out.put(where, b) || fail(m_out.error()); }
    bool put(int where, const char* b) { return m_out.put(where, b) || fail(m_out.error()); }

    bool table(const QByteArray& name, qint64* rows);
    bool rows(const QByteArray& name, qint64* count);
    bool sequence(const QByteArray& name);
    bool routines();
    bool views(const QList<QByteArray>& names);
    bool triggers();
    bool with_sql_mode(const QByteArray& drop, const QByteArray& mode, const QByteArray& create);

    RawConnection& m_c;
    Writer m_out;
    // Without a full script, definitions, sequences, routines, views and triggers are never even
    // read.
    bool m_full;
    DumpProgress m_progress;
    // Table name to its columns in ordinal order, filled once in run() before any table is
    // written. A table missing here is read with SELECT *.
    QHash<QByteArray, QList<Column>> m_columns;
    QString m_error;
};

DumpResult Dumper::run() {
    DumpResult result;
    QList<QList<QByteArray>> list;
    // One snapshot for every table: a synchronisation writing meanwhile cannot tear the
    // script. TIMESTAMP values are read in UTC and the script says so.
    const bool started = exec("SET SESSION time_zone = '+00:00'") &&
                         exec("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ") &&
                         exec("START TRANSACTION WITH CONSISTENT SNAPSHOT") &&
                         query("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES "
                               "WHERE TABLE_SCHEMA = DATABASE() ORDER BY BINARY TABLE_NAME",
                               &list);
    // The list is ordered by the byte order of the names, so DumpResult::tables comes out in that
    // order. Any TABLE_TYPE other than these three is not dumped.
    QList<QByteArray> tables;
    QList<QByteArray> views;
    QList<QByteArray> sequences;
    for (const auto& r : list) {
        if (r[1] == "BASE TABLE")
            tables << r[0];
        else if (r[1] == "VIEW")
            views << r[0];
        else if (r[1] == "SEQUENCE")
            sequences << r[0];
    }
    // Reuses `list` for the columns. Rows come ordered by table and then ordinal position, so each
    // table's QList is in column order.
    bool ok = started && query("SELECT TABLE_NAME, COLUMN_NAME, EXTRA FROM information_schema.COLUMNS "
                               "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION",
                               &list);
    if (ok) {
        for (const auto& r : list) {
            // EXTRA is upper-cased before matching, so for example "VIRTUAL GENERATED" sets
            // generated and "INVISIBLE" sets only listed.
            const QByteArray extra = r[2].toUpper();
            Column col;
            col.name = r[1];
            col.generated = extra.contains("GENERATED");
            col.listed = col.generated || extra.contains("INVISIBLE");
            m_columns[r[0]] << col;
        }
    }

    // The marker and the prologue go to both scripts, right after the header line the caller has
    // already written.
    ok = ok && put(Both, dump_marker() + "\n--\n\n") && put(Both, k_prologue);
    // The loop stops after the first failed table. That table still gets a result entry, with the
    // rows counted so far, or 0 if it failed before its rows were read.
    for (int i = 0; ok && i < tables.size(); ++i) {
        if (m_progress)
            m_progress(i, int(tables.size()), QString::fromUtf8(tables[i]));
        qint64 n = 0;
        ok = table(tables[i], &n);
        result.tables.append({QString::fromUtf8(tables[i]), n});
    }
    // These come after every table, so views and triggers find their tables already there when the
    // script is restored.
    if (m_full) {
        for (const QByteArray& s : sequences)
            ok = ok && sequence(s);
        ok = ok && routines() && this->views(views) && triggers();
    }
    // The trailer is written only when every earlier piece succeeded, so a script without it was
    // cut short. COMMIT ends the snapshot in every case, and its result does not change ok.
    ok = ok && put(Both, k_epilogue) && put(Both, dump_trailer_prefix() + "\n");
    (void)m_c.exec("COMMIT");

    result.ok = ok;
    result.error = m_error;
    return result;
}

// In the full script it writes DROP TABLE IF EXISTS and then the server's own CREATE text (column
// 1 of SHOW CREATE TABLE). In both scripts the rows go between LOCK TABLES … WRITE and
// DISABLE/ENABLE KEYS.
bool Dumper::table(const QByteArray& name, qint64* rows) {
    const QByteArray q = quoted_name(name);
    if (m_full) {
        QList<QList<QByteArray>> create;
        if (!query("SHOW CREATE TABLE " + q, &create))
            return false;
        // An empty answer, or one with fewer than two columns, fails with the table's name instead
        // of writing a blank definition.
        if (create.isEmpty() || create[0].size() < 2)
            return fail(QStringLiteral("无法读取表 %1 的定义").arg(QString::fromUtf8(name)));
        if (!put(Full, "\n--\n-- 表的结构 " + q + "\n--\n\nDROP TABLE IF EXISTS " + q + ";\n" + create[0][1] +
                           ";\n"))
            return false;
    }
    return put(Both, "\n--\n-- 表的数据 " + q + "\n--\n\nLOCK TABLES " + q +
                         " WRITE;\n/*!40000 ALTER TABLE " + q + " DISABLE KEYS */;\n") &&
           this->rows(name, rows) &&
           put(Both, "/*!40000 ALTER TABLE " + q + " ENABLE KEYS */;\nUNLOCK TABLES;\n");
}

// If any column is generated or invisible, both the SELECT and the INSERT name every non-generated
// column, because SELECT * leaves out invisible columns and INSERT cannot set generated ones.
// Otherwise it uses SELECT * and no column list. For t(a, b generated, c invisible) it selects a
// and c and inserts into (a, c).
bool Dumper::rows(const QByteArray& name, qint64* count) {
    MYSQL* h = m_c.handle();
    const QList<Column> columns = m_columns.value(name);
    const bool listed = std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.listed; });
    QByteArray select = "SELECT ";
    std::string head = "INSERT INTO " + quoted_name(name).toStdString();
    if (listed) {
        QByteArray names;
        for (const Column& c : columns) {
            if (c.generated)
                continue;
            if (!names.isEmpty())
                names += ',';
            names += quoted_name(c.name);
        }
        select += names;
        head += " (" + names.toStdString() + ")";
    } else {
        select += '*';
    }
    head += " VALUES ";
    select += " FROM " + quoted_name(name);

    // mysql_use_result streams the rows. Until mysql_free_result below, this connection can run no
    // other query, so nothing inside the loop may call query() or exec().
    if (mysql_real_query(h, select.constData(), static_cast<unsigned long>(select.size())) != 0)
        return fail(m_c.handle_error());
    // Row by row from the server: memory stays flat however big the table is.
    MYSQL_RES* res = mysql_use_result(h);
    if (!res)
        return fail(m_c.handle_error());
    const unsigned n = mysql_num_fields(res);
    const MYSQL_FIELD* fields = mysql_fetch_fields(res);
    std::vector<ValueKind> kinds(n);
    for (unsigned i = 0; i < n; ++i)
        kinds[i] = kind_of(fields[i]);

    std::string statement;
    std::string row;
    // Room for one full statement plus a row of slack, so appending rarely reallocates.
    statement.reserve(k_statement_bytes + 4096);
    bool ok = true;
    qint64 rows = 0;
    while (MYSQL_ROW values = mysql_fetch_row(res)) {
        // Values can contain zero bytes, so their sizes come from the lengths array and never from
        // strlen.
        const unsigned long* lengths = mysql_fetch_lengths(res);
        row.clear();
        row += '(';
        for (unsigned i = 0; i < n; ++i) {
            if (i)
                row += ',';
            const char* v = values[i];
            const unsigned long len = lengths[i];
            // A null pointer is SQL NULL; an empty value is a non-null pointer with length 0.
            if (!v) {
                row += "NULL";
                continue;
            }
            switch (kinds[i]) {
            case ValueKind::number:
                row.append(v, len);
                break;
            // An empty binary value has no hex digits, so it is written as '' instead of a bare
            // 0x.
            case ValueKind::binary: {
                if (len == 0) {
                    row += "''";
                    break;
                }
                row += "0x";
                const size_t at = row.size();
                // mysql_hex_string writes two digits per byte plus a terminating zero, hence
                // 2*len+1. The row is then cut to the w digits actually written: 3 bytes reserve 7
                // and keep 6.
                row.resize(at + 2 * len + 1);
                const unsigned long w = mysql_hex_string(row.data() + at, v, len);
                row.resize(at + w);
                break;
            }
            case ValueKind::text: {
                row += '\'';
                const size_t at = row.size();
                // mysql_real_escape_string needs at most 2*len+1 bytes and escapes by the
                // connection's character set. The row is then cut to the escaped length w; for
                // example it's (4 bytes) becomes it\'s (5 bytes).
                row.resize(at + 2 * len + 1);
                const unsigned long w = mysql_real_escape_string(h, row.data() + at, v, len);
                row.resize(at + w);
                row += '\'';
                break;
            }
            }
        }
        row += ')';
        ++rows;
        // The first row opens a statement with `head`. A row that would push the statement past
        // k_statement_bytes (the +2 allows for the ',' or ';\n' still to come) closes it and
        // starts a new one. For example, at 1047000 bytes a 600-byte row gives 1047602, which is
        // more than 1047552, so the statement is flushed. Each statement holds at least one row,
        // and only a single row larger than the limit can exceed it.
        if (statement.empty()) {
            statement = head;
        } else if (statement.size() + row.size() + 2 > k_statement_bytes) {
            statement += ";\n";
            // A failed write stops fetching; the rows not yet read are dropped when the result is
            // freed below.
            if (!(ok = put(Both, statement)))
                break;
            statement = head;
        } else {
            statement += ',';
        }
        statement += row;
    }
    // mysql_fetch_row returns null both at the end and on an error; mysql_errno tells the two
    // apart.
    if (ok && mysql_errno(h) != 0)
        ok = fail(m_c.handle_error());
    mysql_free_result(res);
    // The last statement is written after the result is freed. An empty table produces no INSERT
    // at all.
    if (ok && !statement.empty()) {
        statement += ";\n";
        ok = put(Both, statement);
    }
    *count = rows;
    return ok;
}

// Writes DROP, the server's CREATE SEQUENCE text, and SETVAL to next_not_cached_value with 0 as
// the third argument. That makes the restored sequence hand out that value next, not the one after
// it.
bool Dumper::sequence(const QByteArray& name) {
    const QByteArray q = quoted_name(name);
    QList<QList<QByteArray>> create;
    QList<QList<QByteArray>> next;
    if (!query("SHOW CREATE SEQUENCE " + q, &create) ||
        !query("SELECT next_not_cached_value FROM " + q, &next))
        return false;
    if (create.isEmpty() || next.isEmpty())
        return fail(QStringLiteral("无法读取序列 %1").arg(QString::fromUtf8(name)));
    return put(Full, "\n--\n-- 序列 " + q + "\n--\n\nDROP SEQUENCE IF EXISTS " + q + ";\n" + create[0][1] +
                         ";\nSELECT SETVAL(" + q + ", " + next[0][0] + ", 0);\n");
}

// The body goes between DELIMITER ;; and DELIMITER ; so its semicolons do not end the statement.
// The object's own mode is escaped inside quotes, and the saved mode is put back afterwards.
bool Dumper::with_sql_mode(const QByteArray& drop, const QByteArray& mode, const QByteArray& create) {
    // A routine or trigger keeps the SQL mode it was made under; its body contains ";" and
    // therefore goes between DELIMITER lines.
    return put(Full, drop + ";\n/*!50003 SET @saved_sql_mode = @@sql_mode */;\n/*!50003 SET sql_mode = '" +
                         m_c.escape(mode) + "' */;\nDELIMITER ;;\n" + strip_definer(create) +
                         " ;;\nDELIMITER ;\n/*!50003 SET sql_mode = @saved_sql_mode */;\n");
}

// Reads the routines in type and then name order. In SHOW CREATE FUNCTION/PROCEDURE, column 1 is
// the sql_mode and column 2 is the CREATE text.
bool Dumper::routines() {
    QList<QList<QByteArray>> list;
    if (!query("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES "
               "WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY ROUTINE_TYPE, ROUTINE_NAME",
               &list))
        return false;
    for (const auto& r : list) {
        // Routine types other than FUNCTION and PROCEDURE are skipped.
        if (r[0] != "FUNCTION" && r[0] != "PROCEDURE")
            continue;
        const QByteArray q = quoted_name(r[1]);
        QList<QList<QByteArray>> create;
        if (!query("SHOW CREATE " + r[0] + ' ' + q, &create))
            return false;
        // Without the rights to read it the server hands out no body: a dump without the
        // routine would restore a database that lacks it.
        if (create.isEmpty() || create[0].size() < 3 || create[0][2].isNull())
            return fail(QStringLiteral("无法读取存储过程 %1 的定义(没有权限)").arg(QString::fromUtf8(r[1])));
        if (!put(Full, "\n--\n-- 存储过程 " + q + "\n--\n\n") ||
            !with_sql_mode("DROP " + r[0] + " IF EXISTS " + q, create[0][1], create[0][2]))
            return false;
    }
    return true;
}

// Reads every view's CREATE text first, with its DEFINER stripped, and then writes each view after
// any still-pending view whose quoted name appears in its text.
bool Dumper::views(const QList<QByteArray>& names) {
    QList<std::pair<QByteArray, QByteArray>> pending;
    for (const QByteArray& name : names) {
        QList<QList<QByteArray>> create;
        if (!query("SHOW CREATE VIEW " + quoted_name(name), &create))
            return false;
        if (create.isEmpty() || create[0].size() < 2 || create[0][1].isNull())
            return fail(QStringLiteral("无法读取视图 %1 的定义").arg(QString::fromUtf8(name)));
        pending.append({name, strip_definer(create[0][1])});
    }
    // A view that reads another view comes after it.
    QSet<QByteArray> waiting;
    for (const auto& p : pending)
        waiting.insert(p.first);
    // Each pass takes the first pending view that names no other waiting view. If none qualifies,
    // pick stays 0 and the first one is written anyway, so the loop always ends. Example: v1 reads
    // v2 and v2 reads a table; the first pass skips v1 and writes v2, and the second pass writes
    // v1.
    while (!pending.isEmpty()) {
        qsizetype pick = 0;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            const bool free = std::none_of(waiting.begin(), waiting.end(), [&](const QByteArray& other) {
                return other != pending[i].first && pending[i].second.contains(quoted_name(other));
            });
            if (free) {
                pick = i;
                break;
            }
        }
        const auto [name, create] = pending.takeAt(pick);
        waiting.remove(name);
        const QByteArray q = quoted_name(name);
        if (!put(Full, "\n--\n-- 视图 " + q + "\n--\n\nDROP VIEW IF EXISTS " + q + ";\n" + create + ";\n"))
            return false;
    }
    return true;
}

// Ordered by table, timing, event and ACTION_ORDER. Triggers for the same event are therefore
// recreated one after another in the order they fire.
bool Dumper::triggers() {
    QList<QList<QByteArray>> list;
    if (!query("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
               "ORDER BY EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER",
               &list))
        return false;
    for (const auto& r : list) {
        const QByteArray q = quoted_name(r[0]);
        QList<QList<QByteArray>> create;
        if (!query("SHOW CREATE TRIGGER " + q, &create))
            return false;
        // In SHOW CREATE TRIGGER, column 1 is the sql_mode and column 2 the statement; a null
        // statement counts as unreadable.
        if (create.isEmpty() || create[0].size() < 3 || create[0][2].isNull())
            return fail(QStringLiteral("无法读取触发器 %1 的定义").arg(QString::fromUtf8(r[0])));
        if (!put(Full, "\n--\n-- 触发器 " + q + "\n--\n\n") ||
            !with_sql_mode("DROP TRIGGER IF EXISTS " + q, create[0][1], create[0][2]))
            return false;
    }
    return true;
}

} // namespace

QByteArray dump_marker() {
    return "-- Yumbrel 数据库备份";
}

QByteArray dump_trailer_prefix() {
    return "-- Yumbrel 备份完成";
}

// Matches only at the start of the text: optional blanks, CREATE, optionally OR REPLACE and
// ALGORITHM=word, then DEFINER= followed by a backquoted, single-quoted or bare user (a bare word
// may end in ()), an optional @host, and the blanks after it. Group 1 is kept and the text after
// the match is appended, so CREATE DEFINER=`u`@`%` TRIGGER t … becomes CREATE TRIGGER t …. Text
// with no DEFINER there comes back unchanged.
QByteArray strip_definer(const QByteArray& create) {
    static const QRegularExpression definer(
        QStringLiteral(R"(^(\s*CREATE\s+(?:OR\s+REPLACE\s+)?(?:ALGORITHM\s*=\s*\w+\s+)?))"
                       R"(DEFINER\s*=\s*(?:`(?:[^`]|``)*`|'(?:[^'\\]|\\.)*'|\w+(?:\s*\(\s*\))?))"
                       R"((?:\s*@\s*(?:`(?:[^`]|``)*`|'(?:[^'\\]|\\.)*'|[\w.%-]+))?\s+)"),
        QRegularExpression::CaseInsensitiveOption);
    // The match runs on a QString, so capturedEnd() is an offset into that same text and mid()
    // cuts it there.
    const QString text = QString::fromUtf8(create);
    const QRegularExpressionMatch m = definer.match(text);
    if (!m.hasMatch())
        return create;
    return (m.captured(1) + text.mid(m.capturedEnd())).toUtf8();
}

DumpResult dump_database(RawConnection& c, const DumpTargets& targets, const DumpProgress& progress) {
    return Dumper(c, targets, progress).run();
}

} // namespace yb
