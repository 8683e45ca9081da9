#pragma once

#include "settings.h"

#include <QString>

namespace yb {

/// What `status()` reports of the private server.
struct ServerStatus {
    bool running = false;
    qint64 pid = 0;
    QString datadir;
    QString socket;
    int port = 0;
};

/// The private MariaDB server under <home>/mariadb: its own data directory, a unix socket and
/// TCP on 127.0.0.1 only, no system configuration files. Any process working on the same home
/// shares one server; start and stop are serialised by a lock file in the home folder.
class ManagedServer {
public:
    ManagedServer(QString home, DbSettings settings);

    QString datadir() const;
    QString socket_path() const;
    QString pid_path() const;
    QString error_log_path() const;
    int port() const { return m_settings.managed_port; }

    /// The data directory has been initialised completely (system tables, database, account).
    bool is_initialised() const;
    /// The server answers on its socket.
    bool is_running() const;
    ServerStatus status() const;

    /// Starts the server, initialising the data directory on first use, and makes sure the
    /// database and the application account (with the configured password) exist. A server
    /// that already runs is left alone. `started_here` tells whether this call started it.
    /// On failure `error` holds a message for the user (details are in the server's log).
    bool start(QString* error, bool* started_here = nullptr);

    /// Stops a running server and waits for it to end. Stopping a stopped server succeeds.
    bool stop(QString* error);

    /// Name of the operating-system account that may administer the server through its socket.
    static QString admin_account();

private:
    bool initialise(QString* error);
    bool launch(QString* error);
    bool ensure_database_and_account(QString* error);
    void recover_stale_files();
    /// The pid of this home's running server from its pid file; 0 when the file names none or a
    /// process that is not this home's server.
    qint64 read_pid() const;
    bool is_own_server(qint64 pid) const;

    QString m_home;
    DbSettings m_settings;
};

/// Opens an administrative connection to the private server through its socket (the
/// operating-system account authenticates itself; no password exists for it).
bool open_admin_connection(const QString& connection_name, const QString& socket, QString* error);

} // namespace yb
