#pragma once

#include "sql.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace yb {

/// WHO's Box-Cox parameters of one age or length: a value y has z = ((y/M)^L − 1) / (L·S).
struct Lms {
    double l = 1;
    double m = 0;
    double s = 0;

    /// The z-score of `y` (plain LMS).
    double z(double y) const;
    /// The value at `z`: M·(1 + L·S·z)^(1/L).
    double at(double z) const;
    /// The z-score with WHO's restricted form beyond ±3 SD (weight-based indicators): the
    /// distance past ±3 SD is measured in units of the gap between the 2 and 3 SD values.
    double restricted_z(double y) const;
    /// The value at `z` as WHO draws it beyond ±3 SD for weight-based indicators.
    double restricted_at(double z) const;
};

/// Linear interpolation of each parameter, t in [0, 1].
Lms interpolate(const Lms& a, const Lms& b, double t);

/// WHO's indicators in `who_lms`.
enum class WhoIndicator { wfa, hfa, bfa, wfl, wfh };

/// WHO's growth references in memory: the Child Growth Standards 2006 by day of age 0..1826
/// and by 0.1 cm, the Growth Reference 2007 by whole month 61..228 (weight to 120).
class WhoReference {
public:
    /// Reads the table `who_lms`. False with `error` when it cannot be read; an empty table
    /// loads (and the reference stays empty).
    bool load(Sql& sql, QString* error = nullptr);
    bool empty() const { return m_rows == 0; }
    int rows() const { return m_rows; }

    /// The parameters of an age in whole days 0..1826 (2006 standard).
    std::optional<Lms> by_day(WhoIndicator i, int sex, int day) const;
    /// The parameters of an age in months 61..228 (weight 61..120), interpolated between whole
    /// months (2007 reference).
    std::optional<Lms> by_month(WhoIndicator i, int sex, double months) const;
    /// The parameters of a length (wfl 45..110) or height (wfh 65..120), interpolated between
    /// the 0.1 cm rows.
    std::optional<Lms> by_cm(WhoIndicator i, int sex, double cm) const;

    /// The parameters of an age in days for weight, height and BMI for age over the whole
    /// range: the 2006 standard to day 1826, the 2007 reference from 61 months, and between
    /// the two a straight line from the 2006 values of day 1826 to the 2007 values of month 61.
    std::optional<Lms> by_age(WhoIndicator i, int sex, int days) const;

    /// The last month of the 2007 reference of an age-based indicator (228, weight 120).
    static int last_month(WhoIndicator i) { return i == WhoIndicator::wfa ? 120 : 228; }

private:
    struct Table {
        double first = 0; // x of the first row
        double step = 1;  // between rows
        std::vector<std::optional<Lms>> rows;
    };
    // [indicator][sex - 1][unit: 0 day / cm, 1 month]
    std::array<std::array<std::array<Table, 2>, 2>, 5> m_tables;
    int m_rows = 0;

    const Table& table(WhoIndicator i, int sex, bool months) const;
    std::optional<Lms> between(const Table& t, double x) const;
};

/// One z-score: its value with 2 decimals, or empty with the reason.
struct ZScore {
    std::optional<double> value;
    QString text;   ///< the value with 2 decimals (half away from zero), or empty
    QString reason; ///< why there is no value ("未测", "超出 WHO 标准年龄范围", ...)
};

/// The four WHO z-scores of one examination.
struct ZScores {
    ZScore waz; ///< weight for age
    ZScore haz; ///< length / height for age
    ZScore whz; ///< weight for length / height
    ZScore baz; ///< BMI for age
};

/// The z-scores of one examination, computed on the fly. Age in whole days; lying length is
/// assumed under 731 days and standing height from then on (no correction between the two).
/// Weight for age to 120 months, height and BMI for age to 228 months, weight for length
/// (45–110 cm) under 731 days and for height (65–120 cm) to 1826 days; outside, the score is
/// empty with its reason, never extrapolated. `height`, `weight` as typed (cm, kg).
ZScores who_zscores(const WhoReference& ref, const QString& sex, const QDate& birth, const QDate& date,
                    const QString& height, const QString& weight);

/// The same with the process's WHO reference (see who_reference).
ZScores who_zscores(Sql& sql, const QString& sex, const QDate& birth, const QDate& date,
                    const QString& height, const QString& weight);

/// The WHO reference of this process, read from `sql`'s database on first use and kept. While
/// the table could not be read or was empty it is looked for again, at most every 10 seconds.
/// Thread-safe.
std::shared_ptr<const WhoReference> who_reference(Sql& sql);

/// The reason texts of an empty score.
inline const QString k_reason_not_measured = QStringLiteral("未测");
inline const QString k_reason_age = QStringLiteral("超出 WHO 标准年龄范围");
inline const QString k_reason_height = QStringLiteral("身高超出标准范围");
inline const QString k_reason_no_data = QStringLiteral("缺少 WHO 参考数据");

/// A z-score written with 2 decimals, rounded half away from zero as the printed value reads.
QString z_text(double z);

} // namespace yb
