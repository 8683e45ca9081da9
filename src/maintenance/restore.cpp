/*
 * Checks a backup script and restores it into the database, keeping a way back if the restore
 * fails. restore_database first validates the whole file with check_backup_file (a full
 * ScriptReader pass that runs nothing), records the existing tables, views and routines, and makes
 * a safety backup through backup_database. Only then does restore_file run the script on a fresh
 * RawConnection through run_script_file and apply the schema on a second connection. If that
 * fails, the safety backup is run the same way and drop_added removes the objects that did not
 * exist before; RestoreResult.unchanged reports whether that way back worked.
 */
#include "restore.h"

#include "backup.h"
#include "backup_files.h"
#include "raw_connection.h"
#include "schema.h"
#include "script_reader.h"

#include <QFile>
#include <QSet>

namespace yb {

namespace {

// A file whose header is as long as this is no backup.
constexpr qint64 k_header_limit = 64 * 1024;

QString open_error(const QFile& f) {
    return QStringLiteral("无法打开文件 ") + f.fileName() + QStringLiteral(": ") + f.errorString();
}

// The last line of the file that is not blank.
QByteArray last_line(QFile& f) {
    // Only the last 4096 bytes are read: for a 10000-byte file it seeks to 5904. The seek also
    // moves back from wherever the reader left the file.
    const qint64 size = f.size();
    f.seek(qMax<qint64>(0, size - 4096));
    const QList<QByteArray> lines = f.read(4096).split('\n');
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->trimmed().isEmpty())
            return it->trimmed();
    return {};
}

// Tables, views and routines of the database, to remove what a failed restore added.
QSet<QByteArray> objects(RawConnection& c) {
    // Each entry joins the object's type and name with a zero byte, e.g. "BASE TABLE\0orders", so
    // a table and a routine with the same name stay apart. If a catalogue query fails, its part is
    // simply absent; rows() clears the list before each query.
    QSet<QByteArray> names;
    QList<QList<QByteArray>> rows;
    if (c.rows("SELECT TABLE_TYPE, TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()",
               &rows))
        for (const auto& r : rows)
            names.insert(r[0] + '\0' + r[1]);
    if (c.rows("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES "
               "WHERE ROUTINE_SCHEMA = DATABASE()",
               &rows))
        for (const auto& r : rows)
            names.insert(r[0] + '\0' + r[1]);
    return names;
}

bool drop_added(RawConnection& c, const QSet<QByteArray>& before, QString* error) {
    // With foreign key checks off, added tables can be dropped in whatever order the set yields,
    // even when one references another. The setting applies to this connection only.
    if (!c.exec("SET FOREIGN_KEY_CHECKS = 0")) {
        *error = c.error();
        return false;
    }
    const QSet<QByteArray> now = objects(c);
    for (const QByteArray& o : now) {
        if (before.contains(o))
            continue;
        const qsizetype cut = o.indexOf('\0');
        const QByteArray kind = o.left(cut);
        const QByteArray name = quoted_name(o.mid(cut + 1));
        QByteArray drop;
        // Any other kind leaves drop empty, and that object is kept.
        if (kind == "BASE TABLE")
            drop = "DROP TABLE IF EXISTS " + name;
        else if (kind == "VIEW")
            drop = "DROP VIEW IF EXISTS " + name;
        else if (kind == "SEQUENCE")
            drop = "DROP SEQUENCE IF EXISTS " + name;
        else if (kind == "FUNCTION" || kind == "PROCEDURE")
            drop = "DROP " + kind + " IF EXISTS " + name;
        if (!drop.isEmpty() && !c.exec(drop)) {
            *error = c.error();
            return false;
        }
    }
    return true;
}

// Runs a file on a connection of its own, then brings the schema up to date.
bool restore_file(const DbSettings& db, const QString& path, const std::function<void(int)>& percent,
                  QString* error) {
    // This connection lives for the whole script, so session settings made by the script hold for
    // all its later statements.
    RawConnection c(db);
    if (!c.ok()) {
        *error = QStringLiteral("数据库连接失败: ") + c.error();
        return false;
    }
    if (!run_script_file(c, path, percent, error))
        return false;
    // The script's own settings stay on this connection; the schema runs on a fresh one.
    RawConnection schema(db);
    QString schema_error;
    // The message comes from apply_schema when the second connection opened, else from opening it.
    if (!schema.ok() || !apply_schema(schema.db(), &schema_error)) {
        *error = QStringLiteral("数据结构更新失败: ") + (schema.ok() ? schema_error : schema.error());
        return false;
    }
    return true;
}

} // namespace

