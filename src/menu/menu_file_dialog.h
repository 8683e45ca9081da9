#pragma once

class QWidget;

namespace yb {

class TDM1;

/// Saves menu `sid` as a menu file chosen in a save dialog: a cancelled dialog or a blank name
/// writes nothing, ".cu" is appended where missing, an existing file is replaced only after
/// "文件名已存在，是否覆盖   " was answered with OK. Failures are shown ("导出失败: " + why).
void export_menu_file_dialog(TDM1& dm, QWidget* parent, int sid);

} // namespace yb
