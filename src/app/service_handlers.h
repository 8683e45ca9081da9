#pragma once

namespace yb {

class TDM1;
class Tmainform;

/// The main window's commands and task of the service's notices, help and doctor: the notice
/// run started by the notice timer, "通知信息", "在线帮助", "在线客服" and "保健医生".
void install_service_handlers(Tmainform& w, TDM1& dm);

} // namespace yb
