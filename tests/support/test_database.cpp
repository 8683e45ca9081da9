/*
 * Each TestDatabase creates its own uniquely named database through one shared administrative
 * connection. It then opens a normal connection to it and can apply the schema, and it drops the
 * database on destruction. fixture_settings points at the fixture home's server socket with
 * managed off. make_home writes those settings into a temporary config, so a tool run with that
 * home reaches the same database.
 */
#include "test_database.h"

#include "connection.h"
#include "ini_file.h"
#include "managed_server.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace yb::test {

namespace {
// Together with the process id, this counter keeps database names unique between instances and
// between concurrent test processes.
int g_counter = 0;
const char* const k_admin = "yb_test_admin";

bool admin_run(const QString& statement, QString* error) {
    // The administrative connection is opened on first use and reused by every later call.
    if (!QSqlDatabase::contains(QLatin1String(k_admin))) {
        const ManagedServer server(fixture_home(), DbSettings::from(Settings(fixture_home())));
        if (!open_admin_connection(QLatin1String(k_admin), server.socket_path(), error))
            return false;
    }
    QSqlQuery q(QSqlDatabase::database(QLatin1String(k_admin), false));
    if (!q.exec(statement)) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}
} // namespace

QString fixture_home() {
    const QString h = qEnvironmentVariable("YB_TEST_HOME");
    // When YB_TEST_HOME is empty or unset, a fixed directory under the system temp path is used.
    return h.isEmpty() ? QDir::tempPath() + QStringLiteral("/yb-test-home") : h;
}

DbSettings fixture_settings(const QString& database) {
    DbSettings s = DbSettings::from(Settings(fixture_home()));
    s.socket = ManagedServer(fixture_home(), s).socket_path();
    s.database = database;
    s.managed = false;
    return s;
}

TestDatabase::TestDatabase(const QString& tag, bool with_schema) {
    // Example: tag "files" in process 4242 on its third instance gives yb_t_files_4242_3.
    m_name =
        QStringLiteral("yb_t_%1_%2_%3").arg(tag).arg(QCoreApplication::applicationPid()).arg(++g_counter);
    m_connection = QStringLiteral("test_") + m_name;
    const DbSettings s = settings();
    const QString account = QStringLiteral("'%1'@'localhost'").arg(s.account);
    // The statements stop at the first failure. Dropping first clears a leftover database of the
    // same name. On failure the error stays in m_error and no connection is opened.
    if (!admin_run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name), &m_error) ||
        !admin_run(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                       .arg(m_name),
                   &m_error) ||
        !admin_run(QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO %2").arg(m_name, account), &m_error)) {
        qWarning() << "test database:" << m_error;
        return;
    }
    if (!open_database(m_connection, s, &m_error)) {
        qWarning() << "test database:" << m_error;
        return;
    }
    // This is reached only with an open connection; a schema failure is warned about and kept in
    // m_error.
    if (with_schema && !apply_schema(db(), &m_error))
        qWarning() << "test schema:" << m_error;
}

// The connection is closed before the drop, and a failed drop is ignored.
TestDatabase::~TestDatabase() {
    close_database(m_connection);
    QString error;
    admin_run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name), &error);
}

QSqlDatabase TestDatabase::db() const {
    return QSqlDatabase::database(m_connection, false);
}

QString TestDatabase::make_home() {
    auto dir = std::make_unique<QTemporaryDir>();
    const QString home = dir->path();
    const DbSettings s = settings();
    IniFile ini(config_path(home));
    ini.write(QStringLiteral("database"), QStringLiteral("socket"), s.socket);
    ini.write(QStringLiteral("database"), QStringLiteral("database"), s.database);
    ini.write(QStringLiteral("database"), QStringLiteral("managed"), QStringLiteral("0"));
    // This object owns the temporary directory, so the home lasts as long as the TestDatabase.
    m_homes.push_back(std::move(dir));
    return home;
}

bool exec_all(Sql& sql, const QStringList& statements) {
    for (const QString& s : statements)
        if (!sql.run(s)) {
            qWarning().noquote() << "statement failed:" << s << "\n" << sql.error();
            return false;
        }
    return true;
}

bool SessionFixture::open_session() {
    QString message;
    // A database that failed to set up is reported by its own error rather than by the session's
    // message.
    if (!db.ok() || !dm.open_session(&message, {false, false})) {
        qWarning("session: %s", qPrintable(db.ok() ? message : db.error()));
        return false;
    }
    return true;
}

} // namespace yb::test
