/*
 * Reads and edits GBK-encoded INI files one line at a time, with no state kept between calls.
 * read_lines decodes the whole file and normalises line ends, section_of and key_matches classify
 * each line, and save writes the whole list back through QSaveFile with CR LF ends. IniFile::read
 * scans for the first matching key inside a matching section. IniFile::write rescans the file and
 * either rewrites the value in place or inserts a new entry after the section's last non-empty
 * line, then saves. Every call rereads the file from disk. new_config_lines and ensure_config_file
 * build the first config.ini in a single write.
 */
#include "ini_file.h"

#include "gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace yb {

namespace {

// An unreadable file gives an empty list, so read sees every key as missing and write starts a new
// file. CR LF is replaced before a lone CR so that "a\r\nb" becomes two lines, not three. The
// empty element left by a final newline is dropped so that a save does not add a blank line on
// each round trip.
QStringList read_lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = from_gbk(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Section name of a "[name]" line, or a null string for any other line.
QString section_of(const QString& line) {
    // Trimming first means "  [ base ]  " is accepted, and the inner name is trimmed again to give
    // "base". A null return, not merely an empty one, is what marks a line that is not a header.
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

// Compares the trimmed text before the first '=' with key, ignoring case. When value is non-null
// it also stores the trimmed text after '=' with one pair of matching outer quotes removed, so key
// = "a b" yields a b. A line without '=' never matches, so blank lines are skipped.
bool key_matches(const QString& line, const QString& key, QString* value) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                              (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves the previous file intact. Every line, including the last, ends with CR LF.
bool save(const QString& path, const QStringList& lines, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QByteArray bytes;
    for (const QString& l : lines) {
        bytes += to_gbk(l);
        bytes += "\r\n";
    }
    f.write(bytes);
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace

bool IniFile::exists() const {
    return QFileInfo::exists(m_path);
}

// The flag is reset at every header, so a second header with the same name is searched as well.
// The first match in file order wins. Keys above the first header are never read.
QString IniFile::read(const QString& section, const QString& key, const QString& fallback) const {
    bool in_section = false;
    for (const QString& line : read_lines(m_path)) {
        const QString s = section_of(line);
        if (!s.isNull()) {
            in_section = s.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (in_section && key_matches(line, key, &value))
            return value;
    }
    return fallback;
}

// One pass over the first matching section. Example: with lines [a], x=1, blank, [b], writing
// a/y=2 sets insert_at to 2 after x=1, stops at [b], and inserts y=2 at index 2, ahead of the
// blank line. When the section is missing, a new header and the entry are appended at the end of
// the file.
bool IniFile::write(const QString& section, const QString& key, const QString& value, QString* error) const {
    QStringList lines = read_lines(m_path);
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype section_line = -1;
    qsizetype insert_at = -1; // after the last non-empty line of the section
    bool in_section = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString s = section_of(lines[i]);
        if (!s.isNull()) {
            // Only the first matching section is ever edited; a later header with the same name is
            // not reached.
            if (in_section)
                break; // left our section without finding the key
            in_section = s.compare(section, Qt::CaseInsensitive) == 0;
            if (in_section) {
                section_line = i;
                insert_at = i + 1;
            }
            continue;
        }
        if (!in_section)
            continue;
        if (key_matches(lines[i], key, nullptr)) {
            // The key keeps the spelling it has in the file; only the value changes.
            lines[i] = lines[i].left(lines[i].indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value;
            return save(m_path, lines, error);
        }
        // Tracks the end of the section's content so that a new key goes before the blank lines
        // that separate sections.
        if (!lines[i].trimmed().isEmpty())
            insert_at = i + 1;
    }
    if (section_line < 0) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    } else {
        lines.insert(insert_at, entry);
    }
    return save(m_path, lines, error);
}

bool IniFile::write_lines(const QStringList& lines, QString* error) const {
    return save(m_path, lines, error);
}

} // namespace yb

namespace yb {

QStringList new_config_lines(const QString& version, const QString& date) {
    return {QStringLiteral("[version]"),
            QStringLiteral("version=") + version,
            QStringLiteral("[secret]"),
            QStringLiteral("username="),
            QStringLiteral("password="),
            QStringLiteral("record_pass=0"),
            QStringLiteral("[base]"),
            QStringLiteral("food_nutr=") + date,
            QStringLiteral("city=") + date,
            QStringLiteral("area=") + date,
            QStringLiteral("street=") + date,
            QStringLiteral("food_nutr=") + date,
            QStringLiteral("allow_upload_food_paper=false"),
            QStringLiteral("allow_heath_work=false")};
}

// Returns true without touching an existing file, even one that lacks these keys. A new file is
// written whole.
bool ensure_config_file(const QString& path, const QString& version, const QString& date) {
    IniFile ini(path);
    if (ini.exists())
        return true;
    return ini.write_lines(new_config_lines(version, date));
}

} // namespace yb
