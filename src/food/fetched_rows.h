#pragma once

#include "sql.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace yb {

/// Every row of a query, fetched at once and held on the client: a read-only table model whose
/// rows a search can filter quickly without asking the database again. The key fields (those a
/// search reads) are read out of the result for every row at once; the other values of a row
/// when it is first needed (a row shown), because reading out thousands of rows of forty
/// columns costs more than the query itself. DECIMAL texts are shown without trailing zeros.
/// Captions are kept per field name, so they survive a new query.
class FetchedRows : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FetchedRows(QObject* parent = nullptr);

    /// Runs the statement and replaces the rows. False on a database error (kept in `sql`), with
    /// the model left empty.
    bool load(Sql& sql, const QString& statement, const Binds& binds = {});
    /// Runs the last statement again.
    bool reload(Sql& sql);
    const QString& statement() const { return m_statement; }

    /// The fields read for every row when the rows are loaded (the next load on).
    void set_key_fields(const QStringList& fields) { m_key_fields = fields; }

    /// The caption shown for `field` (case does not matter).
    void set_caption(const QString& field, const QString& caption);

    /// The position of `field` (case does not matter), -1 when the rows have no such field.
    int column(const QString& field) const { return m_fields.indexOf(field); }
    const QSqlRecord& fields() const { return m_fields; }
    /// The stored value; null outside the rows.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& field) const { return value(row, column(field)); }
    /// The row whose `field` equals `text`, -1 when none does.
    int find(const QString& field, const QString& text) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void read_row(int row) const;

    QString m_statement;
    Binds m_binds;
    QStringList m_key_fields;
    QSqlRecord m_fields;
    QVector<bool> m_decimal;
    QVector<bool> m_key;
    // The result stays open (it is held on the client) for the values read later.
    mutable QSqlQuery m_query;
    mutable QVector<QVector<QVariant>> m_rows;
    mutable QVector<bool> m_complete;
    QHash<QString, QString> m_captions; // by lower-case field name
};

} // namespace yb
