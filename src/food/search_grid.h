#pragma once

#include "fetched_rows.h"
#include "food_search.h"
#include "food_tree.h"
#include "record_grid.h"

#include <QColor>
#include <QTableView>

#include <memory>

namespace yb {

class RowSearchProxy;

/// A read-only grid over fetched rows that the search filters on the client, without asking
/// the database again: the food lists, the food picker and the priced foods use it. While a
/// text is searched the rows are ranked (FoodSearch::rank), otherwise they keep the query's
/// order. Rows are counted as the grid shows them (after the search). Loading or searching makes
/// the first row the current one, as a record set would.
class SearchGrid : public QTableView {
    Q_OBJECT
public:
    explicit SearchGrid(QWidget* parent = nullptr);

    /// The fields shown, in order, with their captions and widths (-1: from the caption).
    void set_columns(QList<GridColumn> columns);
    /// The fields the search looks in: food number, name and (optionally) spell code.
    void set_search_fields(const QString& id_field, const QString& name_field,
                           const QString& spell_field = {});
    /// The foods' aliases (for the search) and quality: the name cell of a suspect or incomplete
    /// food gets a colour and an icon, every name cell a tool tip with the source and any doubt.
    void set_food_facts(std::shared_ptr<const FoodFacts> facts);
    /// Paints the cell of `cell_field` in `colour` in rows whose `marker_field` is 1.
    void set_marker(const QString& marker_field, const QString& cell_field, const QColor& colour);

    bool load(Sql& sql, const ListQuery& query);
    bool reload(Sql& sql);
    /// Filters the fetched rows; the first remaining row becomes the current one.
    void set_search(const FoodSearch& search);

    FetchedRows* rows() const { return m_rows; }
    int row_count() const;
    int current_row() const;
    void select_row(int row);
    /// Makes the row whose `field` is `text` the current one; false when it is not shown.
    bool locate(const QString& field, const QString& text);
    /// The value of `field` in shown row `row` (the current row when -1); null when there is none.
    QVariant value(const QString& field, int row = -1) const;

signals:
    /// The current row changed; `by_user` when the user moved it (click or keys), not a load,
    /// a search or the program.
    void current_row_changed(int row, bool by_user);
    void row_activated(int row);

private:
    void apply_columns();
    void select_quietly(int row);

    FetchedRows* m_rows;
    RowSearchProxy* m_proxy;
    QList<GridColumn> m_columns;
    bool m_quiet = false;
};

} // namespace yb
