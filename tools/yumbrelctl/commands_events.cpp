/*
 * Registers the "event report" command, which loads one health event by its index, asks whether it
 * may be reported, sends it through a service client and records the outcome with the clock's
 * date. An optional --today date installs a fixed clock for the whole run, and a local guard
 * clears it again on every return path after it was set.
 */
#include "clock.h"
#include "ctl.h"
#include "dm.h"
#include "health_events.h"
#include "service_actions.h"
#include "service_client.h"

namespace yb {

namespace {

const char* const k_report_usage = "event report IDX [--today yyyy-MM-dd]";

// "上报" of the register for one event, answered OK, without dialogs.
int event_report(Ctl& c, const QStringList& args) {
    bool number = false;
    // An empty list leaves number false, so the check below rejects it; after that only one or
    // three arguments pass.
    const int idx = args.isEmpty() ? 0 : args[0].toInt(&number);
    if (!number || (args.size() != 1 && args.size() != 3))
        return c.usage(QLatin1String(k_report_usage));
    std::optional<FixedClock> fixed;
    if (args.size() == 3) {
        const QDate today = parse_date(args[2]);
        if (args[1] != QLatin1String("--today") || !today.isValid())
            return c.usage(QLatin1String(k_report_usage));
        // The report's date and the date written back are both this day.
        fixed.emplace(QDateTime(today, QTime(12, 0)));
        // The clock points into `fixed`, and the guard is declared after it, so the guard is
        // destroyed first and clears the pointer before the clock object goes away.
        set_clock(&*fixed);
    }
    struct ClockGuard {
        bool active;
        ~ClockGuard() {
            if (active)
                set_clock(nullptr);
        }
    } guard{fixed.has_value()};

    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    const std::optional<HealthEvent> event = load_event(sql, idx);
    if (!event) {
        if (!sql.ok())
            return c.fail(sql.error());
        return c.fail(QStringLiteral("没有编号为 %1 的事件").arg(idx));
    }
    if (const std::optional<QString> refusal = event_report_refusal(*event))
        return c.fail(*refusal);
    const bool sent = report_event(*make_service_client(*dm), ServiceIdentity::from(*dm), *event);
    // The report is recorded whether or not sending succeeded, with `sent` passed along; only
    // result.ok decides the exit code.
    const EventReportResult result = record_event_report(sql, idx, sent, clock().today());
    if (!result.ok)
        return c.fail(result.message);
    c.out() << "reported: " << idx << Qt::endl;
    return 0;
}

} // namespace

QList<CtlCommand> event_commands() {
    return {{QStringLiteral("event report"), QLatin1String(k_report_usage), &event_report,
             QStringLiteral("向网络服务上报一个健康事件")}};
}

YB_CTL_COMMANDS(event_commands);

} // namespace yb
