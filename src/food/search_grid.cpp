/*
 * Shows rows loaded by FetchedRows in a read-only table, with RowSearchProxy in between that
 * filters and ranks rows by a FoodSearch. The proxy also colours marker cells and the name cells
 * of flagged foods. Column indices depend on what was loaded, so each model reset re-resolves the
 * proxy's fields and re-applies the column layout. Every selection move made by the program goes
 * through select_quietly. It raises m_quiet, so current_row_changed tells listeners whether the
 * user moved the row.
 */
#include "search_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStyle>

namespace yb {

namespace {
// Suspect and incomplete foods: the name cell's colour and icon.
const QColor k_suspect_colour(0xFF, 0xE0, 0xB2);
const QColor k_incomplete_colour(0xCF, 0xDB, 0xEB);
} // namespace

/// Keeps the rows the search matches, in the order of their rank, and paints the marker cells
/// and the marks of flagged foods.
class RowSearchProxy : public QSortFilterProxyModel {
public:
    explicit RowSearchProxy(QObject* parent)
        : QSortFilterProxyModel(parent) {
        // With dynamic sorting off, the proxy sorts only when set_search calls sort.
        setDynamicSortFilter(false);
    }

    QString id_field, name_field, spell_field, marker_field, cell_field;
    QColor marker_colour;
    std::shared_ptr<const FoodFacts> facts;

    void set_search(const FoodSearch& s) {
        m_search = s;
        // Ranks start at -1 for every row. invalidate() refilters and filterAcceptsRow stores each
        // row's rank. sort then orders by those ranks, or restores the source order with column -1
        // when the search matches everything.
        m_rank.fill(-1, rows()->rowCount());
        invalidate();
        // Ranked while searching; the list's own order (the food number) otherwise.
        sort(m_search.matches_all() ? -1 : 0);
    }
    void fields_changed() {
        // rows() is const, so the cast is needed to tell the loaded rows which key fields to read.
        FetchedRows* r = const_cast<FetchedRows*>(rows());
        // What the search and the marker read for every row is read out when the rows are loaded.
        QStringList keys{id_field, name_field};
        for (const QString& f : {spell_field, marker_field})
            if (!f.isEmpty())
                keys << f;
        r->set_key_fields(keys);
        // Columns are looked up by name and must be looked up again after every load. Optional
        // fields that are empty give -1.
        m_id = r->column(id_field);
        m_name = r->column(name_field);
        m_spell = spell_field.isEmpty() ? -1 : r->column(spell_field);
        m_marker = marker_field.isEmpty() ? -1 : r->column(marker_field);
        m_cell = cell_field.isEmpty() ? -1 : r->column(cell_field);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // The marker background goes only on the cell column, and only for rows whose marker field
        // reads 1.
        if (role == Qt::BackgroundRole && m_marker >= 0 && index.column() == m_cell &&
            rows()->value(mapToSource(index).row(), m_marker).toInt() == 1)
            return marker_colour;
        if (facts && index.column() == m_name &&
            (role == Qt::BackgroundRole || role == Qt::DecorationRole || role == Qt::ToolTipRole)) {
            const int row = mapToSource(index).row();
            const auto it = facts->quality.constFind(rows()->value(row, m_id).toString());
            // The tool tip shows on every name cell, even for a food without quality facts. The
            // colour and icon appear only for the flags "suspect" and "incomplete".
            if (role == Qt::ToolTipRole)
                return food_facts_tip(rows()->value(row, m_name).toString(),
                                      it == facts->quality.constEnd() ? FoodFacts::Quality{} : *it);
            const QString flag = it == facts->quality.constEnd() ? QString() : it->flag;
            const bool suspect = flag == QLatin1String("suspect");
            if (!suspect && flag != QLatin1String("incomplete"))
                return {};
            if (role == Qt::BackgroundRole)
                return suspect ? k_suspect_colour : k_incomplete_colour;
            return QApplication::style()->standardIcon(suspect ? QStyle::SP_MessageBoxWarning
                                                               : QStyle::SP_MessageBoxInformation);
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        // Matching everything accepts each row without ranking it.
        if (m_search.matches_all())
            return true;
        const FetchedRows* r = rows();
        const int rank =
            m_search.rank(r->value(row, m_id).toString(), r->value(row, m_name).toString(),
                          m_spell < 0 ? QString() : r->value(row, m_spell).toString(), facts.get());
        // m_rank is mutable because ranks are stored from this const override.
        if (m_rank.size() != r->rowCount()) // new rows under an old search
            m_rank.fill(-1, r->rowCount());
        m_rank[row] = rank;
        // A negative rank hides the row.
        return rank >= 0;
    }

    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const int l = left.row(), r = right.row();
        // Example: ranks row3=0 and row7=2 put row 3 first. With equal ranks, the lower source row
        // comes first. A row beyond m_rank counts as rank 0.
        const int lr = l < m_rank.size() ? m_rank[l] : 0, rr = r < m_rank.size() ? m_rank[r] : 0;
        return lr != rr ? lr < rr : l < r;
    }

private:
    const FetchedRows* rows() const { return static_cast<const FetchedRows*>(sourceModel()); }

