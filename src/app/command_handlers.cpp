#include "command_handlers.h"

#include "dm.h"
#include "dris_list_window.h"
#include "headcount.h"
#include "headcount_windows.h"
#include "login_dialog.h"
#include "mainform.h"
#include "menu_list_window.h"
#include "report_engine.h"
#include "report_preview.h"
#include "service_client.h"
#include "settings_window.h"
#include "week_dialog.h"

namespace yb {

namespace {

// What the menu windows use of the rest of the program.
MenuServices menu_services(Tmainform& w) {
    MenuServices s;
    s.start_menu_task = [&w](int tag) { w.start_menu_task(tag); };
    s.print_report = [](const QString& file, const QString& params) {
        printreport(report_template_path(file), params);
    };
    return s;
}

} // namespace

void install_command_handlers(Tmainform& w, TDM1& dm) {
    w.run_login = [&w, &dm] { return run_login(dm, &w); };
    w.log_out = [&dm] { login_out(dm); };

    w.set_handler(QStringLiteral("food_des"), [&w, &dm] {
        Tfood_paper_list list(dm, menu_services(w), Tfood_paper_list::Mode::Design, &w);
        list.exec();
    });
    w.set_handler(QStringLiteral("view_food_papers"), [&w, &dm] {
        Tfood_paper_list list(dm, menu_services(w), Tfood_paper_list::Mode::View, &w);
        list.exec();
    });
    w.dining_steps.choose_week = [&w] { return TForm3::run(&w); };
    w.dining_steps.has_headcount_before = [&dm](const QDate& d) { return has_headcount_before(dm, d); };

    w.set_handler(QStringLiteral("base_config"), [&w, &dm] {
        open_school_settings(dm, &w);
        w.refresh_status();
    });
    w.set_handler(QStringLiteral("school_boys"),
                  [&w, &dm] { open_headcount_list(dm, HeadcountList::Mode::Manage, &w); });
    w.set_handler(QStringLiteral("view_shcool_boys"),
                  [&w, &dm] { open_headcount_list(dm, HeadcountList::Mode::View, &w); });
    w.set_handler(QStringLiteral("view_dris"), [&w, &dm] { open_dris_list(dm, &w); });
}

} // namespace yb
