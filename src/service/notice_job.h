#pragma once

#include "worker.h"

#include <functional>
#include <memory>

namespace yb {

class ServiceClient;
class Sql;

/// Where a notice run stopped.
enum class NoticeStop {
    none,     ///< every step ran
    offline,  ///< the service is not configured or was found unreachable before the run
    probe,    ///< the service did not answer the probe (now offline)
    doctor,   ///< the pending doctor application could not be asked about or written back
    notices,  ///< the notices could not be fetched or stored (now offline)
    database, ///< the school's settings could not be read
};

/// What one notice run did.
struct NoticeRun {
    NoticeStop stop = NoticeStop::none;
    QString error;
    /// The pending application's state after the run ("申请", "通过", "否决"); empty without one.
    QString doctor_state;
    bool doctor_processed = false; ///< the service decided about the pending application
    int new_notices = 0;           ///< notices stored by this run

    bool ok() const { return stop == NoticeStop::none; }
};

/// The notice steps on the run's connection: the probe, the pending doctor application (its
/// row and, on approval, the school's doctor written in one transaction) and the new notices.
/// `report` (may be empty) is called after the doctor step when the service decided, and after
/// the notices, with the processed flag and the number of new notices; it runs on the caller's
/// thread. Nothing is ever shown; only the online flag of `client` changes where the service is
/// found unreachable. Values from the service are bound, never spliced.
using NoticeReport = std::function<void(bool doctor_processed, int new_notices)>;
/// Where the run notes what it left out of the service's answer (the log).
using NoticeLog = std::function<void(const QString&)>;
NoticeRun run_notice_steps(ServiceClient& client, Sql& sql, const NoticeReport& report = {},
                           const NoticeLog& log = {});

/// The notice worker: one run of the notice steps on its own thread and connection, started
/// once per program run by the main window. Its report reaches the owner by `reported`.
class Jv_notice : public Worker {
    Q_OBJECT
public:
    Jv_notice(std::shared_ptr<ServiceClient> client, DbSettings db, SqlErrorHook on_error,
              NoticeLog log = {});

signals:
    /// Step 5: a processed doctor application and/or new notices, for the user's eyes.
    void reported(bool doctor_processed, int new_notices);

protected:
    /// The run opens its connection itself: only while the service is online, and a connection
    /// that cannot be opened makes the session offline.
    bool needs_database() const override { return false; }
    bool run(int tag, QSqlDatabase db) override;

private:
    std::shared_ptr<ServiceClient> m_client;
    DbSettings m_db;
    SqlErrorHook m_on_error;
    NoticeLog m_log;
};

} // namespace yb
