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

/// The session's text forms of dates and times.
inline constexpr const char* k_date_format = "yyyy-MM-dd";
inline constexpr const char* k_time_format = "hh:mm:ss";
inline constexpr const char* k_date_time_format = "yyyy-MM-dd hh:mm:ss";

/// Date and time in the session's text forms ("yyyy-MM-dd", "hh:mm:ss").
QString date_text(const QDate& d);
QString time_text(const QTime& t);
QString date_time_text(const QDateTime& t);
/// A date written in the session's form; invalid for any other text.
QDate parse_date(const QString& text);

} // namespace yb
