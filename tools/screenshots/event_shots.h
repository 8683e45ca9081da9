#pragma once

#include <QString>

namespace yb {

class TDM1;

/// The health events: the register with ten events, the form of a new and of a reported event.
void shoot_events(TDM1& dm, const QString& dir);

} // namespace yb
