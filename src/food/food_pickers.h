#pragma once

#include "food_choice.h"

#include <QString>

#include <optional>

class QWidget;

namespace yb {

class TDM1;

/// The food picker "选择基本食材": preset food number and name, weight text, unit mode (0 g,
/// 1 kg, 2 斤, 100 none). The chosen food with the weight as typed; nothing when cancelled.
std::optional<FoodChoice> choose_food(TDM1& dm, QWidget* parent, const QString& foodid,
                                      const QString& foodname, const QString& weight, int unit_mode);

/// The dish library "食物模板" in selection mode: the chosen dish's BH and CNAME, nothing when
/// cancelled.
std::optional<DishChoice> choose_dish(TDM1& dm, QWidget* parent);

} // namespace yb
