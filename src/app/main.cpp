#include "command_handlers.h"
#include "dm.h"
#include "mainform.h"
#include "prompt.h"
#include "quit_signals.h"
#include "service_client.h"
#include "settings.h"
#include "single_instance.h"
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    yb::setup_application_identity();

    const QString home = yb::home_folder();
    QDir().mkpath(home);
    yb::install_shipped_files(home);

    yb::QuitOnSignals quit_on_signals;
    yb::TDM1 dm(home);
    QString message;
    std::shared_ptr<yb::ServiceClient> service;
    bool started = false;
    {
        // Starting (on the first day: creating) the database takes a moment; say so.
        QLabel wait(QStringLiteral("正在启动数据库，请稍候……"));
        wait.setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
        wait.setAlignment(Qt::AlignCenter);
        wait.setMinimumSize(360, 90);
        wait.setStyleSheet(QStringLiteral("background: #2E7D6B; color: white; font-size: 16px;"));
        wait.show();
        QApplication::processEvents();
        started = yb::start_session(dm, &service, &message);
    }
    if (!started) {
        yb::show_startup_error(message);
        return 1;
    }
    dm.program_version = yb::read_program_version();

    yb::SingleInstance instance(home);
    if (!instance.claim()) {
        yb::prompt().message(QStringLiteral("程序已经启动了"));
        return 0;
    }
    yb::Tmainform window(dm, service);
    yb::install_command_handlers(window, dm);
    QObject::connect(&instance, &yb::SingleInstance::activation_requested, &window,
                     &yb::Tmainform::bring_to_front);
    window.showMaximized();
    return app.exec();
}
