#include "menu_missing.h"

#include "sql.h"

#include <QSqlQuery>

namespace yb {

MenuMissing menu_missing_values(Sql& sql, int sid) {
    // The view's amounts are NULL where the food lacks the value (W × NULL).
    static const char* const columns[20] = {"en", "en", "en",   "ok1", "ok2",  "en", "en_kj",
                                            "PR", "fa", "CARB", "va",  "caro", "th", "ri",
                                            "vc", "ve", "ca",   "fe",  "zn",   "se"};
    QStringList counts;
    for (const char* c : columns)
        counts << QStringLiteral("COUNT(DISTINCT CASE WHEN %1 IS NULL THEN FBH END)").arg(QLatin1String(c));
    const QString list = counts.join(QStringLiteral(", "));
    QSqlQuery q =
        sql.query(QStringLiteral("SELECT weekday, %1 FROM food_cookbook_view WHERE sid=:A GROUP BY weekday"
                                 " UNION ALL SELECT 0, %1 FROM food_cookbook_view WHERE sid=:B"
                                 " HAVING COUNT(*) > 0")
                      .arg(list),
                  {{QStringLiteral("A"), sid}, {QStringLiteral("B"), sid}});
    MenuMissing out;
    while (sql.ok() && q.next()) {
        std::array<int, 20> day{};
        for (int i = 0; i < 20; ++i)
            day[i] = q.value(1 + i).toInt();
        out.by_day.insert(q.value(0).toInt(), day);
    }
    if (!sql.ok())
        return {};
    return out;
}

} // namespace yb
