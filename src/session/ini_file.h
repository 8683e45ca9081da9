#pragma once

#include <QString>
#include <QStringList>

namespace yb {

/// A Windows-style INI file in GBK, read and written key by key. Every call opens, reads
/// (and writes) and closes the file, so no handle stays open and other writers are seen.
/// Section and key names compare without regard to case; a key that occurs twice reads as
/// its first occurrence; lines the program does not touch are kept as they are.
class IniFile {
public:
    explicit IniFile(QString path)
        : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }
    bool exists() const;

    /// The value of `key` in `section`, trimmed; `fallback` when the file, the section or the
    /// key is missing.
    QString read(const QString& section, const QString& key, const QString& fallback = {}) const;

    /// Writes `key`=`value`, creating the file, the section and the key as needed.
    /// Returns false (with `error` set) when the file cannot be written.
    bool write(const QString& section, const QString& key, const QString& value,
               QString* error = nullptr) const;

    /// Writes `lines` as the whole file (CR LF line ends, GBK). Used to create a file in one piece.
    bool write_lines(const QStringList& lines, QString* error = nullptr) const;

private:
    QString m_path;
};

} // namespace yb

namespace yb {

/// The fourteen lines config.ini is created with (version V, date D as yyyy-MM-dd).
QStringList new_config_lines(const QString& version, const QString& date);

/// Creates config.ini at `path` in one piece when it does not exist. True when the file
/// exists afterwards.
bool ensure_config_file(const QString& path, const QString& version, const QString& date);

} // namespace yb
