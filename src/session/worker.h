#pragma once

#include "settings.h"
#include "sql.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

namespace yb {

/// A background job: the work of one run on a thread of its own. A run gets a connection of
/// its own, opened from the session's settings and closed at its end, so its transactions are
/// independent of the user's. Progress texts leave by the `status` signal (queued to the owner's
/// thread, in order); the owner never touches the worker's members while it runs.
class Worker : public QObject {
    Q_OBJECT
public:
    /// `db` are the session's connection settings, `on_error` the hook failed statements of
    /// the run's connection go to (the log).
    Worker(QString name, DbSettings db, SqlErrorHook on_error);
    ~Worker() override;

    const QString& name() const { return m_name; }

signals:
    /// A progress text of the running job.
    void status(const QString& text);
    /// The run of `tag` ended; `ok` false after an error (its text was sent by `status`).
    void finished(int tag, bool ok);

public slots:
    /// Runs one job on the worker's thread (called through a queued connection).
    void start_run(int tag);

protected:
    /// The job itself, with the run's connection `db` (open). Runs on the worker's thread.
    virtual bool run(int tag, QSqlDatabase db) = 0;
    /// Whether the owner asked the run to stop (the program is closing): a job checks it
    /// between its steps and ends without starting another.
    static bool interrupted();
    /// A statement runner on the run's connection, reporting failures to the log.
    Sql sql(QSqlDatabase db) const { return Sql(db, m_on_error); }
    /// Sends a progress text.
    void report(const QString& text) { emit status(text); }
    /// Whether a job needs the database at all (a job that only talks to the service does not).
    virtual bool needs_database() const { return true; }
    /// The run's own connection could not be opened (the failure is already in the log); the
    /// run ends. By default the status panel says so.
    virtual void connection_failed(const QString& error);

private:
    QString m_name;
    DbSettings m_db;
    SqlErrorHook m_on_error;
    int m_runs = 0;
};

/// The owner's side of one worker: it creates the worker's thread, starts runs by a queued call,
/// relays the worker's signals on its own thread, refuses a second run while one is going on,
/// and on destruction asks a running job to stop, then quits and waits for the thread, so the
/// program never ends with a job half done on a torn-down connection.
class WorkerOwner : public QObject {
    Q_OBJECT
public:
    /// Takes the worker over; the worker lives on the owner's new thread from now on.
    explicit WorkerOwner(std::unique_ptr<Worker> worker, QObject* parent = nullptr);
    ~WorkerOwner() override;

    /// Starts a run of `tag`. False (and nothing started) while a run is going on.
    bool start(int tag);
    bool running() const { return m_running; }
    /// Waits, with the owner's events flowing (user input aside), until no run is going on.
    void wait_idle();
    /// Asks a running job to stop and waits until the thread has ended (at most `ms`).
    void shut_down(unsigned long ms = ULONG_MAX);

signals:
    void status(const QString& text);
    void finished(int tag, bool ok);

private:
    Worker* m_worker; // owned by the thread: deleted when it ends
    QThread m_thread;
    bool m_running = false;
};

} // namespace yb
