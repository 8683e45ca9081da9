/*
 * Reads and writes weekly menus stored as a header in food_cookbook_main, placements in
 * food_cookbook_a, ingredients in food_cookbook_b and a summary in food_cookbook_dris, with
 * public_ tables holding templates in the same layout. Ingredient rows belong to a placement
 * through the pair (sid, bh), which the purge functions test and the copy in create_menu
 * preserves. Changes spanning several tables run inside one Transaction and commit only after
 * every statement succeeded. List helpers return a ListQuery (statement and binds) rather than
 * running it.
 */
#include "menu_model.h"

#include "clock.h"
#include "dm.h"
#include "meal_kind.h"
#include "sql.h"

#include <QSqlRecord>

namespace yb {

namespace {

// Runs each statement with :A bound to sid inside one transaction. The first failure returns
// before commit, so the later statements never run and nothing is committed.
bool run_for(Sql& sql, std::initializer_list<const char*> statements, int sid) {
    Transaction t(sql);
    if (!t.ok())
        return false;
    for (const char* s : statements)
        if (!sql.run(QString::fromUtf8(s), {{QStringLiteral("A"), sid}}))
            return false;
    return t.commit();
}

} // namespace

bool delete_menu(Sql& sql, int sid) {
    return run_for(sql,
                   {" delete from food_cookbook_main where sid=:A",
                    " delete from food_cookbook_a where sid=:A", " delete from food_cookbook_b where sid=:A",
                    " delete from food_cookbook_dris where sid=:A"},
                   sid);
}

bool delete_template(Sql& sql, int sid) {
    return run_for(sql,
                   {" delete from public_food_cookbook_main where sid=:A",
                    " delete from public_food_cookbook_a where sid=:A",
                    " delete from public_food_cookbook_b where sid=:A",
                    " delete from public_food_cookbook_dris where sid=:A"},
                   sid);
}

// Deletes every ingredient row whose (bh, sid) pair has no placement row in food_cookbook_a, using
// the aliased form of DELETE across the whole table.
bool purge_orphan_menu_dishes(Sql& sql) {
    return sql.run(QStringLiteral(" delete b from food_cookbook_b b "
                                  " WHERE NOT EXISTS ( "
                                  " select 1  from food_cookbook_a  a where  a.bh=b.bh and  a.sid=b.sid )"));
}

bool purge_orphan_menu_dishes(Sql& sql, int sid) {
    return sql.run(QStringLiteral(" delete b from food_cookbook_b b "
                                  " WHERE b.sid=:A AND NOT EXISTS ( "
                                  " select 1  from food_cookbook_a  a where  a.bh=b.bh and  a.sid=b.sid )"),
                   {{QStringLiteral("A"), sid}});
}

bool purge_orphan_template_dishes(Sql& sql) {
    return sql.run(
        QStringLiteral(" delete b  from public_food_cookbook_b b"
                       " WHERE NOT EXISTS ( "
                       " select 1 from  public_food_cookbook_a  a where a.bh=b.bh  and  a.sid=b.sid )"));
}

// True when any header row has exactly this start date. A database error also gives false.
bool menu_exists_for(Sql& sql, const QDate& monday) {
    QSqlQuery q = sql.query(QStringLiteral("select * from  food_cookbook_main where sdate=:A"),
                            {{QStringLiteral("A"), monday}});
    return sql.ok() && q.next();
}

// Both bounds are inclusive; sid desc lists menus of the same Monday with the higher number first.
ListQuery menu_list_query(const QDate& from, const QDate& to) {
    return {
        QStringLiteral(
            "select * from food_cookbook_main where sdate>=:A and sdate<=:b order by sdate desc,sid desc  "),
        {{QStringLiteral("A"), from}, {QStringLiteral("b"), to}}};
}

bool set_menu_maker(Sql& sql, int sid, const QString& maker) {
    return sql.run(QStringLiteral("update food_cookbook_main set maker=:A where sid=:B"),
                   {{QStringLiteral("A"), maker}, {QStringLiteral("B"), sid}});
}

bool set_menu_finished(Sql& sql, int sid) {
    return sql.run(QStringLiteral("update food_cookbook_main set isok='是' where sid=:A"),
                   {{QStringLiteral("A"), sid}});
}

// Fields are read by column name. Each meal kind's flag comes from the column named by its code,
// so a NULL flag reads as 0.
std::optional<MenuHeader> read_menu_header(Sql& sql, int sid) {
    QSqlQuery q = sql.query(QStringLiteral("select * from food_cookbook_main where sid=:A"),
                            {{QStringLiteral("A"), sid}});
    if (!sql.ok() || !q.next())
        return std::nullopt;
    const QSqlRecord r = q.record();
    MenuHeader h;
    h.sdate = r.value(QStringLiteral("sdate")).toDate();
    h.dris = r.value(QStringLiteral("DRIS")).toString();
    h.engstand = r.value(QStringLiteral("engstand")).toInt();
    h.foodkind = r.value(QStringLiteral("foodkind")).toString();
    for (const MealKind& m : meal_kinds())
        h.flags[QString::fromLatin1(m.code)] = r.value(QLatin1String(m.code)).toInt();
    return h;
}

ListQuery meal_placements_query(int sid, const QString& meal, int weekday) {
    return {QStringLiteral("select * from food_cookbook_a  where cat=:A and sid=:B and weekday=:C"),
            {{QStringLiteral("A"), meal}, {QStringLiteral("B"), sid}, {QStringLiteral("C"), weekday}}};
}

// On a database error the loop stops and the names read so far are returned, possibly none.
QStringList menu_reference_rows(Sql& sql, bool school_only) {
    QSqlQuery q =
        sql.query(school_only ? QStringLiteral("select called from dris_v2 where sex='-' order by sid desc ")
                              : QStringLiteral("select called from dris_v2 order by sid desc "));
    QStringList names;
    while (sql.ok() && q.next())
        names << q.value(0).toString();
    return names;
}

// error may be null; messages then go to a local string. Every failure after the transaction
// starts returns 0 before commit.
int create_menu(TDM1& dm, const NewMenu& m, QString* error) {
    QString scratch;
    if (!error)
        error = &scratch;
    Sql sql = dm.sql();
    Transaction t(sql);
    auto failed = [&] {
        *error = QStringLiteral("发生错误:") + sql.error();
        return 0; // rolled back by the transaction
    };
    if (!t.ok())
        return failed();
    // A negative number signals failure, and its text comes from dm.last_error rather than
    // sql.error().
    const qint64 sid = dm.next_number(QStringLiteral("food_paper_id"));
    if (sid < 0) {
        *error = QStringLiteral("发生错误:") + dm.last_error;
        return 0;
    }
    const bool copy = m.source_sid > 0;
    // Without a copy source, the header values come from the first row of school_config; with one,
    // they come from the source menu's or template's header row.
    const QString source = !copy ? QStringLiteral(" select * from school_config ")
                           : m.source_is_template
                               ? QStringLiteral(" select * from public_food_cookbook_main where sid=:A")
                               : QStringLiteral(" select * from food_cookbook_main where sid=:A");
    QSqlQuery q = copy ? sql.query(source, {{QStringLiteral("A"), m.source_sid}}) : sql.query(source);
    if (!sql.ok())
        return failed();
    // A missing row (a removed source, or an empty school_config) is an error too. The message
    // names source_sid, which is 0 when nothing was being copied.
    if (!q.next()) {
        *error = QStringLiteral("发生错误:") + QStringLiteral("找不到复制来源 %1").arg(m.source_sid);
        return 0;
    }
    const QSqlRecord src = q.record();
    // qRound rounds to the nearest whole number with halves away from zero: 22.5 becomes 23, 7.4
    // becomes 7.
    auto whole = [&](const char* column) { return qRound(src.value(QLatin1String(column)).toDouble()); };
    // The meal shares stay exact (22.5 stays 22.5): rounded, they would no longer add up to 100.
    auto exact = [&](const char* column) {
        // A NULL share becomes 0; any other value is passed as its text, so the database receives
        // the decimals as stored in the source.
        const QVariant v = src.value(QLatin1String(column));
        return v.isNull() ? QVariant(0) : QVariant(v.toString());
    };
    // The new menu starts as '否' for isused and isok and 0 for isupload, with enddate equal to
    // sdate, the current doctor as maker and now as lastdate. Name, reference row and Monday come
    // from the caller's NewMenu.
    const bool ok = sql.run(
        QStringLiteral(
            "insert into food_cookbook_main (sid, name, DRIS, sdate, enddate, isused, isok, isupload, maker,"
            " lastdate, foodkind, fr23, fr3, m1rate, m0rate, n1rate, n0rate, d1rate, d0rate, m1, m0, n1, n0,"
            " d1, d0, engstand) values (:sid, :name, :dris, :sdate, :sdate, '否', '否', 0, :maker, :now,"
            " :foodkind, :fr23, :fr3, :m1rate, :m0rate, :n1rate, :n0rate, :d1rate, :d0rate, :m1, :m0, :n1,"
            " :n0, :d1, :d0, :engstand)"),
        {{QStringLiteral("sid"), sid},
         {QStringLiteral("name"), m.name},
         {QStringLiteral("dris"), m.dris},
         {QStringLiteral("sdate"), m.monday},
         {QStringLiteral("maker"), dm.doctor},
         {QStringLiteral("now"), clock().now()},
         {QStringLiteral("foodkind"), src.value(QStringLiteral("foodkind")).toString()},
         {QStringLiteral("fr23"), whole("fr23")},
         {QStringLiteral("fr3"), whole("fr3")},
         {QStringLiteral("m1rate"), exact("m1rate")},
         {QStringLiteral("m0rate"), exact("m0rate")},
         {QStringLiteral("n1rate"), exact("n1rate")},
         {QStringLiteral("n0rate"), exact("n0rate")},
         {QStringLiteral("d1rate"), exact("d1rate")},
         {QStringLiteral("d0rate"), exact("d0rate")},
         {QStringLiteral("m1"), whole("m1")},
         {QStringLiteral("m0"), whole("m0")},
         {QStringLiteral("n1"), whole("n1")},
         {QStringLiteral("n0"), whole("n0")},
         {QStringLiteral("d1"), whole("d1")},
         {QStringLiteral("d0"), whole("d0")},
         {QStringLiteral("engstand"), whole("engstand")}});
    if (!ok)
        return failed();
    // Placements get the new sid and the new Monday; ingredients keep their BH. Each ingredient
    // therefore still pairs with its placement by (sid, bh), and the purge functions leave the
    // copy intact.
    if (copy) {
        const QString a = m.source_is_template ? QStringLiteral("public_food_cookbook_a")
                                               : QStringLiteral("food_cookbook_a");
        const QString b = m.source_is_template ? QStringLiteral("public_food_cookbook_b")
                                               : QStringLiteral("food_cookbook_b");
        // The ingredient copy has no :B, so it is given its own bind list.
        const Binds binds{
            {QStringLiteral("A"), sid}, {QStringLiteral("B"), m.monday}, {QStringLiteral("C"), m.source_sid}};
        if (!sql.run(QStringLiteral(" insert into food_cookbook_a (sid,BH,CAT,CNAME,`WEEKDAY`,SDATE)"
                                    " (select :A, BH ,CAT , CNAME, WEEKDAY,:B from ") +
                         a + QStringLiteral(" where sid=:C )  "),
                     binds) ||
            !sql.run(
                QStringLiteral(
                    "insert into food_cookbook_b (sid,BH ,FBH, FFN, W) (select :A,BH ,FBH, FFN, W  from ") +
                    b + QStringLiteral(" where sid=:C )"),
                {{QStringLiteral("A"), sid}, {QStringLiteral("C"), m.source_sid}}))
            return failed();
    }
    if (!t.commit())
        return failed();
    // The number comes from a 64-bit counter and is returned as int.
    return int(sid);
}

} // namespace yb
