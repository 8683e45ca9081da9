#include "background_jobs.h"

#include "dm.h"
#include "mainform.h"
#include "notice_windows.h"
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

// The two workers of the window and whether a backup or restore holds them.
class BackgroundJobs : public QObject {
    Q_OBJECT
public:
    explicit BackgroundJobs(Tmainform& w)
        : QObject(&w) {
        setObjectName(QStringLiteral("background_jobs"));
    }
    WorkerOwner* JvThread1 = nullptr;
    WorkerOwner* jv_upload_thread = nullptr;
    bool held = false;

    void hold(bool on) {
        held = on;
        if (!on)
            return;
        // The runs under way end first (each within its steps' time-outs); none starts meanwhile.
        JvThread1->wait_idle();
        jv_upload_thread->wait_idle();
    }
};

} // namespace

void install_background_jobs(Tmainform& w, TDM1& dm) {
    auto* jobs = new BackgroundJobs(w);

    auto menu = std::make_unique<MenuWorker>(worker_setup(w, dm));
    MenuWorker* menu_worker = menu.get(); // lives as long as its owner's thread
    auto* JvThread1 = new WorkerOwner(std::move(menu), jobs);
    JvThread1->setObjectName(QStringLiteral("JvThread1"));
    jobs->JvThread1 = JvThread1;
    QObject::connect(JvThread1, &WorkerOwner::status, &w, &Tmainform::set_message);
    QObject::connect(JvThread1, &WorkerOwner::finished, &w, [&w](int, bool) { emit w.menu_task_finished(); });
    w.menu_task = [&w, &dm, jobs, JvThread1, menu_worker](int tag) {
        if (!w.service()->online() || jobs->held) {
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
    auto* jv_upload_thread = new WorkerOwner(std::move(sync), jobs);
    jv_upload_thread->setObjectName(QStringLiteral("jv_upload_thread"));
    jobs->jv_upload_thread = jv_upload_thread;
    QObject::connect(jv_upload_thread, &WorkerOwner::status, &w, &Tmainform::set_message);
    QObject::connect(jv_upload_thread, &WorkerOwner::finished, &w,
                     [&w](int, bool) { w.synchronisation_finished(); });
    w.sync_task = [&w, &dm, jobs, jv_upload_thread, sync_worker](int tag) {
        if (!w.service()->online() || jobs->held) {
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

void hold_background_jobs(Tmainform& w, bool hold) {
    if (auto* jobs =
            w.findChild<BackgroundJobs*>(QStringLiteral("background_jobs"), Qt::FindDirectChildrenOnly))
        jobs->hold(hold);
    // The notice run writes the notices it fetched: it is held alike.
    if (auto* notices =
            w.findChild<NoticeCentre*>(QStringLiteral("notice_centre"), Qt::FindDirectChildrenOnly))
        notices->hold(hold);
}

} // namespace yb

#include "background_jobs.moc"
