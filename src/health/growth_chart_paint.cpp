/*
 * Paints a GrowthChartPanel with QPainter in the panel's own axis units. growth_chart_colours
 * picks the palette by sex. paint_growth_chart lays out the title, plot, grid, curves, the child's
 * marks and the text below. growth_chart_image runs it on a new image. All sizes come from one
 * unit taken from the area's height, so the same panel looks alike on a small image and on a
 * printed page. The painter's state is saved on entry and restored on both returns, so the
 * caller's pen, font and clipping are unchanged afterwards.
 */
#include "growth_chart_paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace yb {

// Sex changes only the background, plot, grid, text and line colours. The child's colour is the
// same for both, so measurements look alike on either palette. lines[] is indexed by rank 0..2,
// which callers clamp before use.
GrowthChartColours growth_chart_colours(bool girl) {
    GrowthChartColours c;
    if (girl) {
        c.background = QColor(0xFF, 0xF5, 0xF8);
        c.plot = QColor(0xFD, 0xE8, 0xEF);
        c.grid = QColor(0xF2, 0xC4, 0xD3);
        c.text = QColor(0x6D, 0x1F, 0x3D);
        c.lines[0] = QColor(0xC2, 0x18, 0x5B);
        c.lines[1] = QColor(0xE0, 0x5F, 0x8E);
        c.lines[2] = QColor(0xA8, 0x4A, 0x70);
    } else {
        c.background = QColor(0xF3, 0xF8, 0xFD);
        c.plot = QColor(0xE3, 0xEF, 0xFA);
        c.grid = QColor(0xBC, 0xD6, 0xEE);
        c.text = QColor(0x17, 0x3A, 0x5E);
        c.lines[0] = QColor(0x15, 0x65, 0xC0);
        c.lines[1] = QColor(0x4F, 0x93, 0xD8);
        c.lines[2] = QColor(0x3A, 0x5F, 0x8F);
    }
    c.child = QColor(0xE0, 0x6C, 0x00);
    return c;
}

namespace {

// Pixel size, not point size, keeps the text in proportion to the picture on any device. Rounding
// can give 0 for tiny sizes, so it is held at 1 or more, as setPixelSize needs a positive size.
QFont chart_font(double pixel_size, bool bold = false) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(std::max(1, int(std::lround(pixel_size))));
    f.setBold(bold);
    return f;
}

// Decimal places follow the tick spacing. Ticks of 1 or more get none, tick 0.5 gives ceil(0.301)
// = 1 place, and 0.05 gives ceil(1.301) = 2. The 1e-9 keeps exact powers such as 0.1 (−log10 = 1)
// from rounding up to 2 places through floating error.
QString tick_text(double v, double tick) {
    const int places = tick >= 1 ? 0 : int(std::ceil(-std::log10(tick) - 1e-9));
    return QString::number(v, 'f', places);
}

} // namespace

