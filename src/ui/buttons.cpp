#include "buttons.h"

namespace yb {

QPushButton* make_button(QWidget* parent, const QString& caption, const QString& object_name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(object_name);
    // Room for the caption in any font: never narrower than its text needs.
    b->setMinimumWidth(qMax(88, b->sizeHint().width()));
    return b;
}

QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    bool first = true;
    for (QPushButton* b : buttons) {
        if (first)
            b->setDefault(true);
        first = false;
        row->addWidget(b);
    }
    return row;
}

} // namespace yb
