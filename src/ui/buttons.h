#pragma once

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

#include <initializer_list>

namespace yb {

/// A push button with its caption and object name (users find it by the first, tests by the
/// second).
QPushButton* make_button(QWidget* parent, const QString& caption, const QString& object_name);

/// The same, connected to `slot` of `receiver` (a member function or any callable).
template <class Receiver, class Slot>
QPushButton* make_button(Receiver* receiver, QWidget* parent, const QString& caption, const QString& object_name,
                         Slot slot) {
    QPushButton* b = make_button(parent, caption, object_name);
    QObject::connect(b, &QPushButton::clicked, receiver, slot);
    return b;
}

/// A dialog's row of closing buttons ("确定", "取消" …): right-aligned, in the given order, the
/// first one the default button.
QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons);

} // namespace yb
