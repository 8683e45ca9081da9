#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace yb {

class Sql;
class TDM1;

/// Menu files (".cu"): one menu as a ZIP archive holding the single entry "food.json", Deflate
/// compressed and encrypted with the traditional PKWARE cipher under the setting
/// `menu_file_password`. The entry is the menu's four tables as JSON text in GBK.

/// The filter of the file dialogs.
QString menu_file_filter();
/// The password menu files are written and read with (the session's setting).
QString menu_file_password(const TDM1& dm);
/// `name` with ".cu" appended unless its last three characters are ".cu" in any letter case.
QString cu_file_name(const QString& name);

/// What a menu file routine did: the text to show when it failed.
struct MenuFileResult {
    bool ok = false;
    QString message; ///< why it failed, for the user
    QString path;    ///< the file written or read (with the ".cu" rule applied)
    QString detail;  ///< the system's own words about a file error, for the log
};

/// The entry's JSON text for menu `sid`: { "main": M,"dris": D, "da":A ,"jb":B } with the rows
/// of the four tables in column order, every value a JSON string. Nothing, with `error` set,
/// when the menu does not exist, a table holds more rows than a file carries (10 headers and
/// summaries, 10000 placements and ingredient rows) or a statement fails.
std::optional<QString> menu_file_json(Sql& sql, int sid, QString* error);

/// The JSON text as GBK bytes; characters GBK lacks are written as JSON escapes (\uXXXX, a
/// surrogate pair above U+FFFF), which only occur inside strings, so any JSON reader gets them back.
QByteArray menu_json_to_gbk(const QString& json);

/// The archive bytes holding `entry` as "food.json". Nothing, with `error` set, when libzip fails.
std::optional<QByteArray> make_menu_archive(const QByteArray& entry, const QString& password, QString* error);

/// The whole menu file of menu `sid` in memory (what an upload sends).
std::optional<QByteArray> menu_file_bytes(Sql& sql, int sid, const QString& password, QString* error);

/// Writes the menu file of menu `sid` to `file` (".cu" rule applied), replacing an existing file
/// only once the new one is complete: a failure leaves an existing file as it was. Asks nothing;
/// callers check for an existing file first.
MenuFileResult export_menu_file(Sql& sql, int sid, const QString& file, const QString& password);

/// Reads the entry "food.json" of the menu file `path` (no ".cu" rule here) and decodes it from
/// GBK. The entry is read completely, so that its CRC is checked: a wrong password that passes
/// the cipher's one-byte check still fails. `ok` false with the message for the user otherwise.
struct MenuFileText {
    bool ok = false;
    QString text;
    QString message;
};
MenuFileText read_menu_file(const QString& path, const QString& password);

} // namespace yb
