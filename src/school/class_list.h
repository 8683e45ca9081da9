#pragma once

#include "sql.h"

#include <QString>

#include <optional>

namespace yb {

/// A class's teachers and remark as the class list's editor edits them.
struct ClassTeachers {
    int id = 0;
    QString cname;
    QString maintech;
    QString othertech;
    QString remark;
};

/// The class list "班级一览": every class.
ListQuery class_overview_query();
/// The roster of one class.
ListQuery class_roster_query(const QString& cname);

std::optional<ClassTeachers> load_class_teachers(Sql& sql, int id);
/// Writes the name, the teachers and the remark to the class's row.
[[nodiscard]] bool write_class_teachers(Sql& sql, const ClassTeachers& t);

} // namespace yb
