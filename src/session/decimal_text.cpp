/*
 * Stores decimals as 128-bit integers scaled by 10^18, so adding, subtracting and comparing are
 * exact integer operations. parse builds the scaled integer from plain text. Each output rounds in
 * the integer domain first and then goes through write, which inserts the point.
 */
#include "decimal_text.h"

namespace yb {

namespace {
__int128 pow10(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

QString int128_text(__int128 v) {
    if (v == 0)
        return QStringLiteral("0");
    const bool neg = v < 0;
    unsigned __int128 u = neg ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
    QString digits;
    while (u > 0) {
        digits.prepend(QLatin1Char(char('0' + int(u % 10))));
        u /= 10;
    }
    return neg ? QLatin1Char('-') + digits : digits;
}

// `units` (scaled by 10^18) written with exactly `places` decimals, already rounded.
QString write(__int128 units, int places) {
    // For units 5×10^16 and 2 places, unit is 10^16 and q is 5; the digits "5" are padded to "005"
    // and become "0.05", so a zero always stands before the point.
    const __int128 unit = pow10(18 - places);
    const __int128 q = units / unit; // exact after rounding
    const bool neg = q < 0;
    QString digits = int128_text(neg ? -q : q);
    if (places > 0) {
        while (digits.size() <= places)
            digits.prepend(QLatin1Char('0'));
        digits.insert(digits.size() - places, QLatin1Char('.'));
    }
    return neg ? QLatin1Char('-') + digits : digits;
}
} // namespace

std::optional<DecimalText> DecimalText::parse(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool neg = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        neg = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    // A lone sign or point is refused; ".5" and "5." are accepted.
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    for (const QString& part : {whole, frac})
        for (QChar c : part)
            if (!c.isDigit() || c.unicode() > '9')
                return std::nullopt;
    // Nineteen whole digits stay below 10^19, and times 10^18 below 10^37, inside __int128; more
    // than 18 decimals are refused, not cut.
    if (whole.size() > 19 || frac.size() > k_scale)
        return std::nullopt;
    __int128 units = 0;
    for (QChar c : whole)
        units = units * 10 + (c.unicode() - '0');
    units *= pow10(k_scale);
    // Right-padding turns the "25" of "1.25" into 25 followed by 16 zeros, the fraction's value at
    // scale 18.
    frac = frac.leftJustified(k_scale, QLatin1Char('0'));
    __int128 f = 0;
    for (QChar c : frac)
        f = f * 10 + (c.unicode() - '0');
    DecimalText d;
    d.m_units = neg ? -(units + f) : units + f;
    return d;
}

DecimalText DecimalText::from_int(qint64 v) {
    DecimalText d;
    d.m_units = static_cast<__int128>(v) * pow10(k_scale);
    return d;
}

DecimalText DecimalText::operator+(const DecimalText& o) const {
    DecimalText d;
    d.m_units = m_units + o.m_units;
    return d;
}

DecimalText DecimalText::operator-(const DecimalText& o) const {
    DecimalText d;
    d.m_units = m_units - o.m_units;
    return d;
}

DecimalText DecimalText::divided_by(qint64 n) const {
    DecimalText d;
    // Integer division truncates toward zero, so decimals past the eighteenth are dropped; a zero
    // divisor yields zero.
    d.m_units = n == 0 ? 0 : m_units / n;
    return d;
}

DecimalText DecimalText::multiplied_by(qint64 n) const {
    DecimalText d;
    d.m_units = m_units * n;
    return d;
}

std::optional<QString> DecimalText::quotient(const DecimalText& divisor, int places, qint64 factor) const {
    if (divisor.m_units == 0)
        return std::nullopt;
    places = qBound(0, places, 6);
    // For 1 / 3 as a percentage to 2 places: n is 10^18×100×100 = 10^22 and d is 3×10^18, so q is
    // 3333 and r is 10^18. r is under half of d, so the result is "33.33".
    const __int128 n = m_units * factor * pow10(places);
    const __int128 d = divisor.m_units;
    __int128 q = n / d;
    const __int128 r = n % d;
    const __int128 ar = r < 0 ? -r : r;
    const __int128 ad = d < 0 ? -d : d;
    if (2 * ar >= ad)
        q += ((n < 0) != (d < 0)) ? -1 : 1;
    return write(q * pow10(k_scale - places), places);
}

bool DecimalText::operator<(const DecimalText& o) const {
    return m_units < o.m_units;
}
bool DecimalText::operator==(const DecimalText& o) const {
    return m_units == o.m_units;
}

QString DecimalText::rounded(int places) const {
    places = qBound(0, places, k_scale);
    const __int128 unit = pow10(k_scale - places);
    const __int128 half = unit / 2;
    __int128 r = m_units;
    // For 2.345 to 2 places, unit is 10^16 and rem is 5×10^15, which equals half, so r rises to
    // 2.35; at 18 places half is 0 and nothing rounds.
    const __int128 rem = r % unit; // sign follows r
    r -= rem;
    if (rem >= half && half > 0)
        r += unit;
    else if (-rem >= half && half > 0)
        r -= unit;
    return write(r, places);
}

QString DecimalText::rounded_even(int places) const {
    places = qBound(0, places, k_scale);
    const __int128 unit = pow10(k_scale - places);
    const __int128 half = unit / 2;
    __int128 r = m_units;
    const __int128 rem = r % unit;
    r -= rem;
    const __int128 mag = rem < 0 ? -rem : rem;
    const __int128 step = rem < 0 ? -unit : unit;
    // On a tie for 2.345, the even 234 is kept, giving "2.34"; 2.355 has odd 235 and steps to
    // "2.36".
    if (mag > half || (mag == half && half > 0 && ((r / unit) % 2 != 0)))
        r += step;
    return write(r, places);
}

QString DecimalText::shortest() const {
    QString t = write(m_units, k_scale);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

double DecimalText::to_double() const {
    return shortest().toDouble();
}

QString round_text(const QString& text, int places) {
    const auto d = DecimalText::parse(text);
    // Text that does not parse, such as "1e-04", comes back unchanged.
    return d ? d->rounded(places) : text;
}

QString shortest_decimal(const QString& number_text) {
    QString t = number_text.trimmed();
    // Works on the text alone without parsing, and strips zeros only after a point: "25.00"
    // becomes "25" while "100" stays.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

} // namespace yb
