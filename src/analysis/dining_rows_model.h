#pragma once

#include "sql.h"

#include <QAbstractTableModel>
#include <QSqlRecord>
#include <QStyledItemDelegate>

#include <functional>

namespace yb {

/// A column of an entry grid of the dining records.
struct RowColumn {
    enum class Kind {
        text,   ///< shown as it is (numbers in their shortest form)
        code,   ///< a code such as a food number: kept exactly ("011111"), left-aligned
        whole,  ///< a whole number (absences)
        flag,   ///< 0 or 1 (one child's absences); other keys are ignored
        amount, ///< a decimal amount, up to 4 decimals (斤, g)
        remark, ///< free text of at most 100 characters
    };
    RowColumn(QString field, QString caption, Kind kind = Kind::text, bool editable = false,
              std::function<QString(const QSqlRecord&)> computed = {})
        : field(std::move(field))
        , caption(std::move(caption))
        , kind(kind)
        , editable(editable)
        , computed(std::move(computed)) {}

    QString field; ///< the record's field; empty for a computed column
    QString caption;
    Kind kind = Kind::text;
    bool editable = false;
    /// A computed column's text from the row (e.g. the amount eaten).
    std::function<QString(const QSqlRecord&)> computed;
};

/// The rows of an entry grid (attendance, weighing or bookkeeping rows): loaded by a query, edited
/// in place with each edit checked at once, and written back together by save(). The group and
/// the individual records use it alike.
class DiningRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DiningRowsModel(QList<RowColumn> columns, QObject* parent = nullptr);

    /// The refusal of an edit: the row as it would be after the edit of `field`, and the message
    /// to show, or an empty text to accept it.
    std::function<QString(const QSqlRecord& row, const QString& field)> check;
    /// Writes one changed row.
    std::function<bool(Sql& sql, const QSqlRecord& row)> write;

    /// Runs the query and shows its rows; pending edits are dropped. False on a database error.
    [[nodiscard]] bool load(Sql& sql, const ListQuery& query);
    /// Writes every changed row in one transaction. False (nothing written) on error.
    [[nodiscard]] bool save(Sql& sql);
    bool dirty() const;
    void clear();

    const QList<RowColumn>& columns() const { return m_columns; }
    int column_of(const QString& field) const;
    QSqlRecord record(int row) const { return m_rows.value(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// An edit: refused with the check's message (shown), else kept until save().
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QList<RowColumn> m_columns;
    QList<QSqlRecord> m_rows;
    QList<bool> m_changed;
};

/// The editors of an entry grid: whole numbers, amounts with up to 4 decimals, remarks of at most
/// 100 characters.
class DiningRowsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace yb
