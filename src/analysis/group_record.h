#pragma once

#include "sql.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace yb {

class TDM1;

/// The recording methods of a dining record.
inline constexpr const char* k_weighing = "称重法";
inline constexpr const char* k_bookkeeping = "记账法";

/// One recorded school week (a row of food_all_ana).
struct GroupRecord {
    int desid = 0;
    QDate sdate; ///< the week's Monday
    QString act; ///< 称重法 or 记账法
    QDate school_sdate;
    QString drisid;
    int food_paper_id = 0; ///< 0 while no menu is chosen
    QString isupload;

    bool weighing() const { return act == QString::fromUtf8(k_weighing); }
};

/// The record of the week that starts on `monday`; nothing when there is none (or on a
/// database error, kept in `sql`).
std::optional<GroupRecord> find_group_record(Sql& sql, const QDate& monday);
/// The record numbered `desid`.
std::optional<GroupRecord> group_record_by_desid(Sql& sql, int desid);
/// Whether a record exists for the week of `monday`.
bool group_record_exists(Sql& sql, const QDate& monday);

/// The outcome of opening a week's record: the record, or the message to show.
struct GroupRecordOpening {
    std::optional<GroupRecord> record;
    QString message;
    bool created = false;
};

/// Opens the record of the week of `monday`, creating it with `method` when there is none: a
/// new number, the attendance of the latest headcount dated on or before the Monday (five days
/// per age, no absences) and the record row, all in one transaction. Without any headcount up
/// to that day nothing is created and the headcount message comes back.
GroupRecordOpening open_group_record(TDM1& dm, const QDate& monday, const QString& method);

/// Recomputes the record's person-days "折算人数" from the week's attendance and the school's
/// meal shares.
[[nodiscard]] bool update_group_persons(Sql& sql, const QDate& monday);

/// The outcome of a write that shows its error to the user.
struct WriteResult {
    bool ok = false;
    QString message; ///< the text to show when not ok
};

/// Links the record `desid` to the menu `sid` and builds the week's weighing rows from it, in one
/// transaction: rows of foods the menu no longer serves in their meal go, every (meal, food,
/// weekday) of the menu gets its planned amount back (an existing row keeps what was left over).
/// An error rolls everything back; its message is "2" followed by the database's text.
WriteResult generate_day_foods(Sql& sql, int sid, int desid, const QDate& monday);

/// Deletes the record and all its rows (one transaction).
[[nodiscard]] bool delete_group_record(Sql& sql, int desid);

/// Marks record `desid` as changed by `maker` at `now` (after the wizard ran with a menu).
[[nodiscard]] bool touch_group_record(Sql& sql, int desid, const QString& maker, const QDateTime& now);

// ------------------------------------------------------------------------------- entry rows

/// The meal absence columns of the attendance, in grid order, with their captions.
struct MealColumn {
    const char* field;   ///< m1 m0 n1 n0 d1 d0
    const char* caption; ///< 早餐(缺勤) …
    const char* meal;    ///< 早餐 …
};
const std::array<MealColumn, 6>& meal_columns();

/// One day's attendance of the week, ordered by age: sdate, age, sat, full and the six absence
/// columns.
ListQuery attendance_query(const QDate& monday, int weekday);
/// Writes the six absences of one attendance row (key sdate, age, sat).
[[nodiscard]] bool save_attendance(Sql& sql, const QDate& monday, int age, int weekday,
                                   const std::array<int, 6>& absences);

/// One day's weighing rows, ordered by od: sdate sat cat od fbh ffn avg am tta lefts.
ListQuery weighing_day_query(const QDate& monday, int weekday);
/// Writes the amounts cooked and left over of one weighing row (key sdate, cat, fbh, sat).
[[nodiscard]] bool save_weighing(Sql& sql, const QDate& monday, const QString& cat, const QString& fbh,
                                 int weekday, const QString& tta, const QString& lefts);
/// The week's eaten amounts per food: fbh ffn d1..d5 and total (Σ tta − lefts), by food number.
ListQuery weighing_week_query(const QDate& monday);

/// The week's bookkeeping rows in entry order: idx fbh ffn tta lefts remark.
ListQuery bookkeeping_query(const QDate& monday);
/// Appends a bookkeeping row: the food, `tta` cooked, nothing left over, no remark.
[[nodiscard]] bool add_bookkeeping(Sql& sql, const GroupRecord& r, const QString& fbh, const QString& ffn,
                                   const QString& tta);
[[nodiscard]] bool save_bookkeeping(Sql& sql, int idx, const QString& tta, const QString& lefts,
                                    const QString& remark);
[[nodiscard]] bool delete_bookkeeping(Sql& sql, int idx);

/// The finished menus of a year, by date: the menu page's list.
ListQuery finished_menus_query(int year);
/// The records of a year, newest first: the record list.
ListQuery group_records_query(int year);

} // namespace yb
