#pragma once

#include <QDateEdit>

namespace yb {

/// A date field in the session's form (yyyy-MM-dd) with a calendar to pick from.
QDateEdit* make_date_edit(QWidget* parent, const QDate& date = QDate());

} // namespace yb
