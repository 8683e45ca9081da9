#pragma once

#include <QStyledItemDelegate>

namespace yb {

/// Draws cells that hold a number right-aligned and the others left-aligned, so that columns
/// of counts and amounts line up on their digits.
class NumberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace yb
