#pragma once

#include <QString>

#include <memory>

namespace yb {

class ServiceClient;
class TDM1;

/// Backup and restore as a user sees them: the backup's message, the restore question, the
/// progress window with the message panel, and the end of a restore and of a failed one.
void shoot_maintenance(TDM1& dm, const std::shared_ptr<ServiceClient>& service, const QString& dir);

} // namespace yb
