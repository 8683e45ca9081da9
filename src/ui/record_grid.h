#pragma once

#include "sql.h"

#include <QSqlQueryModel>
#include <QTableView>

namespace yb {

/// A grid column: the record set's field and its caption; width 0 keeps it hidden.
struct GridColumn {
    QString field;
    QString caption;
    int width = -1; ///< -1: fit the contents
};

/// A read-only grid over a query: the listed fields in the listed order with their captions,
/// every other field hidden (but still readable through value()).
class RecordGrid : public QTableView {
    Q_OBJECT
public:
    explicit RecordGrid(QWidget* parent = nullptr);

    void set_columns(QList<GridColumn> columns);
    /// Runs the query (values bound) and shows its rows. False on a database error, kept in `sql`
    /// (and logged by its hook); the grid is then empty.
    [[nodiscard]] bool load(Sql& sql, const QString& statement, const Binds& binds = {});
    [[nodiscard]] bool load(Sql& sql, const ListQuery& query) { return load(sql, query.statement, query.binds); }
    /// Runs the last query again and keeps the current row number where it can.
    [[nodiscard]] bool reload(Sql& sql);

    int row_count() const;
    int current_row() const;
    void select_row(int row);
    /// The value of `field` in `row` (the current row when -1); null when there is none.
    QVariant value(const QString& field, int row = -1) const;
    QSqlRecord record(int row = -1) const;
    QSqlQueryModel* query_model() const { return m_model; }

signals:
    void current_row_changed(int row);
    void row_activated(int row);

private:
    void apply_columns();

    QSqlQueryModel* m_model;
    QList<GridColumn> m_columns;
    QString m_statement;
    Binds m_binds;
};

/// A number in a grid cell as people read it: trailing zeros of DECIMAL text dropped.
QString display_number(const QVariant& v);

} // namespace yb
