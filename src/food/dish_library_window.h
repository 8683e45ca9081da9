#pragma once

#include "food_choice.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace yb {

class RecordGrid;
class TDM1;

/// The dish library "食物模板": the dish list with its keyword and text search, the current
/// dish's ingredients and its nutrient summary. Management mode edits dishes and ingredients;
/// selection mode hides those commands and returns the dish chosen with "确认(&Y)" or a
/// double click.
class Tfood_one_mat : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Management, Selection };

    Tfood_one_mat(TDM1& dm, Mode mode, QWidget* parent = nullptr);

    /// The chosen dish (selection mode), nothing when the window closed otherwise.
    std::optional<DishChoice> result() const { return m_result; }

    RecordGrid* dish_grid() const { return m_dishes; }
    RecordGrid* ingredient_grid() const { return m_ingredients; }
    QLineEdit* keyword_field() const { return m_keywords; }
    QLineEdit* search_field() const { return m_search; }
    /// The current dish's name, shown after "当前食物".
    QLabel* current_label() const { return m_current; }
    /// The summary figure `name` (weight, energy, protein, protein_kcal, animal_protein,
    /// animal_protein_kcal, fat, fat_kcal, carbohydrate, carbohydrate_kcal) as shown.
    QString summary_text(const QString& name) const;
    /// Makes the dish with number `bh` the current one; false when it is not listed.
    bool select_dish(int bh);

    // What the commands open; tests replace them.
    /// The dish header editor for a new dish (no number) or dish `bh`: the dish saved, if any.
    std::function<std::optional<int>(std::optional<int> bh)> edit_header;
    /// The food picker: preset food number, name and weight.
    std::function<std::optional<FoodChoice>(const QString& foodid, const QString& foodname,
                                            const QString& weight)>
        pick_food;
    /// The keyword chooser on a keyword text.
    std::function<std::optional<QString>(const QString& text)> choose_keywords;

    void filter();
    void add_dish();
    void modify_dish();
    void delete_dish();
    void add_ingredient();
    void modify_ingredient();
    void delete_ingredient();
    void pick_keywords();
    void confirm();

private:
    void dish_changed();
    void refresh_summary();
    bool has_dish();

    TDM1& m_dm;
    Mode m_mode;
    RecordGrid* m_dishes;
    RecordGrid* m_ingredients;
    QLineEdit* m_keywords;
    QLineEdit* m_search;
    QLabel* m_current;
    QHash<QString, QLabel*> m_summary;
    std::optional<DishChoice> m_result;
};

} // namespace yb
