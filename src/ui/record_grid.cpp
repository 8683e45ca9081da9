/*
 * Shows the rows of a SQL query in a read-only table. load() runs a statement through Sql and
 * pulls every row into a query model that formats dates and DECIMAL text for display.
 * apply_columns() then hides, orders, captions and sizes the columns from the GridColumn list. The
 * last statement and binds are kept so that reload() can run them again and keep the current row
 * number. Selection changes reach current_row_changed through the selection model, and record()
 * and value() read any field of a row, shown or hidden.
 */
#include "record_grid.h"
#include "clock.h"
#include "decimal_text.h"

#include "school_config.h"

#include <QDateTime>
#include <QHeaderView>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace yb {

namespace {

// Shows dates as yyyy-MM-dd and DECIMAL texts without trailing zeros.
class DisplayModel : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;
    // Only the display role is reformatted; any other role, and a null value, pass through as the
    // base model returns them. Dates and date-times become text through date_text and
    // date_time_text.
    QVariant data(const QModelIndex& index, int role) const override {
        const QVariant v = QSqlQueryModel::data(index, role == Qt::DisplayRole ? Qt::DisplayRole : role);
        if (role != Qt::DisplayRole || v.isNull())
            return v;
        switch (v.metaType().id()) {
        case QMetaType::QDate:
            return date_text(v.toDate());
        case QMetaType::QDateTime:
            return date_time_text(v.toDateTime());
        default:
            break;
        }
        // DECIMAL columns arrive as exact text; people read 12.5, not 12.5000.
        if (record().field(index.column()).metaType().id() == QMetaType::Double)
            return display_number(v);
        return v;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QSqlQueryModel::flags(index) & ~Qt::ItemIsEditable;
    }
};

} // namespace

QString display_number(const QVariant& v) {
    if (v.isNull())
        return {};
    return shortest_decimal(v.toString());
}

RecordGrid::RecordGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new DisplayModel(this)) {
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setMinimumSectionSize(40);
    horizontalHeader()->setStretchLastSection(true);
    setStyleSheet(QStringLiteral(
        "QTableView { gridline-color: #D6DEE6; selection-background-color: #CFE8DD;"
        " selection-color: black; alternate-background-color: #F6F9FB; }"
        "QHeaderView::section { background: #E8EFF5; border: none;"
        " border-right: 1px solid #C9D3DD; border-bottom: 1px solid #C9D3DD; padding: 4px; }"));
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit row_activated(i.row()); });
    // Queries replace the model's rows, never the model, so the selection model stays too.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { emit current_row_changed(cur.row()); });
}

void RecordGrid::set_columns(QList<GridColumn> columns) {
    m_columns = std::move(columns);
    apply_columns();
}

// The statement and binds are stored before the query runs, so reload() repeats the last statement
// even when it failed. On failure the model is cleared and no row signal is emitted.
bool RecordGrid::load(Sql& sql, const QString& statement, const Binds& binds) {
    m_statement = statement;
    m_binds = binds;
    QSqlQuery q(sql.db());
    if (!sql.exec(q, statement, binds)) {
        m_model->clear();
        return false;
    }
    m_model->setQuery(std::move(q));
    // Every batch is fetched now, so row_count() and the clamping in reload() see the whole result
    // rather than only the rows fetched so far.
    while (m_model->canFetchMore())
        m_model->fetchMore();
    apply_columns();
    // With no rows, -1 is emitted so listeners learn that there is no current row.
    if (row_count() > 0)
        select_row(0);
    else
        emit current_row_changed(-1);
    return true;
}

// The row number is kept, not the record. If the current row was 7 and the new result has 5 rows,
// row 4 is selected. An empty result leaves nothing selected, because select_row ignores -1.
bool RecordGrid::reload(Sql& sql) {
    const int row = current_row();
    const bool ok = load(sql, m_statement, m_binds);
    if (ok && row >= 0)
        select_row(qMin(row, row_count() - 1));
    return ok;
}

// Hides every field, then walks the list. Each field found by name gets its caption, stays shown
// unless its width is 0, and takes the next visual slot. A name missing from the record takes no
// slot. With the list [b, a] over fields (a, b, c), b shows first, a second, and c stays hidden.
void RecordGrid::apply_columns() {
    if (m_columns.isEmpty() || m_model->columnCount() == 0)
        return;
    const QSqlRecord rec = m_model->record();
    QHeaderView* h = horizontalHeader();
    for (int c = 0; c < rec.count(); ++c)
        setColumnHidden(c, true);
    int visual = 0;
    for (const GridColumn& col : m_columns) {
        const int logical = rec.indexOf(col.field);
        if (logical < 0)
            continue;
        m_model->setHeaderData(logical, Qt::Horizontal, col.caption);
        setColumnHidden(logical, col.width == 0);
        h->moveSection(h->visualIndex(logical), visual++);
        if (col.width > 0)
            setColumnWidth(logical, col.width);
        else if (col.width < 0)
            resizeColumnToContents(logical);
    }
}

int RecordGrid::row_count() const {
    return m_model->rowCount();
}

int RecordGrid::current_row() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

// Rows out of range are ignored. The current cell goes to the first visible column, so the cursor
// does not rest in a hidden one.
void RecordGrid::select_row(int row) {
    if (row < 0 || row >= row_count())
        return;
    int column = 0;
    while (column < m_model->columnCount() && isColumnHidden(column))
        ++column;
    setCurrentIndex(m_model->index(row, column));
}

QSqlRecord RecordGrid::record(int row) const {
    const int r = row < 0 ? current_row() : row;
    return r < 0 ? QSqlRecord() : m_model->record(r);
}

QVariant RecordGrid::value(const QString& field, int row) const {
    const QSqlRecord r = record(row);
    return r.isEmpty() ? QVariant() : r.value(field);
}

} // namespace yb
