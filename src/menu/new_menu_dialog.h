#pragma once

#include "menu_model.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace yb {

/// What the new-menu dialog says when there is no reference row to choose.
extern const QString k_no_reference_row;

class TDM1;
class WeekRange;

/// The new-menu dialog "日期选择": the week, the description, the reference row and the copy
/// source of a new menu.
class Tnew_food_paper_info : public QDialog {
    Q_OBJECT
public:
    /// `copy_source`: the menu to copy, 0 for none.
    Tnew_food_paper_info(TDM1& dm, int copy_source, QWidget* parent = nullptr);

    /// The template list in selection mode; returns the chosen template number, 0 for none.
    /// Unset while templates are not available.
    std::function<int()> pick_template;

    /// What the user chose (valid after the dialog was accepted).
    NewMenu choice() const;

    QComboBox* week_list() const { return m_weeks; }
    QComboBox* dris_list() const { return m_dris; }
    QCheckBox* school_only() const { return m_school_only; }
    QLineEdit* description() const { return m_name; }
    QDateEdit* start_field() const { return m_start; }

    void confirm();
    void choose_template();
    void fill_dris();
    void choose_week(int index);

protected:
    void showEvent(QShowEvent* e) override;

private:
    TDM1& m_dm;
    int m_copy_source;
    int m_source;
    bool m_source_is_template = false;
    QComboBox* m_weeks;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QComboBox* m_dris;
    QCheckBox* m_school_only;
    QLineEdit* m_name;
    QLabel* m_source_caption;
    QLabel* m_source_number;
    QLabel* m_dris_hint;
    WeekRange* m_range;
};

} // namespace yb
