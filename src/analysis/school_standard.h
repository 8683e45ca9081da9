#pragma once

#include "sql.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace yb {

class Sql;
class TDM1;

/// Computes and stores the school's own reference row for the headcount of `date`
/// ("yyyy-MM-dd"): the headcount-weighted average of the per-age rows of `edition`, scaled by
/// the school's energy standard, with the energy-share limits of the highest-numbered per-age
/// row whose age does not exceed the mean age. The row is named by the date; a second run for
/// the same date updates it in place (same sid). Runs in one transaction. False on a database
/// error (in `sql.error()`), with nothing changed.
bool compute_school_standard(Sql& sql, const QString& date, int edition);
/// The same on the session's connection with the session's default edition.
bool compute_school_standard(TDM1& dm, const QString& date);

/// Deletes the school standard named by the headcount date `date`.
bool delete_school_standard(Sql& sql, const QString& date);

/// The sid (as text) of the per-age row of `edition` for a whole age and sex ("男"/"女");
/// empty when there is none.
QString find_standard_sid(Sql& sql, int age, const QString& sex, int edition);
/// The same with the session's default edition.
QString find_standard_sid(TDM1& dm, int age, const QString& sex);

/// The editions (st_year) present in dris_v2, ascending. Rows without an edition (a school
/// standard for which no per-age row was found) add no entry.
QStringList list_standard_years(Sql& sql);

/// Every reference row, as the reference-intake list shows them: by edition, age, then sex
/// descending.
ListQuery reference_rows_query();

/// Whether a reference row's name is a school standard's: a headcount date other than
/// 2000-01-01 (the date that stands for "new headcount").
bool is_school_standard_name(const QString& called);

} // namespace yb
