/*
 * Reads and writes a child's individual analysis in four tables keyed by its number.
 * food_person_ana holds the record, food_person_attend the absences of weekdays 1–5,
 * food_person_used_and_left the weighing rows and food_person_used_and_left_v1 the bookkeeping
 * rows. ensure_individual_record gives a new draft its number, its attendance rows and its record
 * row. generate_person_foods then builds the weighing rows from a menu and that attendance, and
 * the entry queries and savers edit single rows, with ages taken from whole_years.
 */
#include "person_record.h"

#include "clock.h"
#include "dining_tables.h"
#include "dm.h"
#include "school_standard.h"

#include <QSqlRecord>

namespace yb {

using namespace dining_tables;

namespace {

// The column order fixes the indexes that person_record_by_desid reads; a change here needs one
// there.
const char* const k_record_columns =
    "select desid, act, name, sex, birth, testage, testdate, drisid, sdate, food_paper_id, maker"
    " from food_person_ana where desid=:A";

// The weighing table's key is spelled desID, unlike desid in the other tables, and the shared
// helpers take it from here.
const Keyed k_weighing_rows{"food_person_used_and_left", "desID"};

} // namespace

std::optional<PersonRecord> person_record_by_desid(Sql& sql, int desid) {
    QSqlQuery q = sql.query(QLatin1String(k_record_columns), {{QStringLiteral("A"), desid}});
    if (!sql.ok() || !q.next())
        return std::nullopt;
    PersonRecord r;
    r.desid = q.value(0).toInt();
    r.act = text_of(q.value(1));
    r.name = text_of(q.value(2));
    r.sex = text_of(q.value(3));
    r.birth = q.value(4).toDate();
    r.testage = q.value(5).toInt();
    r.testdate = q.value(6).toDateTime();
    r.drisid = text_of(q.value(7));
    r.sdate = q.value(8).toDate();
    r.food_paper_id = q.value(9).toInt();
    r.maker = text_of(q.value(10));
    return r;
}

int whole_years(const QDate& birth, const QDate& day) {
    if (!birth.isValid() || !day.isValid())
        return 0;
    int years = day.year() - birth.year();
    // Subtracts a year while the birthday is still ahead on day. For a child born 2018-03-15 that
    // gives 5 on 2024-03-14 and 6 on 2024-03-15; a 29 February birthday counts from 1 March in
    // other years.
    if (day.month() < birth.month() || (day.month() == birth.month() && day.day() < birth.day()))
        --years;
    return years;
}

QString child_check(const ChildData& c, const QDate& today) {
    const QString name = check_text(c.name, 10, false, QStringLiteral("姓名"));
    if (!name.isEmpty())
        return name;
    const int age = whole_years(c.birth, today);
    // An invalid birth also fails here, and a child of 11 months is 0 whole years and gets the
    // message.
    if (!c.birth.isValid() || age < 1 || age > 18)
        return QStringLiteral("请注意年龄 范围  应该在 1 - 18 岁");
    return {};
}

std::optional<int> ensure_individual_record(TDM1& dm, PersonDraft& d) {
    Sql sql = dm.sql();
    const QDate today = clock().today();
    const int age = whole_years(d.child.birth, today);
    // The reference row is looked up before the transaction opens, and a failed lookup stops
    // before anything is written.
    const QString drisid = find_standard_sid(sql, age, d.child.sex, dm.default_dris);
    if (!sql.ok())
        return std::nullopt;
    Transaction t(sql);
    if (!t.ok())
        return std::nullopt;
    // A draft that already has a number keeps it, so a repeated call reaches the same record.
    qint64 desid = d.desid;
    if (desid <= 0)
        desid = dm.next_number(QStringLiteral("personana"));
    if (desid <= 0)
        return std::nullopt;
    const Binds key{{QStringLiteral("A"), desid}};
    // The steps run in order and stop at the first failure. The five attendance rows, sat 1 to 5
    // with full 1, go in only when the record has none. The record row is inserted only when the
    // existence check returns null and sql.ok() shows that the null was no error. The commit runs
    // last, so nothing is committed on a failure.
    const bool ok =
        sql.run(QStringLiteral("insert into food_person_attend (desid, sat, full)"
                               " select :A, d.sat, 1 from (select 1 sat union all select 2 union all select 3"
                               "   union all select 4 union all select 5) d"
                               " where not exists (select 1 from food_person_attend where desid=:B)"),
                {{QStringLiteral("A"), desid}, {QStringLiteral("B"), desid}}) &&
        (!sql.value(QStringLiteral("select 1 from food_person_ana where desid=:A"), key).isNull() ||
         (sql.ok() &&
          sql.run(
              QStringLiteral("insert into food_person_ana (desid, act, name, birth, testage, testdate, sex,"
                             " drisid, food_paper_id, sdate, maker)"
                             " values (:A, :B, :C, :D, :E, :F, :G, :H, :I, :J, :K)"),
              {{QStringLiteral("A"), desid},
               {QStringLiteral("B"), d.act},
               {QStringLiteral("C"), d.child.name},
               {QStringLiteral("D"), d.child.birth},
               {QStringLiteral("E"), age},
               {QStringLiteral("F"), clock().now()},
               {QStringLiteral("G"), d.child.sex},
               {QStringLiteral("H"), drisid},
               {QStringLiteral("I"), d.food_paper_id},
               {QStringLiteral("J"), d.monday},
               {QStringLiteral("K"), dm.doctor}}))) &&
        sql.ok() && t.commit();
    if (!ok)
        return std::nullopt;
    // The draft gets its number only after the commit.
    d.desid = int(desid);
    return d.desid;
}

// Only the menu number changes; the weighing rows stay as they were until generate_person_foods
// runs.
bool set_person_menu(Sql& sql, int desid, int sid) {
    return sql.run(QStringLiteral("update food_person_ana set food_paper_id=:A where desid=:B"),
                   {{QStringLiteral("A"), sid}, {QStringLiteral("B"), desid}});
}

bool update_person_child(Sql& sql, int desid, const ChildData& c, const QDate& today, int edition) {
    const int age = whole_years(c.birth, today);
    const QString drisid = find_standard_sid(sql, age, c.sex, edition);
    // A failed reference-row lookup stops before the update, and testdate and maker are left
    // unchanged.
    return sql.ok() &&
           sql.run(
               QStringLiteral("update food_person_ana set name=:A, birth=:B, sex=:C, testage=:D, drisid=:E"
                              " where desid=:F"),
               {{QStringLiteral("A"), c.name},
                {QStringLiteral("B"), c.birth},
                {QStringLiteral("C"), c.sex},
                {QStringLiteral("D"), age},
                {QStringLiteral("E"), drisid},
                {QStringLiteral("F"), desid}});
}

bool touch_person_record(Sql& sql, int desid, const QString& maker, const QDateTime& now) {
    return touch_record(sql, "food_person_ana", desid, maker, now);
}

WriteResult generate_person_foods(Sql& sql, int sid, int desid) {
    Transaction t(sql);
    // With sid 0 or below, the menu check and the insert are skipped, so only the drop step runs.
    // present is 1 minus the absence flag of the meal's column (早餐 m1, 早点 m0, 午餐 n1, 午点 n0, 晚餐 d1,
    // any other meal d0). So 250 g with the child present gives tta 0.5, and 0 when absent, and
    // only weekdays with an attendance row get rows. On a duplicate, lefts 0.3 with a new tta of
    // 0.2 becomes 0.2.
    const bool ok =
        t.ok() && (sid <= 0 || menu_exists(sql, sid)) &&
        drop_foods_off_menu(sql, k_weighing_rows, desid, sid) &&
        // One row per meal, food and weekday of the child's attendance: a food of several dishes of
        // a meal counts once with its summed grams; the child ate there unless marked absent. An
        // existing row gets its planned amount back and keeps what was left over, never above it.
        (sid <= 0 ||
         sql.run(
             QStringLiteral(
                 "insert into food_person_used_and_left (desID, sat, cat, od, fbh, ffn, avg, am, tta, lefts)"
                 " select :A, m.sat, m.cat, m.od, m.fbh, m.ffn, m.w, 1, ROUND(m.w * x.present / 500, 4), 0"
                 " from ") +
                 menu_foods_table(QStringLiteral(":B")) +
                 QStringLiteral(
                     " join (select p.sat, d.cat, case d.cat when '早餐' then 1-p.m1 when '早点' then 1-p.m0"
                     "   when '午餐' then 1-p.n1 when '午点' then 1-p.n0 when '晚餐' then 1-p.d1 else 1-p.d0"
                     "   end present"
                     "   from food_person_attend p"
                     "   cross join ") +
                 meals_table() +
                 QStringLiteral("   where p.desid=:C) x"
                                "   on x.sat=m.sat and x.cat=m.cat"
                                " on duplicate key update lefts=LEAST(lefts, VALUES(tta)), ffn=VALUES(ffn),"
                                "   avg=VALUES(avg), am=1, od=VALUES(od), tta=VALUES(tta)"),
             {{QStringLiteral("A"), desid}, {QStringLiteral("B"), sid}, {QStringLiteral("C"), desid}})) &&
        t.commit();
    if (ok)
        return {true, {}};
    // The "2" goes before whatever error text the failing step left in sql.
    return {false, QStringLiteral("2") + sql.error()};
}

bool delete_individual_record(Sql& sql, int desid) {
    // Every row of the record goes from all four tables; the weighing and bookkeeping tables are
    // matched on desID.
    return delete_record_rows(sql, desid,
                              {{"food_person_ana", "desid"},
                               {"food_person_attend", "desid"},
                               {"food_person_used_and_left", "desID"},
                               {"food_person_used_and_left_v1", "desID"}});
}

ListQuery person_attendance_query(int desid) {
    return {QStringLiteral("select desid, sat, full, m1, m0, n1, n0, d1, d0 from food_person_attend"
                           " where desid=:A order by sat"),
            {{QStringLiteral("A"), desid}}};
}

bool save_person_attendance(Sql& sql, int desid, int weekday, const std::array<int, 6>& a) {
    return update_absences(sql, "food_person_attend", QStringLiteral("desid=:G and sat=:H"), a,
                           {{QStringLiteral("G"), desid}, {QStringLiteral("H"), weekday}});
}

ListQuery person_day_query(int desid, int weekday) {
    return {QStringLiteral("select desID, sat, cat, od, fbh, ffn, avg, am, tta, lefts from"
                           " food_person_used_and_left where desID=:A and sat=:B order by od, fbh"),
            {{QStringLiteral("A"), desid}, {QStringLiteral("B"), weekday}}};
}

bool save_person_weighing(Sql& sql, int desid, const QString& cat, const QString& fbh, int weekday,
                          const QString& tta, const QString& lefts) {
    return update_weighing(sql, k_weighing_rows, desid, cat, fbh, weekday, tta, lefts);
}

ListQuery person_week_query(int desid) {
    return eaten_week_query(k_weighing_rows, desid);
}

ListQuery person_bookkeeping_query(int desid) {
    // idx is the row's own key, which save_person_bookkeeping and delete_person_bookkeeping take
    // instead of desid.
    return {QStringLiteral("select idx, fbh, ffn, tta, lefts, remark from food_person_used_and_left_v1"
                           " where desID=:A order by idx"),
            {{QStringLiteral("A"), desid}}};
}

bool add_person_bookkeeping(Sql& sql, int desid, const QString& fbh, const QString& ffn, const QString& tta) {
    return sql.run(
        QStringLiteral("insert into food_person_used_and_left_v1 (desID, fbh, ffn, tta, lefts, remark)"
                       " values (:A, :B, :C, :D, 0, '')"),
        {{QStringLiteral("A"), desid},
         {QStringLiteral("B"), fbh},
         {QStringLiteral("C"), ffn},
         {QStringLiteral("D"), tta}});
}

bool save_person_bookkeeping(Sql& sql, int idx, const QString& tta, const QString& lefts,
                             const QString& remark) {
    return update_bookkeeping_row(sql, "food_person_used_and_left_v1", idx, tta, lefts, remark);
}

bool delete_person_bookkeeping(Sql& sql, int idx) {
    return delete_bookkeeping_row(sql, "food_person_used_and_left_v1", idx);
}

ListQuery person_records_query(int year, const QString& name) {
    // The name is matched as a bound value (LIKE wildcards in it are taken literally).
    QString pattern = name;
    // The backslash is doubled first, so the escapes added for % and _ are not doubled again;
    // backslash is MySQL's default LIKE escape. Example: a_b becomes %a\_b%, and an empty name
    // gives %%, which matches every non-null name.
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // YEAR of a null testdate is null, so records without a testdate never show.
    return {
        QStringLiteral("select * from  food_person_ana where YEAR(testdate)=:A and name like :B"
                       "   order by desid desc"),
        {{QStringLiteral("A"), year}, {QStringLiteral("B"), QLatin1Char('%') + pattern + QLatin1Char('%')}}};
}

} // namespace yb
