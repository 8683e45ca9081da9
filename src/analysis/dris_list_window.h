#pragma once

#include "analysis_services.h"

#include <QDialog>

class QPushButton;

namespace yb {

class RecordGrid;
class TDM1;

/// The reference-intake list "DRis 基准清单": every row of dris_v2, the published per-age rows
/// and the school's own standards; a school standard's headcount can be looked at.
class TDris_List_frm : public QDialog {
    Q_OBJECT
public:
    TDris_List_frm(TDM1& dm, AnalysisServices services, QWidget* parent = nullptr);

    RecordGrid* grid() const { return m_grid; }
    QPushButton* headcount_button() const { return m_headcount; }

    /// "察看具体人数分布&L": the current school standard's headcount, read-only.
    void show_distribution();

private:
    void row_changed();

    TDM1& m_dm;
    AnalysisServices m_services;
    RecordGrid* m_grid;
    QPushButton* m_headcount;
};

/// The `view_dris` command: the list, modal.
void open_dris_list(TDM1& dm, const AnalysisServices& services, QWidget* parent = nullptr);

} // namespace yb
