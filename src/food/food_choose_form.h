#pragma once

#include "food_choice.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;

namespace yb {

class FoodBrowser;
class TDM1;

/// The food picker "选择基本食材": the food tree and list (foods with a price have their number
/// cell in light green), the search and a weight. The weight is returned as typed, in the unit
/// the label names; the picker converts nothing.
class Tfood_choose_form : public QDialog {
    Q_OBJECT
public:
    /// Unit modes: 0 grams, 1 kilograms, 2 斤 (500 g), 100 no weight (returned as 1).
    Tfood_choose_form(TDM1& dm, const QString& foodid, const QString& foodname, const QString& weight,
                      int unit_mode, QWidget* parent = nullptr);

    /// The chosen food and weight after "确定(&Y)"; nothing otherwise.
    std::optional<FoodChoice> result() const { return m_result; }

    FoodBrowser* browser() const { return m_browser; }
    QComboBox* weight_field() const { return m_weight; }
    QLabel* weight_label() const { return m_weight_label; }
    QLabel* chosen_label() const { return m_chosen_label; }
    /// The food that "确定(&Y)" would return.
    const QString& chosen_foodid() const { return m_foodid; }

    void confirm();

private:
    void choose(int row);
    void listed();

    FoodBrowser* m_browser;
    QComboBox* m_weight;
    QLabel* m_weight_label;
    QLabel* m_chosen_label;
    QString m_foodid;
    QString m_foodname;
    bool m_first_on_list = false; // the caller passed the weight 0
    std::optional<FoodChoice> m_result;
};

} // namespace yb
