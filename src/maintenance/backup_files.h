#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace yb {

/// The backup folder of a program folder (given with its trailing separator).
QString backup_folder(const QString& program_folder);

/// The first line of every backup file: "--" + MAC + "--database version:3.0.70--;" + CR LF.
QByteArray backup_header(const QString& local_mac);
/// What the first line of a file this program can restore contains.
QString backup_version_mark();

/// "backup-" + yyyy-MM-dd + "-" + hour + "-" + minute (no leading zeros) for the time `t`.
QString backup_base_name(const QDateTime& t);
/// The base name for a backup made at `t` in `folder`: backup_base_name(t), or, when a backup
/// of that minute exists already, the same followed by "(2)", "(3)" … so that no backup ever
/// replaces another (the file a restore is reading included).
QString free_backup_base(const QString& folder, const QDateTime& t);

/// Whether `file_name` is one of the backup files this program writes (".dat" or ".db").
bool is_backup_file_name(const QString& file_name);

/// Deletes the oldest backups in `folder` beyond the newest `keep` of each kind (".db" and
/// ".dat"), judged by the time in their names; other files are never touched. Returns the
/// paths deleted; `error` names a file that could not be deleted.
QStringList prune_backups(const QString& folder, int keep, QString* error = nullptr);

} // namespace yb
