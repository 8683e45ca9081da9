#pragma once

#include "growth_chart_data.h"

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

namespace yb {

/// The colours of a child's growth chart: blue tones for boys, pink tones for girls.
struct GrowthChartColours {
    QColor background;
    QColor plot;
    QColor grid;
    QColor text;
    QColor lines[3]; ///< by rank: the median, the inner pair, the outer pair
    QColor child;    ///< the child's measurements
};

GrowthChartColours growth_chart_colours(bool girl);

/// Draws one tab's picture into `area`: title, axes with grid, the reference curves with their
/// labels, the child's measurements joined in date order, and below the plot the measurements
/// past the curves and the note on how they were read.
void paint_growth_chart(QPainter& painter, const QRectF& area, const GrowthChartPanel& panel, bool girl);

/// The picture in a new image of `size` pixels.
QImage growth_chart_image(const GrowthChartPanel& panel, bool girl, const QSize& size);

} // namespace yb
