/*
 * Finds the shipped data folder and brings the home's copies of the shipped templates up to date.
 * install_shipped_files walks the source tree and compares SHA-256 hashes of each shipped file
 * with the home's copy and with the hashes listed in the home's manifest or in the shipped
 * released list. From that it copies, replaces, only records, or writes NAME.new beside an edited
 * copy. The manifest is rewritten only when one of its entries changed.
 */
#include "shipped_files.h"

#include "log.h"
#include "settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#ifndef YB_BUILD_DIR
// An empty build directory canonicalises to an empty path, so the build-tree branch is skipped and
// the installed layout is used.
#define YB_BUILD_DIR ""
#endif

namespace yb {

namespace {

const char* const k_manifest = "shipped_files.sha256";
const char* const k_released = "released.sha256";

// Gives an empty result for a missing or unreadable file, which never equals a real digest, so
// such a target or .new counts as different.
QByteArray file_hash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// "hash  relative path" per line, as sha256sum writes them; several hashes per path allowed.
QHash<QString, QSet<QByteArray>> read_hashes(const QString& path) {
    QHash<QString, QSet<QByteArray>> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        // A line with no two-space gap, or one that starts with the gap, is skipped. The path is
        // everything after the gap, so paths with spaces survive.
        const qsizetype gap = line.indexOf("  ");
        if (gap <= 0)
            continue;
        out[QString::fromUtf8(line.mid(gap + 2))].insert(line.left(gap));
    }
    return out;
}

bool copy_over(const QString& from, const QString& to) {
    QFile in(from);
    // QSaveFile writes to a temporary file and renames it on commit, so a failed copy leaves the
    // old target untouched.
    QSaveFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(in.readAll()) < 0)
        return false;
    if (!out.commit())
        return false;
    // Applied after the commit: owner read-write, group and others read-only, whatever mode the
    // source had.
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

} // namespace

QString shipped_data_folder() {
    const QString program = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    const QString build = QDir(QStringLiteral(YB_BUILD_DIR)).canonicalPath();
    // A program in its build tree uses the build's copy; an installed one the share folder
    // beside its bin folder, wherever the installation was put. The source tree is never read.
    if (!build.isEmpty() && (program == build || program.startsWith(build + QLatin1Char('/'))))
        return build + QStringLiteral("/share/yumbrel");
    return QDir::cleanPath(program + QStringLiteral("/../share/yumbrel"));
}

QString data_folder_problem(const QString& folder) {
    if (QFileInfo(folder + QStringLiteral("/templates")).isDir())
        return {};
    return QStringLiteral("找不到程序的数据文件夹 ") + QDir::toNativeSeparators(folder) +
           QStringLiteral(" (报表模板和图片应在其中的 templates 文件夹里)。程序没有安装完整，请重新安装。");
}

QString shipped_templates_folder() {
    const QString folder = shipped_data_folder();
    return data_folder_problem(folder).isEmpty() ? folder + QStringLiteral("/templates") : QString();
}

ShippedFiles install_shipped_files(const QString& home, const QString& source) {
    ShippedFiles r;
    if (source.isEmpty())
        return r;
    const QDir from(source);
    const QDir to(home);
    // Both tables are empty when their file is missing, so only an exact match with the shipped
    // file then counts as unedited.
    const QHash<QString, QSet<QByteArray>> released = read_hashes(from.filePath(QLatin1String(k_released)));
    QHash<QString, QSet<QByteArray>> manifest = read_hashes(to.filePath(QLatin1String(k_manifest)));
    const QString log = log_path(home);
    bool changed = false;

    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = from.relativeFilePath(file);
        if (relative == QLatin1String("README.md") || relative == QLatin1String(k_released))
            continue;
        const QByteArray shipped = file_hash(file);
        const QString target = to.filePath(relative);
        // Creates the subfolders that a nested relative path needs before copy_over writes into
        // them.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFileInfo::exists(target)) {
            if (copy_over(file, target)) {
                r.copied << relative;
                manifest[relative] = {shipped};
                changed = true;
            }
            continue;
        }
        const QByteArray present = file_hash(target);
        // Identical content is only recorded, so a matching copy becomes one a later release may
        // replace.
        if (present == shipped) {
            if (!manifest.value(relative).contains(shipped)) {
                manifest[relative] = {shipped};
                changed = true;
            }
            continue;
        }
        // The home copy counts as unedited when its hash was installed here before or appears in
        // an earlier release.
        const bool ours =
            manifest.value(relative).contains(present) || released.value(relative).contains(present);
        if (ours) {
            if (copy_over(file, target)) {
                r.updated << relative;
                manifest[relative] = {shipped};
                changed = true;
                append_log(log, QStringLiteral("报表模板已更新: ") + relative);
            }
            continue;
        }
        // The user's own version: never overwritten. The new one waits beside it.
        const QString beside = target + QStringLiteral(".new");
        // The .new is written only when it differs from the shipped file, so repeated starts
        // neither rewrite it nor log again. The manifest keeps its older entry.
        if (file_hash(beside) != shipped && copy_over(file, beside)) {
            r.kept << relative;
            append_log(log, QStringLiteral("报表模板 ") + relative +
                                QStringLiteral(" 已被修改, 保留原文件; 新版本保存为 ") + relative +
                                QStringLiteral(".new"));
        }
    }
    if (changed) {
        QSaveFile m(to.filePath(QLatin1String(k_manifest)));
        if (m.open(QIODevice::WriteOnly)) {
            // Names are sorted for a stable file. A path loaded with several hashes gets one
            // sha256sum-style line per hash.
            QStringList names = manifest.keys();
            names.sort();
            for (const QString& name : names)
                for (const QByteArray& h : manifest.value(name))
                    m.write(h + "  " + name.toUtf8() + '\n');
            if (!m.commit())
                append_log(log, QStringLiteral("无法写入 ") + QLatin1String(k_manifest));
        }
    }
    return r;
}

} // namespace yb
