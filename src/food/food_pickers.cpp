/*
 * Runs the food picker or the dish library in selection mode as a modal dialog on the stack. Each
 * returns the dialog's result only when it was accepted, and nothing otherwise.
 */
#include "food_pickers.h"

#include "dish_library_window.h"
#include "food_choose_form.h"

namespace yb {

std::optional<FoodChoice> choose_food(TDM1& dm, QWidget* parent, const QString& foodid,
                                      const QString& foodname, const QString& weight, int unit_mode) {
    Tfood_choose_form picker(dm, foodid, foodname, weight, unit_mode, parent);
    // The result is read while the dialog still exists, before it goes out of scope.
    return picker.exec() == QDialog::Accepted ? picker.result() : std::nullopt;
}

std::optional<DishChoice> choose_dish(TDM1& dm, QWidget* parent) {
    Tfood_one_mat library(dm, Tfood_one_mat::Mode::Selection, parent);
    return library.exec() == QDialog::Accepted ? library.result() : std::nullopt;
}

} // namespace yb
