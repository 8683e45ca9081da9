#pragma once

#include "food_tree.h"
#include "record_grid.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace yb {

class SearchGrid;
class TDM1;

/// The legend of the marks of suspect and incomplete foods, for the row below a food list.
QLabel* food_flag_legend(QWidget* parent);

/// The food tree beside the list of its foods, with the search row below them. Selecting a
/// node lists its foods (one query); typing in the search field lists all foods (the first
/// root) and filters the fetched rows by number, name or spell code. The food list window and
/// the food picker both use it.
class FoodBrowser : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool price_marker = false; ///< mark the number cell of foods that have a price
        bool trim_search = true;
        QString search_label = QStringLiteral("快速查找");
        QString search_hint = QStringLiteral("可输入编码或者名称或者拼音均可");
        QList<GridColumn> columns; ///< empty: every column of the food table as the list shows it
    };

    FoodBrowser(TDM1& dm, Options options, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    SearchGrid* grid() const { return m_grid; }
    QLineEdit* search_field() const { return m_search; }
    /// The row below tree and list that holds the search field; windows add their own widgets.
    QHBoxLayout* bottom_row() const { return m_bottom; }

    void select_first_root();
    void select_first_statistics_category();
    void select_first_big_category();
    /// The node whose foods are listed, nothing before the first selection.
    const FoodNode* current_node() const;

signals:
    /// A node's foods were listed.
    void listed();
    /// The search filtered the list.
    void searched();

private:
    void build_tree();
    void node_changed(QTreeWidgetItem* item);
    void search_changed(const QString& text);

    TDM1& m_dm;
    Options m_options;
    QList<FoodNode> m_nodes; // flattened, indexed by the items' data
    int m_current = -1;
    QTreeWidget* m_tree;
    SearchGrid* m_grid;
    QLineEdit* m_search;
    QHBoxLayout* m_bottom;
};

} // namespace yb
