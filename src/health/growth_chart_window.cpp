/*
 * Shows a modal dialog with one child's growth chart in four tabs, drawn with QtCharts on screen
 * and with paint_growth_chart for printing. The constructor loads the WHO reference, the national
 * standard and the child's history from the database once. build_charts turns them into four
 * GrowthChartPanel values for the chosen reference. show_tab then makes a tab's QChart only when
 * needed, tracked by m_drawn. Changing the reference rebuilds all panels and marks every chart
 * stale; switching tabs draws only what is missing and refreshes the text under the tabs.
 */
#include "growth_chart_window.h"

#include "buttons.h"
#include "clock.h"
#include "dm.h"
#include "growth_chart_paint.h"
#include "prompt.h"
#include "report_preview.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace yb {

namespace {

// Order of the tabs. Index i of m_views, m_panels and m_drawn belongs to k_tabs[i], and view() and
// panel() index by the enum's value, which matches this order.
constexpr GrowthTab k_tabs[] = {GrowthTab::weight_for_age, GrowthTab::height_for_age,
                                GrowthTab::weight_for_height, GrowthTab::bmi_for_age};

// Point size suits widgets. The painted picture in growth_chart_paint sizes its fonts in pixels
// instead.
QFont ui_font(int point_size, bool bold = false) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPointSize(point_size);
    f.setBold(bold);
    return f;
}

// Ticks are anchored at the range's minimum with a fixed interval, so grid lines fall at lo, lo +
// tick, … as in the painted chart. Labels get one decimal only when the tick is below 1. The new
// axis passes to the chart on addAxis.
QValueAxis* make_axis(const QString& title, double lo, double hi, double tick, const GrowthChartColours& c) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setTitleFont(ui_font(10));
    axis->setLabelsFont(ui_font(9));
    axis->setTitleBrush(c.text);
    axis->setLabelsColor(c.text);
    axis->setGridLineColor(c.grid);
    axis->setRange(lo, hi);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(lo);
    axis->setTickInterval(tick);
    axis->setLabelFormat(tick >= 1 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    return axis;
}

// A QtCharts chart of one panel. The child's points show their date, value and score on hover.
QChart* make_chart(const GrowthChartPanel& p, bool girl) {
    const GrowthChartColours c = growth_chart_colours(girl);
    auto* chart = new QChart;
    chart->setTitle(p.title);
    chart->setTitleFont(ui_font(12, true));
    chart->setTitleBrush(c.text);
    chart->setBackgroundBrush(c.background);
    chart->setPlotAreaBackgroundBrush(c.plot);
    chart->setPlotAreaBackgroundVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setFont(ui_font(9));
    chart->legend()->setLabelColor(c.text);
    QValueAxis* x = make_axis(p.x_title, p.x_min, p.x_max, p.x_tick, c);
    QValueAxis* y = make_axis(p.y_title, p.y_min, p.y_max, p.y_tick, c);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Each series is added to the chart before attachAxis, as QtCharts requires. Both axes are
    // attached, so the series is placed by the panel's ranges.
    auto add = [&](QXYSeries* s) {
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    };
    // From the top curve down, so that the legend reads like the chart.
    for (auto it = p.lines.crbegin(); it != p.lines.crend(); ++it) {
        const ChartLine& line = *it;
        // Pen widths here are fixed (2.4 and 1.6) rather than scaled as in the painted picture.
        // Rank picks the colour and the dash in the same way.
        const int rank = std::clamp(line.rank, 0, 2);
        auto* s = new QLineSeries;
        s->setName(line.label);
        s->append(line.points);
        QPen pen(c.lines[rank], rank == 0 ? 2.4 : 1.6);
        if (rank == 2)
            pen.setStyle(Qt::DashLine);
        s->setPen(pen);
        add(s);
    }
    // The measurements become two series over the same points: a line joining them in date order,
    // and a scatter of white circles. Both are added after the curves, so they are drawn above
    // them.
    if (!p.marks.isEmpty()) {
        auto* path = new QLineSeries;
        path->setObjectName(QStringLiteral("child_line"));
        path->setPen(QPen(c.child, 2.2));
        auto* points = new QScatterSeries;
        points->setObjectName(QStringLiteral("child_points"));
        points->setName(QStringLiteral("测量值"));
        points->setMarkerSize(10);
        points->setColor(Qt::white);
        points->setBorderColor(c.child);
        for (const ChartMark& m : p.marks) {
            path->append(m.at);
            points->append(m.at);
        }
        add(path);
        add(points);
        // The joining line needs no entry of its own in the legend.
        for (QLegendMarker* marker : chart->legend()->markers(path))
            marker->setVisible(false);
        // The marks are copied into the handler because build_charts overwrites m_panels while an
        // old chart, and this handler, stay alive until that tab is shown again.
        const QList<ChartMark> marks = p.marks;
        // hovered passes a position in chart values, not an index, so the nearest mark by plain
        // distance in axis units is looked up. On equal distances the first mark wins. Leaving a
        // point hides the tooltip.
        QObject::connect(points, &QScatterSeries::hovered, points, [marks](const QPointF& at, bool state) {
            if (!state) {
                QToolTip::hideText();
                return;
            }
            const ChartMark* nearest = nullptr;
            double best = 0;
            for (const ChartMark& m : marks) {
                const double d = std::hypot(m.at.x() - at.x(), m.at.y() - at.y());
                if (!nearest || d < best) {
                    nearest = &m;
                    best = d;
                }
            }
            if (nearest)
                QToolTip::showText(QCursor::pos(), nearest->tooltip);
        });
    }
    return chart;
}

} // namespace

