/*
 * Yearly class promotion. last_promotion_date reads the stored date from class_info, and
 * promotion_refusal allows one promotion per calendar year unless forced. promote_classes runs in
 * one transaction. It checks every successor exists, then records each class's members. Children
 * of classes whose successor is k_graduating are copied to child_baseinfo_leave and deleted. The
 * others move one step in batched updates, and today is stored as the new promotion date.
 */
#include "promotion.h"

#include "children.h"
#include "classes.h"
#include "clock.h"
#include "sql.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace yb {

namespace {

// Caps the bound ids per update: a class of 1,200 children takes three statements of 500, 500 and
// 200.
constexpr int k_ids_per_statement = 500;

struct ClassStep {
    QString cname;
    QString successor;
};

} // namespace

// Only the first class_info row is read. A query error, no row or an invalid date gives nothing.
std::optional<QDate> last_promotion_date(Sql& sql) {
    QSqlQuery q = sql.query(QStringLiteral("select * from class_info "));
    if (!sql.ok() || !q.next())
        return std::nullopt;
    const QDate d = q.value(QStringLiteral("start_date_a")).toDate();
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString promotion_date_text(const std::optional<QDate>& last) {
    return last ? date_text(*last) : QStringLiteral("---");
}

// An empty result means allowed. The refusal comes only when a last date exists in the same
// calendar year as today and force is off.
QString promotion_refusal(const std::optional<QDate>& last, const QDate& today, bool force) {
    if (force || !last || last->year() != today.year())
        return {};
    return QStringLiteral("上次升级日期的 [年度 ") + QString::number(last->year()) +
           QStringLiteral("]  和 当前日期 [年度: ") + QString::number(today.year()) +
           QStringLiteral("]  一致，同一个年度内不允许进行2次升级.");
}

QString promotion_question(const std::optional<QDate>& last) {
    return QStringLiteral("是否确认进行升级操作 最近操作日期是 ") + promotion_date_text(last) +
           QStringLiteral("?");
}

PromotionResult promote_classes(Sql& sql, const QDate& today) {
    PromotionResult r;
    // Clears graduated and moves so a failed result carries only the error text. Returning skips
    // the commit.
    auto failed = [&] {
        r.outcome = PromotionResult::Outcome::failed;
        r.message = sql.error();
        r.graduated = 0;
        r.moves.clear();
        return r;
    };
    Transaction t(sql);
    if (!t.ok())
        return failed();

    // The classes that move up, in class order; each successor must be a class.
    QList<ClassStep> steps;
    QSet<QString> names;
    {
        // names gets every class, while steps skips classes whose successor is k_graduating, since
        // those children leave instead of moving.
        QSqlQuery q = sql.query(QStringLiteral("select cname, F_cname from class_setup order by idx "));
        if (!sql.ok())
            return failed();
        while (q.next()) {
            names.insert(q.value(0).toString());
            if (q.value(1).toString() != k_graduating)
                steps << ClassStep{q.value(0).toString(), q.value(1).toString()};
        }
    }
    // Checked before any write, so a refusal changes nothing. The first bad class in class order
    // is named.
    for (const ClassStep& s : std::as_const(steps)) {
        if (!names.contains(s.successor)) {
            r.outcome = PromotionResult::Outcome::refused;
            r.message = QStringLiteral("班级 [") + s.cname + QStringLiteral("] 的升级后班级 [") +
                        s.successor + QStringLiteral("] 不存在, 请先在 班级设置 中改正。");
            return r;
        }
    }

    // Who is in which class before anything moves: each child moves one step from there, so a
    // class emptied into a class not yet processed does not carry its children on.
    QHash<QString, QList<int>> members;
    {
        // "for update" locks the selected child rows for the rest of the transaction.
        QSqlQuery q = sql.query(QStringLiteral(
            "select ID, class_name from child_baseinfo where class_name in "
            "(select cname from class_setup where F_cname<>'毕业离园') order by ID for update"));
        if (!sql.ok())
            return failed();
        while (q.next())
            members[q.value(1).toString()] << q.value(0).toInt();
    }

    const QString columns = leaver_copy_columns();
    QSqlQuery graduates(sql.db());
    if (!sql.exec(graduates,
                  QStringLiteral("insert into  child_baseinfo_leave (") + columns +
                      QStringLiteral(", leavedate, leave_reason) select ") + columns +
                      QStringLiteral(", :D, '毕业离园' from child_baseinfo where class_name  in  "
                                     "(select cname from class_setup where F_cname='毕业离园')"),
                  {{QStringLiteral("D"), date_text(today)}}))
        return failed();
    // The insert's affected-row count is the number of graduates. The delete below then removes
    // them from child_baseinfo.
    r.graduated = graduates.numRowsAffected();
    if (!sql.run(QStringLiteral("delete from child_baseinfo where class_name  in  "
                                "(select cname from class_setup where F_cname='毕业离园')")))
        return failed();

    // Uses the snapshot ids, so a class with no children still adds a move with count 0.
    for (const ClassStep& s : std::as_const(steps)) {
        const QList<int> ids = members.value(s.cname);
        for (qsizetype start = 0; start < ids.size(); start += k_ids_per_statement) {
            Binds binds{{QStringLiteral("clse"), s.successor}};
            QString list;
            for (qsizetype i = start; i < qMin(ids.size(), start + k_ids_per_statement); ++i) {
                // Placeholders restart at I0 in each batch: the second batch of a class binds ids
                // 500–999 as I0..I499.
                const QString name = QStringLiteral("I%1").arg(i - start);
                list += (list.isEmpty() ? QStringLiteral(":") : QStringLiteral(", :")) + name;
                binds.push_back({name, ids[i]});
            }
            if (!sql.run(QStringLiteral(" update child_baseinfo set class_name=:clse where ID in (") + list +
                             QStringLiteral(")"),
                         binds))
                return failed();
        }
        r.moves << PromotionMove{s.cname, s.successor, int(ids.size())};
    }
    // Stores today as start_date_a for Y 0, the value last_promotion_date reads back.
    if (!sql.run(QStringLiteral("replace into class_info (Y,start_date_a) values (0,:D)"),
                 {{QStringLiteral("D"), date_text(today)}}))
        return failed();
    // A failed commit also goes through failed, so no success is reported.
    if (!t.commit())
        return failed();
    r.outcome = PromotionResult::Outcome::done;
    r.date = today;
    return r;
}

} // namespace yb
