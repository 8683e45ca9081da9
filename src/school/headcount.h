#pragma once

#include "school_settings.h"

#include <QDate>
#include <QString>

#include <array>

namespace yb {

class Sql;
class TDM1;

/// The date that opens the entry window on a new headcount.
inline const QString k_new_headcount = QStringLiteral("2000-01-01");

/// Ages (inclusive) of a headcount.
struct AgeRange {
    int first = 1;
    int last = 18;
    bool contains(int age) const { return age >= first && age <= last; }
};

/// Whether the school kind text names a primary/secondary school (else a kindergarten).
bool is_primary_school(const QString& school_kind);
/// The ages a headcount records for the school kind: 1–7 or 6–18.
AgeRange recorded_ages(const QString& school_kind);
/// The ages a save removes for the school kind: 8–18 or 1–5.
AgeRange removed_ages(const QString& school_kind);

struct AgeCount {
    int boys = 0;
    int girls = 0;
};
/// Boys and girls by age; index 0 is unused, 1 to 18 are the ages.
using Headcount = std::array<AgeCount, 19>;

/// The headcount of `date`; `found` tells whether any row exists for it.
Headcount load_headcount(Sql& sql, const QString& date, bool* found = nullptr);

/// Saves the headcount of `date` for the ages of the school kind, in one transaction, then
/// removes the other ages of that date. A new headcount (opened with k_new_headcount) or one
/// whose date changed deletes and inserts each age; one saved under the date it was opened
/// with replaces each age. An error rolls everything back and gives "2" + the error text.
SaveResult save_headcount(Sql& sql, const QString& school_kind, const QString& opened_date,
                          const QString& date, const Headcount& counts);

/// Deletes every row of the headcount of `date`.
bool delete_headcount(Sql& sql, const QString& date);

/// Whether a headcount exists dated strictly before `date`.
bool has_headcount_before(Sql& sql, const QDate& date);
bool has_headcount_before(TDM1& dm, const QDate& date);

/// The headcount list's query: one row per date, newest first, with f1..f18 and m1..m18.
QString headcount_list_statement();

} // namespace yb
