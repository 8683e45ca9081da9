#pragma once

#include "grid_file.h"
#include "group_record.h"
#include "intake_judgement.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace yb {

class Sql;

/// The average intake of one person-day of a group record: the week's sums through the record's
/// view (food_day_used_view for weighing, _v1 for bookkeeping) divided by the person-days of its
/// attendance, each rounded to the method's decimals.
WeekIntake read_week_intake(Sql& sql, const GroupRecord& r);
/// The decimals of each intake value for a recording method.
std::array<int, intake_count> intake_decimals(bool weighing);

/// The group analysis's reference row: the one named `drisid`, scaled by the school's energy
/// standard (energy, protein, fat, vitamin A, carbohydrate to 3 decimals, the others to 2).
std::optional<GroupStandard> read_group_standard(Sql& sql, const QString& drisid);

/// One food of the cost estimate: number, name and 12 cells: the week's gross weight (斤) and its
/// cost (元), then weight and cost of Monday to Friday; 2 decimals each, "" where undefined.
struct CostRow {
    QString fbh;
    QString ffn;
    std::array<QString, 12> cells;
};

/// The food cost of a weighing week: the priced foods by week cost, highest first, and the footer
/// "小计" summing the cost cells shown.
struct CostEstimate {
    QList<CostRow> rows;
    CostRow footer;
    /// The priced foods of the week without an edible part, counted as 100 % edible.
    QStringList whole_foods;
};
/// The captions of the cost grid's 14 columns.
QStringList cost_captions();
CostEstimate estimate_cost(Sql& sql, const QDate& monday);
/// The cost grid as exported: its captions, the rows and the footer.
GridTable cost_table(const CostEstimate& c);
/// What the cost grid says under itself about foods without an edible part; empty without any.
QString cost_note(const CostEstimate& c);

/// The caption of the cost tab.
inline constexpr const char* k_cost_tab = "食材成本估算";

/// A group record's whole analysis.
struct GroupAnalysis {
    GroupRecord record;
    WeekIntake intake;
    std::optional<GroupStandard> standard; ///< nothing: the reference row is missing
    IntakeJudgement judgement;             ///< when there is a standard
    std::optional<CostEstimate> cost;      ///< weighing records with a standard
    QString message;                       ///< why there is nothing to show

    bool ok() const { return standard.has_value(); }
};

/// Runs the analysis of the record `desid`. Without such a record nothing comes back; a record
/// whose reference row is missing comes back without a standard and with the message
/// "没有找到DRIs基准: " + drisid.
std::optional<GroupAnalysis> run_group_analysis(Sql& sql, int desid);

/// The analysis as tab-separated lines (the command line's output): realtt, the intake values, the
/// standard and its limits, each drawn tab with its bars or slices and text lines, and for a cost
/// estimate its rows and footer.
QStringList analysis_lines(const WeekIntake& in, const GroupStandard& st, const IntakeJudgement& j,
                           const CostEstimate* cost = nullptr);

} // namespace yb
