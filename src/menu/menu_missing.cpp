/*
 * Counts, for one menu, how many distinct foods have a NULL nutrient value in food_cookbook_view,
 * using twenty COUNT(DISTINCT …) expressions. Each result row is read into MenuMissing, keyed by
 * weekday. Both entry points share the expression list and the row reader.
 */
#include "menu_missing.h"

#include "sql.h"

#include <QSqlQuery>

namespace yb {

namespace {

// Position i of the list feeds array index i, and a column may repeat so that several figures
// share one count. Counting distinct FBH means a food used in two Monday dishes adds 1 to Monday's
// count, not 2.
QString missing_counts() {
    // The view's amounts are NULL where the food lacks the value (W × NULL).
    static const char* const columns[20] = {"en", "en", "en",   "ok1", "ok2",  "en", "en_kj",
                                            "PR", "fa", "CARB", "va",  "caro", "th", "ri",
                                            "vc", "ve", "ca",   "fe",  "zn",   "se"};
    QStringList counts;
    for (const char* c : columns)
        counts << QStringLiteral("COUNT(DISTINCT CASE WHEN %1 IS NULL THEN FBH END)").arg(QLatin1String(c));
    return counts.join(QStringLiteral(", "));
}

MenuMissing read_counts(Sql& sql, QSqlQuery& q) {
    MenuMissing out;
    while (sql.ok() && q.next()) {
        std::array<int, 20> day{};
        for (int i = 0; i < 20; ++i)
            day[i] = q.value(1 + i).toInt();
        out.by_day.insert(q.value(0).toInt(), day);
    }
    // A failure partway through discards the rows already read rather than returning a partial
    // result.
    if (!sql.ok())
        return {};
    return out;
}

} // namespace

MenuMissing menu_missing_values(Sql& sql, int sid) {
    const QString list = missing_counts();
    // The second part repeats the list under weekday 0 across all days, so a food lacking a value
    // on both Monday and Tuesday counts once there. HAVING drops that row when the menu has no
    // rows, which leaves by_day empty.
    QSqlQuery q =
        sql.query(QStringLiteral("SELECT weekday, %1 FROM food_cookbook_view WHERE sid=:A GROUP BY weekday"
                                 " UNION ALL SELECT 0, %1 FROM food_cookbook_view WHERE sid=:B"
                                 " HAVING COUNT(*) > 0")
                      .arg(list),
                  {{QStringLiteral("A"), sid}, {QStringLiteral("B"), sid}});
    return read_counts(sql, q);
}

MenuMissing menu_missing_values_of_day(Sql& sql, int sid, int weekday) {
    QSqlQuery q =
        sql.query(QStringLiteral("SELECT weekday, %1 FROM food_cookbook_view WHERE sid=:A AND weekday=:W"
                                 " GROUP BY weekday")
                      .arg(missing_counts()),
                  {{QStringLiteral("A"), sid}, {QStringLiteral("W"), weekday}});
    return read_counts(sql, q);
}

} // namespace yb
