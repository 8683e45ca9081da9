#pragma once

#include <QDate>
#include <QString>

namespace yb {

class TDM1;

/// The group dining wizard of a weighing week built from the menu `sid` (every entry page and
/// every result tab), the bookkeeping page of the week after, the record list, and the week's
/// reports as PDF files.
void shoot_group(TDM1& dm, const QString& dir, int sid, const QDate& monday);

} // namespace yb
