#pragma once

namespace yb {

class TDM1;

/// Probes the web service once at start-up (GET food_service/time.php). False when it does
/// not answer; the session then works offline.
bool probe_service(TDM1& dm);

/// Tells the service that the program ends (`login_out`); nothing while offline.
void login_out(TDM1& dm);

} // namespace yb
