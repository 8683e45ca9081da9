#pragma once

#include <QString>

#include <optional>

namespace yb {

class Sql;

/// The nutrient summary of one portion of a dish, each figure the exact decimal text the
/// database sums to (empty for a dish without ingredients). Ingredients whose food is missing
/// from the food table drop out of every sum, weight included.
struct DishSummary {
    QString weight;            ///< Σ W, grams
    QString energy;            ///< Σ W × ENERGY / 100, kcal
    QString protein;           ///< Σ W × PROTEIN / 100, grams
    QString protein_kcal;      ///< Σ W × PROTEIN × 4 / 100
    QString animal_protein;    ///< the protein of foods with xiancat 1
    QString fat;               ///< Σ W × FAT / 100
    QString fat_kcal;          ///< Σ W × FAT × 9 / 100
    QString carbohydrate;      ///< Σ W × CARBOHYDRA / 100
    QString carbohydrate_kcal; ///< Σ W × CARBOHYDRA × 4 / 100

    /// How many of the dish's foods lack the value each figure is summed from (their share is
    /// missing from the figure, not counted as 0).
    struct Missing {
        int energy = 0, protein = 0, animal_protein = 0, fat = 0, carbohydrate = 0;
        bool operator==(const Missing&) const = default;
    } missing;

    /// The energy of the animal protein, 4 kcal a gram; "0" when there is none.
    QString animal_protein_kcal() const;
};

/// The summary of dish `bh`; nothing on a database error (kept in `sql`).
std::optional<DishSummary> compute_dish_summary(Sql& sql, int bh);

/// The summary as the dish library shows it: each figure in its shortest form (trailing zeros
/// dropped, never rounded) followed by its unit, "g" or "kCal".
struct DishSummaryText {
    QString weight, energy, protein, protein_kcal, animal_protein, animal_protein_kcal, fat, fat_kcal,
        carbohydrate, carbohydrate_kcal;
};
DishSummaryText dish_summary_text(const DishSummary& s);

} // namespace yb
