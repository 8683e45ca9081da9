#pragma once

#include <QString>

namespace yb {

/// The name of the local socket on which the program running on `home` listens (one program
/// per home folder and user).
QString program_instance_name(const QString& home);

/// Whether the program runs on `home`: it answers on its local socket. Asking does not bring
/// its window to the front.
bool program_running(const QString& home);

} // namespace yb
