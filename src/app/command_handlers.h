#pragma once

namespace yb {

class TDM1;
class Tmainform;

/// Connects the main window's commands and start-up hooks to the windows and background work
/// of each part of the program.
void install_command_handlers(Tmainform& window, TDM1& dm);

} // namespace yb
