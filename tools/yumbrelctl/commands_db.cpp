/*
 * Adds the db commands that start, stop and inspect the program's database, which is either a
 * private server this tool manages or an external server named in the settings. Every command
 * reads the settings from the home again. `db init` and `db start` share db_start: both apply the
 * schema through a short-lived named connection. init stops a managed server again only if it
 * started it; start leaves it running and refuses an unmanaged setup.
 */
#include "connection.h"
#include "ctl.h"
#include "dm.h"
#include "managed_server.h"
#include "reference_data.h"

namespace yb {

namespace {

// Applies the schema on the home's database (the server must be running).
bool prepare_home_database(const QString& home, const DbSettings& configured, QString* error) {
    // A dedicated connection name keeps this connection apart from the others. It is closed
    // whether or not preparing succeeds.
    const QString name = QStringLiteral("yumbrelctl_prepare");
    if (!open_database(name, effective_connection(home, configured), error))
        return false;
    // Passing false fetches the connection open_database just made without opening it again.
    const bool ok = prepare_database(QSqlDatabase::database(name, false), error);
    close_database(name);
    return ok;
}

int db_start(Ctl& c, bool keep_running) {
    const DbSettings s = DbSettings::from(Settings(c.home()));
    QString error;
    // With no managed server, init only prepares the external database, while start refuses
    // because there is nothing to launch.
    if (!s.uses_managed_server()) {
        if (keep_running)
            return c.fail(
                QStringLiteral("本机数据库未启用 (managed=0)：程序使用 %1 上的数据库").arg(s.server));
        if (!prepare_home_database(c.home(), s, &error))
            return c.fail(QStringLiteral("数据库初始化失败: ") + error);
        c.out() << "database: " << s.database << " ready" << Qt::endl;
        return 0;
    }
    ManagedServer server(c.home(), s);
    bool started = false;
    // `started` reports whether this call launched the server or found it already running.
    if (!server.start(&error, &started))
        return c.fail(error);
    const bool ok = prepare_home_database(c.home(), s, &error);
    // Even when preparing failed, init stops the server if this call launched it, so a server that
    // was already running stays up.
    if (!keep_running && started)
        server.stop(nullptr);
    if (!ok)
        return c.fail(QStringLiteral("数据库初始化失败: ") + error);
    if (keep_running)
        c.out() << (started ? "started" : "already running") << Qt::endl;
    else
        c.out() << "database: " << s.database << " ready" << Qt::endl;
    return 0;
}

int db_stop(Ctl& c) {
    const DbSettings s = DbSettings::from(Settings(c.home()));
    if (!s.uses_managed_server())
        return c.fail(QStringLiteral("本机数据库未启用 (managed=0)"));
    QString error;
    if (!ManagedServer(c.home(), s).stop(&error))
        return c.fail(error);
    c.out() << "stopped" << Qt::endl;
    return 0;
}

int db_status(Ctl& c) {
    const DbSettings s = DbSettings::from(Settings(c.home()));
    if (s.uses_managed_server()) {
        // Managed status comes from the server itself; the pid is printed only while it runs.
        const ServerStatus st = ManagedServer(c.home(), s).status();
        c.out() << "state: " << (st.running ? "running" : "stopped") << Qt::endl;
        c.out() << "socket: " << st.socket << Qt::endl;
        c.out() << "port: " << st.port << Qt::endl;
        c.out() << "database: " << s.database << Qt::endl;
        c.out() << "account: " << s.account << Qt::endl;
        c.out() << "datadir: " << st.datadir << Qt::endl;
        c.out() << "managed: yes" << Qt::endl;
        if (st.running)
            c.out() << "pid: " << st.pid << Qt::endl;
        return 0;
    }
    QString error;
    // For an external server, "running" means a test connection opened. It is closed at once, and
    // the command returns 0 even when the server is down, printing the error.
    const bool up = open_database(QStringLiteral("yumbrelctl_status"), s, &error);
    close_database(QStringLiteral("yumbrelctl_status"));
    c.out() << "state: " << (up ? "running" : "stopped") << Qt::endl;
    c.out() << "socket: " << s.socket << Qt::endl;
    c.out() << "port: " << s.effective_port() << Qt::endl;
    c.out() << "database: " << s.database << Qt::endl;
    c.out() << "account: " << s.account << Qt::endl;
    c.out() << "server: " << s.server << Qt::endl;
    c.out() << "managed: no" << Qt::endl;
    if (!up)
        c.out() << "error: " << error << Qt::endl;
    return 0;
}

} // namespace

QList<CtlCommand> db_commands() {
    return {
        {QStringLiteral("db init"), QStringLiteral("db init"),
         [](Ctl& c, const QStringList& a) {
             // Each db command takes no arguments; any argument gives usage.
             return a.isEmpty() ? db_start(c, false) : c.usage(QStringLiteral("db init"));
         },
         QStringLiteral("创建私有数据库服务器的数据、数据库、表结构和参考数据")},
        {QStringLiteral("db start"), QStringLiteral("db start"),
         [](Ctl& c, const QStringList& a) {
             return a.isEmpty() ? db_start(c, true) : c.usage(QStringLiteral("db start"));
         },
         QStringLiteral("启动私有数据库服务器 (第一次使用时先创建)")},
        {QStringLiteral("db stop"), QStringLiteral("db stop"),
         [](Ctl& c, const QStringList& a) {
             return a.isEmpty() ? db_stop(c) : c.usage(QStringLiteral("db stop"));
         },
         QStringLiteral("停止私有数据库服务器")},
        {QStringLiteral("db status"), QStringLiteral("db status"),
         [](Ctl& c, const QStringList& a) {
             return a.isEmpty() ? db_status(c) : c.usage(QStringLiteral("db status"));
         },
         QStringLiteral("显示数据库的状态和连接设置")},
    };
}

YB_CTL_COMMANDS(db_commands);

} // namespace yb
