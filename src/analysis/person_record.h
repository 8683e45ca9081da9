#pragma once

#include "group_record.h"
#include "sql.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace yb {

class TDM1;

/// One child's recorded week (a row of food_person_ana).
struct PersonRecord {
    int desid = 0;
    QString act; ///< 称重法 or 记账法
    QString name;
    QString sex; ///< 男, 女 or empty
    QDate birth;
    int testage = 0;
    QDateTime testdate;
    QString drisid; ///< sid of the child's reference row; empty when there was none
    QDate sdate;    ///< the week's Monday
    int food_paper_id = 0;
    QString maker;

    bool weighing() const { return act == QString::fromUtf8(k_weighing); }
};

/// The record numbered `desid`; nothing when there is none (or on a database error, kept in `sql`).
std::optional<PersonRecord> person_record_by_desid(Sql& sql, int desid);

/// Whole years of age on `day` of a child born on `birth` (a birthday on `day` counts).
int whole_years(const QDate& birth, const QDate& day);

/// The child of the first wizard page.
struct ChildData {
    QString name;
    QDate birth;
    QString sex; ///< 男, 女 or empty
};

/// The checks of the child page without a window: the name (required, at most 10 GBK bytes) and
/// an age of 1 to 18 whole years on `today`. The message to show, or an empty text.
QString child_check(const ChildData& c, const QDate& today);

/// The record being entered: its number once it has one, the method, the child, the week and
/// the menu chosen.
struct PersonDraft {
    int desid = 0; ///< 0 while the record has no number
    QString act;
    ChildData child;
    QDate monday;
    int food_paper_id = 0;
};

/// Makes sure the record exists, in one transaction: a number when the draft has none yet, five
/// attendance rows (full 1, no absences) when there are none, and the record row when there is
/// none (age in whole years today, the reference row of that age and sex in the session's
/// default edition, the doctor as maker). Returns the record's number (and sets it in the draft);
/// nothing on a database error (in `dm.last_error`).
std::optional<int> ensure_individual_record(TDM1& dm, PersonDraft& draft);

/// Stores the menu the weighing rows are built from.
[[nodiscard]] bool set_person_menu(Sql& sql, int desid, int sid);
/// Writes the child's data into an existing record again (name, birth, sex, age today and the
/// reference row of that age and sex in `edition`).
[[nodiscard]] bool update_person_child(Sql& sql, int desid, const ChildData& c, const QDate& today,
                                       int edition);
/// Sets maker and testdate after a modification.
[[nodiscard]] bool touch_person_record(Sql& sql, int desid, const QString& maker, const QDateTime& now);

/// Builds the child's weighing rows of the record `desid` from the menu `sid` in one transaction:
/// rows of foods the menu no longer serves in their meal go; every (meal, food, weekday 1–5) gets
/// am 1 and tta = grams / 500 when the child was present at that meal, 0 when absent; an existing
/// row keeps what was left over, cut down to its new tta. With `sid` 0 every weighing row goes.
/// The record's menu is not changed. An error rolls back; the message is "2" + the database's text.
WriteResult generate_person_foods(Sql& sql, int sid, int desid);

/// Deletes the record and all its rows (one transaction).
[[nodiscard]] bool delete_individual_record(Sql& sql, int desid);

// ------------------------------------------------------------------------------- entry rows

/// The child's attendance by weekday: desid sat full m1 m0 n1 n0 d1 d0.
ListQuery person_attendance_query(int desid);
/// Writes the six absences (0 or 1) of one weekday.
[[nodiscard]] bool save_person_attendance(Sql& sql, int desid, int weekday,
                                          const std::array<int, 6>& absences);

/// One day's weighing rows, ordered by od: desID sat cat od fbh ffn avg am tta lefts.
ListQuery person_day_query(int desid, int weekday);
[[nodiscard]] bool save_person_weighing(Sql& sql, int desid, const QString& cat, const QString& fbh,
                                        int weekday, const QString& tta, const QString& lefts);
/// The week's eaten amounts per food: fbh ffn d1..d5 total.
ListQuery person_week_query(int desid);

/// The record's bookkeeping rows in entry order: idx fbh ffn tta lefts remark.
ListQuery person_bookkeeping_query(int desid);
[[nodiscard]] bool add_person_bookkeeping(Sql& sql, int desid, const QString& fbh, const QString& ffn,
                                          const QString& tta);
[[nodiscard]] bool save_person_bookkeeping(Sql& sql, int idx, const QString& tta, const QString& lefts,
                                           const QString& remark);
[[nodiscard]] bool delete_person_bookkeeping(Sql& sql, int idx);

/// The records whose testdate falls in `year`, newest first; with `name` only those whose name
/// contains it.
ListQuery person_records_query(int year, const QString& name = {});

} // namespace yb
