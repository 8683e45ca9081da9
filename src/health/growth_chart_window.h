#pragma once

#include "cn_standard.h"
#include "growth_chart_data.h"
#include "growth_history.h"
#include "who_reference.h"

#include <QDialog>

#include <memory>

class QChartView;
class QComboBox;
class QLabel;
class QPainter;
class QPrinter;
class QTabWidget;

namespace yb {

class TDM1;

/// The growth chart "生长曲线" of one child: four tabs (年龄别体重, 年龄别身高, 身高别体重,
/// 年龄别BMI) with the reference curves of WHO (−3 … +3 SD) or of the 2022 national standard
/// (P3 … P97) and the child's measurements over all examinations; "保存图片" saves the shown tab
/// as PNG, "打印" prints it.
class Tgrowth_chart : public QDialog {
    Q_OBJECT
public:
    Tgrowth_chart(TDM1& dm, const QString& ch_id, QWidget* parent = nullptr);
    ~Tgrowth_chart() override;

    const GrowthHistory& history() const { return m_history; }
    QTabWidget* tabs() const { return m_tabs; }
    /// The chart view of a tab; its chart is made when the tab is first shown.
    QChartView* view(GrowthTab tab) const;
    /// The picture of a tab as drawn now.
    const GrowthChartPanel& panel(GrowthTab tab) const;
    GrowthCurves curves() const;

private:
    void build_charts();
    void show_tab();
    void show_outside();
    void save_picture();
    void print();
    void paint_page(QPrinter* printer);

    TDM1& m_dm;
    GrowthHistory m_history;
    std::shared_ptr<const WhoReference> m_who;
    std::shared_ptr<const CnStandard> m_cn;
    QLabel* m_header = nullptr;
    QComboBox* m_curves = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_outside = nullptr;
    QChartView* m_views[4] = {};
    GrowthChartPanel m_panels[4];
    bool m_drawn[4] = {};
};

/// Opens the growth chart of the child with the number `ch_id` (modal). When there is nothing
/// to draw (no examination, no date of birth) the reason is shown instead.
void open_growth_chart(TDM1& dm, const QString& ch_id, QWidget* parent);

} // namespace yb
