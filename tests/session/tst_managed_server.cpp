// The private MariaDB server: first start, sharing, stopping, and the faults a workstation
// meets (a crash leaving its files behind, a port in use, a folder it cannot write to).
#include "connection.h"
#include "managed_server.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using namespace yb;

namespace {

int free_port() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

DbSettings settings_with_port(int port) {
    DbSettings s = DbSettings::from(Settings(QStringLiteral("/nonexistent")));
    s.managed = true;
    s.managed_port = port;
    return s;
}

bool app_account_connects(const ManagedServer& server, const DbSettings& s) {
    DbSettings c = s;
    c.socket = server.socket_path();
    QString error;
    const bool ok = open_database(QStringLiteral("probe"), c, &error);
    close_database(QStringLiteral("probe"));
    return ok;
}

// Stops the server when a test ends early, so no server outlives its deleted folder.
struct StopAtEnd {
    ManagedServer& server;
    ~StopAtEnd() { server.stop(nullptr); }
};

} // namespace

class TstManagedServer : public QObject {
    Q_OBJECT
private slots:
    void first_start_initialises_and_is_shared();
    void crash_leftovers_are_recovered();
    void taken_port_is_a_clear_error();
    void unwritable_folder_is_a_clear_error();
    void half_initialised_folder_is_started_afresh();
    void stale_pid_file_never_stops_another_process();
};

void TstManagedServer::first_start_initialises_and_is_shared() {
    QTemporaryDir home;
    const int port = free_port();
    const DbSettings s = settings_with_port(port);
    ManagedServer server(home.path(), s);
    StopAtEnd guard{server};
    QVERIFY(!server.is_running());

    QString error;
    bool started = false;
    QVERIFY2(server.start(&error, &started), qPrintable(error));
    QVERIFY(started);
    QVERIFY(server.is_initialised());
    QVERIFY(app_account_connects(server, s));
    // TCP on 127.0.0.1 answers too.
    DbSettings tcp = s;
    tcp.port = port;
    QVERIFY2(open_database(QStringLiteral("tcp"), tcp, &error), qPrintable(error));
    close_database(QStringLiteral("tcp"));

    // A second process on the same home shares the running server.
    ManagedServer other(home.path(), s);
    QVERIFY(other.start(&error, &started));
    QVERIFY(!started);
    const ServerStatus st = other.status();
    QVERIFY(st.running);
    QVERIFY(st.pid > 0);

    QVERIFY2(server.stop(&error), qPrintable(error));
    QVERIFY(!server.is_running());
    QVERIFY(server.stop(&error)); // stopping a stopped server is fine

    // A later start finds the initialised folder and the database intact.
    QVERIFY2(server.start(&error, &started), qPrintable(error));
    QVERIFY(started);
    QVERIFY(app_account_connects(server, s));
    QVERIFY(server.stop(&error));
}

void TstManagedServer::crash_leftovers_are_recovered() {
    QTemporaryDir home;
    const DbSettings s = settings_with_port(free_port());
    ManagedServer server(home.path(), s);
    StopAtEnd guard{server};
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const qint64 pid = server.status().pid;
    QVERIFY(pid > 0);
    ::kill(pid_t(pid), SIGKILL); // a power cut, as far as the files are concerned
    for (int i = 0; i < 100 && ::kill(pid_t(pid), 0) == 0; ++i)
        QTest::qWait(50);
    QVERIFY(QFile::exists(server.pid_path()));
    QVERIFY(!server.is_running());

    bool started = false;
    QVERIFY2(server.start(&error, &started), qPrintable(error));
    QVERIFY(started);
    QVERIFY(app_account_connects(server, s));
    QVERIFY(server.stop(&error));
}

void TstManagedServer::taken_port_is_a_clear_error() {
    QTemporaryDir home;
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
    const DbSettings s = settings_with_port(squatter.serverPort());
    ManagedServer server(home.path(), s);
    StopAtEnd guard{server};
    QString error;
    QVERIFY(!server.start(&error));
    QVERIFY2(error.contains(QStringLiteral("端口 %1 已被其他程序占用").arg(squatter.serverPort())),
             qPrintable(error));
    QVERIFY(!server.is_running());

    // Once the port is free the same folder starts normally.
    squatter.close();
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY(server.stop(&error));
}

void TstManagedServer::unwritable_folder_is_a_clear_error() {
    ManagedServer server(QStringLiteral("/dev/null/yumbrel"), settings_with_port(free_port()));
    QString error;
    QVERIFY(!server.start(&error));
    QVERIFY2(error.contains(QStringLiteral("/dev/null/yumbrel")), qPrintable(error));
}

void TstManagedServer::half_initialised_folder_is_started_afresh() {
    QTemporaryDir home;
    const DbSettings s = settings_with_port(free_port());
    ManagedServer server(home.path(), s);
    StopAtEnd guard{server};
    // What a full disk leaves: a data folder with some files and no completion marker.
    QVERIFY(QDir().mkpath(server.datadir() + QStringLiteral("/mysql")));
    QFile junk(server.datadir() + QStringLiteral("/ibdata1"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("partial");
    junk.close();

    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY(server.is_initialised());
    QVERIFY(app_account_connects(server, s));
    QVERIFY(server.stop(&error));
}

void TstManagedServer::stale_pid_file_never_stops_another_process() {
    // After a crash the pid file may name a number that now belongs to some other program.
    QTemporaryDir home;
    ManagedServer server(home.path(), settings_with_port(free_port()));
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(other.waitForStarted());
    QVERIFY(QDir().mkpath(server.datadir()));
    QFile pid(server.pid_path());
    QVERIFY(pid.open(QIODevice::WriteOnly));
    pid.write(QByteArray::number(other.processId()) + '\n');
    pid.close();
    QString error;
    QVERIFY2(server.stop(&error), qPrintable(error));
    QVERIFY(other.state() == QProcess::Running);
    QVERIFY(!other.waitForFinished(300)); // still alive
    QCOMPARE(server.status().pid, 0);
    other.kill();
    other.waitForFinished();
}

QTEST_GUILESS_MAIN(TstManagedServer)
#include "tst_managed_server.moc"
