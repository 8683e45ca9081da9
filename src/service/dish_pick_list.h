#pragma once

#include "sql.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace yb {

/// A dish list of the sharing windows: the keyword box with "分类选择", the search box, and a
/// grid of the filtered dishes (number, name, keywords, spell code, ingredient text), with a
/// tick box per row when asked for. Typing in either box refilters the list.
class DishPickList : public QWidget {
    Q_OBJECT
public:
    struct Column {
        QString field; ///< a column of the dish table; "" for the ingredient text
        QString caption;
    };

    /// A list over `table` (food_m_a or public_food_m_a) with these columns. `ingredients`
    /// gives the ingredient text of a row (BH, the row's DETIAL) for the column whose field is "".
    DishPickList(QString table, QList<Column> columns, bool ticks,
                 std::function<QString(Sql&, int bh, const QString& detial)> ingredients,
                 QWidget* parent = nullptr);

    /// The keyword chooser; tests replace it.
    std::function<std::optional<QString>(const QString& text)> choose_keywords;

    /// Reads the list again with the current boxes. False on a database error (kept in `sql`).
    bool load(Sql& sql);

    QTableWidget* grid() const { return m_grid; }
    QLineEdit* keyword_field() const { return m_keywords; }
    QLineEdit* search_field() const { return m_search; }
    int row_count() const;
    int current_row() const;
    int bh(int row) const;
    QString text(int row, const QString& field) const;
    QString detial(int row) const;
    /// The dish numbers of the ticked rows, first row first.
    QList<int> ticked() const;
    void set_ticked(int row, bool on);
    bool is_ticked(int row) const;

signals:
    void current_dish_changed(int row);
    /// The boxes changed: the owner reloads with its connection.
    void filter_changed();

private:
    QString m_table;
    QList<Column> m_columns;
    bool m_ticks;
    std::function<QString(Sql&, int, const QString&)> m_ingredients;
    QLineEdit* m_keywords;
    QLineEdit* m_search;
    QTableWidget* m_grid;
    QList<QHash<QString, QString>> m_rows;
};

} // namespace yb
