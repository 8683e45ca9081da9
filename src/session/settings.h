#pragma once

#include <QString>

namespace yb {

/// One setting: where config.ini keeps it, which environment variable overrides it, and the
/// value it has when neither says otherwise.
struct SettingKey {
    const char* section;
    const char* name;
    const char* env;
    const char* fallback;
};

namespace setting {
// Connection of the session (config.ini section [database]).
inline constexpr SettingKey db_provider{"database", "provider", nullptr, "mysql"};
inline constexpr SettingKey db_server{"database", "server", "YUMBREL_DB_SERVER", "127.0.0.1"};
inline constexpr SettingKey db_port{"database", "port", "YUMBREL_DB_PORT", "0"};
inline constexpr SettingKey db_socket{"database", "socket", "YUMBREL_DB_SOCKET", ""};
inline constexpr SettingKey db_name{"database", "database", "YUMBREL_DB_NAME", "foodmanager"};
inline constexpr SettingKey db_account{"database", "account", "YUMBREL_DB_ACCOUNT", "plumberrysoft"};
inline constexpr SettingKey db_password{"database", "password", "YUMBREL_DB_PASSWORD", "Tr8wLuPAVH"};
/// 1: the program runs its own private MariaDB server under the home folder.
inline constexpr SettingKey db_managed{"database", "managed", "YUMBREL_DB_MANAGED", "1"};
/// TCP port of the private server on 127.0.0.1 (0: socket only).
inline constexpr SettingKey db_managed_port{"database", "managed_port", "YUMBREL_DB_MANAGED_PORT", "3307"};

// The web service.
inline constexpr SettingKey service_base_override{"host", "host", "YUMBREL_SERVICE_HOST", ""};
/// Empty by default: the program works standalone, with no network work at all, until the
/// school configures its service.
inline constexpr SettingKey service_default_base{"settings", "service_base", "YUMBREL_SERVICE_BASE", ""};
inline constexpr SettingKey service_token_offset{"settings", "token_offset", "YUMBREL_TOKEN_OFFSET", "20180"};
inline constexpr SettingKey support_account{"settings", "support_account", nullptr, "800000000"};

// Keys and passwords that files are exchanged or scrambled with.
inline constexpr SettingKey login_scramble_key{"settings", "login_scramble_key", nullptr, "kqzmb"};
inline constexpr SettingKey default_scramble_key{"settings", "default_scramble_key", nullptr, "qerlix"};
inline constexpr SettingKey menu_file_password{"settings", "menu_file_password", nullptr,
                                               "Qp7r4Kz0bYtEeJcHw1dGsLa"};
} // namespace setting

/// The program's home folder ("program folder"): $YUMBREL_HOME, else $XDG_DATA_HOME/yumbrel,
/// else ~/.local/share/yumbrel. Without a trailing separator.
QString home_folder();

/// The home folder with its trailing separator, as every fixed file name is appended to it.
QString program_folder(const QString& home);
QString config_path(const QString& home);
QString log_path(const QString& home);

/// Reads settings: environment variable, then config.ini in `home`, then the default.
class Settings {
public:
    explicit Settings(QString home);

    const QString& home() const { return m_home; }
    QString value(const SettingKey& key) const;
    int int_value(const SettingKey& key) const;
    bool bool_value(const SettingKey& key) const;

private:
    QString m_home;
};

/// Connection settings of the session.
struct DbSettings {
    QString provider;
    QString server;
    int port = 0; ///< 0: the server's default port, 3306
    QString socket;
    QString database;
    QString account;
    QString password;
    bool managed = true;
    int managed_port = 3307;

    static DbSettings from(const Settings& s);

    int effective_port() const { return port > 0 ? port : 3306; }
    /// The private server is used when managed is on and the server is this machine's default.
    bool uses_managed_server() const;
};

} // namespace yb
