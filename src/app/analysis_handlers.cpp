/*
 * Wires the dining-record and analysis commands of the main window. install_analysis_handlers
 * registers the report data sources, fills the dining steps' callbacks (record existence, opening
 * the group and individual wizards) and binds four command names to the person and group lists.
 * Each window gets a freshly built AnalysisServices bundle that reaches back to the main window
 * and session for headcounts, food and child pickers, report printing and new records.
 */
#include "analysis_handlers.h"

#include "analysis_report_source.h"
#include "analysis_services.h"
#include "child_picker.h"
#include "dm.h"
#include "food_pickers.h"
#include "group_list_window.h"
#include "group_wizard.h"
#include "headcount_windows.h"
#include "mainform.h"
#include "person_list_window.h"
#include "person_wizard.h"
#include "report_engine.h"
#include "report_preview.h"

namespace yb {

namespace {

// The lambdas capture w and dm by reference, so the bundle must not outlive the main window or the
// session.
AnalysisServices analysis_services(Tmainform& w, TDM1& dm) {
    AnalysisServices s;
    s.show_headcount = [&dm](QWidget* parent, const QString& date) { show_headcount(dm, date, parent); };
    s.pick_food = [&dm](QWidget* parent, int unit_mode) {
        return choose_food(dm, parent, QString(), QString(), QString(), unit_mode);
    };
    s.print_report = [](const QString& file, const QString& params) {
        printreport(report_template_path(file), params);
    };
    s.new_group_record = [&w](QWidget*) { ana_a_one(w.dining_steps); };
    s.new_person_record = [&w](QWidget*) { ANA_P_ONE(w.dining_steps); };
    // A cancelled pick gives nullopt; otherwise only the picked child's name, birth and sex are
    // passed on.
    s.pick_child = [&dm](QWidget* parent) -> std::optional<ChildData> {
        const std::optional<PickedChild> c = pick_child(dm, QString(), QString(), parent);
        if (!c)
            return std::nullopt;
        return ChildData{c->Cname, c->birth, c->sex};
    };
    s.service = w.service();
    return s;
}

} // namespace

void install_analysis_handlers(Tmainform& w, TDM1& dm) {
    register_analysis_report_sources();
    // Opens a fresh Sql on the session for each check.
    w.dining_steps.group_record_exists = [&dm](const QDate& monday) {
        Sql sql = dm.sql();
        return group_record_exists(sql, monday);
    };
    w.dining_steps.open_group_record = [&w, &dm](const WeekAndMethod& week) {
        (void)open_group_wizard(dm, analysis_services(w, dm), week, &w);
    };
    w.dining_steps.open_individual_record = [&w, &dm](const WeekAndMethod& week) {
        IndividualWizardStart s;
        s.method = week.method;
        s.monday = week.monday;
        (void)open_individual_wizard(dm, analysis_services(w, dm), s, &w);
    };
    // Both commands open the same person list; the bool tells them apart (false for ANA_P_LIST,
    // true for view_food_ana_p).
    w.set_handler(QStringLiteral("ANA_P_LIST"),
                  [&w, &dm] { open_person_list(dm, analysis_services(w, dm), false, &w); });
    w.set_handler(QStringLiteral("view_food_ana_p"),
                  [&w, &dm] { open_person_list(dm, analysis_services(w, dm), true, &w); });
    // Both command names open the same group list.
    for (const char* name : {"ana_a_list", "view_food_ana_a"})
        w.set_handler(QLatin1String(name), [&w, &dm] { open_group_list(dm, analysis_services(w, dm), &w); });
}

} // namespace yb
