#pragma once

#include <QIcon>
#include <QString>

#include <memory>

namespace yb {

class ServiceClient;
class TDM1;

/// The program's version, fixed by the build.
QString read_program_version(const QString& executable_path = {});

/// The text of the start-up error box.
QString startup_error_text(const QString& message);
/// Shows the start-up error box.
void show_startup_error(const QString& message);

/// Start-up steps 4 to 7: read the service address override, open the session, refresh the
/// session settings and write the version log line. `service` receives the program's service
/// client, made from the session's address and probed once. On failure `message` is the text
/// for the start-up error box.
bool start_session(TDM1& dm, std::shared_ptr<ServiceClient>* service, QString* message);

/// The program's icon, in the sizes the desktop's launcher has.
QIcon program_icon();

/// Sets the application's name, version, icon and fonts.
void setup_application_identity();

} // namespace yb
