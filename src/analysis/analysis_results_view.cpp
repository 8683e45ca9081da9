/*
 * Shows an analysis in tabs: four judgement pages, each a chart above a read-only text box in a
 * vertical splitter (a bar chart on the first page, pies on the other three), and a cost page that
 * stays hidden until show_cost gets an estimate. CostGrid fills a read-only QStandardItemModel
 * from cost_table, bolds the last row as the footer and keeps the estimate so that save_as exports
 * the same table. show_judgement and CostGrid::show_cost each clear first, so one call replaces
 * whatever was shown before.
 */
#include "analysis_results_view.h"

#include "analysis_charts.h"
#include "buttons.h"
#include "grid_export.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace yb {

// ------------------------------------------------------------------------------------ cost

CostGrid::CostGrid(QWidget* parent)
    : QWidget(parent)
    , m_model(new QStandardItemModel(this))
    , m_table(new QTableView(this))
    , m_note(new QLabel(this)) {
    m_table->setObjectName(QStringLiteral("cost_grid"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_note->setObjectName(QStringLiteral("cost_note"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: #8A5A00;"));
    auto* save = make_button(this, this, QStringLiteral("保存为EXCEL"), QStringLiteral("save_excel"),
                             &CostGrid::save_as);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_note);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("按毛重计价；没有价格的食材不在其中。"), this));
    buttons->addStretch(1);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    // Starts with no rows but with the column captions, so the grid has headers before any cost is
    // shown.
    clear();
}

void CostGrid::clear() {
    // The kept estimate is reset too, so save_as after clear exports no rows.
    m_cost = {};
    // QStandardItemModel::clear also drops the header labels, so they are set again right after.
    m_model->clear();
    m_model->setHorizontalHeaderLabels(cost_captions());
    m_note->clear();
    m_note->hide();
}

void CostGrid::show_cost(const CostEstimate& c) {
    clear();
    m_cost = c;
    const GridTable g = cost_table(c);
    for (int r = 0; r < g.rows.size(); ++r) {
        QList<QStandardItem*> items;
        // The table's last row is the footer and is drawn bold.
        const bool footer = r == g.rows.size() - 1;
        for (const GridCell& cell : g.rows[r]) {
            auto* item = new QStandardItem(cell.text);
            if (cell.number)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (footer) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            items << item;
        }
        m_model->appendRow(items);
    }
    m_table->resizeColumnsToContents();
    m_note->setText(cost_note(c));
    // The note label takes space only when cost_note returns text.
    m_note->setVisible(!m_note->text().isEmpty());
}

void CostGrid::save_as() {
    // The footer alone is no data.
    GridTable g = cost_table(m_cost);
    if (m_cost.rows.isEmpty())
        g.rows.clear();
    export_grid(g, export_dir);
}

// ------------------------------------------------------------------------------------ tabs

AnalysisResultsView::AnalysisResultsView(QWidget* parent)
    : QTabWidget(parent)
    , m_bars(new BarChartView)
    , m_cost(new CostGrid) {
    setObjectName(QStringLiteral("results"));
    for (int t = 0; t < 4; ++t) {
        auto* page = new QSplitter(Qt::Vertical);
        // Page 0 gets the bar chart; pages 1 to 3 each create a pie stored in m_pies[t - 1], which
        // is why pie(tab) takes the tab number 1 to 3.
        QWidget* chart = t == 0 ? static_cast<QWidget*>(m_bars) : (m_pies[t - 1] = new PieChartView);
        chart->setMinimumHeight(300);
        m_texts[t] = new QPlainTextEdit;
        m_texts[t]->setObjectName(QStringLiteral("text%1").arg(t + 1));
        m_texts[t]->setReadOnly(true);
        m_texts[t]->setMinimumHeight(90);
        page->addWidget(chart);
        page->addWidget(m_texts[t]);
        // When the splitter grows, the chart takes about four parts of the height and the text
        // one.
        page->setStretchFactor(0, 4);
        page->setStretchFactor(1, 1);
        addTab(page, QString::fromUtf8(result_tab_captions()[t]));
    }
    // The cost tab comes after the four pages and is hidden until show_cost gets an estimate.
    m_cost_tab = addTab(m_cost, QString::fromUtf8(k_cost_tab));
    setTabVisible(m_cost_tab, false);
}

void AnalysisResultsView::clear(const QString& message) {
    m_bars->clear();
    for (PieChartView* p : m_pies)
        p->clear();
    for (QPlainTextEdit* t : m_texts)
        t->clear();
    m_cost->clear();
    // With an empty message all four text boxes end empty.
    if (!message.isEmpty())
        m_texts[0]->setPlainText(message);
}

void AnalysisResultsView::show_judgement(const IntakeJudgement& j) {
    // Clearing first blanks the tabs whose drawn flag is false. It also empties the cost grid, so
    // show_cost must come after show_judgement or the visible cost tab shows no rows.
    clear();
    for (int t = 0; t < 4; ++t) {
        const ResultTab& tab = j.tabs[t];
        if (!tab.drawn)
            continue;
        if (t == 0)
            m_bars->show_tab(tab);
        else
            m_pies[t - 1]->show_tab(tab);
        // Each of the tab's lines becomes one line of the text box.
        m_texts[t]->setPlainText(tab.lines.join(QLatin1Char('\n')));
    }
}

void AnalysisResultsView::show_cost(const CostEstimate* c) {
    // Visibility follows the pointer alone; a null estimate also empties the grid.
    setTabVisible(m_cost_tab, c != nullptr);
    if (c)
        m_cost->show_cost(*c);
    else
        m_cost->clear();
}

} // namespace yb
