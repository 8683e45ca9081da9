#pragma once

#include <QDate>

namespace yb {

class TDM1;

/// Fills a throw-away database with a small, realistic school: its name and doctor, a few
/// dishes of the library and a full week's menu (returns the menu's number, 0 on failure).
int make_sample_school(TDM1& dm, const QDate& monday);

} // namespace yb
