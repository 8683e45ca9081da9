/*
 * Table model for the entry grids. It holds the query's rows as QSqlRecords, with one changed flag
 * per row, formats them for display and takes edits only through setData. An edit is normalised by
 * the column's kind, tried through the optional check on a copy of the row, and only then stored
 * and flagged. save later passes each flagged row to write inside one transaction.
 * DiningRowsDelegate works with it: it fits each editor's validator to the column kind and
 * right-aligns numbers.
 */
#include "dining_rows_model.h"

#include "decimal_text.h"
#include "prompt.h"

#include <QBrush>
#include <QColor>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSqlField>

namespace yb {

DiningRowsModel::DiningRowsModel(QList<RowColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns)) {}

bool DiningRowsModel::load(Sql& sql, const ListQuery& query) {
    // The reset spans the whole reload so views never see rows and flags out of step; m_changed
    // gets one false for each row.
    beginResetModel();
    m_rows.clear();
    m_changed.clear();
    QSqlQuery q = sql.query(query.statement, query.binds);
    // Reading stops at the first database error; the rows read up to then stay shown and load
    // returns false.
    while (sql.ok() && q.next()) {
        m_rows << q.record();
        m_changed << false;
    }
    endResetModel();
    return sql.ok();
}

bool DiningRowsModel::save(Sql& sql) {
    // With nothing changed there is nothing to write, so save returns true without opening a
    // transaction, even if write is unset.
    if (!dirty())
        return true;
    Transaction t(sql);
    // An unset write fails the save before any row is touched.
    bool ok = t.ok() && write;
    for (int r = 0; ok && r < m_rows.size(); ++r)
        if (m_changed[r])
            ok = write(sql, m_rows[r]);
    // On failure every flag stays set, so the same rows are tried again at the next save.
    if (!ok || !t.commit())
        return false;
    for (bool& c : m_changed)
        c = false;
    return true;
}

bool DiningRowsModel::dirty() const {
    return m_changed.contains(true);
}

void DiningRowsModel::clear() {
    beginResetModel();
    m_rows.clear();
    m_changed.clear();
    endResetModel();
}

int DiningRowsModel::column_of(const QString& field) const {
    // Field names match without regard to case, so column_of("DESID") finds a column declared as
    // "desid"; -1 when no column has the field.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int DiningRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DiningRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DiningRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RowColumn& c = m_columns[index.column()];
    const QSqlRecord& r = m_rows[index.row()];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // A computed column ignores the stored field and builds its text from the whole row.
        if (c.computed)
            return c.computed(r);
        const QVariant v = r.value(c.field);
        if (v.isNull())
            return QString();
        // Remark and code columns keep the stored text, so a code such as "011111" is not turned
        // into a number. Other columns show any value that parses as a decimal through
        // DecimalText::shortest.
        const auto d = DecimalText::parse(v.toString());
        const bool as_stored = c.kind == RowColumn::Kind::remark || c.kind == RowColumn::Kind::code;
        return d && !as_stored ? d->shortest() : v.toString();
    }
    // Read-only columns get a light grey background; editable ones keep the view's own.
    if (role == Qt::BackgroundRole && !c.editable)
        return QBrush(QColor(0xF4, 0xF6, 0xF8));
    return {};
}

QVariant DiningRowsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags DiningRowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_columns[index.column()].editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DiningRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Going through flags() refuses edits to read-only columns, even when something other than a
    // view asks for them.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const RowColumn& c = m_columns[index.column()];
    QString text = value.toString().trimmed();
    if (c.kind == RowColumn::Kind::amount || c.kind == RowColumn::Kind::whole ||
        c.kind == RowColumn::Kind::flag) {
        // Emptying a numeric cell stores "0", not an empty value.
        if (text.isEmpty())
            text = QStringLiteral("0");
        // Numbers are kept in plain decimal form ("1.5", never "1.5e0").
        if (const auto d = DecimalText::parse(text))
            text = d->shortest();
    } else if (c.kind == RowColumn::Kind::remark) {
        // Remarks are cut to 100 characters here as well as in the editor, which covers values set
        // without the delegate.
        text = text.left(100);
    }
    QSqlRecord after = m_rows[index.row()];
    // An edit that leaves the text as it was is accepted with no check and no flag, so retyping a
    // value does not make the model dirty.
    if (after.value(c.field).toString() == text)
        return true;
    after.setValue(c.field, text);
    // The check sees the row as it would be after the edit, so rules across fields (left over
    // against cooked) are judged before anything is stored.
    if (check) {
        const QString refusal = check(after, c.field);
        if (!refusal.isEmpty()) {
            // The refusal is shown at once and the edit is dropped; the row keeps its old value
            // and flag.
            prompt().message(refusal);
            return false;
        }
    }
    m_rows[index.row()] = after;
    m_changed[index.row()] = true;
    // The whole row is reported as changed, since a computed column may depend on the edited
    // field.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

QWidget* DiningRowsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    auto* model = qobject_cast<const DiningRowsModel*>(index.model());
    // An editor that is not a QLineEdit, or a model of another type, gets no validator.
    auto* e = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    if (!model || !e)
        return e;
    switch (model->columns()[index.column()].kind) {
    case RowColumn::Kind::whole:
        // Up to 5 digits with an optional minus sign; the range itself is left to the check.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,5}")), e));
        break;
    case RowColumn::Kind::flag:
        // Only "", "0" or "1" can be typed.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[01]?")), e));
        break;
    case RowColumn::Kind::amount:
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?\\d{0,9}(\\.\\d{0,4})?")), e));
        break;
    case RowColumn::Kind::remark:
        e->setMaxLength(100);
        break;
    case RowColumn::Kind::text:
    case RowColumn::Kind::code:
        break;
    }
    return e;
}

void DiningRowsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    auto* model = qobject_cast<const DiningRowsModel*>(index.model());
    const bool code = model && model->columns()[index.column()].kind == RowColumn::Kind::code;
    // Alignment follows the displayed text, so a text column that holds a number is right-aligned
    // too; code columns always stay left.
    const bool number = !code && DecimalText::parse(option->text).has_value();
    option->displayAlignment = (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace yb
