#pragma once

#include <QString>

namespace yb {

class TDM1;

/// The three sharing windows with the service double's platform data: menu upload (finished
/// menus, the publish form, the published list), dish upload (both tabs) and the recommended
/// dishes with one chosen. `sid` is a sample menu, marked finished for the list.
void shoot_sharing(TDM1& dm, int sid, const QString& dir);

} // namespace yb
