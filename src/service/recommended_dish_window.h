#pragma once

#include "sharing_windows.h"

#include <QDialog>

#include <optional>

class QLabel;
class QTableWidget;

namespace yb {

class DishPickList;

/// "推荐餐品库": the platform's dishes from the local cache; the chosen one is copied into the
/// school's dishes, replacing a local dish of the same name.
class RecommendedDishWindow : public QDialog {
    Q_OBJECT
public:
    RecommendedDishWindow(TDM1& dm, SharingServices services, QWidget* parent = nullptr);

    DishPickList* dish_list() const { return m_list; }
    QTableWidget* platform_ingredients() const { return m_left; }
    QTableWidget* local_ingredients() const { return m_right; }
    QLabel* local_state() const { return m_local_state; }
    QLabel* name_label() const { return m_name; }
    QLabel* missing_label() const { return m_missing; }

    void import_dish();
    void refresh();

private:
    void reload();
    void dish_changed(int row);

    TDM1& m_dm;
    SharingServices m_services;
    DishPickList* m_list;
    QTableWidget* m_left;
    QTableWidget* m_right;
    QLabel* m_name;
    QLabel* m_local_state;
    QLabel* m_maker;
    QLabel* m_missing;
    std::optional<int> m_local_bh; ///< the same-name local dish of the current platform dish
};

} // namespace yb
