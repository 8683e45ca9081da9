/*
 * Helpers shared by the screenshot routines: waiting on the event loop, saving a widget picture,
 * choosing a menu on a dining wizard page and exporting a category's reports to PDF.
 */
#include "shot_helpers.h"

#include "dm.h"
#include "group_wizard_pages.h"
#include "record_grid.h"
#include "report_engine.h"
#include "report_list.h"

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace yb {

void settle(int ms) {
    // A local event loop quit by the single-shot timer lets queued events and paints run while the
    // caller waits.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void save_settled(QWidget* w, const QString& dir, const QString& name) {
    settle();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

void choose_menu(MenuPage* page, int sid, const QDate& monday) {
    page->years()->setCurrentIndex(page->years()->findText(QString::number(monday.year())));
    for (int r = 0; r < page->grid()->row_count(); ++r)
        if (page->grid()->value(QStringLiteral("sid"), r).toInt() == sid)
            page->grid()->select_row(r);
}

void export_dining_reports(TDM1& dm, const QString& dir, int category, const QString& params,
                           const QString& prefix) {
    Sql sql = dm.sql();
    // A report whose reference has an empty id is skipped, and a failed export only warns, so one
    // bad template does not stop the rest.
    for (const QString& name : list_reports(sql, category)) {
        const ReportRef ref = find_report(sql, name, category);
        if (ref.id.isEmpty())
            continue;
        QString error;
        const QString file = QDir(dir).filePath(prefix + ref.id + QStringLiteral(".pdf"));
        if (!exportreport(report_template_path(ref.fr3name), params, 0, file, &error))
            qWarning("report %s: %s", qPrintable(ref.fr3name), qPrintable(error));
    }
}

} // namespace yb
