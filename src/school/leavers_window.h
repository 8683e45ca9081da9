#pragma once

#include <QDialog>

class QComboBox;

namespace yb {

class ChildSearchBar;
class RecordGrid;
class TDM1;

/// "离园儿童信息": the children who left in one year (this year and the ten before it), with the
/// registry's search.
class LeaversWindow : public QDialog {
    Q_OBJECT
public:
    explicit LeaversWindow(TDM1& dm, QWidget* parent = nullptr);

    QComboBox* year_choice() const { return m_year; }
    ChildSearchBar* search_bar() const { return m_search; }
    RecordGrid* grid() const { return m_grid; }

    /// "查询" (and every change of the year): that year's leavers with the search condition.
    void search();

private:
    TDM1& m_dm;
    QComboBox* m_year;
    ChildSearchBar* m_search;
    RecordGrid* m_grid;
};

/// The `leave_child` command: the leavers list, modal.
void open_leavers(TDM1& dm, QWidget* parent = nullptr);

} // namespace yb