// Only the first line is read, up to k_header_limit bytes; both checks are substring tests on it.
BackupFileHeader read_backup_header(const QString& path, const QString& local_mac) {
    BackupFileHeader h;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        h.error = open_error(f);
        return h;
    }
    // An empty file returns with both checks false and empty set, so the caller can tell it apart
    // from a wrong version.
    if (f.size() == 0) {
        h.empty = true;
        return h;
    }
    const QString first = QString::fromUtf8(f.readLine(k_header_limit));
    h.same_machine = first.contains(local_mac);
    h.version_ok = first.contains(backup_version_mark());
    return h;
}

QString check_backup_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return open_error(f);
    const QByteArray header = f.readLine(k_header_limit);
    if (!QString::fromUtf8(header).contains(backup_version_mark()))
        return k_wrong_version;
    // peek leaves the position after the header. Whether the dump marker follows it decides the
    // trailer check below.
    const bool ours = f.peek(dump_marker().size()) == dump_marker();
    ScriptReader reader(f, 2);
    ScriptStatement s;
    qint64 statements = 0;
    while (reader.next(&s))
        ++statements;
    if (!reader.error().isEmpty())
        return reader.error() + QStringLiteral(",不能恢复");
    if (!reader.complete())
        return QStringLiteral("备份文件不完整(最后一条语句没有结束),不能恢复");
    if (statements == 0)
        return QStringLiteral("备份文件中没有数据,不能恢复");
    // This comes after the reader has reached the end; last_line seeks on its own.
    if (ours && !last_line(f).startsWith(dump_trailer_prefix()))
        return QStringLiteral("备份文件不完整(缺少结尾),不能恢复");
    return {};
}

bool run_script_file(RawConnection& c, const QString& path, const std::function<void(int)>& percent,
                     QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = open_error(f);
        return false;
    }
    // At least 1, so an empty file cannot divide by zero.
    const qint64 size = qMax<qint64>(1, f.size());
    (void)f.readLine(k_header_limit); // the header line is no statement
    // A lock held elsewhere fails the statement (and the restore is undone) rather than
    // waiting for a day.
    if (!c.exec("SET SESSION lock_wait_timeout = 60")) {
        *error = c.error();
        return false;
    }
    ScriptReader reader(f, 2);
    ScriptStatement s;
    int shown = -1;
    while (reader.next(&s)) {
        // Client statements (character set settings recognised by the reader) are not sent. The
        // reader has already converted every statement to UTF-8 from the declared character set.
        if (!s.client && !c.exec(s.sql)) {
            *error =
                QStringLiteral("第 %1 条语句(第 %2 行)执行失败: %3").arg(s.number).arg(s.line).arg(c.error());
            return false;
        }
        // position() is the bytes consumed so far: 5 MB into a 20 MB file gives 25. The callback
        // fires only when that whole number changes.
        const int p = int(reader.position() * 100 / size);
        if (p != shown && percent) {
            shown = p;
            percent(p);
        }
    }
    // A character set or decoding error ends next() with false, just like the end of the file, so
    // it is told apart only here.
    if (!reader.error().isEmpty()) {
        *error = reader.error();
        return false;
    }
    // A final 100 is guaranteed even when the last statement ended before the file's trailer.
    if (percent && shown != 100)
        percent(100);
    return true;
}

