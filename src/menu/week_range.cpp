/*
 * Keeps a week list and two date fields in step. Each list item holds its choice's Monday as item
 * data. Selecting an item writes that Monday and its Friday into the fields, and a changed start
 * date is snapped back to a Monday after a short delay. m_moving marks writes the code makes
 * itself, so those writes schedule no snap.
 */
#include "week_range.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTimer>

namespace yb {

WeekRange::WeekRange(QComboBox* weeks, QDateEdit* start, QDateEdit* end, const QList<WeekChoice>& choices,
                     QObject* parent)
    : QObject(parent)
    , m_weeks(weeks)
    , m_start(start)
    , m_end(end) {
    // The items are added before the list's signal is connected, so the list's automatic selection
    // of the first item does not reach apply; choose() covers that case.
    for (const WeekChoice& w : choices)
        m_weeks->addItem(w.caption, w.monday);
    connect(m_weeks, &QComboBox::currentIndexChanged, this, &WeekRange::apply);
    connect(m_start, &QDateEdit::dateChanged, this, [this] {
        // Each user change of the start date schedules its own snap 51 ms later. Changes made by
        // apply or snap_to_monday are ignored through m_moving.
        if (!m_moving)
            QTimer::singleShot(51, this, &WeekRange::snap_to_monday);
    });
}

void WeekRange::choose(int index) {
    // setCurrentIndex emits currentIndexChanged only when the index really changes, so re-choosing
    // the current row must call apply directly.
    if (m_weeks->currentIndex() != index)
        m_weeks->setCurrentIndex(index); // applied through the list's signal
    else
        apply(index);
}

void WeekRange::apply(int index) {
    const QDate monday = m_weeks->itemData(index).toDate();
    // "自定义" carries a null QDate, and toDate gives an invalid date for it.
    const bool custom = !monday.isValid();
    m_start->setEnabled(custom);
    m_end->setEnabled(custom);
    if (!custom) {
        m_moving = true;
        m_start->setDate(monday);
        // Monday plus 4 days is that week's Friday.
        m_end->setDate(monday.addDays(4));
        m_moving = false;
    }
}

void WeekRange::snap_to_monday() {
    const QDate monday = monday_of(m_start->date());
    m_moving = true;
    m_start->setDate(monday);
    m_end->setDate(monday.addDays(4));
    m_moving = false;
}

QDate WeekRange::monday() const {
    return monday_of(m_start->date());
}

} // namespace yb
