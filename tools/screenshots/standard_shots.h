#pragma once

#include <QString>

namespace yb {

class TDM1;
class Tmainform;

/// Qt's own dialogs and menus as the program shows them (Chinese): the print and page set-up
/// dialogs, a text field's context menu, the "关于" menu, the about box and a message box.
void shoot_standard_dialogs(TDM1& dm, Tmainform& window, const QString& dir);

} // namespace yb
