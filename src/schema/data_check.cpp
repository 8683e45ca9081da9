/*
 * Runs consistency checks over the food composition data in a database and appends one text line
 * per finding to `findings`. check_reference_data reads every food in FOODID order, turns its
 * nutrient columns into optional numbers (NULL becomes empty) and hands them to check_food, which
 * applies the energy, kcal/kJ and mass-sum tolerances. It then adds the quality-flagged foods, the
 * aliases whose food is missing, and the starter ingredients whose food is missing. The starter
 * ingredients come from the compiled-in starter files, not from the database, and are matched
 * against the FOODIDs collected in the first pass. A failed query stops the run with `error` set,
 * and findings already appended stay in the list.
 */
#include "data_check.h"
#include "db_error_text.h"

#include "reference_files.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace yb {

namespace {

using Value = std::optional<double>;

Value value_of(const QSqlQuery& q, int column) {
    const QVariant v = q.value(column);
    // A NULL column gives an empty value, so every check that needs that nutrient is skipped for
    // this food rather than run with 0.
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

QString number(double v, int decimals = 1) {
    QString s = QString::number(v, 'f', decimals);
    // Trailing zeros are trimmed only after a decimal point: 12.50 becomes "12.5" and 12.0 becomes
    // "12", while "100" from decimals 0 is left as it is.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

bool fail(QSqlQuery& q, QString* error) {
    if (error)
        *error = error_text(q.lastError());
    return false;
}

// The three consistency checks of one food (per 100 g edible part).
void check_food(const QString& subject, Value water, Value kcal, Value kj, Value protein, Value fat,
                Value carb, Value fibre, Value ash, QStringList* out) {
    // Missing fibre counts as 0, so it never suppresses a check the way the other nutrients do.
    const double f = fibre.value_or(0);
    std::optional<double> atwater;
    if (protein && fat && carb)
        atwater = 4 * *protein + 9 * *fat + 4 * *carb - 2 * f;
    // kcal from protein, fat and carbohydrate; unmeasured total fibre lowers it by up to a third.
    if (kcal && atwater) {
        const double c = *atwater;
        // The band is asymmetric. With protein 10, fat 5, carbohydrate 20 and fibre 2, c = 161,
        // the lower bound is 161 - 56.35 = 104.65 and the upper bound is 161 + 24.15 = 185.15, so
        // 100 kcal is reported.
        if (*kcal < c - std::max(15.0, 0.35 * c) || *kcal > c + std::max(15.0, 0.15 * c))
            *out << QStringLiteral("energy %1: 能量 %2 kCal，按蛋白质、脂肪、碳水化合物约 %3 kCal")
                        .arg(subject, number(*kcal), number(c, 0));
    }
    // kJ = 4.184 kcal, or kJ by the factors 17/37/17 (the book uses both conventions).
    if (kcal && kj) {
        const double tolerance = std::max(6.0, 0.02 * *kj);
        // For 100 kcal and 420 kJ: |420 - 418.4| = 1.6, which is within max(6, 8.4), so the food
        // passes on the first convention alone.
        bool ok = std::abs(*kj - 4.184 * *kcal) <= tolerance;
        if (!ok && protein && fat && carb)
            ok = std::abs(*kj - (17 * *protein + 37 * *fat + 17 * *carb - 9 * f)) <= tolerance;
        if (!ok)
            *out << QStringLiteral("kj %1: 能量 %2 kCal 与 %3 kJ 不一致")
                        .arg(subject, number(*kcal), number(*kj));
    }
    // Carbohydrate is by difference; the book prints 0 for a negative difference.
    if (water && protein && fat && carb && ash) {
        const double sum = *water + *protein + *fat + *carb + *ash;
        // A sum from 98.5 to 101.5 g passes. When carbohydrate is exactly 0, the sum may reach 108
        // g.
        if (sum - 100 < -1.5 || sum - 100 > (*carb == 0 ? 8 : 1.5))
            *out << QStringLiteral("sum100 %1: 水分、蛋白质、脂肪、碳水化合物与灰分之和 %2 g")
                        .arg(subject, number(sum));
    }
}

} // namespace

bool check_reference_data(QSqlDatabase db, QStringList* findings, QString* error) {
    QStringList& out = *findings;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select FOODID, FOODNAME, WATER, ENERGY, ENERGY_KJ, PROTEIN, FAT, CARBOHYDRA, "
                               "FIBER, ASH from food_nutr order by FOODID")))
        return fail(q, error);
    // The FOODIDs seen here are the set the starter ingredients are checked against below.
    QSet<QString> foods;
    while (q.next()) {
        foods.insert(q.value(0).toString());
        check_food(q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString(), value_of(q, 2),
                   value_of(q, 3), value_of(q, 4), value_of(q, 5), value_of(q, 6), value_of(q, 7),
                   value_of(q, 8), value_of(q, 9), &out);
    }

    if (!q.exec(
            QStringLiteral("select q.qc_flag, q.FOODID, n.FOODNAME, q.qc_note from food_nutr_quality q join "
                           "food_nutr n on n.FOODID = q.FOODID where q.qc_flag <> '' order by q.qc_flag "
                           "desc, q.FOODID")))
        return fail(q, error);
    while (q.next())
        out << QStringLiteral("%1 %2 %3: %4")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString());

    if (!q.exec(
            QStringLiteral("select a.alias, a.FOODID from food_alias a left join food_nutr n on n.FOODID = "
                           "a.FOODID where n.FOODID is null order by a.alias, a.ord")))
        return fail(q, error);
    while (q.next())
        out << QStringLiteral("alias %1 -> %2: 没有这种食材")
                   .arg(q.value(0).toString(), q.value(1).toString());

    // The starter library as shipped: a new database would get dishes with a food it lacks.
    ReferenceFile dishes, ingredients;
    if (!read_reference_file(QStringLiteral("starter_food_m_a"), &dishes, error) ||
        !read_reference_file(QStringLiteral("starter_food_m_b"), &ingredients, error))
        return false;
    // Maps each starter dish's BH to its CNAME for the message. An ingredient whose BH has no dish
    // gets an empty name.
    QHash<QString, QString> names;
    for (const QList<QVariant>& row : dishes.rows)
        names.insert(row[dishes.columns.indexOf(QStringLiteral("BH"))].toString(),
                     row[dishes.columns.indexOf(QStringLiteral("CNAME"))].toString());
    const qsizetype bh = ingredients.columns.indexOf(QStringLiteral("BH"));
    const qsizetype fbh = ingredients.columns.indexOf(QStringLiteral("FBH"));
    for (const QList<QVariant>& row : ingredients.rows)
        if (!foods.contains(row[fbh].toString()))
            out << QStringLiteral("starter %1 -> %2: 没有这种食材")
                       .arg(names.value(row[bh].toString()), row[fbh].toString());
    return true;
}

} // namespace yb
