/*
 * Prepares the process for Qt WebEngine and builds the two callbacks that open the help viewer and
 * the doctor application window. prepare_web_engine sets an attribute that Qt honours only before
 * the application object exists, so it must run before that. The callbacks hold dm by reference,
 * so it must outlive the returned BrowserWindows, and they share the service pointer.
 */
#include "web_engine.h"

#include "dm.h"
#include "doctor.h"
#include "doctor_application_window.h"
#include "help_links.h"
#include "help_page_viewer.h"
#include "prompt.h"
#include "service_client.h"

#include <QCoreApplication>

#include <unistd.h>

namespace yb {

void web_engine_environment() {
    // Chromium's sandbox does not run as root, so it is turned off for an effective uid of 0,
    // unless the variable is already set.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void prepare_web_engine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    web_engine_environment();
}

BrowserWindows browser_windows(TDM1& dm, std::shared_ptr<ServiceClient> service) {
    BrowserWindows w;
    w.show_help_page = [&dm, service](QWidget* parent, const QString& category, const QString& id) {
        // The service is checked at each call, not when the callbacks are built.
        if (!service || !service->configured()) {
            prompt().message(QStringLiteral("网络错误，无法显示"));
            return;
        }
        HelpPageViewer viewer(help_page_url(service->endpoints().help_show, category, id, dm.unit_id),
                              parent);
        viewer.exec();
    };
    w.open_application = [&dm, service](QWidget* parent, const DoctorRow* row) {
        DoctorApplicationWindow window(dm, service, row, parent);
        window.exec();
        // The result is read after the modal dialog closes.
        return window.applied();
    };
    return w;
}

} // namespace yb
