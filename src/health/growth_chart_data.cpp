/*
 * Turns a child's measurement history into the data for one growth chart panel: axis ranges and
 * titles, reference curves and the child's points. growth_chart_panel picks either WHO z-score
 * curves or the Chinese percentile standard. For weight for height, it chooses lying-length or
 * standing-height curves from the latest measurement. It samples the reference table across the x
 * range and places each measurement either as a mark with a tooltip or, when the curves cannot
 * show it, as a line of text in outside. The value axis is fitted last, over everything drawn.
 */
#include "growth_chart_data.h"

#include "clock.h"
#include "growth_evaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace yb {

namespace {

// Months are days divided by this. WHO tables run to day 1826 and use lying length through day
// 730; the Chinese standard runs to month 81 and uses lying length below month 24.
constexpr double k_days_per_month = 30.4375;
constexpr int k_who_last_day = 1826;
constexpr int k_lying_until_day = 730;
constexpr double k_cn_last_month = 81;
constexpr double k_cn_lying_until_month = 24;

QString number(double v, int places) {
    return QString::number(v, 'f', places);
}

// 30 months gives 2岁6月, and 8 months gives 8月.
QString age_text(int months) {
    if (months < 12)
        return QStringLiteral("%1月").arg(months);
    return QStringLiteral("%1岁%2月").arg(months / 12).arg(months % 12);
}

// A distance between grid lines of 1, 2 or 5 times a power of ten giving about `count` lines.
double nice_tick(double span, int count) {
    // For a span of 37 and 8 lines, raw is 4.625 and p is 1, and 5 is the first of 1, 2 and 5
    // times p not below raw; a span of 0 or less gives 1.
    if (span <= 0)
        return 1;
    const double raw = span / count;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0})
        if (raw <= f * p)
            return f * p;
    // Reached only when raw exceeds 5p: a raw of 7 gives 10.
    return 10 * p;
}

// bmi_for_age, like any other value, falls through to the BMI score after the switch.
const ZScore& score_of(const ZScores& z, GrowthTab tab) {
    switch (tab) {
    case GrowthTab::weight_for_age:
        return z.waz;
    case GrowthTab::height_for_age:
        return z.haz;
    case GrowthTab::weight_for_height:
        return z.whz;
    case GrowthTab::bmi_for_age:
        break;
    }
    return z.baz;
}

QString score_name(GrowthTab tab) {
    switch (tab) {
    case GrowthTab::weight_for_age:
        return QStringLiteral("WAZ");
    case GrowthTab::height_for_age:
        return QStringLiteral("HAZ");
    case GrowthTab::weight_for_height:
        return QStringLiteral("WHZ");
    case GrowthTab::bmi_for_age:
        break;
    }
    return QStringLiteral("BAZ");
}

// Height is in centimetres: 16 kg at 100 cm gives 16.
double bmi(const GrowthMeasurement& m) {
    return m.w / (m.h / 100 * m.h / 100);
}

// The measured value of a tab: weight, height or BMI.
QString value_text(const GrowthMeasurement& m, GrowthTab tab) {
    switch (tab) {
    case GrowthTab::weight_for_age:
        return QStringLiteral("体重 %1 kg").arg(m.weight);
    case GrowthTab::height_for_age:
        return QStringLiteral("身高 %1 cm").arg(m.height);
    case GrowthTab::weight_for_height:
        return QStringLiteral("身高 %1 cm，体重 %2 kg").arg(m.height, m.weight);
    case GrowthTab::bmi_for_age:
        break;
    }
    return QStringLiteral("BMI %1 kg/m²").arg(number(bmi(m), 1));
}

QString describe(const GrowthMeasurement& m, GrowthTab tab, const QString& extra) {
    const ZScore& z = score_of(m.z, tab);
    // The first line is the date and age, then the measured value, then the score's text or, when
    // there is no score, the reason it is missing; extra goes on a fourth line.
    QString text = QStringLiteral("%1（%2）\n%3\n%4 %5")
                       .arg(date_text(m.sdate), age_text(m.months), value_text(m, tab), score_name(tab),
                            z.value ? z.text : z.reason);
    if (!extra.isEmpty())
        text += QLatin1Char('\n') + extra;
    return text;
}

} // namespace

QString growth_tab_caption(GrowthTab tab) {
    switch (tab) {
    case GrowthTab::weight_for_age:
        return QStringLiteral("年龄别体重");
    case GrowthTab::height_for_age:
        return QStringLiteral("年龄别身高");
    case GrowthTab::weight_for_height:
        return QStringLiteral("身高别体重");
    case GrowthTab::bmi_for_age:
        break;
    }
    return QStringLiteral("年龄别BMI");
}

