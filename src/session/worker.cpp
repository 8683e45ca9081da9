/*
 * Runs a worker's jobs on a thread of the owner's: WorkerOwner moves the worker there, starts each
 * run by a queued call and relays its signals back onto the owner's thread, clearing its running
 * flag there. Each run opens its own connection, calls the job and always ends with finished.
 * Shutting down requests interruption, quits the thread's loop and waits; the thread's end then
 * deletes the worker.
 */
#include "worker.h"

#include "connection.h"

#include <QEventLoop>
#include <QMetaObject>

namespace yb {

Worker::Worker(QString name, DbSettings db, SqlErrorHook on_error)
    : m_name(std::move(name))
    , m_db(std::move(db))
    , m_on_error(std::move(on_error)) {}

Worker::~Worker() = default;

bool Worker::interrupted() {
    return QThread::currentThread()->isInterruptionRequested();
}

void Worker::start_run(int tag) {
    // Jobs without a database get an invalid QSqlDatabase and open no connection.
    if (!needs_database()) {
        const bool ok = run(tag, QSqlDatabase());
        emit finished(tag, ok);
        return;
    }
    // A connection per run, named after the worker and the run, closed before the run ends.
    const QString connection = QStringLiteral("worker_%1_%2_%3")
                                   .arg(m_name)
                                   .arg(reinterpret_cast<quintptr>(this), 0, 16)
                                   .arg(++m_runs);
    QString error;
    bool ok = false;
    if (!open_database(connection, m_db, &error)) {
        if (m_on_error)
            m_on_error(error, QString());
        connection_failed(error);
    } else {
        ok = run(tag, QSqlDatabase::database(connection, false));
    }
    // Closed even when opening failed.
    close_database(connection);
    emit finished(tag, ok);
}

void Worker::connection_failed(const QString& error) {
    emit status(QStringLiteral("数据库连接失败: ") + error);
}

WorkerOwner::WorkerOwner(std::unique_ptr<Worker> worker, QObject* parent)
    : QObject(parent)
    , m_worker(worker.release()) {
    m_thread.setObjectName(m_worker->name());
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &Worker::status, this, &WorkerOwner::status, Qt::QueuedConnection);
    connect(
        m_worker, &Worker::finished, this,
        [this](int tag, bool ok) {
            m_running = false;
            emit finished(tag, ok);
        },
        Qt::QueuedConnection);
    m_thread.start();
}

WorkerOwner::~WorkerOwner() {
    shut_down();
}

bool WorkerOwner::start(int tag) {
    // Refused while a run is going on or once the thread has stopped.
    if (m_running || !m_thread.isRunning())
        return false;
    m_running = true;
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, tag] { w->start_run(tag); }, Qt::QueuedConnection);
    return true;
}

void WorkerOwner::wait_idle() {
    if (!m_running)
        return;
    QEventLoop loop;
    const auto c = connect(this, &WorkerOwner::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec(QEventLoop::ExcludeUserInputEvents); // m_running only changes on this thread
    disconnect(c);
}

void WorkerOwner::shut_down(unsigned long ms) {
    if (!m_thread.isRunning())
        return;
    // Interruption lets a job stop between its steps; quit ends the thread's loop after the
    // current run returns.
    m_thread.requestInterruption();
    m_thread.quit();
    m_thread.wait(ms);
}

} // namespace yb
