#include "service_client.h"

#include "dm.h"

namespace yb {

bool probe_service(TDM1&) {
    return false;
}

void login_out(TDM1&) {}

} // namespace yb
