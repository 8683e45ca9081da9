#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace yb {

/// The identity of this workstation that travels with some service requests.
struct MachineIdentity {
    QString local_ip;  ///< an address of the main interface (log only)
    QString local_mac; ///< MAC of the main interface, "AA-BB-CC-DD-EE-FF"
    QString host_name; ///< third text, never used
    QString getemac;   ///< machine id in four groups, "xxxx-xxxx-xxxx-xxxx"
    QString uuidcat;   ///< a machine number in decimal
    QString osinfo;    ///< operating-system description
};

/// Reads the identity from Linux: the interface of the default route (else the first
/// interface with a hardware address), /etc/machine-id and /etc/os-release. Nothing when
/// neither a hardware address nor a machine id can be read.
std::optional<MachineIdentity> read_machine_identity();

/// The source of the identity; tests install one that fails.
using IdentityProvider = std::function<std::optional<MachineIdentity>()>;

} // namespace yb
