/*
 * Binds the main window's command names to the windows and dialogs that serve them through
 * Tmainform::set_handler, and fills the login, logout and dining-step callbacks. Small service
 * bundles (menu, maintenance, sharing, analysis) give each window just the callbacks it needs from
 * the window and session, and they are built anew each time a command runs. The analysis and
 * service handlers are installed from here too, so this one call sets up those commands along with
 * its own.
 */
#include "command_handlers.h"

#include "analysis_handlers.h"
#include "children_window.h"
#include "class_list_window.h"
#include "dm.h"
#include "dris_list_window.h"
#include "event_windows.h"
#include "exam_manager_window.h"
#include "food_pickers.h"
#include "food_windows.h"
#include "headcount.h"
#include "headcount_windows.h"
#include "keyword_chooser.h"
#include "leavers_window.h"
#include "login_dialog.h"
#include "mainform.h"
#include "maintenance_commands.h"
#include "menu_file_dialog.h"
#include "menu_list_window.h"
#include "report_engine.h"
#include "report_preview.h"
#include "service_client.h"
#include "service_handlers.h"
#include "settings_window.h"
#include "sharing_windows.h"
#include "template_list_window.h"
#include "week_dialog.h"

namespace yb {

namespace {

// Declared ahead because run_template_list and menu_services call each other: the template list
// needs the menu services, and their pick_template opens a template list.
MenuServices menu_services(Tmainform& w, TDM1& dm);

// The template list; it reloads when the main window reports the end of a menu task.
int run_template_list(Tmainform& w, TDM1& dm, Tfood_paper_lists::Mode mode, QWidget* parent) {
    // The list runs modally, and the connection lives only as long as the list, so a menu task
    // ending while the list is open reloads it.
    Tfood_paper_lists list(dm, menu_services(w, dm), mode, parent);
    QObject::connect(&w, &Tmainform::menu_task_finished, &list, &Tfood_paper_lists::menu_task_finished);
    list.exec();
    // Returns what the list reports as chosen after it closes; Select mode's pick_template passes
    // this on.
    return list.chosen();
}

// What the menu windows use of the rest of the program.
MenuServices menu_services(Tmainform& w, TDM1& dm) {
    MenuServices s;
    s.pick_template = [&w, &dm](QWidget* parent) {
        return run_template_list(w, dm, Tfood_paper_lists::Mode::Select, parent);
    };
    s.export_menu_file = [&dm](QWidget* parent, int sid) { export_menu_file_dialog(dm, parent, sid); };
    s.pick_dish = [&dm](QWidget* parent) { return choose_dish(dm, parent); };
    s.pick_food = [&dm](QWidget* parent, const QString& id, const QString& name, const QString& weight,
                        int mode) { return choose_food(dm, parent, id, name, weight, mode); };
    // start_menu_task is set only when the window has a menu task; otherwise it stays empty.
    if (w.menu_task)
        s.start_menu_task = [&w](int tag) { w.start_menu_task(tag); };
    s.print_report = [](const QString& file, const QString& params) {
        printreport(report_template_path(file), params);
    };
    return s;
}

// What backup and restore use of the main window. The workers it will own are waited for
// and held by `hold_background` as well once they exist.
MaintenanceServices maintenance_services(Tmainform& w) {
    MaintenanceServices s;
    s.service = w.service();
    s.set_message = [&w](const QString& text) { w.set_message(text); };
    // Holding stops the status timer so no status refresh runs during a backup or restore;
    // releasing starts it again.
    s.hold_background = [&w](bool hold) { hold ? w.status_timer().stop() : w.status_timer().start(); };
    // The status is refreshed after a restore, since the data it shows may have changed.
    s.after_restore = [&w] { w.refresh_status(); };
    return s;
}

} // namespace

void install_command_handlers(Tmainform& w, TDM1& dm) {
    // Login and logout are stored as callbacks that the window calls itself.
    w.run_login = [&w, &dm] { return run_login(dm, &w); };
    w.log_out = [&w, &dm] { login_out(*w.service(), dm); };

    w.set_handler(QStringLiteral("food_des"), [&w, &dm] {
        Tfood_paper_list list(dm, menu_services(w, dm), Tfood_paper_list::Mode::Design, &w);
        list.exec();
    });
    w.set_handler(QStringLiteral("view_food_papers"), [&w, &dm] {
        Tfood_paper_list list(dm, menu_services(w, dm), Tfood_paper_list::Mode::View, &w);
        list.exec();
    });
    // Manage mode; the returned choice is ignored here.
    w.set_handler(QStringLiteral("Action2"),
                  [&w, &dm] { run_template_list(w, dm, Tfood_paper_lists::Mode::Manage, &w); });
    w.dining_steps.choose_week = [&w] { return TForm3::run(&w); };
    w.dining_steps.has_headcount_before = [&dm](const QDate& d) { return has_headcount_before(dm, d); };

    w.set_handler(QStringLiteral("base_config"), [&w, &dm] {
        open_school_settings(dm, w.service(), &w);
        // The status is refreshed once the settings window closes, so changed school settings show
        // at once.
        w.refresh_status();
    });
    w.set_handler(QStringLiteral("school_boys"),
                  [&w, &dm] { open_headcount_list(dm, HeadcountList::Mode::Manage, &w); });
    w.set_handler(QStringLiteral("view_shcool_boys"),
                  [&w, &dm] { open_headcount_list(dm, HeadcountList::Mode::View, &w); });
    w.set_handler(QStringLiteral("school_child"),
                  [&w, &dm] { open_child_registry(dm, ChildRegistry::Mode::manage, &w); });
    w.set_handler(QStringLiteral("view_school_class"),
                  [&w, &dm] { open_child_registry(dm, ChildRegistry::Mode::class_view, &w); });
    w.set_handler(QStringLiteral("leave_child"), [&w, &dm] { open_leavers(dm, &w); });
    w.set_handler(QStringLiteral("class_periord"), [&w, &dm] { open_class_list(dm, &w); });
    w.set_handler(QStringLiteral("exam_manager"), [&w, &dm] { open_exam_manager(dm, &w); });
    // This list gets only the headcount viewer; the other AnalysisServices callbacks stay empty.
    w.set_handler(QStringLiteral("view_dris"), [&w, &dm] {
        AnalysisServices services;
        services.show_headcount = [&dm](QWidget* parent, const QString& date) {
            show_headcount(dm, date, parent);
        };
        open_dris_list(dm, services, &w);
    });

    w.set_handler(QStringLiteral("view_food_mat"), [&w, &dm] { open_food_list(dm, &w); });
    w.set_handler(QStringLiteral("Action1"),
                  [&w, &dm] { open_priced_foods(dm, &w, [&w] { w.start_synchronisation(0); }); });
    w.set_handler(QStringLiteral("food_detials"), [&w, &dm] { open_dish_library(dm, &w); });
    // The analysis command names do not clash with the ones set here.
    install_analysis_handlers(w, dm);
    w.set_handler(QStringLiteral("view_food_detials"), [&w, &dm] { open_dish_list(dm, &w); });
    w.set_handler(QStringLiteral("exam_event"), [&w, &dm] { open_event_register(dm, w.service(), &w); });
    w.set_handler(QStringLiteral("db_backup"), [&w, &dm] { db_backup(dm, maintenance_services(w), &w); });
    w.set_handler(QStringLiteral("db_restore"), [&w, &dm] { db_restore(dm, maintenance_services(w), &w); });
    install_service_handlers(w, dm);

    // Sharing menus and dishes with the platform.
    const auto sharing = [&w, &dm] {
        SharingServices s;
        s.service = w.service();
        s.print_report = [](const QString& file, const QString& params) {
            printreport(report_template_path(file), params);
        };
        s.choose_keywords = [&dm](QWidget* parent, const QString& text) -> std::optional<QString> {
            TEATCAT chooser(dm, text, parent);
            // Gives the chosen keywords only when the chooser is accepted; cancelling yields
            // nullopt.
            return chooser.exec() == QDialog::Accepted ? chooser.result() : std::nullopt;
        };
        return s;
    };
    w.set_handler(QStringLiteral("menu_upload"), [&w, &dm, sharing] { open_menu_upload(dm, sharing(), &w); });
    w.set_handler(QStringLiteral("dish_upload"), [&w, &dm, sharing] { open_dish_upload(dm, sharing(), &w); });
    w.set_handler(QStringLiteral("dish_recommend"),
                  [&w, &dm, sharing] { open_recommended_dishes(dm, sharing(), &w); });
}

} // namespace yb
