#pragma once

#include <QString>

#include <optional>

namespace yb {

/// Exact arithmetic on the decimal texts the database returns (DECIMAL columns come back as
/// text), so that sums and roundings shown to the user are the ones a calculator gives.
class DecimalText {
public:
    DecimalText() = default;
    /// Parses "123", "-1.2500", "1e-04" is refused; nothing for text that is not a plain decimal.
    static std::optional<DecimalText> parse(const QString& text);
    static DecimalText from_int(qint64 v);

    DecimalText operator+(const DecimalText& o) const;
    DecimalText operator-(const DecimalText& o) const;
    bool operator<(const DecimalText& o) const;
    bool operator==(const DecimalText& o) const;
    bool is_zero() const { return m_units == 0; }
    /// Divided by a whole number (exact where the quotient has at most 18 decimals, e.g. by 5).
    DecimalText divided_by(qint64 n) const;
    /// Multiplied by a whole number (exact), for comparisons such as 5 × a ≥ 4 × b.
    DecimalText multiplied_by(qint64 n) const;
    /// this × `factor` / `divisor`, rounded once, half away from zero, to `places` decimals from
    /// the exact quotient; nothing when the divisor is 0. (A percentage: factor 100.)
    std::optional<QString> quotient(const DecimalText& divisor, int places, qint64 factor = 1) const;

    /// Rounded half away from zero to `places` decimals and written with exactly that many.
    QString rounded(int places) const;
    /// Rounded half to even ("banker's rounding") to `places` decimals.
    QString rounded_even(int places) const;
    /// Shortest form: no trailing zeros, no trailing point.
    QString shortest() const;
    double to_double() const;

private:
    static constexpr int k_scale = 18;
    __int128 m_units = 0; // value × 10^k_scale
};

/// `text` rounded half away from zero to `places` decimals when it is a decimal number,
/// else unchanged.
QString round_text(const QString& text, int places);

/// A number as the program writes it for people: shortest decimal form (25, not 25.00).
QString shortest_decimal(const QString& number_text);

} // namespace yb
