/*
 * Opens, closes and resolves named Qt MySQL connections. open_database reuses a name that is
 * already registered, closing an open handle first so the new settings take effect, then chooses
 * socket or TCP. close_database drops the name, and effective_connection puts in the managed
 * server's socket.
 */
#include "connection.h"
#include "db_error_text.h"

#include "managed_server.h"

#include <QSqlError>
#include <QSqlQuery>

namespace yb {

bool open_database(const QString& name, const DbSettings& s, QString* error) {
    // database(name, false) fetches without opening, so the settings below are applied before the
    // single open further down.
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    if (db.isOpen())
        db.close();
    db.setDatabaseName(s.database);
    db.setUserName(s.account);
    db.setPassword(s.password);
    QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5");
    if (!s.socket.isEmpty()) {
        options += QStringLiteral(";UNIX_SOCKET=") + s.socket;
        db.setHostName(QStringLiteral("localhost"));
        // Port -1 leaves the driver's default; with host localhost the MySQL client connects
        // through the socket given in the options rather than over TCP.
        db.setPort(-1);
    } else {
        db.setHostName(s.server.isEmpty() ? QStringLiteral("127.0.0.1") : s.server);
        db.setPort(s.effective_port());
    }
    db.setConnectOptions(options);
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QSqlError e = db.lastError();
        if (error)
            *error = error_text(e);
        return false;
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET SESSION sql_mode='STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'"));
    return true;
}

void close_database(const QString& name) {
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

DbSettings effective_connection(const QString& home, const DbSettings& s) {
    DbSettings e = s;
    if (s.uses_managed_server())
        e.socket = ManagedServer(home, s).socket_path();
    return e;
}

} // namespace yb
