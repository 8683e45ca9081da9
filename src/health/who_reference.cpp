/*
 * Holds the WHO growth references as LMS rows and turns measurements into z-scores.
 * WhoReference::load reads who_lms into one table per indicator, sex and unit, each placed on a
 * regular grid of 1 day, 1 month or 0.1 cm. by_day, by_month, by_cm and by_age find or interpolate
 * the LMS row for an age or a length. who_zscores picks the table for each of the four scores and
 * formats each score with z_text. Weight-based scores use the restricted formula beyond ±3, height
 * for age the plain one.
 */
#include "who_reference.h"

#include "decimal_text.h"
#include "measurement.h"
#include "reference_cache.h"

#include <QSqlQuery>

#include <cmath>

namespace yb {

namespace {

constexpr int k_last_day = 1826;  // the 2006 standard's last age
constexpr int k_first_month = 61; // the 2007 reference's first age
constexpr double k_days_per_month = 30.4375;
constexpr int k_lying_until = 730; // lying length up to this day, standing height after

} // namespace

// ---------------------------------------------------------------------------- Lms

double Lms::z(double y) const {
    // Box-Cox z-score; with L 0 the power form would divide by zero, so the logarithmic limit is
    // used. Example: L 1, M 10, S 0.1 and y 11 give (1.1 − 1) / 0.1 = 1.
    if (l == 0)
        return std::log(y / m) / s;
    return (std::pow(y / m, l) - 1) / (l * s);
}

double Lms::at(double zz) const {
    if (l == 0)
        return m * std::exp(s * zz);
    return m * std::pow(1 + l * s * zz, 1 / l);
}

// Beyond ±3 the distance is counted in units of the gap between the 2 and 3 SD values. Example
// with L −1, M 10, S 0.1: SD2 is 12.5 and SD3 is 14.29, so y 16 has a plain z of 3.75 but a
// restricted z of 3 + 1.71 / 1.79 ≈ 3.96.
double Lms::restricted_z(double y) const {
    const double plain = z(y);
    if (plain > 3) {
        const double sd3 = at(3);
        return 3 + (y - sd3) / (sd3 - at(2));
    }
    if (plain < -3) {
        const double sd3neg = at(-3);
        return -3 + (y - sd3neg) / (at(-2) - sd3neg);
    }
    return plain;
}

// Inverse of restricted_z: beyond ±3 the curve continues as a straight line that rises one 2-to-3
// SD gap per unit of z.
double Lms::restricted_at(double zz) const {
    if (zz > 3)
        return at(3) + (zz - 3) * (at(3) - at(2));
    if (zz < -3)
        return at(-3) + (zz + 3) * (at(-2) - at(-3));
    return at(zz);
}

// Each of L, M and S moves on a straight line: t 0 gives a, t 1 gives b, and t 0.5 the mean of
// each.
Lms interpolate(const Lms& a, const Lms& b, double t) {
    return {a.l + t * (b.l - a.l), a.m + t * (b.m - a.m), a.s + t * (b.s - a.s)};
}

// ---------------------------------------------------------------------------- WhoReference

bool WhoReference::load(Sql& sql, QString* error) {
    *this = WhoReference();
    QSqlQuery q(sql.db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble); // five decimals fit a double
    // Numbers only (indicator and unit by their place in the lists): the rows read faster.
    if (!sql.exec(
            q, QStringLiteral("select field(lower(trim(indicator)), 'wfa', 'hfa', 'bfa', 'wfl', 'wfh'), sex, "
                              "field(lower(trim(unit)), 'day', 'month', 'cm'), x, L, M, S from who_lms"))) {
        if (error)
            *error = sql.error();
        return false;
    }
    // Rows are held until all are read, because each table's smallest key must be known before any
    // row can be placed on its grid.
    struct Raw {
        WhoIndicator i;
        int sex;
        bool months;
        double x;
        Lms lms;
    };
    std::vector<Raw> raw;
    while (q.next()) {
        const int indicator = q.value(0).toInt(); // 1 wfa … 5 wfh, 0 unknown
        const int sex = q.value(1).toInt();
        const int unit = q.value(2).toInt(); // 1 day, 2 month, 3 cm
        bool ok_x = false, ok_l = false, ok_m = false, ok_s = false;
        const double x = q.value(3).toDouble(&ok_x);
        const Lms lms{q.value(4).toDouble(&ok_l), q.value(5).toDouble(&ok_m), q.value(6).toDouble(&ok_s)};
        // A row that cannot serve is left out (its age or length then has no score).
        if (indicator < 1 || indicator > 5 || (sex != 1 && sex != 2) || !ok_x || !ok_l || !ok_m || !ok_s ||
            lms.m <= 0 || lms.s <= 0)
            continue;
        // field() numbers the listed indicators 1 to 5 and gives 0 for any other text, so after
        // the range check the subtraction counts from 0.
        const WhoIndicator i = WhoIndicator(indicator - 1);
        const bool months = unit == 2;
        const bool cm = i == WhoIndicator::wfl || i == WhoIndicator::wfh;
        // Length tables must be keyed in cm and age tables in days or months; any other pairing is
        // dropped.
        if (cm != (unit == 3) || (!cm && unit != 1 && unit != 2))
            continue;
        raw.push_back({i, sex, months, x, lms});
    }
    // Each table's first key, then every row at its place on the table's grid.
    std::array<std::array<std::array<bool, 2>, 2>, 5> seen{};
    for (const Raw& r : raw) {
        Table& t = m_tables[size_t(r.i)][size_t(r.sex - 1)][r.months ? 1 : 0];
        bool& s = seen[size_t(r.i)][size_t(r.sex - 1)][r.months ? 1 : 0];
        // Length tables step 0.1 cm; age tables step one day or one month.
        t.step = (r.i == WhoIndicator::wfl || r.i == WhoIndicator::wfh) ? 0.1 : 1;
        t.first = s ? std::min(t.first, r.x) : r.x;
        s = true;
    }
    for (const Raw& r : raw) {
        Table& t = m_tables[size_t(r.i)][size_t(r.sex - 1)][r.months ? 1 : 0];
        // Example: on a wfl table starting at 45 cm, x 45.3 gives pos 3.0 and index 3, while x
        // 45.35 gives pos 3.5, which is off the grid and left out.
        const double pos = (r.x - t.first) / t.step;
        const long index = std::lround(pos);
        if (index < 0 || std::abs(pos - double(index)) > 1e-6)
            continue; // not on the table's grid
        // Grid points without a row stay empty, and between never interpolates across them. A
        // repeated key overwrites the earlier row but still adds to m_rows.
        if (size_t(index) >= t.rows.size())
            t.rows.resize(size_t(index) + 1);
        t.rows[size_t(index)] = r.lms;
        ++m_rows;
    }
    return true;
}

const WhoReference::Table& WhoReference::table(WhoIndicator i, int sex, bool months) const {
    return m_tables[size_t(i)][size_t(sex - 1)][months ? 1 : 0];
}

std::optional<Lms> WhoReference::between(const Table& t, double x) const {
    if (t.rows.empty())
        return std::nullopt;
    // Snapping a position within 1e-7 of a whole number keeps floating error, such as 65.3 cm on a
    // 0.1 grid, from landing just below a row and asking for a neighbour.
    double pos = (x - t.first) / t.step;
    if (std::abs(pos - std::round(pos)) < 1e-7)
        pos = std::round(pos);
    if (pos < 0 || pos > double(t.rows.size() - 1))
        return std::nullopt;
    const size_t i = size_t(std::floor(pos));
    const double frac = pos - double(i);
    // On a grid point the stored row is returned as it is, which may be empty.
    if (frac == 0)
        return t.rows[i];
    // Between grid points both neighbours must exist. Example: 45.35 cm lies halfway between rows
    // 3 and 4 and gets the mean of their LMS.
    if (i + 1 >= t.rows.size() || !t.rows[i] || !t.rows[i + 1])
        return std::nullopt;
    return interpolate(*t.rows[i], *t.rows[i + 1], frac);
}

std::optional<Lms> WhoReference::by_day(WhoIndicator i, int sex, int day) const {
    // Ages beyond the standard's last day belong to the monthly reference and give nothing here.
    if ((sex != 1 && sex != 2) || day < 0 || day > k_last_day)
        return std::nullopt;
    return between(table(i, sex, false), day);
}

std::optional<Lms> WhoReference::by_month(WhoIndicator i, int sex, double months) const {
    if ((sex != 1 && sex != 2) || months < k_first_month || months > last_month(i))
        return std::nullopt;
    return between(table(i, sex, true), months);
}

std::optional<Lms> WhoReference::by_cm(WhoIndicator i, int sex, double cm) const {
    if (sex != 1 && sex != 2)
        return std::nullopt;
    // No range check here: who_zscores limits the length before calling, and a length off the
    // table gives nothing from between.
    return between(table(i, sex, false), cm);
}

std::optional<Lms> WhoReference::by_age(WhoIndicator i, int sex, int days) const {
    if (days <= k_last_day)
        return by_day(i, sex, days);
    // Example: day 1900 is 62.42 months and is interpolated between the rows for months 62 and 63.
    const double months = days / k_days_per_month;
    if (months >= k_first_month)
        return by_month(i, sex, months);
    // Days 1827 to 1856 lie between the two references: WHO publishes neither. A straight
    // line from the standard's last day to the reference's first month joins them.
    const std::optional<Lms> from = by_day(i, sex, k_last_day);
    const std::optional<Lms> to = by_month(i, sex, k_first_month);
    if (!from || !to)
        return std::nullopt;
    // span is 61 × 30.4375 − 1826 ≈ 30.67 days, so day 1841 gives t ≈ 0.49.
    const double span = k_first_month * k_days_per_month - k_last_day;
    return interpolate(*from, *to, (days - k_last_day) / span);
}

// ---------------------------------------------------------------------------- z-scores

QString z_text(double z) {
    if (!std::isfinite(z))
        return {};
    // Half away from zero as the value reads: a z of 1.00499999999 (1.005 to nine places) is
    // a tie and goes up.
    const double hundredths = std::abs(z) * 100;
    double whole = std::floor(hundredths);
    // Example: z −1.234 is 123.4 hundredths, which stays 123 and gives −1.23; z 2.345 is 234.5,
    // which goes up to 235 and gives 2.35.
    if (hundredths - whole >= 0.5 - 1e-7)
        whole += 1;
    // A value that rounds to zero is written without a sign, so −0.001 gives 0.00 rather than
    // −0.00.
    if (whole == 0)
        return QStringLiteral("0.00");
    return QString::number(std::copysign(whole, z) / 100, 'f', 2);
}

namespace {

// The number is read back from the text, so value and text agree to the two places shown.
ZScore value(double z) {
    ZScore s;
    s.text = z_text(z);
    if (s.text.isEmpty())
        s.reason = QStringLiteral("无法计算");
    else
        s.value = s.text.toDouble();
    return s;
}

ZScore empty(const QString& reason) {
    ZScore s;
    s.reason = reason;
    return s;
}

// Whether an age in days lies within what WHO publishes for an age-based indicator.
bool age_in_range(WhoIndicator i, int days) {
    // Ages up to the standard's last day always count; later ages count up to the indicator's last
    // month.
    return days <= k_last_day || days / k_days_per_month <= WhoReference::last_month(i);
}

} // namespace

ZScores who_zscores(const WhoReference& ref, const QString& sex, const QDate& birth, const QDate& date,
                    const QString& height, const QString& weight) {
    ZScores out;
    auto all = [&out](const QString& reason) {
        out.waz = out.haz = out.whz = out.baz = empty(reason);
        return out;
    };
    const std::optional<int> code = sex_code(sex);
    if (!code)
        return all(QStringLiteral("性别必须为 男 或 女"));
    if (!birth.isValid() || !date.isValid())
        return all(QStringLiteral("出生日期和检查日期必须填写"));
    if (date < birth)
        return all(QStringLiteral("出生日期不能晚于检查日期"));
    if (ref.empty())
        return all(k_reason_no_data);

    const int days = int(birth.daysTo(date));
    const double h = measurement_value(height).to_double();
    const double w = measurement_value(weight).to_double();

    // The checks run in the order age range, measured, table row, so an age out of range reports
    // the age reason even for an unmeasured child.
    auto by_age = [&](WhoIndicator i, double y, bool measured, bool restricted) {
        if (!age_in_range(i, days))
            return empty(k_reason_age);
        if (!measured)
            return empty(k_reason_not_measured);
        const std::optional<Lms> lms = ref.by_age(i, *code, days);
        if (!lms)
            return empty(k_reason_no_data);
        return value(restricted ? lms->restricted_z(y) : lms->z(y));
    };
    out.waz = by_age(WhoIndicator::wfa, w, w > 0, true);
    out.haz = by_age(WhoIndicator::hfa, h, h > 0, false);
    // BMI is kg over metres squared: 100 cm and 20 kg give 20 / (1 × 1) = 20.
    out.baz = by_age(WhoIndicator::bfa, h > 0 ? w / (h / 100 * h / 100) : 0, h > 0 && w > 0, true);

    if (days > k_last_day) {
        out.whz = empty(k_reason_age);
    } else if (h <= 0 || w <= 0) {
        out.whz = empty(k_reason_not_measured);
    } else {
        // Up to day 730 the weight-for-length table is used, covering 45 to 110 cm; after it the
        // weight-for-height table covers 65 to 120 cm.
        const bool lying = days <= k_lying_until;
        const double low = lying ? 45 : 65;
        const double high = lying ? 110 : 120;
        if (h < low || h > high) {
            out.whz = empty(k_reason_height);
        } else {
            const std::optional<Lms> lms = ref.by_cm(lying ? WhoIndicator::wfl : WhoIndicator::wfh, *code, h);
            out.whz = lms ? value(lms->restricted_z(w)) : empty(k_reason_no_data);
        }
    }
    return out;
}

std::shared_ptr<const WhoReference> who_reference(Sql& sql) {
    // One reference is shared by the process; an empty load is looked for again at most every 10
    // seconds.
    return process_reference<WhoReference>(sql);
}

ZScores who_zscores(Sql& sql, const QString& sex, const QDate& birth, const QDate& date,
                    const QString& height, const QString& weight) {
    return who_zscores(*who_reference(sql), sex, birth, date, height, weight);
}

} // namespace yb
