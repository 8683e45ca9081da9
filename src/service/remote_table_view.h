#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace yb {

class tbl_query;

/// A remote table view on screen: the grid a `tbl_query` fills, its paging buttons "|<", "<",
/// ">", ">|" and the page label. A click on a column title sorts by that column; errors are
/// shown in a message box and leave grid and page as they were.
class RemoteTableView : public QWidget {
    Q_OBJECT
public:
    RemoteTableView(tbl_query& query, QWidget* parent = nullptr);

    /// Fetches the view's token (once per view), sizes the grid and composes the statement.
    void setup_view();
    /// Loads `page` (sorted by `sort_column`, the current one when -1). False after an error,
    /// which was shown.
    bool load_page(int page, int sort_column = -1);

    QTableWidget* grid() const { return m_grid; }
    QLabel* page_label() const { return m_label; }
    tbl_query& query() const { return m_query; }

    int row_count() const;
    /// The current row; -1 without rows.
    int current_row() const;
    /// The text of column `column` in `row` (hidden columns too).
    QString value(int row, int column) const;

signals:
    /// A row was double-clicked.
    void row_activated(int row);

private:
    void sort_by(int column);

    tbl_query& m_query;
    QTableWidget* m_grid;
    QLabel* m_label;
};

} // namespace yb
