#pragma once

#include "school_config.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace yb {

class Sql;

/// One row of a menu's week analysis: the label and 20 values as the database returns them
/// (Z1 Z2 Z3 ok1 ok2 en kj PR fat carb va caro th ri vc ve ca fe zn se).
struct MenuWeekRow {
    QString label;
    std::array<QString, 20> values;
};

/// Column numbers of MenuWeekRow::values (as the evaluation counts them, from 1).
enum WeekColumn { Z1 = 1, Z2, Z3, OK1, OK2, EN, KJ, PR, FAT, CARB, VA, CARO, TH, RI, VC, VE, CA, FE, ZN, SE };

/// The week analysis of a menu: one row per weekday that has ingredients (label = the
/// weekday's number), the average row "平均" over five days and, when the reference row `dris`
/// exists, the standard row (engstand + "% 标准值").
QList<MenuWeekRow> week_analysis(Sql& sql, int sid, const QString& dris);

/// Replaces the menu's row of food_cookbook_dris with its per-day averages. A menu without
/// ingredients has no summary: its row is removed.
bool write_menu_summary(Sql& sql, int sid);

/// What a line of the evaluation says about the menu.
enum class Verdict { none, pass, fail };

/// One line of the evaluation text with its verdict (headings and lists have none).
struct EvaluationLine {
    QString text;
    Verdict verdict = Verdict::none;
    bool operator==(const EvaluationLine&) const = default;
};

/// The evaluation text of a menu, line by line, and the number of failed checks (-1 when the
/// week is incomplete). `school` gives the meal groups the school serves.
struct MenuEvaluation {
    QList<EvaluationLine> lines;
    int failures = 0;
    /// The lines' texts, as printed.
    QStringList texts() const;
};
MenuEvaluation evaluate_menu(Sql& sql, int sid, const QList<MenuWeekRow>& rows, const Tschool_config& school);

/// The day comparison of the planner: the scaled standard ("设定") and the day's totals
/// ("当前") for one weekday, 2 decimals (shares 1 decimal of a percent).
struct DayComparison {
    static constexpr int k_values =
        13; ///< energy, protein, fat, carbohydrate, VA, VB1, VB2, VC, VE, Ca, Fe, Zn, Se
    bool has_standard = false;
    std::array<QString, k_values> standard;
    std::array<QString, k_values> current;
    QString z1, z2, z3; ///< energy shares of the day, empty for a day without energy
    QString ok1, ok2;   ///< bean and animal protein in per cent of protein
};
DayComparison day_comparison(Sql& sql, int sid, int weekday, const QString& dris, int engstand);

/// The captions of the comparison's value columns.
QStringList day_comparison_captions();

/// The "占比%" cell: current × 100 / standard rounded to 2 decimals, "-" where the standard is 0.
QString share_of_standard(const QString& current, const QString& standard);

/// Colour class of a "占比%" value.
enum class ShareColour {
    none,  ///< "-": no standard
    blue,  ///< above 100
    green, ///< above 80
    red,   ///< 80 and below
};
ShareColour share_colour(const QString& share);

} // namespace yb
