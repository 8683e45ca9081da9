#pragma once

#include <QString>

class QComboBox;
class QWidget;

namespace yb {

class Sql;

/// Checks one input field of a dialog: its text (single-line edit, drop-down list or
/// multi-line edit; any other control counts as empty) must not be empty unless allowed and
/// must fit `max_length` GBK bytes (no limit below 1). A hidden or disabled field passes.
/// On failure shows the message and puts the focus into the field.
bool check_input(QWidget* control, int max_length, bool allow_empty, const QString& caption);

/// Text of an input control as check_input reads it.
QString control_text(const QWidget* control);

/// Clears `list`, adds an empty entry and the class names in class order, selects the empty one.
void fill_class_names(QComboBox* list, Sql& sql);

/// Clears `list` and adds the `value_column` of every row of `table` ordered by `order_column`;
/// selects the first entry. Table and column names come from the program, never from input.
void fill_choice_list(QComboBox* list, Sql& sql, const QString& table, const QString& order_column,
                      const QString& value_column);

} // namespace yb