void paint_growth_chart(QPainter& painter, const QRectF& area, const GrowthChartPanel& panel, bool girl) {
    const GrowthChartColours c = growth_chart_colours(girl);
    // One unit is 1/60 of the area's height but never below 8 pixels: an 820-pixel area gives
    // about 13.7, a 300-pixel one stays at 8. Fonts, margins, pen widths and mark radii are all
    // multiples of it.
    const double unit = std::max(8.0, area.height() / 60); // font size scales with the picture
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, c.background);

    // Title, then the room below the plot for the listed measurements and the note.
    const QFont title_font = chart_font(unit * 1.5, true);
    const QFont label_font = chart_font(unit);
    const QFont small_font = chart_font(unit * 0.9);
    const QFontMetricsF title_m(title_font, painter.device());
    const QFontMetricsF label_m(label_font, painter.device());
    const QFontMetricsF small_m(small_font, painter.device());
    // At most four outside measurements get a line of their own, so the room reserved below never
    // grows past four lines however many there are.
    const int listed = int(std::min<qsizetype>(panel.outside.size(), 4));
    // Room for the axis numbers and x title (about 3.2 label lines), the note line, the heading
    // line when something is outside, the listed lines and a little padding. With 6 outside,
    // listed = 4, so 4 + 2 = 6 small lines are reserved.
    const double below =
        label_m.height() * 3.2 + small_m.height() * (listed + (panel.outside.isEmpty() ? 1 : 2)) + unit * 0.6;
    // The plot leaves 6 units on the left for the y numbers and rotated title, 6.5 units on the
    // right for the curve labels, and two title heights above.
    const QRectF plot(area.left() + unit * 6, area.top() + title_m.height() * 2, area.width() - unit * 12.5,
                      area.height() - title_m.height() * 2 - below);
    painter.setPen(c.text);
    painter.setFont(title_font);
    painter.drawText(QRectF(area.left(), area.top() + title_m.height() * 0.4, area.width(), title_m.height()),
                     Qt::AlignCenter, panel.title);
    // A small area can leave no room for the plot. Then only the background and title are drawn,
    // and restore() still has to run to balance save().
    if (plot.width() <= 0 || plot.height() <= 0) {
        painter.restore();
        return;
    }

    // Converts axis units to device pixels: x runs linearly across the plot, and y is flipped so
    // y_min sits at the bottom. With x 0..60 on a plot 600 px wide starting at 80, x = 30 months
    // maps to 80 + 0.5·600 = 380.
    auto map = [&](const QPointF& v) {
        return QPointF(plot.left() + (v.x() - panel.x_min) / (panel.x_max - panel.x_min) * plot.width(),
                       plot.bottom() - (v.y() - panel.y_min) / (panel.y_max - panel.y_min) * plot.height());
    };

    // Plot area and grid with the axis numbers.
    painter.fillRect(plot, c.plot);
    painter.setFont(label_font);
    painter.setPen(QPen(c.grid, 1));
    // Grid lines start at the minimum and step by the tick. The 1e-9 lets the last line, at x_max,
    // be drawn despite rounding in the repeated sum. Each pass switches between the grid pen for
    // the line and the text colour for its number.
    for (double x = panel.x_min; x <= panel.x_max + 1e-9; x += panel.x_tick) {
        const double px = map({x, panel.y_min}).x();
        painter.setPen(QPen(c.grid, 1));
        painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
        painter.setPen(c.text);
        painter.drawText(QRectF(px - unit * 3, plot.bottom() + unit * 0.3, unit * 6, label_m.height()),
                         Qt::AlignHCenter | Qt::AlignTop, tick_text(x, panel.x_tick));
    }
    for (double y = panel.y_min; y <= panel.y_max + 1e-9; y += panel.y_tick) {
        const double py = map({panel.x_min, y}).y();
        painter.setPen(QPen(c.grid, 1));
        painter.drawLine(QPointF(plot.left(), py), QPointF(plot.right(), py));
        painter.setPen(c.text);
        // The y numbers are right-aligned in a 5.4-unit box from the area's left edge, so they end
        // just short of the plot, which starts at 6 units.
        painter.drawText(QRectF(area.left(), py - label_m.height() / 2, unit * 5.4, label_m.height()),
                         Qt::AlignRight | Qt::AlignVCenter, tick_text(y, panel.y_tick));
    }
    painter.setPen(QPen(c.text, 1.2));
    painter.drawRect(plot);
    painter.drawText(
        QRectF(plot.left(), plot.bottom() + label_m.height() * 1.4, plot.width(), label_m.height()),
        Qt::AlignCenter, panel.x_title);
    // The y title is drawn turned a quarter turn counterclockwise about a point near the left edge
    // at the plot's middle height. The inner save/restore undoes the translate and rotate before
    // the curves are drawn.
    painter.save();
    painter.translate(area.left() + unit * 0.4, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), label_m.height()), Qt::AlignCenter,
                     panel.y_title);
    painter.restore();

    // Reference curves, each labelled at its right end.
    painter.setClipRect(plot.adjusted(-1, -1, 1, 1));
    // Each curve's mapped last point is kept with its line so the labels can be drawn after
    // clipping is turned off. The pointers refer into panel, which is const and outlives this
    // function.
    QList<std::pair<QPointF, const ChartLine*>> ends;
    for (const ChartLine& line : panel.lines) {
        if (line.points.isEmpty())
            continue;
        // The path starts at the first point and lineTo repeats it. That adds a zero-length
        // segment and leaves the curve unchanged.
        QPainterPath path(map(line.points.first()));
        for (const QPointF& pt : line.points)
            path.lineTo(map(pt));
        // Ranks outside 0..2 are clamped, so any rank picks one of the three colours. The median
        // gets the thicker pen and the outer pair is dashed.
        const int rank = std::clamp(line.rank, 0, 2);
        QPen pen(c.lines[rank], rank == 0 ? unit * 0.28 : unit * 0.2);
        if (rank == 2)
            pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawPath(path);
        ends.append({map(line.points.last()), &line});
    }
    // The child's measurements.
    if (!panel.marks.isEmpty()) {
        // Marks are joined in the panel's order, which is date order. Each is then drawn on top of
        // the line as a white-filled circle.
        QPainterPath path(map(panel.marks.first().at));
        for (const ChartMark& m : panel.marks)
            path.lineTo(map(m.at));
        painter.setPen(QPen(c.child, unit * 0.25));
        painter.drawPath(path);
        painter.setBrush(Qt::white);
        for (const ChartMark& m : panel.marks)
            painter.drawEllipse(map(m.at), unit * 0.45, unit * 0.45);
    }
    painter.setClipping(false);
    painter.setFont(small_font);
    for (const auto& [at, line] : ends) {
        painter.setPen(c.lines[std::clamp(line->rank, 0, 2)]);
        // A curve that ends above or below the plot has its label pinned to the nearest plot edge,
        // so the label stays beside the chart.
        const double y = std::clamp(at.y(), plot.top(), plot.bottom());
        painter.drawText(
            QRectF(plot.right() + unit * 0.4, y - small_m.height() / 2, unit * 6, small_m.height()),
            Qt::AlignLeft | Qt::AlignVCenter, line->label);
    }

    // Below the plot: what is not drawn, and how the measurements were read.
    double y = plot.bottom() + label_m.height() * 3.0;
    painter.setPen(c.text);
    // The heading gives the full count. Under it, up to four entries are listed in order; when
    // there are more than four, the fourth becomes an ellipsis. With exactly four, all four are
    // shown.
    if (!panel.outside.isEmpty()) {
        painter.drawText(QRectF(plot.left(), y, plot.width(), small_m.height()), Qt::AlignLeft,
                         QStringLiteral("未画入曲线的测量（%1 次）:").arg(panel.outside.size()));
        y += small_m.height();
        for (int i = 0; i < listed; ++i, y += small_m.height())
            painter.drawText(QRectF(plot.left() + unit, y, plot.width() - unit, small_m.height()),
                             Qt::AlignLeft,
                             i == 3 && panel.outside.size() > 4 ? QStringLiteral("……") : panel.outside[i]);
    }
    // The note comes last: on the line after the list, or right below the axis title when nothing
    // is outside.
    painter.drawText(QRectF(plot.left(), y, plot.width(), small_m.height()), Qt::AlignLeft, panel.note);
    painter.restore();
}

// The image is filled white before painting because a new QImage holds no set pixel values.
// painter.end() finishes drawing before the image is returned.
QImage growth_chart_image(const GrowthChartPanel& panel, bool girl, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint_growth_chart(painter, QRectF(QPointF(0, 0), QSizeF(size)), panel, girl);
    painter.end();
    return image;
}

} // namespace yb
