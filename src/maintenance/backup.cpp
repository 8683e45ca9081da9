/*
 * Runs one backup. write_files streams a database dump into a ".dat" and a ".db" save file under a
 * name still free in the backup folder. backup_database then logs the outcome and, when the job's
 * service is online, packs the ".db" into a ZIP with make_upload_archive, uploads it and removes
 * the archive. Everything travels back in a BackupResult, with errors prefixed by failed. The
 * upload is tried only after both files are committed, and its failure leaves r.ok true.
 */
#include "backup.h"

#include "backup_files.h"
#include "clock.h"
#include "raw_connection.h"
#include "service_client.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <zip.h>

namespace yb {

namespace {

QString failed(const QString& reason) {
    return QStringLiteral("备份失败: ") + reason;
}

// Gives the file name with Qt's error text, or a generic "cannot write" text when Qt gives none.
QString save_error(const QSaveFile& f) {
    return f.fileName() + QStringLiteral(": ") +
           (f.errorString().isEmpty() ? QStringLiteral("无法写入") : f.errorString());
}

// Both files of one run. Nothing is renamed into place before every byte is written.
bool write_files(const BackupJob& job, const BackupProgress& progress, BackupResult* r) {
    // mkpath also succeeds when the folder exists. The folder must exist before free_backup_base
    // and the save files look into it.
    if (!QDir().mkpath(job.folder)) {
        r->error = failed(QStringLiteral("无法建立备份文件夹 ") + job.folder);
        return false;
    }
    const QByteArray header = backup_header(job.local_mac);
    // The base name is one that no existing backup of this minute uses, so a run never overwrites
    // an earlier backup.
    const QString base = QDir(job.folder).filePath(free_backup_base(job.folder, clock().now()));
    QSaveFile data(base + QStringLiteral(".dat"));
    QSaveFile full(base + QStringLiteral(".db"));
    if (!data.open(QIODevice::WriteOnly)) {
        r->error = failed(save_error(data));
        return false;
    }
    if (!full.open(QIODevice::WriteOnly)) {
        r->error = failed(save_error(full));
        return false;
    }
    // The same header goes first into both files. On a short write, the error is taken from
    // whichever file reports one, falling back to the ".db".
    if (data.write(header) != header.size() || full.write(header) != header.size()) {
        r->error = failed(save_error(data.error() != QFileDevice::NoError ? data : full));
        return false;
    }

    // The run opens its own connection from job.db rather than sharing the session's.
    RawConnection c(job.db);
    if (!c.ok()) {
        r->error = failed(QStringLiteral("数据库连接失败: ") + c.error());
        return false;
    }
    // The callback numbers tables from 1: with i = 0 and n = 12 the text ends in " (1/12)".
    const DumpResult dump = dump_database(c, {&data, &full}, [&](int i, int n, const QString&) {
        if (progress)
            progress(job.progress_text + QStringLiteral(" (%1/%2)").arg(i + 1).arg(n));
    });
    // The table list is kept even when the dump fails.
    r->tables = dump.tables;
    if (!dump.ok) {
        r->error = failed(dump.error);
        return false;
    }
    // commit moves each file into place. data_path is set as soon as the ".dat" is in place, so a
    // failed ".db" commit still leaves that path in the result.
    if (!data.commit()) {
        r->error = failed(save_error(data));
        return false;
    }
    r->data_path = data.fileName();
    if (!full.commit()) {
        r->error = failed(save_error(full));
        return false;
    }
    r->full_path = full.fileName();
    return true;
}

} // namespace

bool make_upload_archive(const QString& zip_path, const QString& db_path, QString* error) {
    int code = 0;
    // ZIP_TRUNCATE empties an existing archive of that name instead of adding to it.
    zip_t* za = zip_open(QFile::encodeName(zip_path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        // Turns libzip's open error code into its message text.
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        *error = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        return false;
    }
    // Start 0 and length 0 take the whole file. Its bytes are read when zip_close writes the
    // archive.
    zip_source_t* src = zip_source_file(za, QFile::encodeName(db_path).constData(), 0, 0);
    if (!src || zip_file_add(za, "fulldata.sql", src, ZIP_FL_ENC_UTF_8) < 0) {
        *error = QString::fromLocal8Bit(zip_strerror(za));
        // A source that zip_file_add refused still belongs to the caller, so it is freed here.
        // After a successful add, the archive owns it.
        if (src)
            zip_source_free(src);
        zip_discard(za);
        return false;
    }
    // A failed close may leave a partial file behind, so the archive is discarded and the file
    // removed.
    if (zip_close(za) < 0) {
        *error = QString::fromLocal8Bit(zip_strerror(za));
        zip_discard(za);
        QFile::remove(zip_path);
        return false;
    }
    return true;
}

BackupResult backup_database(const BackupJob& job, const BackupProgress& progress) {
    BackupResult r;
    const auto log = [&](const QString& text) {
        if (job.log)
            job.log(text);
    };
    if (!write_files(job, progress, &r)) {
        log(r.error);
        return r;
    }
    r.ok = true;
    log(QStringLiteral("数据已经备份: ") + r.full_path);

    // An archive a broken run left behind goes in any case; network work is skipped offline
    // (and without a service address).
    const QString zip = QDir(job.folder).filePath(QLatin1String(k_upload_archive));
    // Removed before the online check, so a stale archive is deleted even when no upload follows.
    QFile::remove(zip);
    if (!job.service || !job.service->online())
        return r;
    if (progress)
        progress(QStringLiteral("正在上传备份数据"));
    QString error;
    if (!make_upload_archive(zip, r.full_path, &error)) {
        r.upload = UploadOutcome::failed;
        r.upload_message = QStringLiteral("错误:") + error;
    } else {
        // The upload names the data after the ".db" file's own name.
        const ServiceReply reply =
            upload_fulldata(*job.service, job.identity, zip, QFileInfo(r.full_path).fileName());
        r.upload = reply.ok() ? UploadOutcome::ok : UploadOutcome::failed;
        r.upload_message = reply.message;
    }
    QFile::remove(zip);
    if (r.upload == UploadOutcome::failed)
        log(QStringLiteral("备份上传失败: ") + r.upload_message);
    return r;
}

} // namespace yb
