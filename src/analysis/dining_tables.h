#pragma once

#include "sql.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <initializer_list>
#include <utility>

namespace yb {

/// The statements the group records (keyed by their week) and the individual records (keyed by
/// their number) share, each over its own tables. Table and column names are the program's own
/// constants, never outside input; every value is bound.
namespace dining_tables {

/// A table and the column of its record key.
struct Keyed {
    const char* table;
    const char* key;
};

/// A null value as an empty text.
QString text_of(const QVariant& v);

/// The week's eaten amounts (总量 less 剩余) per food and weekday ("d1" … "d5") and their total of
/// the weighing rows of `rows` whose key is `key`.
ListQuery eaten_week_query(Keyed rows, const QVariant& key);
/// Writes the amounts of a weighing row (a food of a meal on a weekday).
[[nodiscard]] bool update_weighing(Sql& sql, Keyed rows, const QVariant& key, const QString& cat,
                                   const QString& fbh, int weekday, const QString& tta, const QString& lefts);
/// Writes the six absences of an attendance row; `where` names the row with the placeholders
/// from :G on, bound by `row`.
[[nodiscard]] bool update_absences(Sql& sql, const char* table, const QString& where,
                                   const std::array<int, 6>& absences, Binds row);
/// Writes the amounts and the remark of a bookkeeping row, and deletes one.
[[nodiscard]] bool update_bookkeeping_row(Sql& sql, const char* table, int idx, const QString& tta,
                                          const QString& lefts, const QString& remark);
[[nodiscard]] bool delete_bookkeeping_row(Sql& sql, const char* table, int idx);
/// Marks a record as modified by `maker` at `now`.
[[nodiscard]] bool touch_record(Sql& sql, const char* table, int desid, const QString& maker,
                                const QDateTime& now);
/// Deletes a record's rows from each table, in one transaction.
[[nodiscard]] bool delete_record_rows(Sql& sql, int desid, std::initializer_list<Keyed> tables);
/// False (with "没有编号为 … 的食谱" kept in `sql`) when there is no menu `sid`.
[[nodiscard]] bool menu_exists(Sql& sql, int sid);
/// Deletes the weighing rows of `rows` whose food the menu `sid` no longer serves in that meal (on
/// any weekday); without a menu all of them.
[[nodiscard]] bool drop_foods_off_menu(Sql& sql, Keyed rows, const QVariant& key, int sid);
/// The menu's foods per weekday and meal as the derived table "m" (sat, cat, od, fbh, ffn, w): a
/// food of several dishes of a meal counts once with its summed grams. `menu` is the
/// placeholder of the menu's number (":C").
QString menu_foods_table(const QString& menu);
/// The six meals as the derived table "d" (cat).
QString meals_table();
/// The person-days of the attendance rows of `attendance` named by `where`: a child absent from
/// a meal removes that meal's share of the day.
QString person_days_sql(const char* attendance, const QString& where);
/// The sums of the intake columns of `view` (in the order of the intake keys) for `where`.
QString intake_sums_sql(const QString& view, const QString& where);

} // namespace dining_tables

} // namespace yb
