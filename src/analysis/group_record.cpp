/*
 * Reads, creates and fills the group dining records (rows of food_all_ana) and the tables that
 * hang off them, all through parameterised SQL on a Sql object. A week's record is opened, or
 * created with attendance rows taken from the latest headcount. Its person-days are then
 * recomputed from that attendance. Weighing records then get their weighing rows from a menu
 * through generate_day_foods, and bookkeeping records get free bookkeeping rows instead. The
 * lookups share read_record, and the query builders return statement text plus binds for the entry
 * grids to run, with failures reported through bool results or the Sql object's ok()/error().
 */
#include "group_record.h"

#include "clock.h"
#include "dining_tables.h"
#include "dm.h"

#include <QSqlRecord>

namespace yb {

using namespace dining_tables;

namespace {

// The weighing table and its date column, handed to the shared helpers that drop, update and sum
// weighing rows, so those helpers work on food_day_used_and_left keyed by sdate.
const Keyed k_weighing_rows{"food_day_used_and_left", "sdate"};

// Shown when no students row is dated on or before the Monday, because without one no attendance
// rows can be created.
const QString k_headcount_message =
    QStringLiteral("请先点击[ 基础信息]->[学校人数] 输入 满足分析的在校人数 记录 .");

// Only the first matching row is used. The value indices below follow the select list position by
// position, so a column added to the select means renumbering them.
std::optional<GroupRecord> read_record(Sql& sql, const QString& where, const Binds& binds) {
    QSqlQuery q = sql.query(QStringLiteral("select desid, sdate, act, school_sdate, drisid, food_paper_id, "
                                           "isupload from food_all_ana where ") +
                                where,
                            binds);
    // A query error and an empty result both give nothing; a caller that must tell them apart
    // checks sql.ok() afterwards, as open_group_record does.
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

// Existence is judged only by whether the scalar result comes back null.
bool group_record_exists(Sql& sql, const QDate& monday) {
    return !sql.value(QStringLiteral("select 1 from food_all_ana where sdate=:A"),
                      {{QStringLiteral("A"), monday}})
                .isNull();
}

// Returns early with created left false when the week already has a record, so only a new record
// carries created == true.
GroupRecordOpening open_group_record(TDM1& dm, const QDate& monday, const QString& method) {
    Sql sql = dm.sql();
    GroupRecordOpening out;
    out.record = find_group_record(sql, monday);
    // Tested before the record, since find_group_record also yields nothing on a database error;
    // without this check a failed read would go on to insert a second record for the same week.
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
    // max() over no rows is NULL, meaning no headcount on or before the Monday.
    if (headcount.isNull()) {
        out.message = k_headcount_message;
        return out;
    }
    const QDate school_sdate = headcount.toDate();
    // The number, the attendance rows and the record row share one transaction, and the && chain
    // runs each step only if every earlier one succeeded.
    Transaction t(sql);
    // When the transaction could not start, next_number is not called and -1 makes the chain fail
    // at its first test.
    const qint64 desid = t.ok() ? dm.next_number(QStringLiteral("allana")) : -1;
    // The cross join repeats each students row of the headcount date once per weekday (sat 1 to 5)
    // with full = f0 + m0; for example three rows for that date give 15 attendance rows.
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
    // The database's text is preferred; when sql holds none, the failure came from outside it,
    // such as the numbering, so dm.last_error is shown instead.
    if (!ok) {
        out.message = QStringLiteral("错误信息:") + (sql.error().isEmpty() ? dm.last_error : sql.error());
        return out;
    }
    out.created = true;
    // Built from the values just inserted instead of being read back: drisid is the headcount date
    // as text, no menu (0) and not uploaded ("0"), exactly as written by the insert.
    out.record = GroupRecord{int(desid),         monday, method, school_sdate, date_text(school_sdate), 0,
                             QStringLiteral("0")};
    return out;
}

// Sums over all of the week's food_age_attend rows, so it has to run again after any absences are
// saved.
bool update_group_persons(Sql& sql, const QDate& monday) {
    // A child absent from a meal removes that meal's share of the day.
    return sql.run(QStringLiteral("update food_all_ana set persons = (") +
                       person_days_sql("food_age_attend", QStringLiteral("a.sdate=:A")) +
                       QStringLiteral(") where sdate=:B"),
                   {{QStringLiteral("A"), monday}, {QStringLiteral("B"), monday}});
}

// Inside the transaction the menu check comes first so a missing sid stops before the record is
// linked, and off-menu rows are dropped before the upsert so only the menu's foods remain. present
// is SUM(full − absences) over the ages for that weekday, picked by meal: ages with full 20 and 25
// and breakfast absences 2 and 1 give 42. tta is grams per person × present / 500, the 斤 of the
// leftovers grid: 50 g for 42 children gives 4.2.
WriteResult generate_day_foods(Sql& sql, int sid, int desid, const QDate& monday) {
    Transaction t(sql);
    const bool ok =
        t.ok() && menu_exists(sql, sid) &&
        sql.run(QStringLiteral("update food_all_ana set food_paper_id=:A,"
                               " drisid=(select DRIS from food_cookbook_main where sid=:B) where desid=:C"),
                {{QStringLiteral("A"), sid}, {QStringLiteral("B"), sid}, {QStringLiteral("C"), desid}}) &&
        drop_foods_off_menu(sql, k_weighing_rows, monday, sid) &&
        // One row per meal, food and weekday: a food of several dishes of a meal counts once with
        // its summed grams; the children present are the expected ones less the meal's absences.
        // An existing row gets its planned amount back and keeps what was left over.
        sql.run(
            QStringLiteral("insert into food_day_used_and_left"
                           " (sdate, sat, cat, od, fbh, ffn, avg, am, tta, lefts, desid)"
                           " select :A, m.sat, m.cat, m.od, m.fbh, m.ffn, m.w, x.present,"
                           "   ROUND(m.w * x.present / 500, 4), 0, :B"
                           " from ") +
                menu_foods_table(QStringLiteral(":C")) +
                QStringLiteral(
                    " join (select p.sat, d.cat, case d.cat when '早餐' then p.m1 when '早点' then p.m0"
                    "   when '午餐' then p.n1 when '午点' then p.n0 when '晚餐' then p.d1 else p.d0 end "
                    "present"
                    "   from (select sat, SUM(full-m1) m1, SUM(full-m0) m0, SUM(full-n1) n1, SUM(full-n0) n0,"
                    "     SUM(full-d1) d1, SUM(full-d0) d0 from food_age_attend where sdate=:D group by sat) "
                    "p"
                    "   cross join ") +
                meals_table() +
                QStringLiteral(
                    ") x"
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

// Covers the record row and its weighing, attendance and bookkeeping rows, every one found by
// desid.
bool delete_group_record(Sql& sql, int desid) {
    return delete_record_rows(sql, desid,
                              {{"food_all_ana", "desid"},
                               {"food_day_used_and_left", "desid"},
                               {"food_age_attend", "desid"},
                               {"food_day_used_and_left_v1", "desid"}});
}

// This order is the attendance grid's column order and the order of the six values in
// save_attendance's array and meal_absences, so all three stay aligned; each field also names a
// food_age_attend column.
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

// weekday is the sat value, 1 for Monday up to 5 for Friday, as the rows are created by
// open_group_record.
ListQuery attendance_query(const QDate& monday, int weekday) {
    return {QStringLiteral("select sdate, age, sat, full, m1, m0, n1, n0, d1, d0 from food_age_attend"
                           " where sdate=:A and sat=:B order by age"),
            {{QStringLiteral("A"), monday}, {QStringLiteral("B"), weekday}}};
}

bool save_attendance(Sql& sql, const QDate& monday, int age, int weekday, const std::array<int, 6>& a) {
    return update_absences(
        sql, "food_age_attend", QStringLiteral("sdate=:G and age=:H and sat=:I"), a,
        {{QStringLiteral("G"), monday}, {QStringLiteral("H"), age}, {QStringLiteral("I"), weekday}});
}

ListQuery weighing_day_query(const QDate& monday, int weekday) {
    return {
        QStringLiteral("select sdate, sat, cat, od, fbh, ffn, avg, am, tta, lefts from food_day_used_and_left"
                       " where sdate=:A and sat=:B order by od, fbh"),
        {{QStringLiteral("A"), monday}, {QStringLiteral("B"), weekday}}};
}

bool save_weighing(Sql& sql, const QDate& monday, const QString& cat, const QString& fbh, int weekday,
                   const QString& tta, const QString& lefts) {
    return update_weighing(sql, k_weighing_rows, monday, cat, fbh, weekday, tta, lefts);
}

ListQuery weighing_week_query(const QDate& monday) {
    return eaten_week_query(k_weighing_rows, monday);
}

// idx is the key that save_bookkeeping and delete_bookkeeping use; ordering by it keeps the rows
// in the order they were added.
ListQuery bookkeeping_query(const QDate& monday) {
    return {QStringLiteral("select idx, fbh, ffn, tta, lefts, remark from food_day_used_and_left_v1"
                           " where sdate=:A order by idx"),
            {{QStringLiteral("A"), monday}}};
}

// The row is tied to the week by sdate for the list and to the record by desid, which is what
// delete_group_record removes by.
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
    return update_bookkeeping_row(sql, "food_day_used_and_left_v1", idx, tta, lefts, remark);
}

bool delete_bookkeeping(Sql& sql, int idx) {
    return delete_bookkeeping_row(sql, "food_day_used_and_left_v1", idx);
}

// Only menus marked finished ('是') in the chosen year are offered.
ListQuery finished_menus_query(int year) {
    return {QStringLiteral(
                "select * from  food_cookbook_main where  year(sdate)=:A  and isok='是' order by sdate asc "),
            {{QStringLiteral("A"), year}}};
}

// Ordered by record number, highest first.
ListQuery group_records_query(int year) {
    return {QStringLiteral("select * from  food_all_ana where YEAR(sdate)=:A  order by desid desc"),
            {{QStringLiteral("A"), year}}};
}

bool touch_group_record(Sql& sql, int desid, const QString& maker, const QDateTime& now) {
    return touch_record(sql, "food_all_ana", desid, maker, now);
}

} // namespace yb
