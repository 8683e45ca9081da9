#pragma once

#include "service_actions.h"
#include "worker.h"

#include <memory>
#include <mutex>

namespace yb {

class ServiceClient;

/// Where a background exchange finds the session's files and connection.
struct ServiceWorkerSetup {
    DbSettings db;         ///< the session's connection settings (each run opens its own)
    SqlErrorHook on_error; ///< the log of failed statements
    std::shared_ptr<ServiceClient> client;
    QString log_path;
    QString config_path;
};

/// A worker that talks to the service. Offline it returns at once, without a connection. The
/// owner hands it, before each start, what the requests carry about the school (taken on the
/// session's thread).
class ServiceWorker : public Worker {
    Q_OBJECT
public:
    ServiceWorker(const QString& name, ServiceWorkerSetup setup);
    void set_identity(const ServiceIdentity& id);

protected:
    bool needs_database() const override;
    ServiceIdentity identity() const;
    const ServiceWorkerSetup& setup() const { return m_setup; }

private:
    ServiceWorkerSetup m_setup;
    mutable std::mutex m_lock;
    ServiceIdentity m_id;
};

/// The menu worker: tag 0 uploads the finished menus, tag 1 refreshes the platform templates.
class MenuWorker : public ServiceWorker {
    Q_OBJECT
public:
    enum Tag { menu_upload = 0, template_refresh = 1 };
    explicit MenuWorker(ServiceWorkerSetup setup);

protected:
    bool run(int tag, QSqlDatabase db) override;
    /// Without its connection the menu worker takes the service as unreachable, silently.
    void connection_failed(const QString& error) override;
};

/// The synchronisation worker: tag 10000 is the full synchronisation, any other the ordinary one.
class SyncWorker : public ServiceWorker {
    Q_OBJECT
public:
    static constexpr int full = 10000;
    explicit SyncWorker(ServiceWorkerSetup setup);

protected:
    bool run(int tag, QSqlDatabase db) override;
    /// Without its connection the synchronisation ends without a message (the log has it).
    void connection_failed(const QString& error) override;
};

} // namespace yb
