/*
 * Builds the lists of week choices for the two week dialogs, each a caption with the Monday it
 * stands for, and a null date for "自定义". The helpers in the anonymous namespace find the first
 * Monday on or after a day, the first day of a month some months away, and runs of weeks seven
 * days apart. menu_week_choices and dining_week_choices put these runs together in list order.
 */
#include "week_choice.h"

#include <QStringList>

namespace yb {

namespace {

// The first Monday on or after `day`.
QDate monday_on_or_after(const QDate& day) {
    // dayOfWeek runs Monday = 1 … Sunday = 7, so (8 − d) % 7 is 0 on a Monday, 6 on a Tuesday and
    // 1 on a Sunday.
    return day.addDays((8 - day.dayOfWeek()) % 7);
}

QDate first_of_month(const QDate& d, int months_ahead) {
    const QDate first(d.year(), d.month(), 1);
    return first.addMonths(months_ahead);
}

// Caption k stands for `start` plus 7·k days, so the number of captions sets the number of weeks.
QList<WeekChoice> month_weeks(const QStringList& captions, const QDate& start) {
    QList<WeekChoice> out;
    for (int k = 0; k < captions.size(); ++k)
        out.append({captions[k], start.addDays(7 * k)});
    return out;
}

QList<WeekChoice> this_and_next(const QDate& today) {
    const QDate m = monday_of(today);
    return {{QStringLiteral("本周"), m},
            {QStringLiteral("下周"), m.addDays(7)},
            {QStringLiteral("下下周"), m.addDays(14)}};
}

QList<WeekChoice> this_month(const QDate& today) {
    return month_weeks({QStringLiteral("本月第一周"), QStringLiteral("本月第二周"),
                        QStringLiteral("本月第三周"), QStringLiteral("本月第四周"),
                        QStringLiteral("本月第五周")},
                       monday_on_or_after(first_of_month(today, 0)));
}

} // namespace

// For a Wednesday, dayOfWeek 3 becomes weekday 4 and the result is two days back; a Sunday becomes
// weekday 1 and moves one day ahead, to the next Monday.
QDate monday_of(const QDate& day) {
    // Counted Sunday = 1 … Saturday = 7, the Monday is day − weekday + 2.
    const int weekday = day.dayOfWeek() % 7 + 1;
    return day.addDays(2 - weekday);
}

// Three weeks from this week, then "自定义" at index 3, five weeks of this month, and four of next
// month.
QList<WeekChoice> menu_week_choices(const QDate& today) {
    QList<WeekChoice> out = this_and_next(today);
    out.append({QStringLiteral("自定义"), QDate()});
    out << this_month(today);
    // Next month: the week holding its first day when that is a school day, else the next week.
    const QDate first = first_of_month(today, 1);
    // A first day from Monday to Friday goes back to its own week's Monday (a Thursday, dayOfWeek
    // 4, goes back 3 days). A Saturday or Sunday moves ahead to the following Monday.
    const QDate d = first.dayOfWeek() <= 5 ? first.addDays(1 - first.dayOfWeek()) : monday_on_or_after(first);
    out << month_weeks({QStringLiteral("下月第一周"), QStringLiteral("下月第二周"),
                        QStringLiteral("下月第三周"), QStringLiteral("下月第四周")},
                       d);
    return out;
}

// "自定义" comes first, then four weeks counted from the first Monday of last month, three weeks from
// this week, and five weeks of this month.
QList<WeekChoice> dining_week_choices(const QDate& today) {
    QList<WeekChoice> out;
    out.append({QStringLiteral("自定义"), QDate()});
    out << month_weeks({QStringLiteral("上月一周"), QStringLiteral("上月二周"), QStringLiteral("上月三周"),
                        QStringLiteral("上月四周")},
                       monday_on_or_after(first_of_month(today, -1)));
    out << this_and_next(today);
    out << this_month(today);
    return out;
}

} // namespace yb
