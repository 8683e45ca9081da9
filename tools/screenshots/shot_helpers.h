#pragma once

#include <QDate>
#include <QString>

class QWidget;

namespace yb {

class MenuPage;
class TDM1;

/// Lets the event loop run for `ms` (layouts, charts and delayed loads finish).
void settle(int ms = 300);
/// Settles, then saves a picture of `w` as `name`.png in `dir`.
void save_settled(QWidget* w, const QString& dir, const QString& name);

/// On a dining wizard's menu page: the year of `monday` shown, the menu `sid` selected.
void choose_menu(MenuPage* page, int sid, const QDate& monday);
/// Every report of a dining record's category as `prefix`<report id>.pdf in `dir`, made with the
/// record's parameters.
void export_dining_reports(TDM1& dm, const QString& dir, int category, const QString& params,
                           const QString& prefix);

} // namespace yb
