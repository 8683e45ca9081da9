#pragma once

#include "group_analysis.h"

#include <QTabWidget>

#include <array>

class QLabel;
class QPlainTextEdit;
class QStandardItemModel;
class QTableView;

namespace yb {

class BarChartView;
class PieChartView;

/// The cost grid of the results: the priced foods by week cost with the footer "小计", the note
/// about foods without an edible part and "保存为EXCEL".
class CostGrid : public QWidget {
    Q_OBJECT
public:
    explicit CostGrid(QWidget* parent = nullptr);
    void show_cost(const CostEstimate& c);
    void clear();
    QTableView* table() const { return m_table; }
    QLabel* note() const { return m_note; }
    /// "保存为EXCEL": the export of the grid (see export_grid).
    void save_as();
    /// Where the save dialog starts.
    QString export_dir;

private:
    CostEstimate m_cost;
    QStandardItemModel* m_model;
    QTableView* m_table;
    QLabel* m_note;
};

/// The results of an analysis: the four judgement tabs (a bar chart or a pie titled as its tab,
/// with its text box below) and, for the group analysis of a weighing record, the cost tab. The
/// group and the individual analyses show their results in it.
class AnalysisResultsView : public QTabWidget {
    Q_OBJECT
public:
    explicit AnalysisResultsView(QWidget* parent = nullptr);

    /// Shows a judgement; a tab that is not drawn stays empty.
    void show_judgement(const IntakeJudgement& j);
    /// Shows the cost tab with `c`, or hides it (nullptr).
    void show_cost(const CostEstimate* c);
    /// Clears every chart and text; `message` (e.g. a missing reference row) is written in the
    /// first tab's text box.
    void clear(const QString& message = {});

    BarChartView* bars() const { return m_bars; }
    PieChartView* pie(int tab) const { return m_pies[tab - 1]; }
    QPlainTextEdit* text(int tab) const { return m_texts[tab]; }
    CostGrid* cost() const { return m_cost; }
    int cost_tab() const { return m_cost_tab; }

private:
    BarChartView* m_bars;
    std::array<PieChartView*, 3> m_pies{};
    std::array<QPlainTextEdit*, 4> m_texts{};
    CostGrid* m_cost;
    int m_cost_tab = -1;
};

} // namespace yb
