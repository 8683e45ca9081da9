/*
 * Builds the SQL text of the costing rules, splicing the caller's expressions unchanged into the
 * unit price and gross weight formulas.
 */
#include "unit_price.h"

namespace yb {

QString unit_price_sql(const QString& gross_grams, const QString& alias) {
    // An alias "b" makes each column read "b.cu_price".
    const QString t = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("((%1)*if(%2cu_price>0,%2cu_price,%2price)/nullif(%2baseweight,0))")
        .arg(gross_grams, t);
}

QString gross_weight_sql(const QString& net_grams, const QString& foodish) {
    return QStringLiteral("(") + net_grams + QStringLiteral(")*100/IFNULL(NULLIF(") + foodish +
           QStringLiteral(",0),100)");
}

} // namespace yb
