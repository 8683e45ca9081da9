/*
 * Grabs the food picker, food list, dish library and keyword windows with search texts and
 * selections that show the shipped reference data. Each block builds one window, changes what it
 * shows and grabs it once or twice. All grabs go through the local shoot helper.
 */
#include "reference_data_shots.h"

#include "dish_library_window.h"
#include "dm.h"
#include "food_browser.h"
#include "food_choose_form.h"
#include "foodbase_window.h"
#include "keyword_chooser.h"
#include "search_grid.h"

#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

namespace yb {

namespace {

void shoot(QWidget* w, const QString& dir, const char* name) {
    w->show();
    QEventLoop loop;
    // Shows the window and waits 300 ms in a local event loop, so the search results are painted
    // before the grab.
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    w->grab().save(QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

} // namespace

void shoot_reference_data(TDM1& dm, const QString& dir) {
    {
        // 鸡蛋 typed: the eggs first, 龙须面（鸡蛋） among the later matches.
        Tfood_choose_form w(dm, QString(), QString(), QStringLiteral("50"), 0);
        w.browser()->search_field()->setText(QStringLiteral("鸡蛋"));
        shoot(&w, dir, "food_picker_ranked");
        w.browser()->search_field()->setText(QStringLiteral("盐"));
        shoot(&w, dir, "food_picker_alias");
    }
    {
        // The seasonings: salt and white vinegar lack values and are marked.
        Tfoodbase w(dm);
        // Looks under the second top-level item for the seasonings category. Each match becomes
        // the current item, so if more than one matches, the last one wins.
        QTreeWidgetItem* national = w.browser()->tree()->topLevelItem(1);
        for (int i = 0; i < national->childCount(); ++i)
            if (national->child(i)->text(0) == QStringLiteral("调味品类"))
                w.browser()->tree()->setCurrentItem(national->child(i));
        shoot(&w, dir, "food_list_seasonings");
        w.browser()->search_field()->setText(QStringLiteral("西瓜"));
        shoot(&w, dir, "food_list_flagged_last");
    }
    {
        Tfood_one_mat w(dm, Tfood_one_mat::Mode::Management);
        w.select_dish(27); // 番茄炒蛋
        shoot(&w, dir, "dish_library_starter");
    }
    {
        TEATCAT w(dm, QStringLiteral("午餐,主食,面食"));
        shoot(&w, dir, "dish_keywords_starter");
    }
}

} // namespace yb
