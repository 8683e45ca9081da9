#pragma once

#include <QString>

namespace yb {

class TDM1;

/// The shipped reference data in the windows: the picker's ranked search for a kitchen's word,
/// the seasonings with their flagged foods, the starter keywords and dishes.
void shoot_reference_data(TDM1& dm, const QString& dir);

} // namespace yb
