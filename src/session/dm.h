#pragma once

#include "machine_identity.h"
#include "school_config.h"
#include "settings.h"
#include "sql.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>

namespace yb {

/// How open_session behaves; the command-line companion opens a plainer session.
struct SessionOptions {
    bool first_run_reset = true; ///< run the first-run reset when it is requested
    bool write_log = true;       ///< write the start-up log lines
};

/// The data module: one per process. It owns the connection of the user-interface thread,
/// holds the session values every window shares and offers the shared routines.
class TDM1 : public QObject {
    Q_OBJECT
public:
    /// A data module working on the home folder `home`.
    explicit TDM1(QString home, QObject* parent = nullptr);
    ~TDM1() override;

    // ------------------------------------------------------------ components
    /// The connection of the user-interface thread.
    QSqlDatabase conn() const;
    /// Statement runner on `conn`: a failed statement is written to the log and kept in
    /// last_error.
    Sql sql();
    /// The error hook of a background run's own connection: the log only (last_error belongs
    /// to the user-interface thread). Safe to copy to another thread.
    SqlErrorHook log_hook() const;
    /// The settings a private connection of a background run uses.
    DbSettings connection_settings() const { return m_effective; }
    const DbSettings& configured_settings() const { return m_configured; }
    const Settings& settings() const { return m_settings; }

    // ------------------------------------------------------------ session values
    QString home;
    QString program_folder; ///< with its trailing separator
    QString config_path;
    QString log_path;

    QString program_version;
    QString service_base_override;
    QString service_base;
    MachineIdentity machine;

    QString school_name;
    QString unit_id;
    QString school_kind;
    int default_dris = 0;
    QString user_type;
    QString doctor;
    QString city;
    QDateTime last_download;
    Tschool_config school_config;

    QString user_name;
    QString login_name;
    int user_id = 0;
    QString login_password;

    QString db_version;
    QString upgrade_state;
    QString app_version;

    QString last_error;
    /// Milliseconds since the program started, for the log-out notice.
    QElapsedTimer run_timer;

    // ------------------------------------------------------------ hooks filled by other parts
    /// Where the machine identity comes from (Linux sources unless a test says otherwise).
    IdentityProvider identity_provider = &read_machine_identity;
    /// Shows a plain message (the first-run reset's errors). Logged when unset.
    std::function<void(const QString&)> show_message;
    /// Probes the web service once at start-up (the service client keeps whether it answers).
    std::function<bool(TDM1&)> probe_service;
    /// Hands the connection settings to the report engine.
    std::function<void(TDM1&)> configure_reports;

    // ------------------------------------------------------------ routines
    /// Opens the session. On failure `message` holds the text the start-up error shows.
    bool open_session(QString* message, const SessionOptions& options = {});
    /// Ensures the delete triggers and loads the school settings and the version record.
    void refresh_session_settings();
    /// Whether the connection is open and the server answers.
    bool connection_alive();
    /// A new record number for the counter `name`; -1 on a database error (see last_error).
    qint64 next_number(const QString& name);
    /// Appends one entry to the log file.
    void write_log(const QString& message) const;
    /// Runs the first-run reset. Returns false and the failing step's message on error.
    bool first_run_reset(QString* error);
    /// Whether a private server was started by this process (it is stopped with the module).
    bool started_server() const { return m_started_server; }
    /// Takes over a private server this process started before the session opened (the
    /// start-up window starts it on a thread of its own): it is stopped with the module.
    void adopt_started_server() { m_started_server = true; }
    /// Closes the connection and stops a private server this process started.
    void close_session();

    /// The connection name of the user-interface thread's connection.
    QString connection_name() const { return m_connection_name; }

private:
    bool connect_database(QString* error);

    Settings m_settings;
    DbSettings m_configured;
    DbSettings m_effective;
    QString m_connection_name;
    bool m_started_server = false;
};

/// An input check's verdict without a window: the message to show, or an empty text when
/// the field passes. Lengths count GBK bytes.
QString check_text(const QString& text, int max_length, bool allow_empty, const QString& caption);

} // namespace yb
