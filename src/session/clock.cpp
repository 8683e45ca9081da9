/*
 * Keeps the process-wide clock behind an atomic pointer that starts at a static system clock, so
 * set_clock can swap in a test clock. It also writes and parses dates in the session's fixed text
 * forms.
 */
#include "clock.h"

#include <atomic>

namespace yb {

namespace {
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
SystemClock g_system;
std::atomic<const Clock*> g_clock{&g_system};
} // namespace

const Clock& clock() {
    // The clock that was set is not owned, so it must outlive every call made while it is
    // installed.
    return *g_clock.load();
}

void set_clock(const Clock* c) {
    g_clock.store(c ? c : &g_system);
}

QString date_text(const QDate& d) {
    return d.toString(QLatin1String(k_date_format));
}
QString time_text(const QTime& t) {
    return t.toString(QLatin1String(k_time_format));
}
QString date_time_text(const QDateTime& t) {
    return t.toString(QLatin1String(k_date_time_format));
}
QDate parse_date(const QString& text) {
    return QDate::fromString(text, QLatin1String(k_date_format));
}

} // namespace yb
