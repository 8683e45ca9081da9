#pragma once

#include "decimal_text.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace yb {

class Sql;

// The judgement of a week's average intake against a reference row: the adequacy of thirteen
// nutrients, the sources of protein, the split of energy between protein, fat and carbohydrate
// and the split of energy between food groups. Used by the group and the individual analyses.

/// The intake values, in the order the analysis prints them.
enum IntakeKey {
    in_eng,
    in_en_KJ,
    in_PR,
    in_FA,
    in_CARB,
    in_VA,
    in_CARO,
    in_TH,
    in_RI,
    in_NI,
    in_VC,
    in_VE,
    in_CA,
    in_FE,
    in_ZN,
    in_SE,
    in_ok1,
    in_ok2,
    in_fa_en,
    in_pr_en,
    in_ca_en,
    in_g1,
    in_g2,
    in_w1,
    in_w2,
    in_w3,
    in_w4,
    intake_count
};
/// The names of the intake values (eng en_KJ PR … w4).
const std::array<const char*, intake_count>& intake_keys();

/// The average real intake of one person-day.
struct WeekIntake {
    QString realtt; ///< person-days as the database gives them; "" when there are none
    /// Each value rounded half away from zero to its decimals; "" when there are no person-days
    /// (such a value counts as 0).
    std::array<QString, intake_count> values;
    std::array<int, intake_count> decimals{};
    QString scname; ///< the school's name

    DecimalText value(int key) const;
    /// The value with its decimals written out; 0 ("0.00") when empty.
    QString text(int key) const;
};

/// Divides week sums (as the database gives them; "" for a sum over nothing) by the person-days
/// `realtt` and rounds each to its decimals. Zero person-days leave every value empty.
WeekIntake intake_from_sums(const std::array<QString, intake_count>& sums, const QString& realtt,
                            const std::array<int, intake_count>& decimals);

/// The scaled amounts of a reference row, in the order the analysis prints them.
enum StandardKey {
    st_eng,
    st_pr,
    st_fa,
    st_va,
    st_carb,
    st_vb1,
    st_vb2,
    st_vb3,
    st_vc,
    st_ca,
    st_zn,
    st_fe,
    st_se,
    st_ve,
    standard_count
};
const std::array<const char*, standard_count>& standard_keys();
/// The energy-share limits, in table order.
enum LimitKey {
    lim_pr_low,
    lim_pr_h,
    lim_carb_l,
    lim_carb_h,
    lim_fat_l,
    lim_fat_h,
    lim_hieg_pr_l,
    limit_count
};
const std::array<const char*, limit_count>& limit_keys();

/// A reference row scaled by the school's energy standard.
struct GroupStandard {
    std::array<QString, standard_count> values; ///< rounded texts; "" for a missing amount
    std::array<int, standard_count> decimals{};
    std::array<QString, limit_count> limits; ///< shortest form, "" when missing (never scaled)
    QString st_year, age, mrate, nrate, drate, engstand, FR23, FR3;

    DecimalText value(int key) const;
    QString text(int key) const; ///< with its decimals written out; "" when missing
    std::optional<DecimalText> limit(int key) const;
};

/// How the reference row is found.
enum class StandardLookup { by_called, by_sid };
/// The reference row `key` scaled by school_config.engstand: energy, protein, fat, vitamin A and
/// carbohydrate rounded to `main_places`, the others to 2; with the school's meal groups. Nothing
/// when there is no such row (or on a database error, kept in `sql`).
std::optional<GroupStandard> read_scaled_standard(Sql& sql, StandardLookup lookup, const QVariant& key,
                                                  int main_places);

/// Colours of bars and slices.
enum class ItemColour { green, red, grey, white };
QString colour_name(ItemColour c); ///< green red grey white

/// A bar (per cent of the standard) or a slice (its share in its label).
struct ChartItem {
    QString label;
    QString value; ///< bars: per cent, 2 decimals; slices: the amount drawn (never below 0)
    ItemColour colour = ItemColour::green;
};

/// One result tab: a bar chart or a pie, and its text lines.
struct ResultTab {
    QString caption;
    bool pie = false;
    bool drawn = false; ///< false: the tab stays empty (nothing to divide by)
    QList<ChartItem> items;
    QStringList lines;
};

/// The thirteen judged nutrients in chart order: label, intake, standard.
struct JudgedNutrient {
    const char* label;
    IntakeKey intake;
    StandardKey standard;
};
const std::array<JudgedNutrient, 13>& judged_nutrients();

struct IntakeJudgement {
    /// 摄入营养素占比图, 蛋白质食物来源分布图, 热能营养素来源分布图, 热能食物来源分布图.
    std::array<ResultTab, 4> tabs;
    std::array<bool, 13> supplied{}; ///< intake ≥ 80 % of the standard
    std::array<QString, 13> percent; ///< the bar's per cent; "" without a bar
};

/// Judges the intake. The group analysis draws a bar only for a nutrient with intake and
/// standard above 0; `bars_without_intake` draws one whenever the standard is above 0.
IntakeJudgement judge_intake(const WeekIntake& in, const GroupStandard& st, bool bars_without_intake = false);

/// The tab captions of the judgement, in order.
const std::array<const char*, 4>& result_tab_captions();

} // namespace yb
