#pragma once

#include <QDate>
#include <QString>

namespace yb {

class Sql;
class TDM1;

/// Removes a menu with all its rows (header, placements, ingredients, summary).
void delete_menu(Sql& sql, int sid);
/// The same for a menu template.
void delete_template(Sql& sql, int sid);
/// Removes ingredient rows that no longer belong to a placed dish of their menu.
void purge_orphan_menu_dishes(Sql& sql);
/// The same for one menu only: what the planner needs, at a cost that does not grow with the
/// number of stored menus.
void purge_orphan_menu_dishes(Sql& sql, int sid);
void purge_orphan_template_dishes(Sql& sql);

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

} // namespace yb
