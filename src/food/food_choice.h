#pragma once

#include <QString>

namespace yb {

/// A food chosen in the food picker: number, name and the weight as typed.
struct FoodChoice {
    QString foodid;
    QString foodname;
    QString weight;
};

/// A dish chosen in the dish library.
struct DishChoice {
    int bh = 0;
    QString name;
};

} // namespace yb
