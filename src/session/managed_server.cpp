/*
 * Runs a private MariaDB server inside the program's home folder. start serialises on a lock file
 * and returns at once if the socket already answers. Otherwise it clears stale pid and socket
 * files, initialises the data directory on first use, launches the server detached, and creates
 * the configured database and account over an admin socket connection. Only after all that does it
 * write the ready marker that lets later starts skip initialisation. stop takes the same lock,
 * ends the server by SIGTERM to its verified pid or, without one, by SHUTDOWN over the socket,
 * then waits for it to disappear. Whether a server is running is judged by its greeting on the
 * socket, never by the pid file.
 */
#include "managed_server.h"

#include "sql.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <cerrno>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yb {

namespace {

// Upper bounds for waiting on the lock and for the server to answer or exit.
constexpr int k_start_timeout_ms = 60000;
constexpr int k_stop_timeout_ms = 60000;
// File in the data directory that is written only after the first complete start. Its absence
// means initialisation runs again.
const char* const k_ready_marker = "yumbrel.ready";

// For each name in turn, PATH is searched before the extra directories, so mariadbd anywhere is
// preferred to mysqld.
QString find_program(const QStringList& names, const QStringList& extra_dirs) {
    for (const QString& n : names) {
        const QString p = QStandardPaths::findExecutable(n);
        if (!p.isEmpty())
            return p;
        const QString q = QStandardPaths::findExecutable(n, extra_dirs);
        if (!q.isEmpty())
            return q;
    }
    return {};
}

QString server_program() {
    return find_program(
        {QStringLiteral("mariadbd"), QStringLiteral("mysqld")},
        {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/libexec"), QStringLiteral("/usr/local/sbin")});
}

QString install_program() {
    return find_program({QStringLiteral("mariadb-install-db"), QStringLiteral("mysql_install_db")},
                        {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")});
}

// Signal 0 only tests whether the process exists; EPERM means it exists but belongs to another
// user. A pid of 0 or less is never alive, which also keeps kill from addressing a process group.
bool process_alive(qint64 pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Does a MariaDB server greet us on this unix socket?
bool socket_answers(const QString& path) {
    // A bare connect could reach any listener. Requiring more than four bytes that arrive unasked
    // means the server's handshake, which the MariaDB protocol sends first.
    if (!QFileInfo::exists(path))
        return false;
    QLocalSocket s;
    s.connectToServer(path);
    if (!s.waitForConnected(1000))
        return false;
    const bool greeted = s.waitForReadyRead(2000) && s.bytesAvailable() > 4;
    s.abort();
    return greeted;
}

// Returns the last `lines` non-empty lines joined with newlines, or an empty string when the file
// is unreadable.
QString tail_of_file(const QString& path, int lines) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList all = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return all.mid(qMax<qsizetype>(0, all.size() - lines)).join(QLatin1Char('\n'));
}

// Binding to loopback succeeds only when nothing else holds the port on the address the server
// will use.
bool port_is_free(int port) {
    QTcpServer probe;
    const bool ok = probe.listen(QHostAddress::LocalHost, static_cast<quint16>(port));
    probe.close();
    return ok;
}

// A database name as it goes into GRANT, where '_' and '%' are wildcards.
QString grant_database(const QString& name) {
    QString n = name;
    // Backslashes are doubled first so that the escapes added for '_' and '%' are not escaped
    // again; a_b becomes a\_b.
    n.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"));
    return quote_identifier(n);
}

} // namespace

QString ManagedServer::admin_account() {
    // The effective user's login name, which initialise registers as the socket-authenticated root
    // user; root when there is no passwd entry.
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("root");
}

// Reuses a connection with that name or adds a QMYSQL one. The password is empty because socket
// authentication checks the operating-system user. On failure the error text is set, and the
// caller removes the connection.
bool open_admin_connection(const QString& connection_name, const QString& socket, QString* error) {
    QSqlDatabase db = QSqlDatabase::contains(connection_name)
                          ? QSqlDatabase::database(connection_name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connection_name);
    db.setUserName(ManagedServer::admin_account());
    db.setPassword(QString());
    db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socket +
                         QStringLiteral(";MYSQL_OPT_CONNECT_TIMEOUT=10"));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

ManagedServer::ManagedServer(QString home, DbSettings settings)
    : m_home(QDir::cleanPath(std::move(home)))
    , m_settings(std::move(settings)) {}

QString ManagedServer::datadir() const {
    return m_home + QStringLiteral("/mariadb");
}

QString ManagedServer::socket_path() const {
    // The server refuses socket paths longer than about 107 bytes; deep home folders get a
    // short path in the temporary folder, private to this user and stable for this home.
    const QString inside = datadir() + QStringLiteral("/mysqld.sock");
    // Example: a 90-character datadir gives a 102-byte inside path, so the socket moves to
    // /tmp/yumbrel-<uid>/ named by 12 hex digits of the SHA-1 of datadir.
    if (inside.toLocal8Bit().size() <= 100)
        return inside;
    const QByteArray h =
        QCryptographicHash::hash(datadir().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("/tmp/yumbrel-%1/%2.sock").arg(::geteuid()).arg(QString::fromLatin1(h));
}

QString ManagedServer::pid_path() const {
    return datadir() + QStringLiteral("/mysqld.pid");
}
QString ManagedServer::error_log_path() const {
    return datadir() + QStringLiteral("/error.log");
}

bool ManagedServer::is_initialised() const {
    return QFileInfo::exists(datadir() + QLatin1Char('/') + QLatin1String(k_ready_marker));
}

bool ManagedServer::is_running() const {
    return socket_answers(socket_path());
}

qint64 ManagedServer::read_pid() const {
    QFile f(pid_path());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Unreadable or non-numeric content gives 0.
    const qint64 pid = QString::fromLatin1(f.readAll()).trimmed().toLongLong();
    // A pid file outlives its server after a crash, and the number may since belong to any
    // other process: only this home's own server counts.
    return is_own_server(pid) ? pid : 0;
}

// Reads /proc/<pid>/cmdline. The program's file name must be mariadbd or mysqld, and a --datadir=
// argument must resolve to the same canonical path as this datadir, so a symlinked spelling still
// matches. A vanished process fails at open.
bool ManagedServer::is_own_server(qint64 pid) const {
    if (pid <= 0)
        return false;
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> args = f.readAll().split('\0');
    if (args.isEmpty())
        return false;
    const QString program = QFileInfo(QString::fromLocal8Bit(args.first())).fileName();
    if (program != QLatin1String("mariadbd") && program != QLatin1String("mysqld"))
        return false;
    const QString own = QFileInfo(datadir()).canonicalFilePath();
    for (const QByteArray& a : args)
        if (a.startsWith("--datadir=") &&
            QFileInfo(QString::fromLocal8Bit(a.mid(int(qstrlen("--datadir="))))).canonicalFilePath() == own)
            return true;
    return false;
}

ServerStatus ManagedServer::status() const {
    ServerStatus s;
    s.running = is_running();
    // The pid is looked up only when the socket answers. It stays 0 if the pid file is missing or
    // names another process.
    s.pid = s.running ? read_pid() : 0;
    s.datadir = datadir();
    s.socket = socket_path();
    s.port = m_settings.managed_port;
    return s;
}

void ManagedServer::recover_stale_files() {
    // Left behind by a crash or a power cut: a pid file naming a dead process and a socket
    // file nobody listens on. The server would refuse to start over some of them.
    const qint64 pid = read_pid();
    // read_pid already returns 0 for a number not owned by this home's server, so a reused pid
    // also has its file removed.
    if (pid == 0 || !process_alive(pid))
        QFile::remove(pid_path());
    if (QFileInfo::exists(socket_path()) && !socket_answers(socket_path()))
        QFile::remove(socket_path());
}

bool ManagedServer::initialise(QString* error) {
    const QString dir = datadir();
    if (QFileInfo::exists(dir)) {
        // An earlier initialisation stopped half-way. A directory without the school's
        // database holds nothing of value; anything else is kept aside, never deleted.
        if (QFileInfo::exists(dir + QLatin1Char('/') + m_settings.database)) {
            const QString aside = dir + QStringLiteral(".incomplete-") +
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
            if (!QDir().rename(dir, aside)) {
                *error = QStringLiteral("数据目录 %1 未完成初始化，且无法移开。").arg(dir);
                return false;
            }
        } else if (!QDir(dir).removeRecursively()) {
            *error = QStringLiteral("数据目录 %1 未完成初始化，且无法清除。").arg(dir);
            return false;
        }
    }
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isWritable()) {
        *error = QStringLiteral("无法在 %1 建立数据目录：没有写入权限或磁盘已满。").arg(dir);
        return false;
    }
    ::chmod(QFile::encodeName(dir).constData(), 0700);

    const QString installer = install_program();
    if (installer.isEmpty()) {
        *error = QStringLiteral("找不到 mariadb-install-db：请先安装 MariaDB 服务器（mariadb-server）。");
        return false;
    }
    // The bootstrap keeps its temporary tables in the same private folder as the running
    // server: a shared /tmp that another program tidies up must not break the first start.
    const QString tmp = dir + QStringLiteral("/tmp");
    if (!QDir().mkpath(tmp)) {
        *error = QStringLiteral("无法在 %1 建立数据目录：没有写入权限或磁盘已满。").arg(dir);
        return false;
    }
    // --no-defaults keeps system option files out. Root can log in only by socket authentication
    // as admin_account, which open_admin_connection relies on. The table-name case and character
    // set match the values launch passes.
    QStringList args{
        QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dir,
        QStringLiteral("--tmpdir=") + tmp, QStringLiteral("--auth-root-authentication-method=socket"),
        QStringLiteral("--auth-root-socket-user=") + admin_account(), QStringLiteral("--skip-test-db"),
        // The grants use localhost and addresses; a host name that does not resolve
        // (no /etc/hosts entry, no DNS) must not stop the first start.
        QStringLiteral("--force"), QStringLiteral("--innodb-log-file-size=8M"),
        QStringLiteral("--lower-case-table-names=1"), QStringLiteral("--character-set-server=utf8mb4")};
    // When running as root, the server has to be told explicitly to run as root.
    if (::geteuid() == 0)
        args << QStringLiteral("--user=root");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardOutputFile(m_home + QStringLiteral("/mariadb-install.log"));
    p.start(installer, args);
    // The bootstrap gets two minutes. On timeout it is killed, and on any failure the half-made
    // directory is removed so the next start begins afresh; the install log in the home folder is
    // kept.
    const bool finished = p.waitForFinished(120000);
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (!finished)
            p.kill();
        QDir(dir).removeRecursively();
        *error = QStringLiteral("本机数据库初始化失败，详见 %1")
                     .arg(m_home + QStringLiteral("/mariadb-install.log"));
        return false;
    }
    return true;
}

bool ManagedServer::launch(QString* error) {
    const QString program = server_program();
    if (program.isEmpty()) {
        *error = QStringLiteral("找不到 mariadbd：请先安装 MariaDB 服务器（mariadb-server）。");
        return false;
    }
    const int port = m_settings.managed_port;
    // A port of 0 or less means no TCP at all (--skip-networking below). Otherwise the port is
    // probed first so a clear message replaces a failed start.
    if (port > 0 && !port_is_free(port)) {
        *error = QStringLiteral(
                     "端口 %1 已被其他程序占用，本机数据库无法启动。"
                     "请关闭占用该端口的程序，或在 config.ini 的 [database] 中用 managed_port 另选端口。")
                     .arg(port);
        return false;
    }
    const QString sock = socket_path();
    // The socket folder may be the /tmp one chosen by socket_path, which may not exist yet.
    QDir().mkpath(QFileInfo(sock).absolutePath());
    QDir().mkpath(datadir() + QStringLiteral("/tmp"));

    QStringList args{QStringLiteral("--no-defaults"),
                     QStringLiteral("--datadir=") + datadir(),
                     QStringLiteral("--socket=") + sock,
                     QStringLiteral("--pid-file=") + pid_path(),
                     QStringLiteral("--log-error=") + error_log_path(),
                     QStringLiteral("--tmpdir=") + datadir() + QStringLiteral("/tmp"),
                     QStringLiteral("--character-set-server=utf8mb4"),
                     QStringLiteral("--collation-server=utf8mb4_general_ci"),
                     QStringLiteral("--skip-name-resolve"),
                     QStringLiteral("--innodb-log-file-size=8M"),
                     QStringLiteral("--lower-case-table-names=1"),
                     QStringLiteral("--sql-mode=STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION")};
    if (port > 0)
        args << QStringLiteral("--bind-address=127.0.0.1") << QStringLiteral("--port=%1").arg(port);
    else
        args << QStringLiteral("--skip-networking");
    if (::geteuid() == 0)
        args << QStringLiteral("--user=root");

    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    // All standard streams go to the null device; the server writes its messages to
    // error_log_path.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // Its own session, so that Ctrl+C in a terminal that ran a client does not stop it.
    p.setChildProcessModifier([] { ::setsid(); });
    qint64 pid = 0;
    // Detached, so the server outlives this program; pid receives the id of the started process.
    if (!p.startDetached(&pid)) {
        *error = QStringLiteral("无法启动本机数据库：") + p.errorString();
        return false;
    }

    QElapsedTimer t;
    t.start();
    // Polls every 50 ms until the socket greets. After 300 ms it gives up early when neither the
    // started process nor the server named in the pid file is alive.
    while (t.elapsed() < k_start_timeout_ms) {
        if (socket_answers(sock))
            return true;
        const qint64 server_pid = read_pid();
        if (t.elapsed() > 300 && !process_alive(pid) && !process_alive(server_pid))
            break;
        QThread::msleep(50);
    }
    // The last eight lines of the error log choose the message: port in use, disk full, or a
    // pointer to the log.
    const QString log = tail_of_file(error_log_path(), 8);
    if (log.contains(QLatin1String("Address already in use")))
        *error = QStringLiteral("端口 %1 已被其他程序占用，本机数据库无法启动。").arg(port);
    else if (log.contains(QLatin1String("No space left")) || log.contains(QLatin1String("errno: 28")))
        *error = QStringLiteral("磁盘已满，本机数据库无法启动。");
    else
        *error = QStringLiteral("本机数据库没有启动成功，详见 %1").arg(error_log_path());
    return false;
}

bool ManagedServer::ensure_database_and_account(QString* error) {
    // A connection name unique to this object, so separate instances never share a QSqlDatabase.
    const QString name = QStringLiteral("yb_admin_%1").arg(reinterpret_cast<quintptr>(this));
    bool ok = false;
    {
        if (!open_admin_connection(name, socket_path(), error)) {
            QSqlDatabase::removeDatabase(name);
            return false;
        }
        QSqlDatabase db = QSqlDatabase::database(name, false);
        Sql sql(db);
        const QString account = m_settings.account;
        // Values are quoted with quote_literal and names with quote_identifier before being
        // formatted into the statements.
        const QString pw = quote_literal(db, m_settings.password);
        ok = sql.run(QStringLiteral(
                         "CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                         .arg(quote_identifier(m_settings.database)));
        // Both hosts get the account: over the socket a client appears as localhost, and over TCP
        // with name resolution off it appears as 127.0.0.1. The ok chain stops at the first failed
        // statement.
        for (const QString& host : {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}) {
            const QString user = quote_literal(db, account) + QLatin1Char('@') + quote_literal(db, host);
            ok = ok && sql.run(QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2").arg(user, pw));
            // The password is a setting: follow a change of it.
            ok = ok && sql.run(QStringLiteral("ALTER USER %1 IDENTIFIED BY %2").arg(user, pw));
            ok = ok && sql.run(QStringLiteral("GRANT ALL PRIVILEGES ON %1.* TO %2")
                                   .arg(grant_database(m_settings.database), user));
        }
        if (!ok)
            *error = QStringLiteral("无法建立数据库或账号：") + sql.error();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool ManagedServer::start(QString* error, bool* started_here) {
    QString scratch;
    // A local string receives the message when the caller passes none, so the helpers can always
    // write *error.
    if (!error)
        error = &scratch;
    if (started_here)
        *started_here = false;
    if (!QDir().mkpath(m_home)) {
        *error = QStringLiteral("无法建立程序目录 %1").arg(m_home);
        return false;
    }
    QLockFile lock(m_home + QStringLiteral("/mariadb.lock"));
    // A stale time of 0 turns off age-based stale detection, so a slow start that holds the lock
    // is not broken into.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(k_start_timeout_ms)) {
        *error = QStringLiteral("另一个程序正在启动本机数据库，请稍后再试。");
        return false;
    }
    // Checked under the lock so that two callers cannot both launch a server.
    if (is_running())
        return true;

    recover_stale_files();
    // Decided before launch. The marker is written only after the database and account exist, so a
    // start interrupted earlier initialises again next time.
    const bool fresh = !is_initialised();
    if (fresh && !initialise(error))
        return false;
    if (!launch(error))
        return false;
    // Set as soon as the launch succeeds, even if the account step then fails, so the caller knows
    // this call started a server.
    if (started_here)
        *started_here = true;
    if (!ensure_database_and_account(error))
        return false;
    if (fresh) {
        QFile marker(datadir() + QLatin1Char('/') + QLatin1String(k_ready_marker));
        if (!marker.open(QIODevice::WriteOnly) || marker.write("1\n") < 0) {
            *error = QStringLiteral("无法写入数据目录 %1（磁盘已满？）").arg(datadir());
            return false;
        }
    }
    return true;
}

bool ManagedServer::stop(QString* error) {
    QLockFile lock(m_home + QStringLiteral("/mariadb.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(k_stop_timeout_ms)) {
        if (error)
            *error = QStringLiteral("另一个程序正在启动或停止本机数据库，请稍后再试。");
        return false;
    }
    // read_pid has already verified that the number belongs to this home's server.
    qint64 pid = read_pid();
    if (!process_alive(pid)) {
        if (!is_running()) {
            recover_stale_files();
            return true;
        }
        // Running, but its pid file is gone: ask it to shut down through the socket.
        const QString name = QStringLiteral("yb_stop_%1").arg(reinterpret_cast<quintptr>(this));
        if (open_admin_connection(name, socket_path(), error)) {
            QSqlQuery q(QSqlDatabase::database(name, false));
            q.exec(QStringLiteral("SHUTDOWN"));
        }
        QSqlDatabase::removeDatabase(name);
    } else {
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
    QElapsedTimer t;
    t.start();
    // With pid 0, process_alive is false and only the socket decides. On success the leftover pid
    // and socket files are cleared too.
    while (t.elapsed() < k_stop_timeout_ms) {
        if (!process_alive(pid) && !is_running()) {
            recover_stale_files();
            return true;
        }
        QThread::msleep(30);
    }
    if (error)
        *error = QStringLiteral("本机数据库没有在规定时间内停止。");
    return false;
}

} // namespace yb
