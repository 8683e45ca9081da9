#pragma once

#include "food_choice.h"
#include "priced_food.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace yb {

class TDM1;

/// The priced-food editor "食材成本价计算": a new priced food (its food chosen in the food
/// picker) or the change of priced food `foodid`. Accepted when it saved.
class Tfood_base_cust_form : public QDialog {
    Q_OBJECT
public:
    /// A new row in `category` (no `foodid`), or the row of `foodid`.
    Tfood_base_cust_form(TDM1& dm, std::optional<QString> foodid, const QString& category,
                         QWidget* parent = nullptr);

    /// The food picker without a weight.
    std::function<std::optional<FoodChoice>()> pick_food;

    QLineEdit* field(const QString& name) const; ///< foodid, foodname, baseweight, price, cu_price
    QComboBox* category_field() const { return m_category; }
    PricedFoodDraft draft() const;

    void choose_food();
    void save();

private:
    TDM1& m_dm;
    bool m_new;
    QLineEdit* m_foodid;
    QLineEdit* m_foodname;
    QComboBox* m_category;
    QLineEdit* m_baseweight;
    QLineEdit* m_price;
    QLineEdit* m_cu_price;
};

} // namespace yb
