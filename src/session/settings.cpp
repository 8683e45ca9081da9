/*
 * Locates the home folder and its fixed files, and resolves each SettingKey by its environment
 * variable, then config.ini, then the key's fallback. DbSettings gathers the database keys through
 * these lookups and decides whether the private server applies.
 */
#include "settings.h"

#include "ini_file.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace yb {

QString home_folder() {
    const auto env = QProcessEnvironment::systemEnvironment();
    QString home = env.value(QStringLiteral("YUMBREL_HOME"));
    if (home.isEmpty()) {
        QString data = env.value(QStringLiteral("XDG_DATA_HOME"));
        if (data.isEmpty())
            data = QDir::homePath() + QStringLiteral("/.local/share");
        home = data + QStringLiteral("/yumbrel");
    }
    // absolutePath resolves a relative YUMBREL_HOME against the current directory, and cleanPath
    // removes "." and ".." parts and doubled separators.
    return QDir::cleanPath(QDir(home).absolutePath());
}

QString program_folder(const QString& home) {
    return QDir::cleanPath(home) + QDir::separator();
}
QString config_path(const QString& home) {
    return program_folder(home) + QStringLiteral("config.ini");
}
QString log_path(const QString& home) {
    return program_folder(home) + QStringLiteral("updatelog.txt");
}

Settings::Settings(QString home)
    : m_home(std::move(home)) {}

QString Settings::value(const SettingKey& key) const {
    if (key.env) {
        // An empty variable counts as unset, so exporting it empty cannot blank a value.
        const QString v = qEnvironmentVariable(key.env);
        if (!v.isEmpty())
            return v;
    }
    // Passed as read's default so that a missing key can be told apart from a present but empty
    // one. An empty entry is returned as it is and wins over the fallback.
    const QString none = QStringLiteral("\x01");
    const QString v = IniFile(config_path(m_home))
                          .read(QString::fromLatin1(key.section), QString::fromLatin1(key.name), none);
    if (v != none)
        return v;
    return QString::fromUtf8(key.fallback);
}

int Settings::int_value(const SettingKey& key) const {
    bool ok = false;
    const int v = value(key).trimmed().toInt(&ok);
    // A non-numeric result from any source gives the parsed fallback. For example,
    // YUMBREL_DB_PORT=abc yields 0 without config.ini being consulted.
    return ok ? v : QString::fromLatin1(key.fallback).toInt();
}

bool Settings::bool_value(const SettingKey& key) const {
    // Any other text, empty included, is false, so an unrecognised word in config.ini turns
    // db_managed off.
    const QString v = value(key).trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes") ||
           v == QLatin1String("on");
}

DbSettings DbSettings::from(const Settings& s) {
    DbSettings d;
    d.provider = s.value(setting::db_provider);
    d.server = s.value(setting::db_server).trimmed();
    d.port = s.int_value(setting::db_port);
    d.socket = s.value(setting::db_socket).trimmed();
    d.database = s.value(setting::db_name).trimmed();
    d.account = s.value(setting::db_account).trimmed();
    d.password = s.value(setting::db_password);
    d.managed = s.bool_value(setting::db_managed);
    d.managed_port = s.int_value(setting::db_managed_port);
    return d;
}

bool DbSettings::uses_managed_server() const {
    // A configured socket disables the private server, as does managed being off. Otherwise only
    // an empty or loopback host qualifies.
    if (!managed || !socket.isEmpty())
        return false;
    const QString host = server.toLower();
    return host.isEmpty() || host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
           host == QLatin1String("::1");
}

} // namespace yb
