/*
 * Reads and writes the class_setup table for the class windows: the fixed level list, the next
 * free class number, name lists, loading one row, a uniqueness check, insert or update, and
 * delete. The list readers stop at the first failed query and return what they had, so a database
 * error gives an empty or partial list, not an error. The yes/no column isfirst is stored as the
 * texts 是 and 否.
 */
#include "classes.h"

#include "sql.h"

#include <QSet>
#include <QSqlRecord>

namespace yb {

const QStringList& class_levels() {
    // A function-local static builds the list once, on first call, and every caller shares that
    // one instance.
    static const QStringList l{QStringLiteral("托班"), QStringLiteral("小班"), QStringLiteral("中班"),
                               QStringLiteral("大班"), QStringLiteral("学前班")};
    return l;
}

// Returns the lowest unused number in 1..100; with 1, 2 and 4 used it returns 3. When all are
// taken it returns 1 even though 1 is used, which keeps ClassEditor's index n-1 within its 100
// items.
int smallest_free_class_number(Sql& sql) {
    QSet<int> used;
    QSqlQuery q = sql.query(QStringLiteral("select idx from class_setup"));
    while (sql.ok() && q.next())
        used.insert(q.value(0).toInt());
    for (int n = 1; n <= 100; ++n)
        if (!used.contains(n))
            return n;
    return 1;
}

QStringList class_names(Sql& sql) {
    QStringList names;
    // Ordered by class number, so the editor's successor choices follow class order.
    QSqlQuery q = sql.query(QStringLiteral("select cname from class_setup order by idx asc"));
    while (sql.ok() && q.next())
        names << q.value(0).toString();
    return names;
}

ListQuery class_list_query() {
    return {QStringLiteral("select * from class_setup order by idx asc"), {}};
}

QList<ClassLevel> classes_with_levels(Sql& sql) {
    QList<ClassLevel> out;
    // Ordered by id, the order classes were created in, unlike the idx order of the other lists.
    QSqlQuery q = sql.query(QStringLiteral("select  * from class_setup  order by id"));
    while (sql.ok() && q.next())
        out << ClassLevel{q.value(QStringLiteral("cname")).toString(), q.value(QStringLiteral("level")).toString()};
    return out;
}

std::optional<ClassRow> load_class(Sql& sql, int id) {
    QSqlQuery q =
        sql.query(QStringLiteral("select * from class_setup where id=:A"), {{QStringLiteral("A"), id}});
    if (!sql.ok() || !q.next())
        return std::nullopt;
    ClassRow r;
    r.id = id;
    r.idx = q.value(QStringLiteral("idx")).toInt();
    r.cname = q.value(QStringLiteral("cname")).toString();
    r.level = q.value(QStringLiteral("level")).toString();
    r.f_cname = q.value(QStringLiteral("F_cname")).toString();
    // Any stored text other than 是, including null, reads as not the first class.
    r.isfirst = q.value(QStringLiteral("isfirst")).toString() == QStringLiteral("是");
    return r;
}

// The query matches rows with the same name or the same number, so either kind of clash is caught.
SaveResult check_class_unique(Sql& sql, const ClassRow& row, const std::optional<ClassIdentity>& original) {
    QSqlQuery q = sql.query(QStringLiteral("select * from class_setup where cname=:A  or idx=:B "),
                            {{QStringLiteral("A"), row.cname}, {QStringLiteral("B"), row.idx}});
    if (!sql.ok())
        return {false, QStringLiteral("发生错误！")};
    // Every row found is looked at, not only the first: an edited class that takes another
    // class's number may find its own row first, and must still be refused.
    while (q.next()) {
        // With no original, this is a new class and any matching row is a clash.
        if (!original)
            return {false, QStringLiteral("准备建立的班级已经存在了")};
        // A row is the class's own only when both its name and number equal the original ones.
        // Editing class "A" number 3 to number 5 while "B" holds 5 finds A, which passes, and B,
        // which is refused.
        if (q.value(QStringLiteral("cname")).toString() != original->cname ||
            q.value(QStringLiteral("idx")).toInt() != original->idx)
            return {false, QStringLiteral("修改后的班级已经存在了")};
    }
    return {true, {}};
}

SaveResult write_class(Sql& sql, const ClassRow& row) {
    const Binds binds{{QStringLiteral("cname"), row.cname},
                      {QStringLiteral("idx"), row.idx},
                      {QStringLiteral("level"), row.level},
                      {QStringLiteral("F_cname"), row.f_cname},
                      {QStringLiteral("isfirst"), row.isfirst ? QStringLiteral("是") : QStringLiteral("否")},
                      {QStringLiteral("isvirtal"), QStringLiteral("否")}};
    const QString set = QStringLiteral("cname=:cname, idx=:idx, level=:level, F_cname=:F_cname, "
                                       "isfirst=:isfirst, isvirtal=:isvirtal");
    bool ok = false;
    // An id of 0 marks a class not yet stored, which ClassEditor sends for an add.
    if (row.id == 0) {
        ok = sql.run(QStringLiteral("insert into class_setup set ") + set, binds);
    } else {
        Binds b = binds;
        // The id is bound only for the update, since the insert text has no :id placeholder.
        b.push_back({QStringLiteral("id"), row.id});
        ok = sql.run(QStringLiteral("update class_setup set ") + set + QStringLiteral(" where id=:id"), b);
    }
    return ok ? SaveResult{true, {}} : SaveResult{false, QStringLiteral("发生错误！")};
}

// Builds the confirmation text for remove; the class name is placed directly before the fixed
// question.
QString class_delete_question(const QString& cname) {
    return QStringLiteral("确认删除 ") + cname +
           QStringLiteral("当前的班级 ? (强烈建议不要删除,除非是在测试阶段).");
}

// A delete that matches no row still returns whatever sql.run reports for the statement.
bool delete_class(Sql& sql, int id) {
    return sql.run(QStringLiteral("delete from class_setup where id=:A"), {{QStringLiteral("A"), id}});
}

} // namespace yb
