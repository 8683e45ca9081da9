#pragma once

#include <QString>

namespace yb {

class TDM1;

/// Screenshots of the children registry and its windows, the promotion tab and the class list
/// into `dir` (after the school's classes exist), with the registry's export beside them.
void shoot_children(TDM1& dm, const QString& dir);

} // namespace yb
