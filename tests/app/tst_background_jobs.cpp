// The main window's service workers: the synchronisation and the menu jobs on their threads,
// the commands and panels they drive, one run at a time, and closing while one runs.
#include "background_jobs.h"
#include "dm.h"
#include "mainform.h"
#include "notice_windows.h"
#include "scripted_prompt.h"
#include "service_client.h"
#include "service_double.h"
#include "service_workers.h"
#include "startup.h"
#include "test_database.h"
#include "worker.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTest>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// Tests drive the main window's background jobs against a local service double and a session
// database, checking status texts, the requests the double recorded and the rows written. Each
// test builds a Fixture (service double started, a client on its address, a session opened with
// one school_config row), makes a Tmainform and installs its background jobs, then starts
// synchronisation or menu tasks. Making get_last_code slow keeps a synchronisation running long
// enough to test refusal of a second start, holding the workers and closing the window mid-run.
// The last test runs each worker directly under a WorkerOwner with a wrong database password.
struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("jobs")) {
        QVERIFY(service.start());
        client = std::make_shared<ServiceClient>(service.base_url(), service.token_offset());
    }
    bool open() {
        return open_session() &&
               s.run(QStringLiteral("insert into school_config (school_name, unitid, city, user_type) values "
                                    "('阳光幼儿园', 'U100', '杭州', '企业')"));
    }
    // The log file is decoded as GBK; a missing file reads as empty.
    QString log() const {
        QFile f(dm.log_path);
        return f.open(QIODevice::ReadOnly) ? QStringDecoder("GBK").decode(f.readAll()) : QString();
    }
    ServiceDouble service;
    std::shared_ptr<ServiceClient> client;
};

// Workers are found by object name under the window; a wrong name yields null.
WorkerOwner* owner(Tmainform& w, const char* name) {
    return w.findChild<WorkerOwner*>(QLatin1String(name));
}

} // namespace

class TstBackgroundJobs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setup_application_identity(); }
    void synchronisation_runs_once_at_a_time_and_reports_in_order();
    void menu_jobs_end_with_the_template_list_signal();
    void offline_nothing_runs();
    void closing_waits_for_a_running_synchronisation();
    void backup_holds_the_workers();
    void a_failed_connection_ends_the_run_silently();
};

void TstBackgroundJobs::synchronisation_runs_once_at_a_time_and_reports_in_order() {
    Fixture f;
    QVERIFY(f.open());
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    Tmainform w(f.dm, f.client);
    install_background_jobs(w, f.dm);
    // Statuses are collected from the synchronisation worker's owner to check their order later.
    QSignalSpy statuses(owner(w, "jv_upload_thread"), &WorkerOwner::status);
    // A slow get_last_code keeps the first run busy, so the second start lands while it runs.
    f.service.set_failure(QStringLiteral("get_last_code"), ServiceDouble::Failure::slow);
    f.service.set_slow_ms(300);

    QAction* sync = w.action(QStringLiteral("front_sync"));
    sync->trigger();
    QVERIFY(!sync->isEnabled());
    w.start_synchronisation(0); // refused while the first runs
    QTRY_VERIFY_WITH_TIMEOUT(sync->isEnabled(), 30000);
    QCOMPARE(w.status_panel(2)->text(), QStringLiteral("本次同步完成."));
    // A single request proves the second start was refused rather than queued.
    QCOMPARE(f.service.requests(QStringLiteral("get_last_code")).size(), 1);
    // No lastdownload is stamped in school_config, so the request carries this fixed starting
    // value.
    QCOMPARE(f.service.requests(QStringLiteral("get_last_code"))[0].field(QStringLiteral("last_download")),
             QStringLiteral("1970-10-10 00:00:01"));
    QStringList texts;
    for (const auto& s : statuses)
        texts << s[0].toString();
    QCOMPARE(texts.first(), QStringLiteral("准备同步数据(代码表,消息,通知等)"));
    QCOMPARE(texts.last(), QStringLiteral("本次同步完成."));
    QVERIFY(texts.indexOf(QStringLiteral("食物材料库同步[80%]")) >
            texts.indexOf(QStringLiteral("食物材料库同步[40%]")));
    // The food table holds what the double served once the run applied it.
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_nutr")), QStringLiteral("250"));
    QVERIFY2(p.verify(), p.report().constData());
}

void TstBackgroundJobs::menu_jobs_end_with_the_template_list_signal() {
    Fixture f;
    QVERIFY(f.open());
    Tmainform w(f.dm, f.client);
    install_background_jobs(w, f.dm);
    QSignalSpy ended(&w, &Tmainform::menu_task_finished);
    // Task 1 downloads the public templates; the double serves two.
    w.start_menu_task(1);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 30000);
    QCOMPARE(f.one(QStringLiteral("select count(*) from public_food_cookbook_main")), QStringLiteral("2"));
    QCOMPARE(w.status_panel(2)->text(), QStringLiteral("."));

    // A cookbook marked '是' is what task 0 uploads, and it appears as sid_1 in the request.
    QVERIFY(f.s.run(
        QStringLiteral("insert into food_cookbook_main (sid, name, isok) values (3, '第一周', '是')")));
    w.start_menu_task(0);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 30000);
    const auto posted = f.service.requests(QStringLiteral("upload_food_paper"));
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted[0].field(QStringLiteral("sid_1")), QStringLiteral("3"));
}

