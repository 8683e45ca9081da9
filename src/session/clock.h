#pragma once

#include <QDateTime>

namespace yb {

/// The one source of "today" and "now": week choices, ages, log lines and file names all
/// depend on it, and tests replace it with a fixed clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

/// The process-wide clock (the system clock unless a test installed another).
const Clock& clock();

/// Installs `c` as the process-wide clock; nullptr restores the system clock. Not owned.
void set_clock(const Clock* c);

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime t)
        : m_now(std::move(t)) {}
    QDateTime now() const override { return m_now; }
    void set(QDateTime t) { m_now = std::move(t); }

private:
    QDateTime m_now;
};

/// Date and time in the session's text forms ("yyyy-MM-dd", "hh:mm:ss").
QString date_text(const QDate& d);
QString time_text(const QTime& t);
QString date_time_text(const QDateTime& t);

} // namespace yb
