/*
 * Sums a dish's ingredient weights and nutrients in one database query and turns the sums into
 * display text. compute_dish_summary joins the dish's ingredient rows to the food table, keeps
 * each sum as the database's own decimal text, and counts, for each nutrient, the distinct foods
 * that lack that value. dish_summary_text then trims each figure and appends its unit.
 * Animal-protein energy is not queried; it is derived on the client from the animal-protein text.
 */
#include "dish_summary.h"

#include "decimal_text.h"
#include "school_config.h"
#include "sql.h"

#include <QSqlQuery>

namespace yb {

// Four times the grams is built by adding the decimal to itself, so the result stays exact decimal
// text; for example 2.5 g gives 10. Text that does not parse gives "0".
QString DishSummary::animal_protein_kcal() const {
    const std::optional<DecimalText> g = DecimalText::parse(animal_protein);
    if (!g)
        return QStringLiteral("0");
    return (*g + *g + *g + *g).shortest();
}

std::optional<DishSummary> compute_dish_summary(Sql& sql, int bh) {
    // An ingredient whose fbh matches no food row fails the WHERE condition and drops out of every
    // sum, weight included. Each count(distinct if(..., a.fbh, null)) counts a food once even if
    // several ingredient rows use it, because the null branch is ignored by count.
    QSqlQuery q =
        sql.query(QStringLiteral("select sum(a.W), sum(a.W*c.ENERGY/100), sum(a.W*c.PROTEIN/100), "
                                 "sum(a.W*c.PROTEIN*4/100), "
                                 "sum(if(c.xiancat=1, a.W*c.PROTEIN/100, 0)), "
                                 "sum(a.W*c.FAT/100), sum(a.W*c.FAT*9/100), "
                                 "sum(a.W*c.CARBOHYDRA/100), sum(a.W*c.CARBOHYDRA*4/100), "
                                 "count(distinct if(c.ENERGY is null, a.fbh, null)), "
                                 "count(distinct if(c.PROTEIN is null, a.fbh, null)), "
                                 "count(distinct if(c.xiancat=1 and c.PROTEIN is null, a.fbh, null)), "
                                 "count(distinct if(c.FAT is null, a.fbh, null)), "
                                 "count(distinct if(c.CARBOHYDRA is null, a.fbh, null)) "
                                 "from food_m_b a join food_nutr c  where c.FOODID = a.fbh "
                                 "AND a.BH= :A"),
                  {{QStringLiteral("A"), bh}});
    // The error itself stays in sql for the caller to report.
    if (!sql.ok())
        return std::nullopt;
    DishSummary s;
    // With no result row the summary keeps all its figures empty and all missing counts at 0.
    if (!q.next())
        return s;
    // A null sum becomes an empty string rather than "0", so an empty dish shows blank figures.
    auto text = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
    s.weight = text(0);
    s.energy = text(1);
    s.protein = text(2);
    s.protein_kcal = text(3);
    s.animal_protein = text(4);
    s.fat = text(5);
    s.fat_kcal = text(6);
    s.carbohydrate = text(7);
    s.carbohydrate_kcal = text(8);
    s.missing = {q.value(9).toInt(), q.value(10).toInt(), q.value(11).toInt(), q.value(12).toInt(),
                 q.value(13).toInt()};
    return s;
}

DishSummaryText dish_summary_text(const DishSummary& s) {
    const QString g = QStringLiteral("g");
    const QString kcal = QStringLiteral("kCal");
    return {shortest_decimal(s.weight) + g,
            shortest_decimal(s.energy) + kcal,
            shortest_decimal(s.protein) + g,
            shortest_decimal(s.protein_kcal) + kcal,
            shortest_decimal(s.animal_protein) + g,
            s.animal_protein_kcal() + kcal,
            shortest_decimal(s.fat) + g,
            shortest_decimal(s.fat_kcal) + kcal,
            shortest_decimal(s.carbohydrate) + g,
            shortest_decimal(s.carbohydrate_kcal) + kcal};
}

} // namespace yb
