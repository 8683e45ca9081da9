#pragma once

#include "cn_standard.h"
#include "growth_history.h"
#include "who_reference.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace yb {

/// The four pictures of the growth chart.
enum class GrowthTab { weight_for_age, height_for_age, weight_for_height, bmi_for_age };
/// Which reference curves are drawn: WHO's −3 … +3 SD or the 2022 standard's P3 … P97.
enum class GrowthCurves { who, china };

/// The tab captions: 年龄别体重, 年龄别身高, 身高别体重, 年龄别BMI.
QString growth_tab_caption(GrowthTab tab);

/// One reference curve.
struct ChartLine {
    QString label; ///< "-3SD", "中位数", "P97", …
    int rank = 0;  ///< 0 the median, 1 the inner pair (±2 SD, P10/P90), 2 the outer (±3 SD, P3/P97)
    QList<QPointF> points;
};

/// One measurement of the child on the chart.
struct ChartMark {
    QPointF at;
    QString tooltip; ///< date, value and score
};

/// Everything one tab draws, in the units of its axes.
struct GrowthChartPanel {
    QString title;
    QString x_title;
    QString y_title;
    double x_min = 0, x_max = 1, y_min = 0, y_max = 1;
    double x_tick = 1, y_tick = 1; ///< distance between grid lines
    QList<ChartLine> lines;
    QList<ChartMark> marks; ///< the child's measurements within the curves, in date order
    QStringList outside;    ///< measurements past the curves, listed instead of drawn
    QString note;           ///< how the measurements are read (lying / standing)
};

/// The picture of one tab for a child's history: the reference curves over the range the
/// reference covers (WHO: 0–60 months, 45–110 / 65–120 cm; 2022 standard: 0–81 months, 45–100
/// / 75–130 cm), the child's measurements within it, the others listed with their scores. With an
/// empty reference the panel has no curves.
GrowthChartPanel growth_chart_panel(const GrowthHistory& history, GrowthTab tab, GrowthCurves curves,
                                    const WhoReference& who, const CnStandard& cn);

} // namespace yb
