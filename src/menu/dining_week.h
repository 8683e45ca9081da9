#pragma once

#include <QDate>
#include <QString>

namespace yb {

/// The week and recording method chosen in the dining-analysis week dialog.
struct WeekAndMethod {
    QDate monday;
    QString method; ///< "称重法" or "记账法"
};

} // namespace yb