    FoodSearch m_search;
    mutable QVector<int> m_rank; // by source row, filled while filtering
    int m_id = -1, m_name = -1, m_spell = -1, m_marker = -1, m_cell = -1;
};

SearchGrid::SearchGrid(QWidget* parent)
    : QTableView(parent)
    , m_rows(new FetchedRows(this))
    , m_proxy(new RowSearchProxy(this)) {
    m_proxy->setSourceModel(m_rows);
    setModel(m_proxy);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // Thousands of rows: fixed row heights and column widths keep a search keystroke cheap.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setMinimumSectionSize(40);
    setStyleSheet(QStringLiteral(
        "QTableView { gridline-color: #D6DEE6; selection-background-color: #CFE8DD;"
        " selection-color: black; alternate-background-color: #F6F9FB; }"
        "QHeaderView::section { background: #E8EFF5; border: none;"
        " border-right: 1px solid #C9D3DD; border-bottom: 1px solid #C9D3DD; padding: 4px; }"));
    // The second argument is false for moves made by the program and true for the user's own
    // moves.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { emit current_row_changed(current.row(), !m_quiet); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        // row_activated carries the proxy row, the same index that current_row and value take.
        if (i.isValid())
            emit row_activated(i.row());
    });
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] {
        m_proxy->fields_changed();
        apply_columns();
    });
}

// Captions are stored on the row model by field name, so they apply to whatever columns a later
// load brings.
void SearchGrid::set_columns(QList<GridColumn> columns) {
    m_columns = std::move(columns);
    for (const GridColumn& c : m_columns)
        m_rows->set_caption(c.field, c.caption);
    apply_columns();
}

void SearchGrid::set_search_fields(const QString& id_field, const QString& name_field,
                                   const QString& spell_field) {
    m_proxy->id_field = id_field;
    m_proxy->name_field = name_field;
    m_proxy->spell_field = spell_field;
    m_proxy->fields_changed();
}

void SearchGrid::set_food_facts(std::shared_ptr<const FoodFacts> facts) {
    m_proxy->facts = std::move(facts);
}

void SearchGrid::set_marker(const QString& marker_field, const QString& cell_field, const QColor& colour) {
    m_proxy->marker_field = marker_field;
    m_proxy->cell_field = cell_field;
    m_proxy->marker_colour = colour;
    m_proxy->fields_changed();
}

// Every column is hidden first; then only the listed columns are shown, in list order. A column
// whose field is not loaded or whose width is 0 stays hidden. A negative width sizes to the
// caption plus 24, at least 64: a caption 30 pixels wide gives 64, one 60 wide gives 84.
void SearchGrid::apply_columns() {
    const int n = m_rows->columnCount();
    // Before any load there are no columns; the modelReset connection runs this again once rows
    // arrive.
    if (n == 0 || m_columns.isEmpty())
        return;
    QHeaderView* h = horizontalHeader();
    for (int c = 0; c < n; ++c)
        setColumnHidden(c, true);
    int visual = 0;
    for (const GridColumn& col : m_columns) {
        const int logical = m_rows->column(col.field);
        if (logical < 0 || col.width == 0)
            continue;
        setColumnHidden(logical, false);
        h->moveSection(h->visualIndex(logical), visual++);
        setColumnWidth(logical, col.width > 0 ? col.width
                                              : qMax(64, fontMetrics().horizontalAdvance(col.caption) + 24));
    }
}

bool SearchGrid::load(Sql& sql, const ListQuery& query) {
    m_quiet = true;
    const bool ok = m_rows->load(sql, query.statement, query.binds);
    select_quietly(0);
    return ok;
}

bool SearchGrid::reload(Sql& sql) {
    const int row = current_row();
    m_quiet = true;
    const bool ok = m_rows->reload(sql);
    // The old position is kept and clamped: row 5 with 3 rows left becomes 2, and no current row
    // becomes 0. With no rows the clamp gives -1, and select_quietly then clears the selection.
    select_quietly(qMin(qMax(row, 0), row_count() - 1));
    return ok;
}

void SearchGrid::set_search(const FoodSearch& search) {
    m_quiet = true;
    m_proxy->set_search(search);
    select_quietly(0);
}

int SearchGrid::row_count() const {
    return m_proxy->rowCount();
}

int SearchGrid::current_row() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void SearchGrid::select_row(int row) {
    if (row < 0 || row >= row_count())
        return;
    int column = 0;
    // The current index goes on the first visible column, because a hidden one cannot be shown as
    // current.
    while (column < m_proxy->columnCount() && isColumnHidden(column))
        ++column;
    setCurrentIndex(m_proxy->index(row, column));
}

// Moves the current row for the program (a load, a search); ends a quiet phase begun by the caller.
void SearchGrid::select_quietly(int row) {
    m_quiet = true;
    // Each of the three branches ends with listeners hearing of the move. A valid row selects and
    // scrolls, an out-of-range row with a current index clears it, and with nothing current -1 is
    // emitted directly.
    if (row >= 0 && row < row_count()) {
        select_row(row);
        // The view keeps its old scroll position across a filter; show the new current row.
        scrollTo(currentIndex());
    } else if (currentIndex().isValid())
        selectionModel()->clear();
    else
        emit current_row_changed(-1, false);
    m_quiet = false;
}

bool SearchGrid::locate(const QString& field, const QString& text) {
    const int c = m_rows->column(field);
    if (c < 0)
        return false;
    // Only the rows the search currently shows are searched, so a row hidden by the filter is not
    // found and false is returned.
    for (int r = 0; r < row_count(); ++r)
        if (m_proxy->data(m_proxy->index(r, c), Qt::EditRole).toString() == text) {
            select_quietly(r);
            return true;
        }
    return false;
}

QVariant SearchGrid::value(const QString& field, int row) const {
    // A row of -1 reads the current row. The proxy row is mapped to its source row before the
    // field is read by name, so the value is right under any filter or ranking.
    const int r = row < 0 ? current_row() : row;
    if (r < 0 || r >= row_count())
        return {};
    return m_rows->value(m_proxy->mapToSource(m_proxy->index(r, 0)).row(), field);
}

} // namespace yb
