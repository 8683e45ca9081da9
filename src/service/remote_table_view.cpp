/*
 * Shows a tbl_query as a widget: a read-only grid with single-row selection, above a row of four
 * paging buttons around a page label. The constructor only builds the widgets. setup_view must run
 * before load_page, because load_page drops any cell past the grid's column count, which is zero
 * until setup_view sets it. Each button asks the query for its target page and loads it only if
 * one is returned. A click on a header reloads the current page under the new sort column.
 */
#include "remote_table_view.h"

#include "buttons.h"
#include "prompt.h"
#include "tbl_query.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace yb {

RemoteTableView::RemoteTableView(tbl_query& query, QWidget* parent)
    : QWidget(parent)
    , m_query(query) {
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("remote_grid"));
    // The cells are read-only; value() reads their text back.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &RemoteTableView::sort_by);
    // The column of the double-click is dropped; listeners get only the row.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { emit row_activated(row); });

    // Shows the query's page label before setup_view has run; setup_view and load_page update it
    // again.
    m_label = new QLabel(m_query.page_label(), this);
    m_label->setObjectName(QStringLiteral("page_label"));
    m_label->setMinimumWidth(70);
    m_label->setAlignment(Qt::AlignCenter);

    // first_page returns a page number directly, so this button always loads.
    auto* first = make_button(this, this, QStringLiteral("|<"), QStringLiteral("first_page"),
                              [this] { load_page(m_query.first_page()); });
    auto* previous = make_button(this, this, QStringLiteral("<"), QStringLiteral("previous_page"), [this] {
        // An empty optional means there is no page to go to, and the grid stays as it is.
        if (const auto p = m_query.previous_page())
            load_page(*p);
    });
    auto* next = make_button(this, this, QStringLiteral(">"), QStringLiteral("next_page"), [this] {
        if (const auto p = m_query.next_page())
            load_page(*p);
    });
    auto* last = make_button(this, this, QStringLiteral(">|"), QStringLiteral("last_page"), [this] {
        if (const auto p = m_query.last_page())
            load_page(*p);
    });
    auto* paging = new QHBoxLayout;
    paging->addStretch(1);
    for (QPushButton* b : {first, previous}) {
        b->setMinimumWidth(48);
        // With autoDefault off, a focused paging button does not become a dialog's default button
        // and is not pressed by Enter.
        b->setAutoDefault(false);
        paging->addWidget(b);
    }
    paging->addWidget(m_label);
    for (QPushButton* b : {next, last}) {
        b->setMinimumWidth(48);
        b->setAutoDefault(false);
        paging->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addLayout(paging);
}

void RemoteTableView::setup_view() {
    // The wait cursor covers only the blocking query call and is restored before the grid is
    // touched.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_query.setup_view();
    QApplication::restoreOverrideCursor();
    const auto& columns = m_query.columns();
    m_grid->setColumnCount(int(columns.size()));
    QStringList captions;
    for (int i = 0; i < columns.size(); ++i) {
        captions << columns[i].caption;
        // A column of width 0 is hidden, but filled like the others.
        m_grid->setColumnHidden(i, columns[i].width == 0);
        // The width is set only for positive values; other columns keep the grid's width.
        if (columns[i].width > 0)
            m_grid->setColumnWidth(i, columns[i].width);
    }
    m_grid->setHorizontalHeaderLabels(captions);
    m_label->setText(m_query.page_label());
}

bool RemoteTableView::load_page(int page, int sort_column) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TablePage result = m_query.load_page(page, sort_column);
    QApplication::restoreOverrideCursor();
    // The error comes back before clearContents, so the grid and the label keep the old page.
    if (!result.ok) {
        prompt().message(result.error);
        return false;
    }
    // clearContents keeps the header captions from setup_view; setRowCount then fits the grid to
    // the new page.
    m_grid->clearContents();
    m_grid->setRowCount(int(result.rows.size()));
    for (int r = 0; r < result.rows.size(); ++r)
        for (int c = 0; c < result.rows[r].size() && c < m_grid->columnCount(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(result.rows[r][c]));
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, m_query.columns().size() > 1 ? 1 : 0);
    m_label->setText(m_query.page_label());
    return true;
}

void RemoteTableView::sort_by(int column) {
    // A click on the column already used for sorting reloads nothing.
    if (column == m_query.sort_column())
        return;
    // The page number stays the same; only the sort column changes.
    load_page(m_query.page_no(), column);
}

int RemoteTableView::row_count() const {
    return m_grid->rowCount();
}

int RemoteTableView::current_row() const {
    return m_grid->rowCount() > 0 ? m_grid->currentRow() : -1;
}

QString RemoteTableView::value(int row, int column) const {
    const QTableWidgetItem* item = m_grid->item(row, column);
    // Gives empty text for a cell without an item, such as one past the end of a short row or
    // outside the grid.
    return item ? item->text() : QString();
}

} // namespace yb
