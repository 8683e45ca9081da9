/*
 * Takes the sharing screenshots against a ServiceDouble started here, so the sharing windows talk
 * to a local platform double. It marks menu sid as finished and builds one ServiceClient from the
 * double's base URL and token offset. It hands that client to the menu-upload, dish-upload and
 * recommended-dish windows in turn. Each window lives in its own block, so it is destroyed before
 * the next is built.
 */
#include "sharing_shots.h"

#include "dish_pick_list.h"
#include "dish_upload_window.h"
#include "dm.h"
#include "menu_upload_window.h"
#include "recommended_dish_window.h"
#include "record_grid.h"
#include "sample_data.h"
#include "service_client.h"
#include "service_double.h"
#include "shot_helpers.h"

#include <QDateEdit>
#include <QDir>
#include <QTabWidget>
#include <QTableWidget>

namespace yb {

namespace {

// Shows the widget before settling so its layout and delayed loads run, then grabs only that
// widget to name.png in dir.
void shoot(QWidget* w, const QString& dir, const QString& name) {
    w->show();
    settle();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

void shoot_sharing(TDM1& dm, int sid, const QString& dir) {
    ServiceDouble platform;
    // Without a listening double, no sharing picture is taken at all.
    if (!platform.start()) {
        qWarning("service double: cannot listen");
        return;
    }
    Sql sql = dm.sql();
    sample_run(sql, QStringLiteral("update food_cookbook_main set isok='是' where sid=:A"),
               {{QStringLiteral("A"), sid}});
    SharingServices services;
    // The client gets the double's token offset, so the tokens it posts, minus that offset, match
    // the ones the double issued.
    services.service = std::make_shared<ServiceClient>(platform.base_url(), platform.token_offset());
    {
        MenuUploadWindow w(dm, services);
        w.from_field()->setDate(QDate(2024, 1, 1));
        w.query_menus();
        shoot(&w, dir, QStringLiteral("sharing_menu_list"));
        w.menu_grid()->select_row(0);
        w.prepare();
        shoot(&w, dir, QStringLiteral("sharing_menu_publish"));
        w.tabs()->setCurrentIndex(2);
        shoot(&w, dir, QStringLiteral("sharing_menu_templates"));
    }
    {
        DishUploadWindow w(dm, services);
        // Two rows are ticked only when there are at least two, so a smaller sample leaves the
        // list unticked.
        if (w.local_list()->row_count() > 1) {
            w.local_list()->set_ticked(0, true);
            w.local_list()->set_ticked(1, true);
        }
        shoot(&w, dir, QStringLiteral("sharing_dish_upload"));
        w.refresh_cache();
        w.findChild<QTabWidget*>()->setCurrentIndex(1);
        w.platform_list()->set_ticked(2, true);
        shoot(&w, dir, QStringLiteral("sharing_dish_platform"));
    }
    {
        RecommendedDishWindow w(dm, services);
        w.refresh();
        w.dish_list()->grid()->setCurrentCell(1, 0);
        shoot(&w, dir, QStringLiteral("sharing_recommended"));
    }
    platform.stop();
}

} // namespace yb
