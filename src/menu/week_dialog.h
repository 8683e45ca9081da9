#pragma once

#include "dining_week.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QRadioButton;

namespace yb {
class WeekRange;
}

namespace yb {

/// The dining-analysis week dialog "分析方法/就餐日期范围": a week and a recording method.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    /// The chosen Monday and method, or nothing when cancelled.
    static std::optional<WeekAndMethod> run(QWidget* parent);

    QComboBox* week_list() const { return m_weeks; }
    QDateEdit* start_field() const { return m_start; }
    WeekAndMethod choice() const;
    void choose_week(int index);

private:
    WeekRange* m_range;

    QComboBox* m_weeks;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QRadioButton* m_weighing;
    QRadioButton* m_bookkeeping;
};

} // namespace yb
