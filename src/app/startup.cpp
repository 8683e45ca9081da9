#include "startup.h"

#include "dm.h"
#include "ini_file.h"
#include "prompt.h"
#include "report_engine.h"
#include "service_client.h"
#include "translations.h"
#include "yb_version.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QIcon>

// Q_INIT_RESOURCE outside any namespace, as Qt asks.
static void init_icon_resources() {
    Q_INIT_RESOURCE(icons);
}

namespace yb {

QString read_program_version(const QString&) {
    return QStringLiteral(YB_VERSION);
}

QString startup_error_text(const QString& message) {
    return QStringLiteral("应用错误信息:\n\n") + message + QStringLiteral("\n\n 无法启动.");
}

void show_startup_error(const QString& message) {
    prompt().message(startup_error_text(message), QStringLiteral(YB_PROGRAM_NAME), PromptIcon::Critical);
}

bool start_session(TDM1& dm, std::shared_ptr<ServiceClient>* service, QString* message) {
    dm.configure_reports = [](TDM1& d) {
        configure_report_engine(d.connection_settings(), d.program_folder);
    };
    if (!dm.show_message)
        dm.show_message = [](const QString& text) { prompt().message(text); };
    // The client is made once the session knows its service address (open_session step 3) and
    // probed in step 6.
    if (!dm.probe_service)
        dm.probe_service = [service](TDM1& d) {
            *service = make_service_client(d);
            return yb::probe_service(**service);
        };
    const bool opened = dm.open_session(message);
    if (!*service)
        *service = make_service_client(dm);
    if (!opened)
        return false;
    dm.refresh_session_settings();
    dm.write_log(QStringLiteral("版本配置: db:") + dm.db_version + QStringLiteral(" main.exe ") +
                 dm.app_version + QStringLiteral(" upgrade: ") + dm.upgrade_state);
    dm.run_timer.restart();
    return true;
}

QIcon program_icon() {
    // The icons live in this static library: its resources are registered by hand.
    init_icon_resources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/yumbrel-%1.png").arg(size), QSize(size, size));
    return icon;
}

void setup_application_identity() {
    QApplication::setApplicationName(QStringLiteral("yumbrel"));
    // No display name: the platform would append " — Yumbrel" to every window's caption, and the
    // captions are the program's own texts.
    QApplication::setApplicationVersion(read_program_version());
    // The desktop's launcher and the program's windows belong together: on X11 by the window
    // class ("yumbrel", the application name), on Wayland by the launcher's file name.
    QGuiApplication::setDesktopFileName(QStringLiteral(YB_APP_ID));
    QApplication::setWindowIcon(program_icon());
    use_chinese();
    // Passwords are masked with "*".
    qApp->setStyleSheet(QStringLiteral("QLineEdit[echoMode=\"2\"] { lineedit-password-character: 42; }"));
    QFont f = QApplication::font();
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSizeF(10.5);
    QApplication::setFont(f);
}

} // namespace yb
