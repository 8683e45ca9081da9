#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace yb {

/// A choice of the week lists: its caption and the Monday it stands for (null for "自定义").
struct WeekChoice {
    QString caption;
    QDate monday;
};

/// The Monday of the week of `day`, a Sunday counting to the week that follows it.
QDate monday_of(const QDate& day);

/// The week choices of the new-menu dialog, in list order (自定义 at row 3).
QList<WeekChoice> menu_week_choices(const QDate& today);
/// The week choices of the dining-analysis week dialog, in list order (自定义 first).
QList<WeekChoice> dining_week_choices(const QDate& today);

} // namespace yb
