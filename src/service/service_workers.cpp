/*
 * Runs service exchanges on background workers. ServiceWorker keeps the setup and a mutex-guarded
 * identity, which the owner sets before a start and run() reads on the worker's thread. MenuWorker
 * and SyncWorker wrap each run's connection in a SyncRun and hand it to the shared sync routines,
 * choosing the routine by tag.
 */
#include "service_workers.h"

#include "service_client.h"
#include "sync_run.h"

namespace yb {

ServiceWorker::ServiceWorker(const QString& name, ServiceWorkerSetup setup)
    : Worker(name, setup.db, setup.on_error)
    , m_setup(std::move(setup)) {}

void ServiceWorker::set_identity(const ServiceIdentity& id) {
    // set_identity and identity() may run on different threads, so both take the lock; identity()
    // returns a copy.
    const std::lock_guard guard(m_lock);
    m_id = id;
}

ServiceIdentity ServiceWorker::identity() const {
    const std::lock_guard guard(m_lock);
    return m_id;
}

bool ServiceWorker::needs_database() const {
    // Offline the run ends at once, without opening a connection.
    return m_setup.client && m_setup.client->online();
}

namespace {

SyncRun make_run(Sql& sql, const ServiceWorkerSetup& s, const ServiceIdentity& id,
                 std::function<void(const QString&)> status, std::function<bool()> interrupted) {
    return SyncRun{sql,
                   *s.client,
                   id,
                   s.log_path,
                   s.config_path,
                   s.db.account,
                   std::move(status),
                   std::move(interrupted)};
}

} // namespace

MenuWorker::MenuWorker(ServiceWorkerSetup setup)
    : ServiceWorker(QStringLiteral("JvThread1"), std::move(setup)) {}

bool MenuWorker::run(int tag, QSqlDatabase db) {
    if (!db.isValid())
        return false;
    Sql s = sql(db);
    // The status lambda forwards progress through the worker's report(). The interrupt lambda
    // captures nothing and is polled by the routines between steps.
    const SyncRun r = make_run(
        s, setup(), identity(), [this](const QString& t) { report(t); }, [] { return interrupted(); });
    // Any tag other than template_refresh, e.g. 0 or 7, runs the menu upload.
    if (tag == template_refresh)
        return run_template_refresh(r);
    // Only the ok flag is returned; the sent sids and error text are dropped.
    return run_menu_upload(r).ok;
}

void MenuWorker::connection_failed(const QString&) {
    // Marking the client offline makes needs_database() false, so later runs using this client end
    // at once.
    if (setup().client)
        setup().client->set_online(false);
}

SyncWorker::SyncWorker(ServiceWorkerSetup setup)
    : ServiceWorker(QStringLiteral("jv_upload_thread"), std::move(setup)) {}

bool SyncWorker::run(int tag, QSqlDatabase db) {
    if (!db.isValid())
        return false;
    Sql s = sql(db);
    const SyncRun r = make_run(
        s, setup(), identity(), [this](const QString& t) { report(t); }, [] { return interrupted(); });
    // Only tag 10000 resets the versions for a full run; every other tag syncs incrementally.
    return run_synchronisation(r, tag == full).ok;
}

void SyncWorker::connection_failed(const QString&) {}

} // namespace yb
