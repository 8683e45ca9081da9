/*
 * Holds every row of a query on the client as a read-only table model whose values are read
 * lazily. load runs the statement, marks Double-typed columns as decimal and marks the key
 * columns, then copies only the key cells of every row. read_row fills the remaining cells later
 * by seeking the kept query, triggered when value() first asks for a non-key cell; m_complete
 * tracks which rows are fully read. data() formats values per role, and headerData looks up
 * captions by lower-case field name.
 */
#include "fetched_rows.h"
#include "clock.h"
#include "decimal_text.h"

#include "school_config.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>

namespace yb {

FetchedRows::FetchedRows(QObject* parent)
    : QAbstractTableModel(parent) {}

bool FetchedRows::load(Sql& sql, const QString& statement, const Binds& binds) {
    // The statement and binds are stored even when execution fails, so reload repeats exactly this
    // statement.
    m_statement = statement;
    m_binds = binds;
    QSqlQuery q(sql.db());
    const bool ok = sql.exec(q, statement, binds);

    beginResetModel();
    m_rows.clear();
    m_complete.clear();
    // On failure the model gets an empty query and record, so n is 0 and no rows are added.
    m_query = ok ? std::move(q) : QSqlQuery();
    m_fields = ok ? m_query.record() : QSqlRecord();
    const int n = m_fields.count();
    m_decimal.fill(false, n);
    // With no key fields set, every column counts as a key, so each row is read whole here and
    // marked complete. Key names absent from the result give indexOf -1 and are skipped.
    m_key.fill(m_key_fields.isEmpty(), n);
    for (int c = 0; c < n; ++c)
        m_decimal[c] = m_fields.field(c).metaType().id() == QMetaType::Double;
    QList<int> keys;
    for (const QString& f : m_key_fields)
        if (const int c = m_fields.indexOf(f); c >= 0)
            m_key[c] = true;
    for (int c = 0; c < n; ++c)
        if (m_key[c])
            keys << c;
    if (ok) {
        // size() is -1 when the driver cannot report it, so space is reserved only for a known
        // count.
        if (m_query.size() > 0) {
            m_rows.reserve(m_query.size());
            m_complete.reserve(m_query.size());
        }
        while (m_query.next()) {
            QVector<QVariant> row(n);
            for (int c : keys)
                row[c] = m_query.value(c);
            m_rows.append(std::move(row));
            m_complete.append(keys.size() == n);
        }
    }
    endResetModel();
    return ok;
}

void FetchedRows::read_row(int row) const {
    // If the seek fails the row stays incomplete with its non-key cells null, and the next value()
    // call tries again.
    if (!m_query.seek(row))
        return;
    QVector<QVariant>& values = m_rows[row];
    for (int c = 0; c < m_fields.count(); ++c)
        if (!m_key[c])
            values[c] = m_query.value(c);
    m_complete[row] = true;
}

bool FetchedRows::reload(Sql& sql) {
    return load(sql, m_statement, m_binds);
}

void FetchedRows::set_caption(const QString& field, const QString& caption) {
    m_captions.insert(field.toLower(), caption);
    const int c = column(field);
    if (c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

QVariant FetchedRows::value(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.count())
        return {};
    // The first non-key cell asked for reads the whole row, so the row's later cells come straight
    // from m_rows.
    if (!m_key[column] && !m_complete[row])
        read_row(row);
    return m_rows[row][column];
}

int FetchedRows::find(const QString& field, const QString& text) const {
    const int c = column(field);
    if (c < 0)
        return -1;
    // Comparing through value() means searching a non-key field reads every row it passes. The
    // first match wins.
    for (int r = 0; r < m_rows.size(); ++r)
        if (value(r, c).toString() == text)
            return r;
    return -1;
}

int FetchedRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FetchedRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_fields.count();
}

QVariant FetchedRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const QVariant v = value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (v.isNull())
            return {};
        if (m_decimal[index.column()])
            return shortest_decimal(v.toString());
        if (v.metaType().id() == QMetaType::QDate)
            return date_text(v.toDate());
        if (v.metaType().id() == QMetaType::QDateTime)
            return date_time_text(v.toDateTime());
        return v;
    case Qt::EditRole:
        return v;
    case Qt::ToolTipRole:
        // Long names are cut off in their column; the tip shows them whole.
        if (!m_decimal[index.column()] && v.metaType().id() == QMetaType::QString && v.toString().size() > 8)
            return v;
        return {};
    case Qt::TextAlignmentRole:
        if (m_decimal[index.column()])
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

QVariant FetchedRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_fields.count())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString name = m_fields.fieldName(section);
    // Without a caption the field name itself is the header.
    return m_captions.value(name.toLower(), name);
}

} // namespace yb
