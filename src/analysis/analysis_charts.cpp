/*
 * Draws analysis results as charts. BarChartView plots one bar per item on a fixed axis from 20 to
 * 300 per cent. It writes each value as a free text item, which `place_labels` moves over its bar
 * after every `show_tab`, every resize and every change of the plot area. PieChartView draws a pie
 * of the items' non-negative values. Both begin `show_tab` with `clear`: the bar view swaps in a
 * whole new QChart, while the pie view keeps its chart and only removes the series. `item_colour`
 * turns an item's colour into a QColor for either chart.
 */
#include "analysis_charts.h"

#include "decimal_text.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

namespace yb {

namespace {

QFont chart_font(int pixel_size, bool bold = false) {
    QFont f;
    // Prefers the first installed family of the two CJK fonts, so Chinese labels render.
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(pixel_size);
    f.setBold(bold);
    return f;
}

void prepare(QChart* chart, const QString& title) {
    chart->setTitle(title);
    chart->setTitleFont(chart_font(16, true));
    // With animation off, bars stand at their final height as soon as they are added.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(6, 6, 6, 6));
}

} // namespace

// White, and any value not listed, falls through to Qt::white.
QColor item_colour(ItemColour c) {
    switch (c) {
    case ItemColour::green:
        return QColor(0x3C, 0xA5, 0x4A);
    case ItemColour::red:
        return QColor(0xD9, 0x45, 0x3B);
    case ItemColour::grey:
        return QColor(0xA0, 0xA0, 0xA0);
    case ItemColour::white:
        break;
    }
    return Qt::white;
}

// ------------------------------------------------------------------------------------ bars

BarChartView::BarChartView(QWidget* parent)
    : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    clear();
}

void BarChartView::clear() {
    // Each chart is drawn on a chart of its own: a chart whose axes were removed and added again
    // keeps growing inside and draws slower with every analysis shown in the same window. The
    // old chart goes with its series, axes and value labels.
    auto* fresh = new QChart;
    fresh->legend()->hide();
    // Layout moves the plot area once the axes are added, and again on later resizes; re-placing
    // the labels keeps them on their bars.
    connect(fresh, &QChart::plotAreaChanged, this, [this] { place_labels(); });
    // The labels are child items of the old chart and are deleted with it below, so only the
    // pointers are dropped here.
    m_labels.clear();
    m_values.clear();
    QChart* old = chart();
    setChart(fresh);
    // The old chart is deleted only after the view shows the new one, so the view never holds a
    // deleted chart.
    delete old;
}

void BarChartView::show_tab(const ResultTab& tab) {
    clear();
    prepare(chart(), tab.caption);
    auto* set = new QBarSet(tab.caption);
    set->setColor(item_colour(ItemColour::green));
    set->setBorderColor(item_colour(ItemColour::green).darker(120));
    set->setSelectedColor(item_colour(ItemColour::red));
    QStringList categories;
    QList<int> red;
    for (int i = 0; i < tab.items.size(); ++i) {
        const ChartItem& it = tab.items[i];
        // A value that is not a number counts as 0.
        const double v = it.value.toDouble();
        // The unclamped value is kept for `place_labels`. For example, 350 draws a bar up to 300,
        // and its label "350%" is written inside the bar in white.
        m_values << v;
        // A bar beyond the axis is drawn to its end; its value stays written on it.
        set->append(qMin(v, k_bar_axis_max));
        categories << it.label;
        if (it.colour == ItemColour::red)
            red << i;
        auto* label = new QGraphicsSimpleTextItem(chart());
        label->setFont(chart_font(12, true));
        // A value DecimalText cannot parse is written from a default DecimalText.
        label->setText(DecimalText::parse(it.value).value_or(DecimalText()).shortest() + QLatin1Char('%'));
        label->setZValue(20);
        m_labels << label;
    }
    // Red items are marked as selected, so they take the selected colour (red) instead of green.
    set->selectBars(red);
    auto* series = new QBarSeries();
    series->append(set);
    series->setBarWidth(0.6);
    chart()->addSeries(series);
    auto* x = new QBarCategoryAxis();
    x->append(categories);
    x->setLabelsFont(chart_font(12));
    auto* y = new QValueAxis();
    y->setRange(k_bar_axis_min, k_bar_axis_max);
    // Eight ticks over 20 to 300 give steps of 40: 20, 60, …, 300.
    y->setTickCount(8);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(QStringLiteral("占标准的百分比(%)"));
    y->setTitleFont(chart_font(12));
    y->setLabelsFont(chart_font(11));
    chart()->addAxis(x, Qt::AlignBottom);
    chart()->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // Places the labels once now; later layout changes reach `place_labels` through the
    // plotAreaChanged connection.
    place_labels();
}

QStringList BarChartView::value_texts() const {
    QStringList t;
    for (const QGraphicsSimpleTextItem* l : m_labels)
        t << l->text();
    return t;
}

void BarChartView::resizeEvent(QResizeEvent* e) {
    QChartView::resizeEvent(e);
    place_labels();
}

void BarChartView::place_labels() {
    // There is nothing to place before the first `show_tab` or right after `clear`.
    if (m_labels.isEmpty() || chart()->series().isEmpty())
        return;
    QAbstractSeries* series = chart()->series().first();
    const QRectF plot = chart()->plotArea();
    for (int i = 0; i < m_labels.size(); ++i) {
        QGraphicsSimpleTextItem* l = m_labels[i];
        const double v = m_values[i];
        const QRectF box = l->boundingRect();
        // The x position is the category index. The value is clamped to the axis, so a value of 10
        // puts its label at the 20 line.
        const QPointF top =
            chart()->mapToPosition(QPointF(i, qBound(k_bar_axis_min, v, k_bar_axis_max)), series);
        // By default the label sits 2 px above the bar top, in dark text.
        double y = top.y() - box.height() - 2;
        // Inside the bar when it reaches the top of the axis, so the value is never cut off.
        if (v >= k_bar_axis_max || y < plot.top()) {
            y = top.y() + 2;
            l->setBrush(Qt::white);
        } else {
            l->setBrush(QColor(0x20, 0x20, 0x20));
        }
        // Centres the label on the bar.
        l->setPos(top.x() - box.width() / 2, y);
    }
}

// ------------------------------------------------------------------------------------ pies

PieChartView::PieChartView(QWidget* parent)
    : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignRight);
    chart()->legend()->setFont(chart_font(13));
}

// The pie view keeps its chart and its legend settings; only the series and the title are reset.
void PieChartView::clear() {
    chart()->removeAllSeries();
    chart()->setTitle(QString());
}

void PieChartView::show_tab(const ResultTab& tab) {
    clear();
    prepare(chart(), tab.caption);
    auto* series = new QPieSeries();
    series->setPieSize(0.7);
    for (const ChartItem& it : tab.items) {
        // Negative values are drawn as 0, and a slice of 0 shows no label.
        QPieSlice* s = series->append(it.label, qMax(0.0, it.value.toDouble()));
        s->setBrush(item_colour(it.colour));
        s->setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
        s->setLabelFont(chart_font(12));
        s->setLabelVisible(s->value() > 0);
        s->setLabelPosition(QPieSlice::LabelOutside);
    }
    chart()->addSeries(series);
}

} // namespace yb
