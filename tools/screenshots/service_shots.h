#pragma once

#include <QString>

namespace yb {

class TDM1;

/// The help centre, the notice list and pop-up, the doctor window and the doctor application
/// window with the service double's editor page.
void shoot_service(TDM1& dm, const QString& dir);

} // namespace yb
