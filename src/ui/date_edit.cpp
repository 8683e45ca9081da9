/*
 * Builds a date field with a calendar popup in the shared date format; an invalid date starts it
 * at today's date from the program clock.
 */
#include "date_edit.h"

#include "clock.h"

namespace yb {

QDateEdit* make_date_edit(QWidget* parent, const QDate& date) {
    auto* e = new QDateEdit(parent);
    e->setDisplayFormat(QLatin1String(k_date_format));
    e->setCalendarPopup(true);
    e->setDate(date.isValid() ? date : clock().today());
    e->setMinimumWidth(120);
    return e;
}

} // namespace yb
