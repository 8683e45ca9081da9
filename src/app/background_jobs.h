#pragma once

namespace yb {

class TDM1;
class Tmainform;

/// Gives the main window its two service workers: the menu worker (menu upload and template
/// refresh) and the synchronisation worker. They belong to the window: closing it waits for a
/// running job (which stops between its steps). Progress texts reach the message panel; the end
/// of a menu job reloads an open template list, the end of a synchronisation enables
/// "同步资料" again.
void install_background_jobs(Tmainform& window, TDM1& dm);

/// While a backup or restore works (`hold` true): waits for the runs under way to end and starts
/// no new one (a start then ends at once); `hold` false lets them start again.
void hold_background_jobs(Tmainform& window, bool hold);

} // namespace yb
