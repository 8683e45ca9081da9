#include "command_handlers.h"

#include "dm.h"
#include "login_dialog.h"
#include "mainform.h"
#include "service_client.h"

namespace yb {

void install_command_handlers(Tmainform& w, TDM1& dm) {
    w.run_login = [&w, &dm] { return run_login(dm, &w); };
    w.log_out = [&dm] { login_out(dm); };
}

} // namespace yb
