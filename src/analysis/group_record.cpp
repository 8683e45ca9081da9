#include "group_record.h"

#include "clock.h"
#include "dm.h"

#include <QSqlRecord>

namespace yb {

namespace {

const QString k_headcount_message =
    QStringLiteral("请先点击[ 基础信息]->[学校人数] 输入 满足分析的在校人数 记录 .");

std::optional<GroupRecord> read_record(Sql& sql, const QString& where, const Binds& binds) {
    QSqlQuery q = sql.query(QStringLiteral("select desid, sdate, act, school_sdate, drisid, food_paper_id, "
                                           "isupload from food_all_ana where ") +
                                where,
                            binds);
    if (!sql.ok() || !q.next())
        return std::nullopt;
    GroupRecord r;
    r.desid = q.value(0).toInt();
    r.sdate = q.value(1).toDate();
    r.act = q.value(2).toString();
    r.school_sdate = q.value(3).toDate();
    r.drisid = q.value(4).toString();
    r.food_paper_id = q.value(5).toInt();
    r.isupload = q.value(6).toString();
    return r;
}

} // namespace

std::optional<GroupRecord> find_group_record(Sql& sql, const QDate& monday) {
    return read_record(sql, QStringLiteral("sdate=:A"), {{QStringLiteral("A"), monday}});
}

std::optional<GroupRecord> group_record_by_desid(Sql& sql, int desid) {
    return read_record(sql, QStringLiteral("desid=:A"), {{QStringLiteral("A"), desid}});
}

bool group_record_exists(Sql& sql, const QDate& monday) {
    return !sql.value(QStringLiteral("select 1 from food_all_ana where sdate=:A"),
                      {{QStringLiteral("A"), monday}})
                .isNull();
}

GroupRecordOpening open_group_record(TDM1& dm, const QDate& monday, const QString& method) {
    Sql sql = dm.sql();
    GroupRecordOpening out;
    out.record = find_group_record(sql, monday);
    if (!sql.ok()) {
        out.message = QStringLiteral("错误信息:") + sql.error();
        return out;
    }
    if (out.record)
        return out;
    // The attendance comes from the latest headcount up to the Monday itself.
    const QVariant headcount = sql.value(QStringLiteral("select max(sdate) from students where sdate<=:A"),
                                         {{QStringLiteral("A"), monday}});
    if (!sql.ok()) {
        out.message = QStringLiteral("错误信息:") + sql.error();
        return out;
    }
    if (headcount.isNull()) {
        out.message = k_headcount_message;
        return out;
    }
    const QDate school_sdate = headcount.toDate();
    Transaction t(sql);
    const qint64 desid = t.ok() ? dm.next_number(QStringLiteral("allana")) : -1;
    const bool ok =
        desid >= 0 &&
        sql.run(QStringLiteral("insert into food_age_attend (sdate, age, sat, full, desid)"
                               " select :A, s.age, d.sat, s.f0+s.m0, :B from students s"
                               " cross join (select 1 sat union all select 2 union all select 3"
                               "   union all select 4 union all select 5) d"
                               " where s.sdate=:C"),
                {{QStringLiteral("A"), monday},
                 {QStringLiteral("B"), desid},
                 {QStringLiteral("C"), school_sdate}}) &&
        sql.run(
            QStringLiteral("insert into food_all_ana (desid, school_sdate, sdate, testdate, maker, isok, act,"
                           " isupload, drisid) values (:A, :B, :C, :D, :E, 0, :F, '0', :G)"),
            {{QStringLiteral("A"), desid},
             {QStringLiteral("B"), school_sdate},
             {QStringLiteral("C"), monday},
             {QStringLiteral("D"), clock().now()},
             {QStringLiteral("E"), dm.doctor},
             {QStringLiteral("F"), method},
             {QStringLiteral("G"), date_text(school_sdate)}}) &&
        t.commit();
    if (!ok) {
        out.message = QStringLiteral("错误信息:") + (sql.error().isEmpty() ? dm.last_error : sql.error());
        return out;
    }
    out.created = true;
    out.record = GroupRecord{int(desid),         monday, method, school_sdate, date_text(school_sdate), 0,
                             QStringLiteral("0")};
    return out;
}

bool update_group_persons(Sql& sql, const QDate& monday) {
    // A child absent from a meal removes that meal's share of the day.
    return sql.run(
        QStringLiteral("update food_all_ana set persons = ("
                       " select sum(a.full - a.m1*c.m1rate/100 - a.m0*c.m0rate/100 - a.n1*c.n1rate/100"
                       "   - a.n0*c.n0rate/100 - a.d1*c.d1rate/100 - a.d0*c.d0rate/100)"
                       " from food_age_attend a cross join (select * from school_config limit 1) c"
                       " where a.sdate=:A) where sdate=:B"),
        {{QStringLiteral("A"), monday}, {QStringLiteral("B"), monday}});
}

WriteResult generate_day_foods(Sql& sql, int sid, int desid, const QDate& monday) {
    Transaction t(sql);
    const Binds menu{{QStringLiteral("A"), sid}};
    bool ok = t.ok();
    if (ok && sql.value(QStringLiteral("select 1 from food_cookbook_main where sid=:A"), menu).isNull())
        ok = sql.ok() && sql.fail(QStringLiteral("没有编号为 %1 的食谱").arg(sid));
    ok = ok &&
         sql.run(QStringLiteral("update food_all_ana set food_paper_id=:A,"
                                " drisid=(select DRIS from food_cookbook_main where sid=:B) where desid=:C"),
                 {{QStringLiteral("A"), sid}, {QStringLiteral("B"), sid}, {QStringLiteral("C"), desid}}) &&
         // Foods the menu no longer serves in that meal (on any weekday) go.
         sql.run(QStringLiteral("delete u from food_day_used_and_left u where u.sdate=:A and not exists ("
                                " select 1 from food_cookbook_b b join food_cookbook_a a"
                                "   on a.sid=b.sid and a.BH=b.BH"
                                " where b.sid=:B and a.CAT=u.cat and b.FBH=u.fbh)"),
                 {{QStringLiteral("A"), monday}, {QStringLiteral("B"), sid}}) &&
         // One row per meal, food and weekday: a food of several dishes of a meal counts once with
         // its summed grams; the children present are the expected ones less the meal's absences.
         // An existing row gets its planned amount back and keeps what was left over.
         sql.run(
             QStringLiteral(
                 "insert into food_day_used_and_left"
                 " (sdate, sat, cat, od, fbh, ffn, avg, am, tta, lefts, desid)"
                 " select :A, m.sat, m.cat, m.od, m.fbh, m.ffn, m.w, x.present,"
                 "   ROUND(m.w * x.present / 500, 4), 0, :B"
                 " from (select a.WEEKDAY sat, a.CAT cat,"
                 "   FIELD(a.CAT, '早餐', '早点', '午餐', '午点', '晚餐', '晚点') od,"
                 "   b.FBH fbh, MIN(b.FFN) ffn, SUM(b.W) w"
                 "   from food_cookbook_b b join food_cookbook_a a on a.sid=b.sid and a.BH=b.BH"
                 "   where b.sid=:C and a.CAT in ('早餐', '早点', '午餐', '午点', '晚餐', '晚点')"
                 "   group by a.WEEKDAY, a.CAT, b.FBH) m"
                 " join (select p.sat, d.cat, case d.cat when '早餐' then p.m1 when '早点' then p.m0"
                 "   when '午餐' then p.n1 when '午点' then p.n0 when '晚餐' then p.d1 else p.d0 end present"
                 "   from (select sat, SUM(full-m1) m1, SUM(full-m0) m0, SUM(full-n1) n1, SUM(full-n0) n0,"
                 "     SUM(full-d1) d1, SUM(full-d0) d0 from food_age_attend where sdate=:D group by sat) p"
                 "   cross join (select '早餐' cat union all select '早点' union all select '午餐'"
                 "     union all select '午点' union all select '晚餐' union all select '晚点') d) x"
                 "   on x.sat=m.sat and x.cat=m.cat"
                 " on duplicate key update desid=VALUES(desid), ffn=VALUES(ffn), avg=VALUES(avg),"
                 "   am=VALUES(am), od=VALUES(od), tta=VALUES(tta)"),
             {{QStringLiteral("A"), monday},
              {QStringLiteral("B"), desid},
              {QStringLiteral("C"), sid},
              {QStringLiteral("D"), monday}}) &&
         t.commit();
    if (ok)
        return {true, {}};
    return {false, QStringLiteral("2") + sql.error()};
}

bool delete_group_record(Sql& sql, int desid) {
    const Binds b{{QStringLiteral("A"), desid}};
    Transaction t(sql);
    return t.ok() && sql.run(QStringLiteral("delete from food_all_ana where desid=:A"), b) &&
           sql.run(QStringLiteral("delete from food_day_used_and_left where desid=:A"), b) &&
           sql.run(QStringLiteral("delete from food_age_attend where desid=:A"), b) &&
           sql.run(QStringLiteral("delete from food_day_used_and_left_v1 where desid=:A"), b) && t.commit();
}

const std::array<MealColumn, 6>& meal_columns() {
    static const std::array<MealColumn, 6> columns{{
        {"m1", "早餐(缺勤)", "早餐"},
        {"m0", "早点(缺勤)", "早点"},
        {"n1", "午餐(缺勤)", "午餐"},
        {"n0", "午点(缺勤)", "午点"},
        {"d1", "晚餐(缺勤)", "晚餐"},
        {"d0", "晚点(缺勤)", "晚点"},
    }};
    return columns;
}

ListQuery attendance_query(const QDate& monday, int weekday) {
    return {QStringLiteral("select sdate, age, sat, full, m1, m0, n1, n0, d1, d0 from food_age_attend"
                           " where sdate=:A and sat=:B order by age"),
            {{QStringLiteral("A"), monday}, {QStringLiteral("B"), weekday}}};
}

bool save_attendance(Sql& sql, const QDate& monday, int age, int weekday, const std::array<int, 6>& a) {
    return sql.run(QStringLiteral("update food_age_attend set m1=:A, m0=:B, n1=:C, n0=:D, d1=:E, d0=:F"
                                  " where sdate=:G and age=:H and sat=:I"),
                   {{QStringLiteral("A"), a[0]},
                    {QStringLiteral("B"), a[1]},
                    {QStringLiteral("C"), a[2]},
                    {QStringLiteral("D"), a[3]},
                    {QStringLiteral("E"), a[4]},
                    {QStringLiteral("F"), a[5]},
                    {QStringLiteral("G"), monday},
                    {QStringLiteral("H"), age},
                    {QStringLiteral("I"), weekday}});
}

ListQuery weighing_day_query(const QDate& monday, int weekday) {
    return {
        QStringLiteral("select sdate, sat, cat, od, fbh, ffn, avg, am, tta, lefts from food_day_used_and_left"
                       " where sdate=:A and sat=:B order by od, fbh"),
        {{QStringLiteral("A"), monday}, {QStringLiteral("B"), weekday}}};
}

bool save_weighing(Sql& sql, const QDate& monday, const QString& cat, const QString& fbh, int weekday,
                   const QString& tta, const QString& lefts) {
    return sql.run(QStringLiteral("update food_day_used_and_left set tta=:A, lefts=:B"
                                  " where sdate=:C and cat=:D and fbh=:E and sat=:F"),
                   {{QStringLiteral("A"), tta},
                    {QStringLiteral("B"), lefts},
                    {QStringLiteral("C"), monday},
                    {QStringLiteral("D"), cat},
                    {QStringLiteral("E"), fbh},
                    {QStringLiteral("F"), weekday}});
}

ListQuery weighing_week_query(const QDate& monday) {
    QString days;
    for (int d = 1; d <= 5; ++d)
        days += QStringLiteral(" SUM(CASE WHEN sat=%1 THEN tta-lefts ELSE 0 END) d%1,").arg(d);
    return {QStringLiteral("select fbh, MIN(ffn) ffn,") + days +
                QStringLiteral(" SUM(tta-lefts) total from food_day_used_and_left where sdate=:A"
                               " group by fbh order by fbh"),
            {{QStringLiteral("A"), monday}}};
}

ListQuery bookkeeping_query(const QDate& monday) {
    return {QStringLiteral("select idx, fbh, ffn, tta, lefts, remark from food_day_used_and_left_v1"
                           " where sdate=:A order by idx"),
            {{QStringLiteral("A"), monday}}};
}

bool add_bookkeeping(Sql& sql, const GroupRecord& r, const QString& fbh, const QString& ffn,
                     const QString& tta) {
    return sql.run(
        QStringLiteral("insert into food_day_used_and_left_v1 (sdate, fbh, ffn, tta, lefts, remark,"
                       " desid) values (:A, :B, :C, :D, 0, '', :E)"),
        {{QStringLiteral("A"), r.sdate},
         {QStringLiteral("B"), fbh},
         {QStringLiteral("C"), ffn},
         {QStringLiteral("D"), tta},
         {QStringLiteral("E"), r.desid}});
}

bool save_bookkeeping(Sql& sql, int idx, const QString& tta, const QString& lefts, const QString& remark) {
    return sql.run(
        QStringLiteral("update food_day_used_and_left_v1 set tta=:A, lefts=:B, remark=:C where idx=:D"),
        {{QStringLiteral("A"), tta},
         {QStringLiteral("B"), lefts},
         {QStringLiteral("C"), remark},
         {QStringLiteral("D"), idx}});
}

bool delete_bookkeeping(Sql& sql, int idx) {
    return sql.run(QStringLiteral("delete from food_day_used_and_left_v1 where idx=:A"),
                   {{QStringLiteral("A"), idx}});
}

ListQuery finished_menus_query(int year) {
    return {QStringLiteral(
                "select * from  food_cookbook_main where  year(sdate)=:A  and isok='是' order by sdate asc "),
            {{QStringLiteral("A"), year}}};
}

ListQuery group_records_query(int year) {
    return {QStringLiteral("select * from  food_all_ana where YEAR(sdate)=:A  order by desid desc"),
            {{QStringLiteral("A"), year}}};
}

bool touch_group_record(Sql& sql, int desid, const QString& maker, const QDateTime& now) {
    return sql.run(QStringLiteral("update food_all_ana set maker=:A, testdate=:B where desid=:C"),
                   {{QStringLiteral("A"), maker}, {QStringLiteral("B"), now}, {QStringLiteral("C"), desid}});
}

} // namespace yb
