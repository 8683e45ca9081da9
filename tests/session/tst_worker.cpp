// Background jobs: a run on its own thread with its own connection, progress in order on the
// owner's thread, one run at a time, and a shutdown that waits for the job to stop between steps.
#include "test_database.h"
#include "worker.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <thread>

using namespace yb;
using yb::test::TestDatabase;

namespace {

// Writes one counter row per step in a transaction of its own connection; waits on `gate`
// before each step after the first so that a test can hold it in the middle.
class StepWorker : public Worker {
public:
    StepWorker(DbSettings db, int steps, QSemaphore* gate)
        : Worker(QStringLiteral("steps"), std::move(db), {})
        , m_steps(steps)
        , m_gate(gate) {}

    QString connection_seen;

protected:
    bool run(int tag, QSqlDatabase db) override {
        connection_seen = db.connectionName();
        for (int i = 1; i <= m_steps; ++i) {
            if (i > 1 && m_gate)
                m_gate->acquire();
            if (interrupted())
                return false;
            Sql s = sql(db);
            Transaction t(s);
            if (!t.ok() ||
                !s.run(QStringLiteral("insert into sequence (c_name, current_value, increment) values (:A, :B, 1)"),
                       {{QStringLiteral("A"), QStringLiteral("w%1_%2").arg(tag).arg(i)}, {QStringLiteral("B"), i}}) ||
                !t.commit())
                return false;
            report(QStringLiteral("步骤 %1").arg(i));
        }
        return true;
    }

private:
    int m_steps;
    QSemaphore* m_gate;
};

} // namespace

class TstWorker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("worker"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    }
    void cleanupTestCase() { m_db.reset(); }
    void run_reports_in_order_on_its_own_connection();
    void one_run_at_a_time_and_shutdown_waits();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TstWorker::run_reports_in_order_on_its_own_connection() {
    auto worker = std::make_unique<StepWorker>(m_db->settings(), 3, nullptr);
    StepWorker* w = worker.get();
    WorkerOwner owner(std::move(worker));
    QStringList texts;
    QThread* status_thread = nullptr;
    connect(&owner, &WorkerOwner::status, this, [&](const QString& t) {
        texts << t;
        status_thread = QThread::currentThread();
    });
    QSignalSpy done(&owner, &WorkerOwner::finished);
    QVERIFY(owner.start(7));
    QVERIFY(done.wait(10000));
    QCOMPARE(done.at(0).at(0).toInt(), 7);
    QVERIFY(done.at(0).at(1).toBool());
    QCOMPARE(texts, (QStringList{"步骤 1", "步骤 2", "步骤 3"}));
    QCOMPARE(status_thread, QThread::currentThread()); // the owner reads them on its own thread
    QVERIFY(!owner.running());
    Sql s = m_db->sql();
    QCOMPARE(s.value(QStringLiteral("select count(*) from sequence where c_name like 'w7\\_%'")).toInt(), 3);
    // The run's connection was its own, and it is gone once the run ended.
    QVERIFY(w->connection_seen.startsWith(QStringLiteral("worker_steps_")));
    QVERIFY(!QSqlDatabase::connectionNames().contains(w->connection_seen));
}

void TstWorker::one_run_at_a_time_and_shutdown_waits() {
    QSemaphore gate;
    auto owner = std::make_unique<WorkerOwner>(std::make_unique<StepWorker>(m_db->settings(), 3, &gate));
    QSignalSpy status(owner.get(), &WorkerOwner::status);
    QVERIFY(owner->start(8));
    QVERIFY(!owner->start(8)); // a second run while one goes on is refused
    QVERIFY(status.wait(10000)); // step 1 done, step 2 waits at the gate
    // Closing the program: the job is asked to stop, ends between its steps, and the owner
    // waits for the thread before it goes.
    std::thread opener([&] {
        QThread::msleep(100);
        gate.release(5);
    });
    owner->shut_down();
    owner.reset();
    opener.join();
    Sql s = m_db->sql();
    // Step 1 stays (its transaction was committed); nothing after it ran half-way.
    QCOMPARE(s.value(QStringLiteral("select group_concat(c_name) from sequence where c_name like 'w8\\_%'"))
                 .toString(),
             QStringLiteral("w8_1"));
}

QTEST_GUILESS_MAIN(TstWorker)
#include "tst_worker.moc"
