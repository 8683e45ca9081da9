/*
 * Shows a modal dialog whose grid lists the reference-intake rows loaded from
 * reference_rows_query. The constructor builds the grid and buttons, loads the rows once, then
 * sets the headcount button's state. Every change of current row re-runs row_changed. That
 * function enables the headcount button only when the row's "called" value names a school
 * standard. The button hands that name to the optional show_headcount service, or reports that the
 * feature is unavailable.
 */
#include "dris_list_window.h"

#include "dm.h"
#include "number_delegate.h"
#include "prompt.h"
#include "record_grid.h"
#include "school_standard.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace yb {

TDris_List_frm::TDris_List_frm(TDM1& dm, AnalysisServices services, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_services(std::move(services)) {
    setObjectName(QStringLiteral("TDris_List_frm"));
    setWindowTitle(QStringLiteral("DRis 基准清单"));
    auto* heading = new QLabel(QStringLiteral("显示DRis 年龄表和本校的等效Dris"), this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setStyleSheet(QStringLiteral("font-size: 12pt; font-weight: bold; color: #1F5F8B;"));

    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("dris"));
    m_grid->set_columns({{QStringLiteral("st_year"), QStringLiteral("版本标准"), 72},
                         {QStringLiteral("called"), QStringLiteral("标识"), 120},
                         {QStringLiteral("AGE"), QStringLiteral("年龄(岁)"), 70},
                         {QStringLiteral("sex"), QStringLiteral("性别"), 48},
                         {QStringLiteral("ENGK"), QStringLiteral("能量(kCal)")},
                         {QStringLiteral("PR"), QStringLiteral("蛋白质(g)")},
                         {QStringLiteral("FA_R"), QStringLiteral("脂肪能量(%)")},
                         {QStringLiteral("FA_W"), QStringLiteral("脂肪(g)")},
                         {QStringLiteral("VA"), QStringLiteral("维A(μg)")},
                         {QStringLiteral("CARB"), QStringLiteral("碳水化合物(g)")},
                         {QStringLiteral("Vb1"), QStringLiteral("维B1(mg)")},
                         {QStringLiteral("VB2"), QStringLiteral("维B2(mg)")},
                         {QStringLiteral("VB3"), QStringLiteral("维B3(mg)")},
                         {QStringLiteral("VC"), QStringLiteral("维C(mg)")},
                         {QStringLiteral("VE"), QStringLiteral("维E(mg)")},
                         {QStringLiteral("CA"), QStringLiteral("钙(mg)")},
                         {QStringLiteral("ZN"), QStringLiteral("Zn(mg)")},
                         {QStringLiteral("Fe"), QStringLiteral("铁(mg)")},
                         {QStringLiteral("SE"), QStringLiteral("硒(μg)")},
                         {QStringLiteral("st_pr_low"), QStringLiteral("蛋白质下限%")},
                         {QStringLiteral("st_pr_h"), QStringLiteral("蛋白质上限%")},
                         {QStringLiteral("st_carb_l"), QStringLiteral("碳水下限%")},
                         {QStringLiteral("st_carb_h"), QStringLiteral("碳水上限%")},
                         {QStringLiteral("st_fat_l"), QStringLiteral("脂肪下限%")},
                         {QStringLiteral("st_fat_h"), QStringLiteral("脂肪上限%")},
                         {QStringLiteral("st_hieg_pr_l"), QStringLiteral("优质蛋白下限%")}});

    m_grid->setItemDelegate(new NumberDelegate(m_grid));

    m_headcount = new QPushButton(QStringLiteral("察看具体人数分布&L"), this);
    m_headcount->setObjectName(QStringLiteral("headcount"));
    auto* close = new QPushButton(QStringLiteral("关闭&C"), this);
    close->setObjectName(QStringLiteral("close"));
    connect(m_headcount, &QPushButton::clicked, this, &TDris_List_frm::show_distribution);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The grid keeps one selection model for every query, so this follows each current row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TDris_List_frm::row_changed);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_headcount);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(1180, 640);

    Sql sql = m_dm.sql();
    (void)m_grid->load(sql, reference_rows_query()); // a failure is logged; the list stays empty
    // The initial load is not relied on to emit currentRowChanged. This call sets the button for
    // whatever row is current after loading, including none.
    row_changed();
}

void TDris_List_frm::row_changed() {
    // Checks the name exactly as the grid holds it, untrimmed.
    m_headcount->setEnabled(is_school_standard_name(m_grid->value(QStringLiteral("called")).toString()));
}

// Being public, this can be called without the button, so it repeats the school-standard check
// itself.
void TDris_List_frm::show_distribution() {
    const QString called = m_grid->value(QStringLiteral("called")).toString();
    if (!is_school_standard_name(called))
        return;
    if (!m_services.show_headcount) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    // The check above used the stored text; the service receives it trimmed.
    m_services.show_headcount(this, called.trimmed());
}

// The dialog lives on the stack and exec blocks until it closes. The services are copied into the
// dialog.
void open_dris_list(TDM1& dm, const AnalysisServices& services, QWidget* parent) {
    TDris_List_frm w(dm, services, parent);
    w.exec();
}

} // namespace yb
