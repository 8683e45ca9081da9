/*
 * Turns a row of school_config into the Tschool_config record. Each meal flag counts as served
 * only when its trimmed text is exactly "1", and the display meal text is built from those flags.
 */
#include "school_config.h"

#include "decimal_text.h"

#include <QVariant>

namespace yb {

QString meal_text(bool m1, bool n1, bool d1, bool m0, bool n0, bool d0) {
    QString main;
    if (m1)
        main += QStringLiteral("早");
    if (n1)
        main += QStringLiteral("午");
    if (d1)
        main += QStringLiteral("晚");
    QString snack;
    if (m0)
        snack += QStringLiteral("早");
    if (n0)
        snack += QStringLiteral("午");
    if (d0)
        snack += QStringLiteral("晚");
    // Both halves always keep their suffixes, so a row that serves nothing gives 餐-点.
    return main + QStringLiteral("餐-") + snack + QStringLiteral("点");
}

namespace {
bool flag(const QSqlRecord& r, const char* name) {
    return r.value(QLatin1String(name)).toString().trimmed() == QLatin1String("1");
}
} // namespace

Tschool_config school_config_from(const QSqlRecord& r) {
    Tschool_config c;
    c.foodkind = r.value(QStringLiteral("foodkind")).toString();
    const bool m1 = flag(r, "m1"), m0 = flag(r, "m0"), n1 = flag(r, "n1"), n0 = flag(r, "n0"),
               d1 = flag(r, "d1"), d0 = flag(r, "d0");
    // This order must match the Flag enum (m0, m1, n0, n1, d1, d0) that serves() indexes by, not
    // the argument order of meal_text.
    c.flags = {quint8(m0), quint8(m1), quint8(n0), quint8(n1), quint8(d1), quint8(d0)};
    c.meal_text = meal_text(m1, n1, d1, m0, n0, d0);
    c.engstand = shortest_decimal(r.value(QStringLiteral("engstand")).toString());
    return c;
}

} // namespace yb
