/*
 * Holds the 2022 growth tables in memory and rates one examination against them. load reads every
 * usable row of cn_growth_2022 into maps split by indicator and sex and keyed by age or length.
 * between looks a key up and interpolates the neighbouring printed rows. cn_ratings turns sex,
 * dates and typed measurements into SD grades, percentile bands and an overall status, calling
 * by_age or by_cm for each indicator.
 */
#include "cn_standard.h"

#include "measurement.h"
#include "reference_cache.h"
#include "who_reference.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>

namespace yb {

namespace {

// The mean month, 365.25 / 12 days.
constexpr double k_days_per_month = 30.4375;
constexpr double k_last_month = 81;
constexpr double k_last_head_month = 36;
constexpr double k_length_until_month = 24; // lying length under 24 months, height from 24

std::optional<CnIndicator> indicator_of(const QString& name) {
    static const QHash<QString, CnIndicator> names{
        {QStringLiteral("wfa"), CnIndicator::wfa}, {QStringLiteral("lhfa"), CnIndicator::lhfa},
        {QStringLiteral("bfa"), CnIndicator::bfa}, {QStringLiteral("hcfa"), CnIndicator::hcfa},
        {QStringLiteral("wfl"), CnIndicator::wfl}, {QStringLiteral("wfh"), CnIndicator::wfh}};
    // Names are matched after trimming and lower-casing; an unknown name gives nullopt and its row
    // is skipped.
    const auto it = names.constFind(name.trimmed().toLower());
    if (it == names.constEnd())
        return std::nullopt;
    return *it;
}

// The seven percentiles, then the seven SD values, in the order of CnRow's two arrays; they follow
// indicator, sex and x in the select, hence value(3 + c).
const char* const k_columns[] = {"P3",     "P10",    "P25",    "P50", "P75", "P90", "P97",
                                 "SD3neg", "SD2neg", "SD1neg", "SD0", "SD1", "SD2", "SD3"};

} // namespace

// Resets *this first, so a failed read leaves an empty standard rather than the previous tables.
bool CnStandard::load(Sql& sql, QString* error) {
    *this = CnStandard();
    QStringList columns{QStringLiteral("indicator"), QStringLiteral("sex"), QStringLiteral("x")};
    for (const char* c : k_columns)
        columns << QLatin1String(c);
    QSqlQuery q(sql.db());
    q.setForwardOnly(true);
    if (!sql.exec(q,
                  QStringLiteral("select %1 from cn_growth_2022").arg(columns.join(QStringLiteral(", "))))) {
        if (error)
            *error = sql.error();
        return false;
    }
    while (q.next()) {
        const std::optional<CnIndicator> i = indicator_of(q.value(0).toString());
        const int sex = q.value(1).toInt();
        bool ok_x = false;
        const double x = q.value(2).toString().toDouble(&ok_x);
        bool ok = i && (sex == 1 || sex == 2) && ok_x;
        CnRow row;
        // The loop stops at the first value that does not parse; a null value reads as an empty
        // string and fails too.
        for (int c = 0; c < 14 && ok; ++c) {
            // A row with a missing value cannot serve: its age or length has no rating.
            (c < 7 ? row.pct[size_t(c)] : row.sd[size_t(c - 7)]) = q.value(3 + c).toString().toDouble(&ok);
        }
        if (!ok)
            continue;
        // A second row with the same indicator, sex and x replaces the first, yet m_rows counts
        // both.
        m_tables[size_t(*i)][size_t(sex - 1)][x] = row;
        ++m_rows;
    }
    return true;
}

std::optional<CnRow> CnStandard::between(CnIndicator i, int sex, double x) const {
    if (sex != 1 && sex != 2)
        return std::nullopt;
    const std::map<double, CnRow>& t = m_tables[size_t(i)][size_t(sex - 1)];
    // Keys outside the printed range give nullopt rather than an extrapolated row.
    if (t.empty() || x < t.begin()->first || x > t.rbegin()->first)
        return std::nullopt;
    const auto hi = t.lower_bound(x);
    // A printed key returns its row unrounded.
    if (hi->first == x)
        return hi->second;
    // hi is not begin here, since x lies above the first key, so prev is valid.
    const auto lo = std::prev(hi);
    // Example: keys 12 and 13 months with x = 12.25 give f = 0.25.
    const double f = (x - lo->first) / (hi->first - lo->first);
    // Interpolated limits are kept to four decimals, the scale measurements are read at, so
    // that 7.2 + 0.5 × (7.4 − 7.2) is the 7.3 a measurement of 7.3 kg is compared with.
    auto between_values = [f](double a, double b) { return std::round((a + f * (b - a)) * 1e4) / 1e4; };
    CnRow out;
    for (size_t c = 0; c < 7; ++c) {
        out.pct[c] = between_values(lo->second.pct[c], hi->second.pct[c]);
        out.sd[c] = between_values(lo->second.sd[c], hi->second.sd[c]);
    }
    return out;
}

std::optional<CnRow> CnStandard::by_age(CnIndicator i, int sex, double months) const {
    return between(i, sex, months);
}

std::optional<CnRow> CnStandard::by_cm(CnIndicator i, int sex, double cm) const {
    return between(i, sex, cm);
}

QList<double> CnStandard::keys(CnIndicator i, int sex) const {
    QList<double> out;
    if (sex == 1 || sex == 2)
        for (const auto& [x, row] : m_tables[size_t(i)][size_t(sex - 1)])
            out << x;
    return out;
}

QString cn_sd_grade(double y, const std::array<double, 7>& sd) {
    // sd[0] … sd[6] are −3 … +3 SD, so sd[5] is +2SD, sd[4] +1SD, sd[2] −1SD and sd[1] −2SD.
    if (y >= sd[5])
        return QStringLiteral("上");
    if (y >= sd[4])
        return QStringLiteral("中上");
    if (y >= sd[2])
        return QStringLiteral("中");
    if (y >= sd[1])
        return QStringLiteral("中下");
    return QStringLiteral("下");
}

QString cn_percentile_band(double y, const std::array<double, 7>& pct) {
    static const char* const names[] = {"P3", "P10", "P25", "P50", "P75", "P90", "P97"};
    if (y < pct[0])
        return QStringLiteral("<P3");
    // A value equal to a percentile falls into the band above it, e.g. exactly P10 gives
    // "P10–P25"; only P97 itself stays in the band below.
    for (size_t i = 1; i < 7; ++i)
        if (y < pct[i] || (i == 6 && y == pct[i]))
            return QLatin1String(names[i - 1]) + QStringLiteral("–") + QLatin1String(names[i]);
    return QStringLiteral(">P97");
}

CnRatings cn_ratings(const CnStandard& standard, const QString& sex, const QDate& birth, const QDate& date,
                     const QString& height, const QString& weight, const QString& head) {
    CnRatings out;
    // Sets the same reason on every rating and returns a copy of out, for the checks that rule out
    // any rating at all.
    auto all = [&out](const QString& reason) {
        for (CnRating* r : {&out.wfa, &out.hfa, &out.wfh, &out.hc, &out.status, &out.wfa_pct, &out.hfa_pct})
            r->reason = reason;
        return out;
    };
    const std::optional<int> code = sex_code(sex);
    if (!code)
        return all(QStringLiteral("性别必须为 男 或 女"));
    if (!birth.isValid() || !date.isValid())
        return all(QStringLiteral("出生日期和检查日期必须填写"));
    if (date < birth)
        return all(QStringLiteral("出生日期不能晚于检查日期"));
    if (standard.empty())
        return all(k_cn_reason_no_data);
    // Example: 365 days give 11.99 months, not 11.
    const double months = double(birth.daysTo(date)) / k_days_per_month;
    if (months > k_last_month)
        return all(k_cn_reason_age);

    // Any measurement that yields 0 or less counts as not measured.
    const double h = measurement_value(height).to_double();
    const double w = measurement_value(weight).to_double();
    const double hc = measurement_value(head).to_double();
    QStringList findings;
    // Set when weight, height, weight for height or BMI was rated; head circumference never sets
    // it.
    bool judged = false;
    auto missing = [](CnRating& r, const QString& reason) { r.reason = reason; };

    // Weight for age.
    if (w <= 0) {
        missing(out.wfa, k_reason_not_measured);
        missing(out.wfa_pct, k_reason_not_measured);
    } else if (const std::optional<CnRow> r = standard.by_age(CnIndicator::wfa, *code, months)) {
        out.wfa.text = cn_sd_grade(w, r->sd);
        out.wfa_pct.text = cn_percentile_band(w, r->pct);
        judged = true;
        if (w < r->sd[1])
            findings << QStringLiteral("低体重");
    } else {
        missing(out.wfa, k_cn_reason_no_data);
        missing(out.wfa_pct, k_cn_reason_no_data);
    }

    // Length / height for age.
    if (h <= 0) {
        missing(out.hfa, k_reason_not_measured);
        missing(out.hfa_pct, k_reason_not_measured);
    } else if (const std::optional<CnRow> r = standard.by_age(CnIndicator::lhfa, *code, months)) {
        out.hfa.text = cn_sd_grade(h, r->sd);
        out.hfa_pct.text = cn_percentile_band(h, r->pct);
        judged = true;
        if (h < r->sd[1])
            findings << QStringLiteral("生长迟缓");
    } else {
        missing(out.hfa, k_cn_reason_no_data);
        missing(out.hfa_pct, k_cn_reason_no_data);
    }

    // Weight for length / height, and BMI for age: thinness, overweight and obesity.
    int heavy = 0; // 2: obese, 1: overweight
    if (h <= 0 || w <= 0) {
        missing(out.wfh, k_reason_not_measured);
    } else {
        // Under 24 months the weight-for-length table is used, from 24 the weight-for-height
        // table; both are looked up with h.
        const bool lying = months < k_length_until_month;
        const CnIndicator wfx = lying ? CnIndicator::wfl : CnIndicator::wfh;
        if (const std::optional<CnRow> r = standard.by_cm(wfx, *code, h)) {
            out.wfh.text = cn_sd_grade(w, r->sd);
            judged = true;
            if (w < r->sd[1])
                findings << QStringLiteral("消瘦");
            // sd[6] is +3SD (obese) and sd[5] +2SD (overweight).
            heavy = w >= r->sd[6] ? 2 : w >= r->sd[5] ? 1 : 0;
        } else {
            missing(out.wfh, k_reason_height);
        }
        // BMI gives no rating of its own and only raises heavy; h is in cm, so 100 cm and 20 kg
        // give 20 / (1 × 1) = 20.
        if (const std::optional<CnRow> r = standard.by_age(CnIndicator::bfa, *code, months)) {
            const double bmi = w / (h / 100 * h / 100);
            judged = true;
            // The heavier of the two findings wins, so either table alone can report obesity.
            heavy = std::max(heavy, bmi >= r->sd[6] ? 2 : bmi >= r->sd[5] ? 1 : 0);
        }
    }
    if (heavy == 2)
        findings << QStringLiteral("肥胖");
    else if (heavy == 1)
        findings << QStringLiteral("超重");

    // Head circumference, to 36 months.
    if (months > k_last_head_month)
        missing(out.hc, k_cn_reason_age);
    else if (hc <= 0)
        missing(out.hc, k_reason_not_measured);
    else if (const std::optional<CnRow> r = standard.by_age(CnIndicator::hcfa, *code, months))
        out.hc.text = cn_sd_grade(hc, r->sd);
    else
        missing(out.hc, k_cn_reason_no_data);

    // With nothing rated, the reason is "not measured" only when both height and weight are
    // missing; otherwise the tables lacked a row.
    if (judged)
        out.status.text = findings.isEmpty() ? QStringLiteral("正常") : findings.join(QStringLiteral("、"));
    else
        missing(out.status, h <= 0 && w <= 0 ? k_reason_not_measured : k_cn_reason_no_data);
    return out;
}

std::shared_ptr<const CnStandard> cn_standard(Sql& sql) {
    return process_reference<CnStandard>(sql);
}

CnRatings cn_ratings(Sql& sql, const QString& sex, const QDate& birth, const QDate& date,
                     const QString& height, const QString& weight, const QString& head) {
    return cn_ratings(*cn_standard(sql), sex, birth, date, height, weight, head);
}

} // namespace yb
