#pragma once

#include "intake_judgement.h"
#include "person_record.h"

#include <QDate>
#include <QString>

#include <optional>

namespace yb {

class Sql;

/// The child's average intake of one person-day: the sums of the record's view
/// (food_person_uses_view for weighing, food_person_used_view_v1 for bookkeeping) divided by the
/// child's person-days, not rounded (kept to 6 decimals; shown with 4). No person-days give 0.
WeekIntake read_person_intake(Sql& sql, const PersonRecord& r);

/// The sid of the reference row a record is judged against: its drisid, or when it has none the
/// row numbered age × 10 + sex code (女 0, 男 1, empty 2), the age in whole years on `today`.
int person_standard_sid(const PersonRecord& r, const QDate& today);

/// The message when the child has no reference row.
inline constexpr const char* k_no_person_standard = "请检查儿童年龄或者食物量输入是否正确!";

/// A child's whole analysis.
struct PersonAnalysis {
    PersonRecord record;
    WeekIntake intake;
    std::optional<GroupStandard> standard; ///< nothing: no reference row (nothing is drawn)
    IntakeJudgement judgement;             ///< when there is a standard
    QString message;                       ///< why there is nothing to show

    bool ok() const { return standard.has_value(); }
};

/// Runs the analysis of the record `desid` on `today`: intake against the scaled reference row
/// (every amount rounded to 2 decimals); every nutrient with a standard above 0 gets its bar.
/// Nothing without such a record; without a reference row the message k_no_person_standard.
std::optional<PersonAnalysis> run_individual_analysis(Sql& sql, int desid, const QDate& today);

/// The report category of a record: 2 for weighing, 4 for bookkeeping.
int person_report_category(const PersonRecord& r);
/// The parameter string of the individual reports: sid (the record's drisid), desid,
/// food_paper_id, sdate, in this order, ending with "~~".
QString person_report_params(const PersonRecord& r);

} // namespace yb
