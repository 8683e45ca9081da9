#pragma once

#include "sql.h"

#include <QDate>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace yb {

/// The tables of China's growth standard for children under 7 (WS/T 423—2022).
enum class CnIndicator { wfa, lhfa, bfa, hcfa, wfl, wfh };

/// One row of the standard: P3, P10, P25, P50, P75, P90, P97 and −3 … +3 SD.
struct CnRow {
    std::array<double, 7> pct{};
    std::array<double, 7> sd{};
};

/// The standard's tables in memory.
class CnStandard {
public:
    /// Reads `cn_growth_2022`. False with `error` when it cannot be read; an empty table loads.
    bool load(Sql& sql, QString* error = nullptr);
    bool empty() const { return m_rows == 0; }

    /// The row of an age in months (0..81, head circumference 0..36) of an age-based table,
    /// interpolated linearly between the printed ages.
    std::optional<CnRow> by_age(CnIndicator i, int sex, double months) const;
    /// The row of a length (wfl 45..100) or height (wfh 75..130) in cm, interpolated between the
    /// printed whole centimetres.
    std::optional<CnRow> by_cm(CnIndicator i, int sex, double cm) const;
    /// The printed keys of a table (ages in months or lengths in cm), in order.
    QList<double> keys(CnIndicator i, int sex) const;

private:
    std::optional<CnRow> between(CnIndicator i, int sex, double x) const;
    std::array<std::array<std::map<double, CnRow>, 2>, 6> m_tables;
    int m_rows = 0;
};

/// One rating of the standard: its text, or empty with the reason.
struct CnRating {
    QString text;
    QString reason;
};

/// The standard's own ratings of one examination.
struct CnRatings {
    CnRating wfa;    ///< SD grade of weight for age: 上, 中上, 中, 中下, 下
    CnRating hfa;    ///< SD grade of length / height for age
    CnRating wfh;    ///< SD grade of weight for length (under 24 months) / height
    CnRating hc;     ///< SD grade of head circumference for age (to 36 months)
    CnRating status; ///< 低体重, 生长迟缓, 消瘦, 超重 or 肥胖, joined by "、"; "正常" when none
    CnRating wfa_pct; ///< percentile band of weight for age: "<P3", "P3–P10", …, ">P97"
    CnRating hfa_pct; ///< percentile band of length / height for age
};

/// The SD grade of `y` against the −3 … +3 SD values: 上 ≥ +2SD, 中上 ≥ +1SD, 中 ≥ −1SD,
/// 中下 ≥ −2SD, else 下.
QString cn_sd_grade(double y, const std::array<double, 7>& sd);
/// The percentile band of `y`: "<P3", "P3–P10", …, "P90–P97" (P97 included), ">P97".
QString cn_percentile_band(double y, const std::array<double, 7>& pct);

/// Rates one examination by the standard's rules. Ages in months are the days divided by
/// 30.4375 (not truncated); outside 0–81 months every rating is empty with its reason.
/// `height`, `weight`, `head` as typed (cm, kg, cm).
CnRatings cn_ratings(const CnStandard& standard, const QString& sex, const QDate& birth, const QDate& date,
                     const QString& height, const QString& weight, const QString& head = {});

/// The same with the process's copy of the standard (see cn_standard).
CnRatings cn_ratings(Sql& sql, const QString& sex, const QDate& birth, const QDate& date,
                     const QString& height, const QString& weight, const QString& head = {});

/// The standard of this process, read on first use and kept (looked for again, at most every
/// 10 seconds, while the table was missing or empty). Thread-safe.
std::shared_ptr<const CnStandard> cn_standard(Sql& sql);

inline const QString k_cn_reason_age = QStringLiteral("超出标准年龄范围(0–81月)");
inline const QString k_cn_reason_no_data = QStringLiteral("缺少 2022 标准数据");

} // namespace yb
