// Takes screenshots of the program's windows for people to look at:
//   yb_screenshots OUTPUT_DIR
// Run it under a virtual display (scripts/screenshots does). It makes a throw-away home folder
// with its own private database, logs in as the delivered user and grabs each window.
#include "command_bar.h"
#include "command_handlers.h"
#include "dm.h"
#include "login_dialog.h"
#include "mainform.h"
#include "startup.h"
#include "users.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

using namespace yb;

namespace {

void save(QWidget* w, const QString& dir, const QString& name) {
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

void settle(int ms = 300) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setup_application_identity();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots");
    QDir().mkpath(out);

    QTemporaryDir home(QStringLiteral("/tmp/yb-shots-XXXXXX"));
    qputenv("YUMBREL_DB_MANAGED_PORT", "0");
    install_shipped_files(home.path());
    TDM1 dm(home.path());
    QString message;
    if (!start_session(dm, &message)) {
        qWarning("session: %s %s", qPrintable(message), qPrintable(dm.last_error));
        return 1;
    }
    Sql sql = dm.sql();
    if (sql.value(QStringLiteral("select count(*) from school_config")).toInt() == 0)
        sql.run(QStringLiteral("insert into school_config (id) values (1)"));
    sql.run(QStringLiteral("update school_config set school_name='阳光实验幼儿园', user_type='企业'"));
    dm.program_version = read_program_version();

    {
        TForm10 login(dm);
        login.account_field()->setText(QStringLiteral("admin"));
        login.show();
        settle();
        save(&login, out, QStringLiteral("login"));
    }

    const LoginResult r = check_login(sql, QStringLiteral("admin"), QStringLiteral("123456"));
    LoginResult shown = r;
    if (!r.ok) {
        shown.user_name = QStringLiteral("保健医生");
        shown.ok = true;
    }
    apply_login(dm, shown, QStringLiteral("123456"));

    Tmainform window(dm);
    install_command_handlers(window, dm);
    window.run_login = [] { return true; };
    window.showMaximized();
    // Without a window manager nobody maximises the window: give it the screen.
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    settle(800);
    save(&window, out, QStringLiteral("mainform"));
    for (int page : {0, 5, 6}) {
        window.command_bar()->open_page(page);
        settle(200);
        save(&window, out, QStringLiteral("mainform_page%1").arg(page));
    }
    window.command_bar()->open_page(1);
    return 0;
}
