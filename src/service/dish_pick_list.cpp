/*
 * A filterable dish grid. The two line edits feed filtered_dish_query, load() copies the result
 * into m_rows under upper-cased field names, and the grid is rebuilt from those rows. The row
 * accessors read m_rows, while the tick state lives in the grid's first-column items. The widget
 * holds no connection of its own: it emits filter_changed when the boxes are edited, expects its
 * owner to call load(sql), and reports the current row through current_dish_changed.
 */
#include "dish_pick_list.h"

#include "platform_dishes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

namespace yb {

DishPickList::DishPickList(QString table, QList<Column> columns, bool ticks,
                           std::function<QString(Sql&, int, const QString&)> ingredients, QWidget* parent)
    : QWidget(parent)
    , m_table(std::move(table))
    , m_columns(std::move(columns))
    , m_ticks(ticks)
    , m_ingredients(std::move(ingredients)) {
    m_keywords = new QLineEdit(this);
    m_keywords->setObjectName(QStringLiteral("keywords"));
    m_keywords->setPlaceholderText(QStringLiteral("关键词, 以逗号或空格分隔"));
    auto* pick = new QPushButton(QStringLiteral("分类选择"), this);
    pick->setObjectName(QStringLiteral("pick_keywords"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("可用编号/名称/拼音码查找"));
    m_search->setClearButtonEnabled(true);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("关键词"), this));
    row->addWidget(m_keywords, 2);
    row->addWidget(pick);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("查找"), this));
    row->addWidget(m_search, 1);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("dishes"));
    m_grid->setColumnCount(int(m_columns.size()));
    QStringList captions;
    for (const Column& c : m_columns)
        captions << c.caption;
    m_grid->setHorizontalHeaderLabels(captions);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 10);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(m_grid, 1);

    // Every keystroke in either box emits filter_changed, but the list changes only when the owner
    // answers with load().
    connect(m_keywords, &QLineEdit::textChanged, this, &DishPickList::filter_changed);
    connect(m_search, &QLineEdit::textChanged, this, &DishPickList::filter_changed);
    // With no chooser set the button does nothing, and a nullopt from the chooser leaves the
    // keywords as they were.
    connect(pick, &QPushButton::clicked, this, [this] {
        if (!choose_keywords)
            return;
        if (const std::optional<QString> text = choose_keywords(m_keywords->text()))
            m_keywords->setText(*text);
    });
    // Only a change of row is reported; moving to another column in the same row is not.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int current, int, int previous, int) {
        if (current != previous)
            emit current_dish_changed(current);
    });
}

bool DishPickList::load(Sql& sql) {
    const ListQuery q = filtered_dish_query(m_table, m_keywords->text(), m_search->text());
    QSqlQuery r = sql.query(q.statement, q.binds);
    m_rows.clear();
    // When the query fails no rows are read: m_rows is already cleared, the grid is emptied, and
    // false is returned.
    const bool ok = sql.ok();
    while (ok && r.next()) {
        QHash<QString, QString> row;
        const QSqlRecord rec = r.record();
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i).toUpper(), rec.value(i).toString());
        m_rows.append(row);
    }
    // The blocker stops the clear and refill from firing currentCellChanged for each step; the
    // single emit at the end reports the final row instead.
    const QSignalBlocker block(m_grid);
    m_grid->clearContents();
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const QHash<QString, QString>& row = m_rows[i];
        for (int c = 0; c < m_columns.size(); ++c) {
            const QString field = m_columns[c].field;
            // A column with an empty field gets its text from the callback, which is called once
            // per row with that row's BH and DETIAL. Without a callback, the lookup under "" gives
            // an empty cell.
            const QString value = field.isEmpty() && m_ingredients
                                      ? m_ingredients(sql, row.value(QStringLiteral("BH")).toInt(),
                                                      row.value(QStringLiteral("DETIAL")))
                                      : row.value(field.toUpper());
            auto* item = new QTableWidgetItem(value);
            // Only column 0 carries the tick box, which is the column that set_ticked and
            // is_ticked look at.
            if (c == 0 && m_ticks) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
            m_grid->setItem(i, c, item);
        }
    }
    m_grid->resizeColumnsToContents();
    for (int c = 0; c < m_columns.size(); ++c)
        m_grid->setColumnWidth(c, std::min(m_grid->columnWidth(c) + 16, 360));
    if (!m_rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    // This emits even for an unchanged row or an empty list (-1), so the owner refreshes its
    // details after every load.
    emit current_dish_changed(current_row());
    return ok;
}

int DishPickList::row_count() const {
    return int(m_rows.size());
}

int DishPickList::current_row() const {
    // An empty list gives -1 whatever the grid reports as its current row.
    return m_rows.isEmpty() ? -1 : m_grid->currentRow();
}

int DishPickList::bh(int row) const {
    // A missing or non-numeric BH gives 0, because toInt returns 0 for such text.
    return text(row, QStringLiteral("BH")).toInt();
}

QString DishPickList::text(int row, const QString& field) const {
    // Rows out of range, including the -1 from current_row(), give an empty string.
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].value(field.toUpper());
}

QString DishPickList::detial(int row) const {
    return text(row, QStringLiteral("DETIAL"));
}

QList<int> DishPickList::ticked() const {
    QList<int> out;
    for (int i = 0; i < m_rows.size(); ++i)
        if (is_ticked(i))
            out << bh(i);
    return out;
}

void DishPickList::set_ticked(int row, bool on) {
    // Nothing happens in a list without ticks or for a row that has no item.
    if (QTableWidgetItem* item = m_grid->item(row, 0); item && m_ticks)
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool DishPickList::is_ticked(int row) const {
    const QTableWidgetItem* item = m_grid->item(row, 0);
    return m_ticks && item && item->checkState() == Qt::Checked;
}

} // namespace yb
