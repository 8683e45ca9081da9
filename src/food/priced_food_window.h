#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QTreeWidget;

namespace yb {

class SearchGrid;
class TDM1;

/// The priced foods "常用食材库": the everyday categories, the priced foods of the chosen one,
/// the search and the commands. Not modal. Closing it after a save calls `on_prices_changed`
/// once, so that the changed prices get uploaded.
class Tfoodbase_cust : public QWidget {
    Q_OBJECT
public:
    Tfoodbase_cust(TDM1& dm, std::function<void()> on_prices_changed, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    SearchGrid* grid() const { return m_grid; }
    QLineEdit* search_field() const { return m_search; }
    /// The category new rows go to: the last one selected.
    const QString& category() const { return m_category; }
    bool prices_changed() const { return m_changed; }

    /// The editor for a new row (no food number) or for `foodid`: the food number of the row it
    /// saved, nothing when it saved nothing.
    std::function<std::optional<QString>(std::optional<QString> foodid)> open_editor;

    void add();
    void modify();
    void remove();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void node_changed();
    void search_changed(const QString& text);
    void edited(const QString& foodid);

    TDM1& m_dm;
    std::function<void()> m_on_prices_changed;
    QTreeWidget* m_tree;
    SearchGrid* m_grid;
    QLineEdit* m_search;
    QString m_category;
    bool m_changed = false;
};

} // namespace yb
