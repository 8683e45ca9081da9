#include "command_handlers.h"
#include "database_start.h"
#include "dm.h"
#include "mainform.h"
#include "prompt.h"
#include "quit_signals.h"
#include "service_client.h"
#include "settings.h"
#include "shipped_files.h"
#include "single_instance.h"
#include "startup.h"
#include "web_engine.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QThread>

#include <memory>

namespace {

// The small window shown while the database starts (on the very first day: is created).
std::unique_ptr<QLabel> make_wait_window() {
    auto wait = std::make_unique<QLabel>(QStringLiteral("正在启动数据库，请稍候……"));
    wait->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    wait->setAlignment(Qt::AlignCenter);
    wait->setMinimumSize(360, 90);
    wait->setStyleSheet(QStringLiteral("background: #2E7D6B; color: white; font-size: 16px;"));
    return wait;
}

} // namespace

int main(int argc, char** argv) {
    yb::prepare_web_engine();
    QApplication app(argc, argv);
    yb::setup_application_identity();
    const QString broken = yb::data_folder_problem();
    if (!broken.isEmpty()) {
        yb::show_startup_error(broken);
        return 1;
    }

    const QString home = yb::home_folder();
    QDir().mkpath(home);
    yb::install_shipped_files(home);

    yb::QuitOnSignals quit_on_signals;
    yb::TDM1 dm(home);
    std::shared_ptr<yb::ServiceClient> service;
    std::unique_ptr<yb::SingleInstance> instance;
    std::unique_ptr<yb::Tmainform> window;

    // The server starts on a thread of its own; the event loop keeps the wait window painted
    // and the rest of the start-up continues when it is done.
    const std::unique_ptr<QLabel> wait = make_wait_window();
    wait->show();
    yb::DatabaseStart started;
    const yb::DbSettings configured = yb::DbSettings::from(dm.settings());
    const std::unique_ptr<QThread> starter(
        QThread::create([&] { started = yb::start_database(home, configured); }));
    QObject::connect(starter.get(), &QThread::finished, &app, [&] {
        wait->hide();
        if (started.started_here)
            dm.adopt_started_server();
        QString message;
        if (!started.ok) {
            dm.write_log(QStringLiteral("本地数据库连接失败: ") + started.error);
            dm.last_error = started.error;
            yb::show_startup_error(QStringLiteral("数据库没有连接成功.请检查系统"));
            QApplication::exit(1);
            return;
        }
        if (!yb::start_session(dm, &service, &message)) {
            yb::show_startup_error(message);
            QApplication::exit(1);
            return;
        }
        dm.program_version = yb::read_program_version();

        instance = std::make_unique<yb::SingleInstance>(home);
        if (!instance->claim()) {
            yb::prompt().message(QStringLiteral("程序已经启动了"));
            QApplication::exit(0);
            return;
        }
        window = std::make_unique<yb::Tmainform>(dm, service);
        yb::install_command_handlers(*window, dm);
        QObject::connect(instance.get(), &yb::SingleInstance::activation_requested, window.get(),
                         &yb::Tmainform::bring_to_front);
        window->showMaximized();
    });
    starter->start();
    const int code = app.exec();
    starter->wait(); // a signal may end the program while the server still starts
    window.reset();  // its workers end before the session closes
    return code;
}
