#pragma once

#include "week_choice.h"

#include <QObject>

class QComboBox;
class QDateEdit;

namespace yb {

/// A list of week choices with its start and end date fields: a choice fills the Monday and
/// the Friday and locks the fields; "自定义" opens them, and 51 ms after each change of the start
/// date it moves to its week's Monday and the end date to that Friday.
class WeekRange : public QObject {
    Q_OBJECT
public:
    WeekRange(QComboBox* weeks, QDateEdit* start, QDateEdit* end, const QList<WeekChoice>& choices,
              QObject* parent);

    /// Selects choice `index` and applies it.
    void choose(int index);
    /// Moves the start date to its week's Monday and the end date to that Friday.
    void snap_to_monday();
    /// The Monday of the range.
    QDate monday() const;

private:
    void apply(int index);

    QComboBox* m_weeks;
    QDateEdit* m_start;
    QDateEdit* m_end;
    bool m_moving = false;
};

} // namespace yb