void TstBackgroundJobs::offline_nothing_runs() {
    Fixture f;
    QVERIFY(f.open());
    Tmainform w(f.dm, f.client);
    install_background_jobs(w, f.dm);
    f.client->set_online(false);
    QSignalSpy ended(&w, &Tmainform::menu_task_finished);
    w.start_menu_task(1);
    // Offline, the menu task reports its end at once, without waiting on a thread.
    QCOMPARE(ended.size(), 1);
    w.action(QStringLiteral("front_sync"))->trigger();
    // The synchronisation action never disables, because no run starts.
    QVERIFY(w.action(QStringLiteral("front_sync"))->isEnabled());
    QTest::qWait(50);
    QCOMPARE(f.service.requests().size(), 0);
}

void TstBackgroundJobs::closing_waits_for_a_running_synchronisation() {
    Fixture f;
    QVERIFY(f.open());
    f.service.set_failure(QStringLiteral("get_last_code"), ServiceDouble::Failure::slow);
    f.service.set_slow_ms(800);
    {
        Tmainform w(f.dm, f.client);
        install_background_jobs(w, f.dm);
        w.start_synchronisation(0);
        // Once upload_last_price is seen, the run has moved on to the slow reference request.
        QTRY_VERIFY_WITH_TIMEOUT(!f.service.requests(QStringLiteral("upload_last_price")).isEmpty(), 10000);
    } // the window goes while the reference request is under way
    // The run stopped between its steps: nothing applied, nothing stamped, the reason logged.
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_nutr")), QStringLiteral("0"));
    QVERIFY(f.one(QStringLiteral("select lastdownload from school_config")).isEmpty());
    QVERIFY2(f.log().contains(QStringLiteral("同步错误: 程序退出, 同步中止")), qPrintable(f.log()));
}

void TstBackgroundJobs::backup_holds_the_workers() {
    Fixture f;
    QVERIFY(f.open());
    f.service.set_failure(QStringLiteral("get_last_code"), ServiceDouble::Failure::slow);
    f.service.set_slow_ms(300);
    Tmainform w(f.dm, f.client);
    install_background_jobs(w, f.dm);
    // The window is the parent and so owns the notice centre.
    auto* notices = new NoticeCentre(f.dm, f.client, &w, {}, {});
    w.start_synchronisation(0);
    // Holding waits for the run under way; meanwhile nothing new starts, the notices' first run
    // neither.
    hold_background_jobs(w, true);
    QVERIFY(!notices->start());
    QVERIFY(!owner(w, "jv_upload_thread")->running());
    QCOMPARE(w.status_panel(2)->text(), QStringLiteral("本次同步完成."));
    f.service.clear_requests();
    QSignalSpy ended(&w, &Tmainform::menu_task_finished);
    // Starts made while held are refused; the menu task still reports its end, and no request
    // reaches the double.
    w.start_synchronisation(10000);
    w.start_menu_task(0);
    QCOMPARE(ended.size(), 1);
    QVERIFY(w.action(QStringLiteral("front_sync"))->isEnabled());
    QTest::qWait(50);
    QCOMPARE(f.service.requests().size(), 0);
    hold_background_jobs(w, false);
    // Releasing starts the notices' held first run at once.
    QVERIFY(notices->worker()->running()); // the notices' run comes with the release
    QTRY_VERIFY_WITH_TIMEOUT(!notices->worker()->running(), 30000);
    QVERIFY(!f.service.requests().isEmpty());
    w.start_menu_task(0);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 30000);
    QCOMPARE(f.service.requests(QStringLiteral("query_max_upload_food_paper")).size(), 1);
}

void TstBackgroundJobs::a_failed_connection_ends_the_run_silently() {
    Fixture f;
    QVERIFY(f.open());
    ServiceWorkerSetup setup;
    setup.db = f.dm.connection_settings();
    // The wrong password makes the worker's database connection fail before any request.
    setup.db.password = QStringLiteral("not the password");
    setup.client = f.client;
    setup.log_path = f.dm.log_path;
    // The menu worker takes the service as unreachable; the synchronisation only ends.
    struct Case {
        std::unique_ptr<Worker> worker;
        bool online_after;
    } cases[] = {{std::make_unique<MenuWorker>(setup), false}, {std::make_unique<SyncWorker>(setup), true}};
    for (Case& c : cases) {
        // Reset each case, since the menu case leaves the client offline.
        f.client->set_online(true);
        // The owner takes the worker, leaving the case's pointer empty.
        WorkerOwner o(std::move(c.worker));
        QSignalSpy statuses(&o, &WorkerOwner::status);
        QSignalSpy finished(&o, &WorkerOwner::finished);
        QVERIFY(o.start(0));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        // The second argument of finished is false when the run failed.
        QCOMPARE(finished[0][1].toBool(), false);
        QCOMPARE(statuses.size(), 0);
        QCOMPARE(f.client->online(), c.online_after);
    }
    // Neither worker got far enough to ask the service for codes.
    QVERIFY(f.service.requests(QStringLiteral("get_last_code")).isEmpty());
}

QTEST_MAIN(TstBackgroundJobs)
#include "tst_background_jobs.moc"
