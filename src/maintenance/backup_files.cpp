/*
 * Names, recognises and prunes backup files. backup_base_name and free_backup_base build names
 * from the time of the run plus an optional "(n)" copy number. backup_pattern recognises those
 * same names for is_backup_file_name and prune_backups. prune_backups reads the time and copy
 * number back out of each name and ranks the files by them. backup_header builds the first line of
 * each file from the MAC and the version mark.
 */
#include "backup_files.h"

#include "schema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace yb {

namespace {

// Groups: 1–3 the date, 4–5 the hour and minute in one or two digits, 6 the optional copy number,
// 7 the extension. The pattern is static, so it is compiled once.
const QRegularExpression& backup_pattern() {
    static const QRegularExpression re(
        QStringLiteral(R"(^backup-(\d{4})-(\d{2})-(\d{2})-(\d{1,2})-(\d{1,2})(?:\((\d+)\))?\.(db|dat)$)"));
    return re;
}

} // namespace

// Plain concatenation, so program_folder must end with its separator.
QString backup_folder(const QString& program_folder) {
    return program_folder + QStringLiteral("backup");
}

QString backup_version_mark() {
    return QStringLiteral("database version:") + QString::fromLatin1(k_db_version);
}

QByteArray backup_header(const QString& local_mac) {
    return (QStringLiteral("--") + local_mac + QStringLiteral("--") + backup_version_mark() +
            QStringLiteral("--;\r\n"))
        .toUtf8();
}

// Hour and minute are unpadded, so a run at 9:07 ends in "-9-7".
QString backup_base_name(const QDateTime& t) {
    return QStringLiteral("backup-") + t.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('-') +
           QString::number(t.time().hour()) + QLatin1Char('-') + QString::number(t.time().minute());
}

QString free_backup_base(const QString& folder, const QDateTime& t) {
    const QString base = backup_base_name(t);
    const QDir dir(folder);
    QString name = base;
    // Copies start at 2. Both extensions are checked, so a ".db" and its ".dat" always share one
    // free name.
    for (int copy = 2; dir.exists(name + QStringLiteral(".db")) || dir.exists(name + QStringLiteral(".dat"));
         ++copy)
        name = base + QStringLiteral("(%1)").arg(copy);
    return name;
}

bool is_backup_file_name(const QString& file_name) {
    return backup_pattern().match(file_name).hasMatch();
}

QStringList prune_backups(const QString& folder, int keep, QString* error) {
    struct Entry {
        QString name;
        QDateTime time;
        int copy;
    };
    QStringList deleted;
    const QDir dir(folder);
    for (const QString& ext : {QStringLiteral("db"), QStringLiteral("dat")}) {
        QList<Entry> entries;
        for (const QString& name : dir.entryList(QDir::Files)) {
            const QRegularExpressionMatch m = backup_pattern().match(name);
            if (!m.hasMatch() || m.captured(7) != ext)
                continue;
            // A name whose digits form no valid time, such as month 13, is skipped and therefore
            // never deleted.
            const QDateTime t(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                              QTime(m.captured(4).toInt(), m.captured(5).toInt()));
            if (!t.isValid())
                continue;
            // A name with no copy number counts as copy 1, so it ranks as older than "(2)" of the
            // same minute.
            entries.append({name, t, m.captured(6).isEmpty() ? 1 : m.captured(6).toInt()});
        }
        // Newest first.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.time != b.time ? a.time > b.time : a.copy > b.copy;
        });
        // With keep at 0, every matching file of the kind is deleted. Deletion goes on past a
        // failure, and only the first failing path is kept in error.
        for (qsizetype i = keep; i < entries.size(); ++i) {
            const QString path = dir.filePath(entries[i].name);
            if (QFile::remove(path))
                deleted << path;
            else if (error && error->isEmpty())
                *error = QStringLiteral("无法删除 ") + path;
        }
    }
    return deleted;
}

} // namespace yb
