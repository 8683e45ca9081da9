#pragma once

#include <QString>

namespace yb {

class Sql;

/// Menu templates are menus kept in the `public_` twin tables: imported from menu files
/// (numbered from 500000 up) or received from the platform (under the platform's numbers).

/// The number of the next imported template: 500000 for the first, one above the highest
/// imported one afterwards. -1 on a database error (see sql.error()).
qint64 next_template_number(Sql& sql);

/// What storing a template did.
struct StoreResult {
    bool ok = false;
    QString message; ///< "出现错误:" + the database's text, or what is wrong with the text
};

/// Stores the template `n` from a menu file's JSON text in one transaction: whatever was stored
/// under `n` before is replaced as a whole, then the header (with `engk` from the summary), the
/// placements, their ingredients and the summary. The file's "sid" members are not read. An
/// empty value of a number or date column is stored as NULL, or as the column's default where
/// it cannot be NULL. Refuses a text that is not JSON, lacks one of the arrays "main", "da",
/// "jb", "dris" or does not hold exactly one "main" row. Nothing is stored on failure.
[[nodiscard]] StoreResult store_template(Sql& sql, int n, const QString& text);

/// What the platform says about one of its templates.
struct PlatformTemplate {
    QString name; ///< replaces the file's "name" when not empty
    QString tags; ///< `remarks`
    QString price;
    QString category; ///< `cat`
    QString energy;   ///< `engk`; empty for none
    QString standard;
    QString age;
};

/// Stores a template received from the platform under its number `n`, with the platform's
/// values in the header. Meant to run inside the caller's transaction (the template refresh
/// stores many): on failure only this template's statements are undone, and the caller decides.
[[nodiscard]] StoreResult store_platform_template(Sql& sql, int n, const QString& text,
                                                  const PlatformTemplate& about);

/// Removes ingredient rows of template `sid` that belong to none of its placements: the purge
/// after an import, at a cost that does not grow with the number of stored templates.
[[nodiscard]] bool purge_orphan_template_dishes(Sql& sql, int sid);

/// The purge the template list runs when it opens: first a look for orphan ingredient rows that
/// takes no locks, then purge_orphan_template_dishes only when there are any (rarely: storing and
/// deleting a template leave none): a third of the cost with many stored templates.
[[nodiscard]] bool purge_orphan_template_dishes_if_any(Sql& sql);

/// What importing a menu file did.
struct ImportResult {
    int sid = 0;     ///< the new template's number, 0 when nothing was stored
    QString message; ///< why not, for the user
    QString path;    ///< the file read (with the ".cu" rule applied)
};

/// Imports the menu file `name` as a new template: the ".cu" rule, the file read with the
/// password, the next template number, store_template, the purge of that template's orphans.
[[nodiscard]] ImportResult import_menu_file(Sql& sql, const QString& name, const QString& password);

} // namespace yb
