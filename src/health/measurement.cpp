#include "measurement.h"

#include <QVariant>

namespace yb {

DecimalText measurement_value(const QString& text, int places) {
    const std::optional<DecimalText> d = DecimalText::parse(text);
    if (!d || *d < DecimalText())
        return {};
    return DecimalText::parse(d->rounded(places)).value_or(DecimalText());
}

DecimalText measurement_value(const QString& text) {
    return measurement_value(text, 4);
}

std::optional<DecimalText> table_value(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    const std::optional<DecimalText> d = DecimalText::parse(v.toString());
    if (!d)
        return std::nullopt;
    return DecimalText::parse(d->rounded(4));
}

std::optional<int> sex_code(const QString& sex) {
    const QString s = sex.trimmed();
    if (s == QStringLiteral("男"))
        return 1;
    if (s == QStringLiteral("女"))
        return 2;
    return std::nullopt;
}

int months_of_age(const QDate& birth, const QDate& date) {
    // Whole days over the mean month length 30.4375 = 487 / 16, in integers so that a day
    // count on a month boundary never lands a hair below it.
    const qint64 days = birth.daysTo(date);
    return int(days * 16 / 487);
}

} // namespace yb
