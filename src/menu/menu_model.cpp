#include "menu_model.h"

#include "clock.h"
#include "dm.h"
#include "sql.h"

#include <QSqlRecord>

namespace yb {

namespace {

void run_for(Sql& sql, std::initializer_list<const char*> statements, int sid) {
    for (const char* s : statements)
        sql.run(QString::fromUtf8(s), {{QStringLiteral("A"), sid}});
}

} // namespace

void delete_menu(Sql& sql, int sid) {
    run_for(sql,
            {" delete from food_cookbook_main where sid=:A", " delete from food_cookbook_a where sid=:A",
             " delete from food_cookbook_b where sid=:A", " delete from food_cookbook_dris where sid=:A"},
            sid);
}

void delete_template(Sql& sql, int sid) {
    run_for(sql,
            {" delete from public_food_cookbook_main where sid=:A",
             " delete from public_food_cookbook_a where sid=:A",
             " delete from public_food_cookbook_b where sid=:A",
             " delete from public_food_cookbook_dris where sid=:A"},
            sid);
}

void purge_orphan_menu_dishes(Sql& sql) {
    sql.run(QStringLiteral(" delete b from food_cookbook_b b "
                           " WHERE NOT EXISTS ( "
                           " select 1  from food_cookbook_a  a where  a.bh=b.bh and  a.sid=b.sid )"));
}

void purge_orphan_menu_dishes(Sql& sql, int sid) {
    sql.run(QStringLiteral(" delete b from food_cookbook_b b "
                           " WHERE b.sid=:A AND NOT EXISTS ( "
                           " select 1  from food_cookbook_a  a where  a.bh=b.bh and  a.sid=b.sid )"),
            {{QStringLiteral("A"), sid}});
}

void purge_orphan_template_dishes(Sql& sql) {
    sql.run(QStringLiteral(" delete b  from public_food_cookbook_b b"
                           " WHERE NOT EXISTS ( "
                           " select 1 from  public_food_cookbook_a  a where a.bh=b.bh  and  a.sid=b.sid )"));
}

bool menu_exists_for(Sql& sql, const QDate& monday) {
    QSqlQuery q = sql.query(QStringLiteral("select * from  food_cookbook_main where sdate=:A"),
                            {{QStringLiteral("A"), monday}});
    return sql.ok() && q.next();
}

int create_menu(TDM1& dm, const NewMenu& m, QString* error) {
    QString scratch;
    if (!error)
        error = &scratch;
    Sql sql = dm.sql();
    auto failed = [&] {
        *error = QStringLiteral("发生错误:") + sql.error();
        sql.rollback();
        return 0;
    };
    if (!sql.begin())
        return failed();
    const qint64 sid = dm.next_number(QStringLiteral("food_paper_id"));
    if (sid < 0) {
        sql = dm.sql();
        *error = QStringLiteral("发生错误:") + dm.last_error;
        sql.rollback();
        return 0;
    }
    const bool copy = m.source_sid > 0;
    const QString source = !copy ? QStringLiteral(" select * from school_config ")
                           : m.source_is_template
                               ? QStringLiteral(" select * from public_food_cookbook_main where sid=:A")
                               : QStringLiteral(" select * from food_cookbook_main where sid=:A");
    QSqlQuery q = copy ? sql.query(source, {{QStringLiteral("A"), m.source_sid}}) : sql.query(source);
    if (!sql.ok())
        return failed();
    if (!q.next()) {
        *error = QStringLiteral("发生错误:") + QStringLiteral("找不到复制来源 %1").arg(m.source_sid);
        sql.rollback();
        return 0;
    }
    const QSqlRecord src = q.record();
    // The source's rates may be decimals (the school settings); the menu keeps whole percent.
    auto whole = [&](const char* column) { return qRound(src.value(QLatin1String(column)).toDouble()); };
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
         {QStringLiteral("m1rate"), whole("m1rate")},
         {QStringLiteral("m0rate"), whole("m0rate")},
         {QStringLiteral("n1rate"), whole("n1rate")},
         {QStringLiteral("n0rate"), whole("n0rate")},
         {QStringLiteral("d1rate"), whole("d1rate")},
         {QStringLiteral("d0rate"), whole("d0rate")},
         {QStringLiteral("m1"), whole("m1")},
         {QStringLiteral("m0"), whole("m0")},
         {QStringLiteral("n1"), whole("n1")},
         {QStringLiteral("n0"), whole("n0")},
         {QStringLiteral("d1"), whole("d1")},
         {QStringLiteral("d0"), whole("d0")},
         {QStringLiteral("engstand"), whole("engstand")}});
    if (!ok)
        return failed();
    if (copy) {
        const QString a = m.source_is_template ? QStringLiteral("public_food_cookbook_a")
                                               : QStringLiteral("food_cookbook_a");
        const QString b = m.source_is_template ? QStringLiteral("public_food_cookbook_b")
                                               : QStringLiteral("food_cookbook_b");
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
    if (!sql.commit())
        return failed();
    return int(sid);
}

} // namespace yb
