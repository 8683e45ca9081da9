#pragma once

#include "food_choice.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace yb {

/// What the menu windows use from other parts of the program; the application fills it in.
/// A service left empty makes its button say that it is not provided yet.
struct MenuServices {
    /// The dish library in selection mode.
    std::function<std::optional<DishChoice>(QWidget* parent)> pick_dish;
    /// The food picker: preset food number and name, weight, unit mode (0 g, 1 kg, 2 斤, 100 none).
    std::function<std::optional<FoodChoice>(QWidget* parent, const QString& foodid, const QString& foodname,
                                            const QString& weight, int unit_mode)>
        pick_food;
    /// The template list in selection mode: the chosen template number, 0 for none.
    std::function<int(QWidget* parent)> pick_template;
    /// Saves a menu as a menu file (asks for the file).
    std::function<void(QWidget* parent, int sid)> export_menu_file;
    /// Starts the menu background task (tag 0: upload of finished menus, 1: template refresh);
    /// empty while the program has no menu task.
    std::function<void(int tag)> start_menu_task;
    /// Prints a report template with a parameter string (preview and print).
    std::function<void(const QString& template_file, const QString& params)> print_report;
};

} // namespace yb
