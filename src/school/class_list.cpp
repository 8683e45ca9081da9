/*
 * Builds the class list's queries and reads and writes one class_setup row's name, teachers and
 * remark. The ListQuery values are returned unrun for a grid to load. The load and write functions
 * run at once through the given Sql.
 */
#include "class_list.h"

#include <QSqlQuery>

namespace yb {

ListQuery class_overview_query() {
    return {QStringLiteral("select * from class_setup"), {}};
}

ListQuery class_roster_query(const QString& cname) {
    // The class name is bound as :A rather than pasted into the text, so names with quotes need no
    // escaping.
    return {QStringLiteral("select * from child_baseinfo where class_name=:A"),
            {{QStringLiteral("A"), cname}}};
}

std::optional<ClassTeachers> load_class_teachers(Sql& sql, int id) {
    QSqlQuery q =
        sql.query(QStringLiteral("select * from class_setup where id=:A"), {{QStringLiteral("A"), id}});
    // A failed query and an id with no row both give nullopt, and callers cannot tell them apart.
    if (!sql.ok() || !q.next())
        return std::nullopt;
    return ClassTeachers{
        id, q.value(QStringLiteral("cname")).toString(), q.value(QStringLiteral("maintech")).toString(),
        q.value(QStringLiteral("othertech")).toString(), q.value(QStringLiteral("remark")).toString()};
}

bool write_class_teachers(Sql& sql, const ClassTeachers& t) {
    return sql.run(
        QStringLiteral("update class_setup set cname=:A, maintech=:B, othertech=:C, remark=:D where id=:E"),
        {{QStringLiteral("A"), t.cname},
         {QStringLiteral("B"), t.maintech},
         {QStringLiteral("C"), t.othertech},
         {QStringLiteral("D"), t.remark},
         {QStringLiteral("E"), t.id}});
}

} // namespace yb
