// A full synchronisation against the service double on 127.0.0.1, as the main window runs it.
//
//   bench_sync [--runs N]
//
// The double sends every shipped food (2,028 rows × 41 columns), every reference-intake row and
// all eight growth tables; the synchronisation worker applies them on its own thread and
// connection while the main thread runs a 10 ms timer. Per run (median of N, default 3): the
// whole synchronisation (price upload, request, answer, every table, templates, fix-ups;
// target < 5 s), the food table alone (from "准备处理食物材料库" to its 100 % line), and the
// longest gap between two ticks of the timer (target: the main thread never blocks > 50 ms).
#include "bench_common.h"
#include "dm.h"
#include "service_actions.h"
#include "service_client.h"
#include "service_double.h"
#include "service_workers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

using namespace yb;
using bench::BenchHome;
using bench::int_option;
using bench::median;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = qMax(1, int_option(app.arguments(), QLatin1String("--runs"), 3));
    QTextStream& out = bench::out();

    const BenchHome home;
    TDM1 dm(home.path());
    if (!bench::open_session(dm))
        return 1;
    Sql s = dm.sql();
    if (!s.run(QStringLiteral("update school_config set unitid = 'U100', city = '杭州'")))
        return 1;
    dm.refresh_session_settings();

    ServiceDouble service;
    QString error;
    if (!service.start(&error)) {
        out << "service double: " << error << Qt::endl;
        return 1;
    }
    service.set_full_reference_data(true);
    auto client = std::make_shared<ServiceClient>(service.base_url(), service.token_offset());

    ServiceWorkerSetup setup{dm.connection_settings(), dm.log_hook(), client, dm.log_path, dm.config_path};
    auto worker = std::make_unique<SyncWorker>(setup);
    SyncWorker* w = worker.get();
    WorkerOwner owner(std::move(worker));
    w->set_identity(ServiceIdentity::from(dm));

    std::vector<double> whole, foods, gaps;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock, tick;
        double food_start = 0, food_end = 0, longest = 0;
        QString last;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            longest = qMax(longest, tick.nsecsElapsed() / 1e6);
            tick.restart();
        });
        const auto status = QObject::connect(&owner, &WorkerOwner::status, [&](const QString& t) {
            last = t;
            if (t == QStringLiteral("准备处理食物材料库"))
                food_start = clock.nsecsElapsed() / 1e6;
            if (t == QStringLiteral("食物材料库同步完成[100%]."))
                food_end = clock.nsecsElapsed() / 1e6;
        });
        QEventLoop loop;
        const auto done = QObject::connect(&owner, &WorkerOwner::finished, &loop, &QEventLoop::quit);
        timer.start();
        tick.start();
        clock.start();
        owner.start(SyncWorker::full);
        loop.exec();
        const double total = clock.nsecsElapsed() / 1e6;
        timer.stop();
        QObject::disconnect(status);
        QObject::disconnect(done);
        out << "run " << run + 1 << ": " << last << " whole " << total << " ms, foods "
            << food_end - food_start << " ms, longest main-thread gap " << longest << " ms" << Qt::endl;
        whole.push_back(total);
        foods.push_back(food_end - food_start);
        gaps.push_back(longest);
    }
    out << "food rows: " << s.value(QStringLiteral("select count(*) from food_nutr")).toString()
        << ", dris_v2 rows: " << s.value(QStringLiteral("select count(*) from dris_v2")).toString()
        << ", growth rows: "
        << s.value(QStringLiteral(
                       "select (select count(*) from code_boy_fat) + (select count(*) from code_girl_fat) + "
                       "(select count(*) from code_boy_header) + (select count(*) from code_girl_header) + "
                       "(select count(*) from code_boy_w_h_060m) + (select count(*) from "
                       "code_girl_w_h_060m) + (select count(*) from code_height_weight_boy_map) + "
                       "(select count(*) from code_height_weight_girl_map)"))
               .toString()
        << Qt::endl;
    out << "full synchronisation: median " << median(whole) << " ms (target < 5000 ms)" << Qt::endl;
    out << "food table alone: median " << median(foods) << " ms" << Qt::endl;
    out << "longest main-thread gap: median " << median(gaps) << " ms, worst "
        << *std::max_element(gaps.begin(), gaps.end()) << " ms (target <= 50 ms)" << Qt::endl;
    owner.shut_down();
    return 0;
}
