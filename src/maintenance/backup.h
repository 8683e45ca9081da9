#pragma once

#include "service_actions.h"
#include "settings.h"
#include "sql_dump.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace yb {

class ServiceClient;

/// What a backup run needs; taken from the session on the thread that owns it, so the run
/// itself may go on any thread.
struct BackupJob {
    QString folder;    ///< the backup folder (created when missing)
    QString local_mac; ///< for the header line
    DbSettings db;     ///< the session's connection settings: the run opens a connection of its own
    /// The service the full file goes to; none (or offline): no upload.
    std::shared_ptr<ServiceClient> service;
    ServiceIdentity identity; ///< unitid and school name of the upload
    /// What the progress says while the tables are written (followed by " (n/N)").
    QString progress_text = QStringLiteral("正在备份数据");
    /// The program's log (safe from any thread): what was written, what failed.
    std::function<void(const QString&)> log;
};

enum class UploadOutcome { skipped, ok, failed };

struct BackupResult {
    bool ok = false;   ///< both files written
    QString error;     ///< "备份失败: " + reason
    QString data_path; ///< the ".dat" file, when written
    QString full_path; ///< the ".db" file, when written
    QList<DumpedTable> tables;
    UploadOutcome upload = UploadOutcome::skipped;
    QString upload_message; ///< the upload's own message on failure ("错误:" …)
};

/// Progress texts of a run, from the thread it runs on.
using BackupProgress = std::function<void(const QString& text)>;

/// The backup: the ".dat" (rows) and ".db" (everything) files of one consistent snapshot,
/// written through save files so that a failed write leaves no half file, then — when the
/// job has a service that is online — "temp000.zip" with the entry "fulldata.sql" holding the
/// ".db" bytes, handed to the full-data upload and deleted again. A failed upload does not
/// fail the backup.
BackupResult backup_database(const BackupJob& job, const BackupProgress& progress = {});

/// The name of the upload archive in the backup folder.
inline constexpr const char* k_upload_archive = "temp000.zip";

/// Writes `db_path` as the single entry "fulldata.sql" of a new ZIP archive `zip_path`.
bool make_upload_archive(const QString& zip_path, const QString& db_path, QString* error);

} // namespace yb
