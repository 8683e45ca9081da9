#pragma once

#include <functional>

class QWidget;

namespace yb {

class TDM1;

/// "食物材料(&1)": the food composition table "食物材料国家标准库". Not modal; every call opens a
/// new window, which frees itself when closed.
void open_food_list(TDM1& dm, QWidget* parent);

/// "带价食材(&C)": the priced foods "常用食材库". Not modal. When it closes after at least one
/// save, `on_prices_changed` is called once (to start the synchronisation that uploads them).
void open_priced_foods(TDM1& dm, QWidget* parent, std::function<void()> on_prices_changed);

/// "餐品管理(&L)": the dish library "食物模板" in management mode, modal.
void open_dish_library(TDM1& dm, QWidget* parent);

/// "餐品名单(&4)": the dish library "食物模板" for viewing: the editing commands hidden, modal.
void open_dish_list(TDM1& dm, QWidget* parent);

} // namespace yb
