#pragma once

#include <QString>

namespace yb {

class TDM1;

/// The template list in both modes with a dozen templates made from menu `sid`, the new-menu
/// dialog after "模板..." chose one, and the printed template of an imported menu file (PDF).
/// The report engine must be configured.
void shoot_templates(TDM1& dm, int sid, const QString& dir);

} // namespace yb
