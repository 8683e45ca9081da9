#pragma once

#include <QDate>
#include <QString>

namespace yb {

class TDM1;

/// The individual dining wizard of a child's weighing week built from the menu `sid` (its six
/// pages and every result tab), the record list in both modes, and the two reports as PDF files.
void shoot_person(TDM1& dm, const QString& dir, int sid, const QDate& monday);

} // namespace yb