Tgrowth_chart::Tgrowth_chart(TDM1& dm, const QString& ch_id, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setWindowTitle(QStringLiteral("生长曲线"));
    setObjectName(QStringLiteral("growth_chart"));
    // Both references are loaded before the history, which takes the WHO one. They are kept for
    // every later rebuild of the panels.
    Sql sql = dm.sql();
    m_who = who_reference(sql);
    m_cn = cn_standard(sql);
    m_history = growth_history(sql, *m_who, ch_id);

    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setFont(ui_font(11));
    // The row count is an integer, so it goes in a separate arg() after the four strings fill
    // %1..%4.
    QString header = QStringLiteral("姓名：%1　　性别：%2　　出生日期：%3　　学号：%4　　测量 %5 次")
                         .arg(m_history.name, m_history.sex, date_text(m_history.birth), m_history.ch_id)
                         .arg(m_history.rows.size());
    // Rows left out of the history are reported on extra lines: rows under the same number with a
    // different birth date or sex, and examinations missing the date, height or weight.
    if (m_history.other_child_rows > 0)
        header += QStringLiteral("\n另有 %1 条同一学号的记录出生日期或性别不同，属于其他儿童，未计入。")
                      .arg(m_history.other_child_rows);
    if (m_history.incomplete_rows > 0)
        header +=
            QStringLiteral("\n%1 次体检缺少检查日期、身高或体重，未计入。").arg(m_history.incomplete_rows);
    m_header->setText(header);

    m_curves = new QComboBox(this);
    m_curves->setObjectName(QStringLiteral("curves"));
    m_curves->addItem(QStringLiteral("WHO 儿童生长标准（-3 ~ +3 SD）"));
    m_curves->addItem(QStringLiteral("中国 WS/T 423—2022（P3 ~ P97 百分位）"));
    auto* curves_label = new QLabel(QStringLiteral("参考曲线："), this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // The views start without a chart of ours; show_tab sets one when the tab is shown.
    for (int i = 0; i < 4; ++i) {
        m_views[i] = new QChartView(this);
        m_views[i]->setObjectName(QStringLiteral("chart_%1").arg(i));
        m_views[i]->setRenderHint(QPainter::Antialiasing);
        m_tabs->addTab(m_views[i], growth_tab_caption(k_tabs[i]));
    }

    m_outside = new QLabel(this);
    m_outside->setObjectName(QStringLiteral("outside"));
    m_outside->setWordWrap(true);
    m_outside->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QPushButton* save = make_button(this, this, QStringLiteral("保存图片"), QStringLiteral("save_picture"),
                                    &Tgrowth_chart::save_picture);
    QPushButton* print_button =
        make_button(this, this, QStringLiteral("打印"), QStringLiteral("print"), &Tgrowth_chart::print);
    QPushButton* close_button =
        make_button(this, this, QStringLiteral("关闭"), QStringLiteral("close"), &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(m_header, 1);
    top->addWidget(curves_label);
    top->addWidget(m_curves);
    QHBoxLayout* buttons = button_row({save, print_button, close_button});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_outside);
    layout->addLayout(buttons);

    // Changing the reference rebuilds every panel; changing tab only shows what is there. The
    // build_charts call below fills the panels and draws the first tab.
    connect(m_curves, &QComboBox::currentIndexChanged, this, [this] { build_charts(); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { show_tab(); });

    build_charts();
    resize(1180, 820);
}

Tgrowth_chart::~Tgrowth_chart() = default;

QChartView* Tgrowth_chart::view(GrowthTab tab) const {
    return m_views[int(tab)];
}

const GrowthChartPanel& Tgrowth_chart::panel(GrowthTab tab) const {
    return m_panels[int(tab)];
}

GrowthCurves Tgrowth_chart::curves() const {
    // Index 1 is the national standard. Any other index, including −1 for an empty box, means WHO.
    return m_curves->currentIndex() == 1 ? GrowthCurves::china : GrowthCurves::who;
}

void Tgrowth_chart::build_charts() {
    // All four panels are recomputed for the current reference and each chart is marked stale.
    // Only the shown tab is drawn now; the others are drawn when next shown.
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = growth_chart_panel(m_history, k_tabs[i], curves(), *m_who, *m_cn);
        m_drawn[i] = false;
    }
    show_tab();
}

void Tgrowth_chart::show_tab() {
    // A tab's chart is made when it is first shown.
    const int i = std::max(0, m_tabs->currentIndex());
    if (!m_drawn[i]) {
        QChart* old = m_views[i]->chart();
        // Only the exact value "女" chooses the girl palette; any other sex value gets the boy
        // palette.
        m_views[i]->setChart(make_chart(m_panels[i], m_history.sex == QStringLiteral("女")));
        delete old; // the view gave up its old chart
        m_drawn[i] = true;
    }
    show_outside();
}

void Tgrowth_chart::show_outside() {
    // The text lists, in order: why the chosen reference has no curves when its table is empty,
    // the outside measurements one per line, and the panel's note. The note is also the label's
    // tooltip.
    const GrowthChartPanel& p = m_panels[std::max(0, m_tabs->currentIndex())];
    QString text;
    // At most one of the two checks can match, since curves() returns either WHO or the national
    // standard.
    if (curves() == GrowthCurves::who && m_who->empty())
        text = k_reason_no_data + QStringLiteral("：未能画出 WHO 参考曲线，也没有 z 评分。\n");
    if (curves() == GrowthCurves::china && m_cn->empty())
        text = k_cn_reason_no_data + QStringLiteral("：未能画出参考曲线。\n");
    if (!p.outside.isEmpty())
        text +=
            QStringLiteral("未画入曲线的测量：\n") + p.outside.join(QLatin1Char('\n')) + QLatin1Char('\n');
    text += p.note;
    m_outside->setText(text);
    m_outside->setToolTip(p.note);
}

void Tgrowth_chart::save_picture() {
    const GrowthTab tab = k_tabs[std::max(0, m_tabs->currentIndex())];
    // The suggested file sits in the program's home folder. It is named from the child's name, or
    // the number when the name is empty, plus the tab caption.
    const QString suggested = QDir(m_dm.home).filePath(
        QStringLiteral("%1_%2.png")
            .arg(m_history.name.isEmpty() ? m_history.ch_id : m_history.name, growth_tab_caption(tab)));
    const std::optional<QString> file =
        prompt().save_file(QStringLiteral("保存图片"), suggested, QStringLiteral("PNG 图片 (*.png)"));
    if (!file)
        return;
    QString path = *file;
    // The .png suffix is checked case-insensitively: "a.PNG" stays as it is, and "a" becomes
    // "a.png".
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    // grab() renders the view as shown on screen, so the file holds the QtCharts picture at the
    // window's size, not the painted picture used for printing.
    if (!view(tab)->grab().save(path, "PNG")) {
        prompt().message(QStringLiteral("图片保存失败: ") + path, QStringLiteral("错误"),
                         PromptIcon::Warning);
        return;
    }
    prompt().message(QStringLiteral("图片已保存: ") + path);
}

void Tgrowth_chart::print() {
    // The program's printer, turned to landscape for the chart and back afterwards.
    QPrinter& printer = shared_printer();
    // The printer is shared, so its orientation is saved here and put back after the preview
    // closes, whatever the user chose.
    const QPageLayout::Orientation orientation = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("生长曲线"));
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印 生长曲线"));
    dialog.resize(1000, 760);
    // The preview calls paint_page whenever it needs the page, and again when printing.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, &Tgrowth_chart::paint_page);
    dialog.exec();
    printer.setPageOrientation(orientation);
}

void Tgrowth_chart::paint_page(QPrinter* printer) {
    // The printed page carries the same picture, drawn at the printer's resolution.
    QPainter painter(printer);
    const GrowthTab tab = k_tabs[std::max(0, m_tabs->currentIndex())];
    // Only the size of the printable area at the printer's resolution is used. Drawing starts at
    // the painter's origin, which on a QPrinter is the printable area's top-left corner.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRectF area(0, 0, page.width(), page.height());
    paint_growth_chart(painter, area, m_panels[int(tab)], m_history.sex == QStringLiteral("女"));
}

void open_growth_chart(TDM1& dm, const QString& ch_id, QWidget* parent) {
    // The dialog is built first because its constructor loads the history. When the history is not
    // ok, only its message is shown and the dialog is never run.
    Tgrowth_chart w(dm, ch_id, parent);
    if (!w.history().ok) {
        prompt().message(w.history().message);
        return;
    }
    w.exec();
}

} // namespace yb