RestoreResult restore_database(const RestoreJob& job, const RestoreProgress& progress) {
    RestoreResult r;
    auto say = [&](const QString& text) {
        if (progress)
            progress(text);
    };
    auto log = [&](const QString& text) {
        if (job.log)
            job.log(text);
    };
    // Stays true on every refusal below. It becomes false only on success, or takes the result of
    // the way back after a failed restore.
    r.unchanged = true;

    say(QStringLiteral("正在检查备份文件."));
    const QString problem = check_backup_file(job.file);
    if (!problem.isEmpty()) {
        r.messages << problem;
        log(QStringLiteral("数据没有恢复: ") + job.file + QStringLiteral(": ") + problem);
        return r;
    }

    // The object list comes from a short-lived connection that is closed before the safety backup
    // starts.
    QSet<QByteArray> before;
    {
        RawConnection c(job.db);
        if (!c.ok()) {
            r.messages << QStringLiteral("数据库连接失败: ") + c.error();
            return r;
        }
        before = objects(c);
    }
    // Before anything changes: an ordinary backup of the database as it is.
    BackupJob safety;
    safety.folder = job.folder;
    safety.local_mac = job.local_mac;
    safety.db = job.db;
    safety.log = job.log;
    safety.progress_text = QStringLiteral("恢复前先备份当前数据");
    const BackupResult backup = backup_database(safety, [&](const QString& text) { say(text); });
    if (!backup.ok) {
        r.messages << backup.error + QStringLiteral("\n没有恢复数据,数据库没有改变.");
        return r;
    }
    r.safety_backup = backup.full_path;

    say(QStringLiteral("准备数据恢复."));
    QString error;
    const bool restored = restore_file(
        job.db, job.file, [&](int p) { say(QString::number(p) + QLatin1Char('%')); }, &error);
    if (!restored) {
        r.messages << QStringLiteral("数据恢复失败: ") + error;
        log(QStringLiteral("数据恢复失败: ") + job.file + QStringLiteral(": ") + error);
        say(QStringLiteral("正在还原恢复前的数据."));
        QString back_error;
        // The safety file runs with no progress callback and goes through restore_file, so the
        // schema is applied again as well.
        bool back = restore_file(job.db, backup.full_path, {}, &back_error);
        if (back) {
            RawConnection c(job.db);
            // Running the safety file recreates what existed but does not remove what the failed
            // file created, hence the comparison with the earlier object list on a new connection.
            back = c.ok() && drop_added(c, before, &back_error);
        }
        r.unchanged = back;
        log(back ? QStringLiteral("恢复前的数据已经还原: ") + backup.full_path
                 : QStringLiteral("恢复前的数据没有能够还原: ") + back_error);
        r.messages << (back ? QStringLiteral("数据库已经还原为恢复前的状态,没有任何改变.")
                            : QStringLiteral("恢复前的数据没有能够自动还原: ") + back_error +
                                  QStringLiteral("\n请用备份文件 ") + backup.full_path +
                                  QStringLiteral(" 再恢复一次."));
        say(back ? QStringLiteral("数据没有恢复.") : QStringLiteral("数据恢复失败."));
        return r;
    }

    if (job.count_rows) {
        RawConnection c(job.db);
        QList<QList<QByteArray>> tables;
        if (c.ok() &&
            c.rows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                   "AND TABLE_TYPE = 'BASE TABLE' ORDER BY BINARY TABLE_NAME",
                   &tables)) {
            for (const auto& t : tables) {
                QList<QList<QByteArray>> n;
                (void)c.rows("SELECT COUNT(*) FROM " + quoted_name(t[0]), &n);
                // A failed COUNT leaves n empty, and the table is recorded with -1.
                r.tables.append({QString::fromUtf8(t[0]), n.isEmpty() ? -1 : n[0][0].toLongLong()});
            }
        }
    }
    say(QStringLiteral("已经恢复."));
    log(QStringLiteral("数据已经恢复: ") + job.file);
    // On success messages stays empty.
    r.ok = true;
    r.unchanged = false;
    return r;
}

} // namespace yb
