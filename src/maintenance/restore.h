#pragma once

#include "settings.h"
#include "sql_dump.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace yb {

/// Shown when a file was made on another machine; the restore goes on.
inline const QString k_foreign_backup = QStringLiteral("非本机导出数据,非法文件");
/// Shown when a file was made for another database version; nothing is restored.
inline const QString k_wrong_version = QStringLiteral("数据版本不匹配当前主程序，不能恢复");

/// What the first line of a backup file says.
struct BackupFileHeader {
    QString error;             ///< the file cannot be read
    bool empty = false;        ///< the file has no bytes
    bool same_machine = false; ///< the first line names this machine's MAC
    bool version_ok = false;   ///< the first line names this program's database version
};
BackupFileHeader read_backup_header(const QString& path, const QString& local_mac);

/// Whether a whole file can be restored: a readable header, every statement complete (the
/// last one ended by its delimiter, no quote or comment left open), a declared character set
/// that is known and text that decodes in it, and — in a file of this program — its trailer
/// line. Empty when it can; else the message for the user.
QString check_backup_file(const QString& path);

struct RestoreJob {
    QString file;            ///< the ".db" file
    QString folder;          ///< the backup folder, for the backup made before anything changes
    QString local_mac;       ///< for that backup's header
    DbSettings db;           ///< the session's settings: the restore runs on a connection of its own
    bool count_rows = false; ///< count the rows of every base table afterwards
    /// The program's log (safe from any thread): the restore, its failure and the way back.
    std::function<void(const QString&)> log;
};

struct RestoreResult {
    bool ok = false;
    /// What the user is told when nothing was restored, in order: the refusal, or the
    /// failing statement followed by whether the database is as it was.
    QStringList messages;
    /// Nothing was restored and the database is as it was before (refused, or put back).
    bool unchanged = false;
    QString safety_backup;     ///< the ".db" file of the backup made before the restore
    QList<DumpedTable> tables; ///< every base table with its rows (count_rows)
};

/// Progress texts of a restore: "准备数据恢复.", then the share of the file run as a whole
/// percentage followed by "%", then "已经恢复.".
using RestoreProgress = std::function<void(const QString& text)>;

/// Restores a ".db" file without ever leaving half a database: the whole file is checked,
/// then the current database is backed up (both files, no upload), then the file runs
/// statement by statement (auto-commit) on a connection of its own, and the schema is brought
/// up to date. When a statement fails the backup is restored at once and the tables the file
/// had added are removed again. The header line's checks (machine, version) are the caller's.
RestoreResult restore_database(const RestoreJob& job, const RestoreProgress& progress = {});

/// Runs a script file (after its first line) on `c`. `percent` gets each new whole percentage
/// of the file run. False with `error` naming the statement and line that failed.
class RawConnection;
bool run_script_file(RawConnection& c, const QString& path, const std::function<void(int)>& percent,
                     QString* error);

} // namespace yb
