#pragma once

#include "intake_judgement.h"

#include <QChartView>
#include <QList>

class QGraphicsSimpleTextItem;

namespace yb {

/// The colour a bar or slice is drawn in.
QColor item_colour(ItemColour c);

/// The nutrient adequacy chart: one bar per nutrient on a fixed axis from 20 to 300 per cent, the
/// value written on each bar. A bar beyond the axis is drawn to its end and keeps its value
/// readable inside it; a bar below the axis shows its value at the axis.
class BarChartView : public QChartView {
    Q_OBJECT
public:
    explicit BarChartView(QWidget* parent = nullptr);
    void show_tab(const ResultTab& tab);
    void clear();
    /// The texts written on the bars, in bar order.
    QStringList value_texts() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void place_labels();

    QList<double> m_values;
    QList<QGraphicsSimpleTextItem*> m_labels;
};

/// A pie of shares, titled with its tab, each slice labelled with its share.
class PieChartView : public QChartView {
    Q_OBJECT
public:
    explicit PieChartView(QWidget* parent = nullptr);
    void show_tab(const ResultTab& tab);
    void clear();
};

/// The axis range of the adequacy chart, per cent.
inline constexpr double k_bar_axis_min = 20;
inline constexpr double k_bar_axis_max = 300;

} // namespace yb
