#pragma once

#include "sql.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace yb {

class Sql;
class TDM1;


/// Removes a menu with all its rows (header, placements, ingredients, summary) in one
/// transaction. False, with nothing removed and the error in sql.error(), on failure.
[[nodiscard]] bool delete_menu(Sql& sql, int sid);
/// The same for a menu template.
[[nodiscard]] bool delete_template(Sql& sql, int sid);
/// Removes ingredient rows that no longer belong to a placed dish of their menu.
[[nodiscard]] bool purge_orphan_menu_dishes(Sql& sql);
/// The same for one menu only: what the planner needs, at a cost that does not grow with the
/// number of stored menus.
[[nodiscard]] bool purge_orphan_menu_dishes(Sql& sql, int sid);
[[nodiscard]] bool purge_orphan_template_dishes(Sql& sql);

/// What a new menu is made from.
struct NewMenu {
    QString name; ///< description "说明"
    QString dris; ///< reference row name
    QDate monday;
    int source_sid = 0; ///< a menu or template to copy, 0 for none
    bool source_is_template = false;
};

/// Creates a menu in one transaction: a new number, the header from the source (template,
/// copied menu or the school settings), the copied placements and ingredients under the new
/// number with the new Monday. Returns the new number, or 0 with `error` set ("发生错误:" +
/// the database's text) after rolling back.
int create_menu(TDM1& dm, const NewMenu& m, QString* error);

/// Whether a menu for that Monday exists already.
bool menu_exists_for(Sql& sql, const QDate& monday);

/// The menus of the menu list planned between two dates, newest first.
ListQuery menu_list_query(const QDate& from, const QDate& to);
/// Records who changed a menu last.
[[nodiscard]] bool set_menu_maker(Sql& sql, int sid, const QString& maker);
/// Marks a menu as designed completely ("是").
[[nodiscard]] bool set_menu_finished(Sql& sql, int sid);

/// What the planner shows of a menu's header.
struct MenuHeader {
    QDate sdate;
    QString dris;
    int engstand = 100;
    QString foodkind;
    QHash<QString, int> flags; ///< meal code (m1 …) → 1 when served
};
/// The header of menu `sid`; none when it does not exist or cannot be read.
std::optional<MenuHeader> read_menu_header(Sql& sql, int sid);
/// The placements of one meal of one weekday.
ListQuery meal_placements_query(int sid, const QString& meal, int weekday);

/// The names of the reference rows a new menu may name, newest first: the school's own rows
/// only (sex "-"), or every row.
QStringList menu_reference_rows(Sql& sql, bool school_only);

} // namespace yb