GrowthChartPanel growth_chart_panel(const GrowthHistory& history, GrowthTab tab, GrowthCurves curves,
                                    const WhoReference& who, const CnStandard& cn) {
    GrowthChartPanel p;
    // Any sex other than 女 uses the boys' tables.
    const int sex = history.sex == QStringLiteral("女") ? 2 : 1;
    const bool who_curves = curves == GrowthCurves::who;
    const bool by_height = tab == GrowthTab::weight_for_height;

    // Weight for length or for height: the curves of the kind the latest examination needs;
    // the measurements of the other kind are listed with their own score.
    const GrowthMeasurement* latest = history.rows.isEmpty() ? nullptr : &history.rows.last();
    // With no measurements, the standing-height curves are chosen.
    const bool lying = latest && (who_curves ? latest->days <= k_lying_until_day
                                             : latest->days / k_days_per_month < k_cn_lying_until_month);
    if (by_height) {
        // Weight for height spans 45–110 cm lying or 65–120 cm standing on WHO, and 45–100 or
        // 75–130 on the Chinese standard; the age tabs run from 0 to 60 or 81 months.
        p.x_min = who_curves ? (lying ? 45 : 65) : (lying ? 45 : 75);
        p.x_max = who_curves ? (lying ? 110 : 120) : (lying ? 100 : 130);
    } else {
        p.x_min = 0;
        p.x_max = who_curves ? 60 : k_cn_last_month;
    }

    const QString standard =
        who_curves ? QStringLiteral("WHO 儿童生长标准") : QStringLiteral("WS/T 423—2022 7岁以下儿童生长标准");
    const QString what = by_height ? (lying ? QStringLiteral("身长别体重") : QStringLiteral("身高别体重"))
                                   : growth_tab_caption(tab);
    p.title = QStringLiteral("%1 %2（%3，%4）")
                  .arg(history.name, what,
                       history.sex == QStringLiteral("女") ? QStringLiteral("女童") : QStringLiteral("男童"),
                       standard);
    p.x_title = by_height ? (lying ? QStringLiteral("身长 (cm)") : QStringLiteral("身高 (cm)"))
                          : QStringLiteral("月龄");
    switch (tab) {
    case GrowthTab::weight_for_age:
    case GrowthTab::weight_for_height:
        p.y_title = QStringLiteral("体重 (kg)");
        break;
    case GrowthTab::height_for_age:
        p.y_title = QStringLiteral("身长/身高 (cm)");
        break;
    case GrowthTab::bmi_for_age:
        p.y_title = QStringLiteral("BMI (kg/m²)");
        break;
    }
    p.x_tick = by_height ? 5 : 6;
    p.note =
        QStringLiteral("测量姿势未记录：24 月龄以下按卧位身长、24 月龄起按立位身高计算，未作 0.7 cm 校正。");

    // The reference curves.
    if (who_curves) {
        const double zs[] = {-3, -2, 0, 2, 3};
        const char* const labels[] = {"-3SD", "-2SD", "中位数", "+2SD", "+3SD"};
        const int ranks[] = {2, 1, 0, 1, 2};
        // Only height for age reads the curves with at; the other indicators use restricted_at.
        const bool restricted = tab != GrowthTab::height_for_age;
        WhoIndicator indicator = WhoIndicator::wfa;
        if (tab == GrowthTab::height_for_age)
            indicator = WhoIndicator::hfa;
        else if (tab == GrowthTab::bmi_for_age)
            indicator = WhoIndicator::bfa;
        else if (by_height)
            indicator = lying ? WhoIndicator::wfl : WhoIndicator::wfh;
        QList<std::pair<double, Lms>> rows;
        if (by_height) {
            // Steps every half centimetre in whole tenths, so 45.0, 45.5 and so on are hit without
            // floating drift; heights the table lacks are skipped.
            for (int tenth = int(p.x_min * 10); tenth <= int(p.x_max * 10); tenth += 5)
                if (const auto lms = who.by_cm(indicator, sex, tenth / 10.0))
                    rows.append({tenth / 10.0, *lms});
        } else {
            // A point a week, both sides of the change from lying length to standing height
            // and the last day.
            QList<int> days;
            for (int d = 0; d <= k_who_last_day; d += 7)
                days << d;
            // Days 730 and 731 straddle the change of posture, and 1826 is off the weekly grid.
            // Sorting comes before std::unique because it removes only adjacent repeats.
            days << k_lying_until_day << k_lying_until_day + 1 << k_who_last_day;
            std::sort(days.begin(), days.end());
            days.erase(std::unique(days.begin(), days.end()), days.end());
            for (int d : days)
                if (const auto lms = who.by_day(indicator, sex, d))
                    rows.append({d / k_days_per_month, *lms});
        }
        // Each of the five lines takes its z from zs at every sampled x; rank 0 marks the median,
        // and equal ranks pair the symmetric lines.
        if (!rows.isEmpty())
            for (int i = 0; i < 5; ++i) {
                ChartLine line{QString::fromUtf8(labels[i]), ranks[i], {}};
                for (const auto& [x, lms] : rows)
                    line.points << QPointF(x, restricted ? lms.restricted_at(zs[i]) : lms.at(zs[i]));
                p.lines << line;
            }
    } else {
        // Picks the percentile fields P3, P10, P50, P90 and P97 of a table row, by position.
        const int columns[] = {0, 1, 3, 5, 6};
        const char* const labels[] = {"P3", "P10", "P50", "P90", "P97"};
        const int ranks[] = {2, 1, 0, 1, 2};
        CnIndicator indicator = CnIndicator::wfa;
        if (tab == GrowthTab::height_for_age)
            indicator = CnIndicator::lhfa;
        else if (tab == GrowthTab::bmi_for_age)
            indicator = CnIndicator::bfa;
        else if (by_height)
            indicator = lying ? CnIndicator::wfl : CnIndicator::wfh;
        // The curves are sampled at the standard's own keys, in centimetres or months depending on
        // the tab.
        const QList<double> keys = cn.keys(indicator, sex);
        if (!keys.isEmpty())
            for (int i = 0; i < 5; ++i) {
                ChartLine line{QString::fromUtf8(labels[i]), ranks[i], {}};
                for (double x : keys)
                    if (const auto row =
                            by_height ? cn.by_cm(indicator, sex, x) : cn.by_age(indicator, sex, x))
                        line.points << QPointF(x, row->pct[size_t(columns[i])]);
                p.lines << line;
            }
    }

    // The child's measurements: on the chart when the curves cover them, else listed.
    for (const GrowthMeasurement& m : history.rows) {
        const double months = m.days / k_days_per_month;
        QString extra;
        if (!who_curves) {
            // With the Chinese curves each point also names its rating under that standard; BMI
            // uses the overall status.
            const CnRatings r = cn_ratings(cn, history.sex, history.birth, m.sdate, m.height, m.weight);
            const CnRating& pct = tab == GrowthTab::weight_for_age   ? r.wfa_pct
                                  : tab == GrowthTab::height_for_age ? r.hfa_pct
                                  : by_height                        ? r.wfh
                                                                     : r.status;
            if (!pct.text.isEmpty())
                extra = QStringLiteral("2022 标准: ") + pct.text;
        }
        // Why a measurement is not drawn; nothing when it is.
        QString past;
        QPointF at;
        // Being too old, or a posture mismatch, keeps a measurement off the chart. The mismatch
        // compares the measurement's own age with the kind of curve the latest measurement chose.
        const bool too_old = who_curves ? m.days > k_who_last_day : months > k_cn_last_month;
        if (too_old) {
            past = who_curves ? QStringLiteral("超过 60 月龄，WHO 曲线止于 5 岁")
                              : QStringLiteral("超过 81 月龄，标准止于 81 月");
        } else if (by_height) {
            const bool measured_lying =
                who_curves ? m.days <= k_lying_until_day : months < k_cn_lying_until_month;
            if (measured_lying && !lying)
                past = QStringLiteral("测量时不满 2 岁，按身长别体重评价");
            else if (!measured_lying && lying)
                past = QStringLiteral("测量时已满 2 岁，按身高别体重评价");
            else if (m.h < p.x_min || m.h > p.x_max)
                past = QStringLiteral("身高超出曲线范围");
            at = QPointF(m.h, m.w);
        } else {
            const double y = tab == GrowthTab::weight_for_age   ? m.w
                             : tab == GrowthTab::height_for_age ? m.h
                                                                : bmi(m);
            at = QPointF(months, y);
        }
        if (past.isEmpty()) {
            QString tooltip = describe(m, tab, extra);
            // The form records no measuring position: say which one the score assumed.
            if (tab != GrowthTab::weight_for_age)
                tooltip += m.days <= k_lying_until_day
                               ? QStringLiteral("\n按卧位身长计算（未记录测量姿势，未作 0.7 cm 校正）")
                               : QStringLiteral("\n按立位身高计算（未记录测量姿势，未作 0.7 cm 校正）");
            p.marks << ChartMark{at, tooltip};
        } else
            p.outside << describe(m, tab, extra).replace(QLatin1Char('\n'), QStringLiteral("  ")) +
                             QStringLiteral("（") + past + QStringLiteral("）");
    }

    // The value axis: everything drawn, on whole grid lines.
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
    for (const ChartLine& l : p.lines)
        for (const QPointF& pt : l.points) {
            lo = std::min(lo, pt.y());
            hi = std::max(hi, pt.y());
        }
    for (const ChartMark& m : p.marks) {
        lo = std::min(lo, m.at.y());
        hi = std::max(hi, m.at.y());
    }
    // When nothing is drawn, lo stays above hi, and the axis defaults to 0–10.
    if (lo > hi) {
        lo = 0;
        hi = 10;
    }
    // Points from 2.1 to 39.3 give a span of 37.2, a tick of 5 and an axis from 0 to 40.
    p.y_tick = nice_tick(hi - lo, 8);
    p.y_min = std::floor(lo / p.y_tick) * p.y_tick;
    p.y_max = std::ceil(hi / p.y_tick) * p.y_tick;
    // Values that are all equal and sit on a tick would give an empty range, so one tick is added.
    if (p.y_max <= p.y_min)
        p.y_max = p.y_min + p.y_tick;
    return p;
}

} // namespace yb
