/*
 * Opens the food windows. The food list and the priced foods are heap windows that free themselves
 * on close. The dish library runs modal on the stack, in management or selection mode.
 */
#include "food_windows.h"

#include "dish_library_window.h"
#include "foodbase_window.h"
#include "priced_food_window.h"

namespace yb {

void open_food_list(TDM1& dm, QWidget* parent) {
    auto* w = new Tfoodbase(dm, parent);
    // Nothing keeps the pointer; the window deletes itself when it closes.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

void open_priced_foods(TDM1& dm, QWidget* parent, std::function<void()> on_prices_changed) {
    auto* w = new Tfoodbase_cust(dm, std::move(on_prices_changed), parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

void open_dish_library(TDM1& dm, QWidget* parent) {
    Tfood_one_mat library(dm, Tfood_one_mat::Mode::Management, parent);
    library.exec();
}

void open_dish_list(TDM1& dm, QWidget* parent) {
    // Selection mode only for viewing; the chosen dish, if any, is not read.
    Tfood_one_mat library(dm, Tfood_one_mat::Mode::Selection, parent);
    library.exec();
}

} // namespace yb
