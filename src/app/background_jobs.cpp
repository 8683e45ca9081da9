#include "background_jobs.h"

#include "dm.h"
#include "mainform.h"
#include "service_client.h"
#include "service_workers.h"

#include <QAction>

namespace yb {

namespace {

ServiceWorkerSetup worker_setup(Tmainform& w, TDM1& dm) {
    ServiceWorkerSetup s;
    s.db = dm.connection_settings();
    s.on_error = dm.log_hook();
    s.client = w.service();
    s.log_path = dm.log_path;
    s.config_path = dm.config_path;
    return s;
}

} // namespace

void install_background_jobs(Tmainform& w, TDM1& dm) {
    auto menu = std::make_unique<MenuWorker>(worker_setup(w, dm));
    MenuWorker* menu_worker = menu.get(); // lives as long as its owner's thread
    auto* JvThread1 = new WorkerOwner(std::move(menu), &w);
    JvThread1->setObjectName(QStringLiteral("JvThread1"));
    QObject::connect(JvThread1, &WorkerOwner::status, &w, &Tmainform::set_message);
    QObject::connect(JvThread1, &WorkerOwner::finished, &w, [&w](int, bool) { emit w.menu_task_finished(); });
    w.menu_task = [&w, &dm, JvThread1, menu_worker](int tag) {
        if (!w.service()->online()) {
            emit w.menu_task_finished();
            return;
        }
        if (JvThread1->running())
            return; // the running job's end reloads the list
        menu_worker->set_identity(ServiceIdentity::from(dm));
        JvThread1->start(tag);
    };

    auto sync = std::make_unique<SyncWorker>(worker_setup(w, dm));
    SyncWorker* sync_worker = sync.get();
    auto* jv_upload_thread = new WorkerOwner(std::move(sync), &w);
    jv_upload_thread->setObjectName(QStringLiteral("jv_upload_thread"));
    QObject::connect(jv_upload_thread, &WorkerOwner::status, &w, &Tmainform::set_message);
    QObject::connect(jv_upload_thread, &WorkerOwner::finished, &w,
                     [&w](int, bool) { w.synchronisation_finished(); });
    w.sync_task = [&w, &dm, jv_upload_thread, sync_worker](int tag) {
        if (!w.service()->online()) {
            w.synchronisation_finished();
            return;
        }
        if (jv_upload_thread->running())
            return; // "同步资料" comes back when the running one ends
        if (QAction* a = w.action(QStringLiteral("front_sync")))
            a->setEnabled(false);
        sync_worker->set_identity(ServiceIdentity::from(dm));
        jv_upload_thread->start(tag);
    };
}

} // namespace yb
