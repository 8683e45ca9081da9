// The health events with ten years of a busy school.
//
//   bench_events [--events N]
//
// 1. The register "健康事件管理" offscreen over N (1000) events with long texts: constructed,
//    its grid loaded and shown (median of 20; target < 50 ms).
// 2. One report round trip against the service double on 127.0.0.1: token, post and the UPDATE
//    of the event (median of 50 events; target < 200 ms), plus the same through the register's
//    "上报" button up to its message (thread start and the grid's reload included).
#include "bench_common.h"
#include "dm.h"
#include "event_windows.h"
#include "prompt.h"
#include "record_grid.h"
#include "service_actions.h"
#include "service_client.h"
#include "service_double.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>

using namespace yb;
using bench::BenchHome;
using bench::int_option;
using bench::median;
using bench::run;

namespace {

QTextStream& out = bench::out();

// Answers every question with OK and swallows the messages.
class YesPrompt : public Prompt {
public:
    void message(const QString&, const QString&, PromptIcon) override {}
    bool ok_cancel(const QString&, const QString&, PromptIcon) override { return true; }
    bool yes_no(const QString&, const QString&, PromptIcon) override { return true; }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> open_file(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> save_file(const QString&, const QString&, const QString&) override { return {}; }
};

bool add_events(Sql& s, int count) {
    const QString facts = QStringLiteral(
        "午餐后约40分钟，中一班3名儿童先后出现恶心、呕吐，其中1名伴有腹痛。当即停止该班午点，留取午餐留样，"
        "通知家长，2名儿童由家长接回观察，1名送医院就诊。其余班级未见同类症状。");
    for (int first = 0; first < count; first += 200) {
        QStringList rows;
        for (int i = first; i < qMin(count, first + 200); ++i)
            rows << QStringLiteral(
                        "('事件%1: 儿童午餐后呕吐', DATE_SUB('2025-03-01', INTERVAL %2 DAY), '李老师', "
                        "'王医生', '%3', '疑似食源性疾病，待留样检验结果。', '否')")
                        .arg(i + 1)
                        .arg(i * 3)
                        .arg(facts);
        if (!run(s, QStringLiteral("insert into food_event (header, sdate, firster, maintech, info1, info2, "
                                   "up_load) values ") +
                        rows.join(QLatin1Char(','))))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int events = qMax(100, int_option(app.arguments(), QLatin1String("--events"), 1000));

    const BenchHome home;
    TDM1 dm(home.path());
    if (!bench::open_session(dm))
        return 1;
    Sql s = dm.sql();
    if (!add_events(s, events))
        return 1;
    dm.user_name = QStringLiteral("保健医生");
    out << "events: " << s.value(QStringLiteral("select count(*) from food_event")).toString() << Qt::endl;

    std::vector<double> open;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        Tfood_event_List_frm w(dm, nullptr);
        w.show();
        QApplication::processEvents();
        open.push_back(t.nsecsElapsed() / 1e6);
    }
    out << "open the register: median " << median(open) << " ms (target < 50 ms)" << Qt::endl;

    ServiceDouble service;
    QString error;
    if (!service.start(&error)) {
        out << "service double: " << error << Qt::endl;
        return 1;
    }
    auto client = std::make_shared<ServiceClient>(service.base_url(), service.token_offset());
    const ServiceIdentity id = ServiceIdentity::from(dm);
    std::vector<double> trips;
    for (int idx = 1; idx <= 50; ++idx) {
        const std::optional<HealthEvent> event = load_event(s, idx);
        if (!event)
            return 1;
        QElapsedTimer t;
        t.start();
        const bool sent = report_event(*client, id, *event);
        const EventReportResult r = record_event_report(s, idx, sent, QDate::currentDate());
        trips.push_back(t.nsecsElapsed() / 1e6);
        if (!r.ok) {
            out << "report " << idx << " failed: " << r.message << Qt::endl;
            return 1;
        }
    }
    out << "report round trip (token + post + update): median " << median(trips) << " ms, worst "
        << *std::max_element(trips.begin(), trips.end()) << " ms (target < 200 ms)" << Qt::endl;

    // The same from the register's button: the grid's current row is the newest unreported event.
    YesPrompt yes;
    ScopedPrompt guard(&yes);
    std::vector<double> clicks;
    Tfood_event_List_frm w(dm, client);
    w.show();
    QApplication::processEvents();
    auto* report = w.findChild<QPushButton*>(QStringLiteral("report_event"));
    QSignalSpy done(&w, &Tfood_event_List_frm::report_finished);
    for (int i = 0; i < 20; ++i) {
        w.grid()->select_row(events - 60 - i); // old events, still unreported
        QElapsedTimer t;
        t.start();
        report->click();
        if (!done.wait(15000) || !done.last().at(0).toBool()) {
            out << "report from the register failed" << Qt::endl;
            return 1;
        }
        clicks.push_back(t.nsecsElapsed() / 1e6);
    }
    out << "report from the register's button to its message (reload of " << events
        << " rows included): median " << median(clicks) << " ms" << Qt::endl;
    return 0;
}
