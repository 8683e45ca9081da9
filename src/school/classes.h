#pragma once

#include "school_settings.h"
#include "sql.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace yb {

class Sql;


/// A row of class_setup as the class editor edits it.
struct ClassRow {
    int id = 0; ///< 0: a new class
    int idx = 1;
    QString cname;
    QString level;
    QString f_cname;
    bool isfirst = false;
};

/// What the class had when the editor opened (its name and number are kept to tell a changed
/// class from another one).
struct ClassIdentity {
    QString cname;
    int idx = 0;
};

/// The levels offered by the class editor and the picker's filter, youngest first.
const QStringList& class_levels();
/// The successor of a graduating class.
inline const QString k_graduating = QStringLiteral("毕业离园");

/// The smallest class number of 1 to 100 not in use (1 when all are used).
int smallest_free_class_number(Sql& sql);
/// Every class name in class order: the editor's successor choice (followed by k_graduating).
QStringList class_names(Sql& sql);
/// The class list of the settings' class page, in class order.
ListQuery class_list_query();
/// A class's name and level, for the class picker.
struct ClassLevel {
    QString name;
    QString level;
};
/// Every class with its level, in the order the classes were made.
QList<ClassLevel> classes_with_levels(Sql& sql);
/// The class of that id; nothing when it is gone.
std::optional<ClassRow> load_class(Sql& sql, int id);

/// Refuses a name or number already taken by another class: "准备建立的班级已经存在了" for a
/// new class, "修改后的班级已经存在了" for an edited one (`original` set). ok when it is free.
SaveResult check_class_unique(Sql& sql, const ClassRow& row, const std::optional<ClassIdentity>& original);
/// Inserts (id 0) or updates the class; isvirtal is always "否". Children and other classes
/// keep the names they carry. An error gives "发生错误！".
SaveResult write_class(Sql& sql, const ClassRow& row);

/// The confirmation asked before a class is deleted.
QString class_delete_question(const QString& cname);
/// Deletes the class row; its children keep the class name.
[[nodiscard]] bool delete_class(Sql& sql, int id);

} // namespace yb
