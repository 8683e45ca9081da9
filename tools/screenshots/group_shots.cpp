// Screenshots of the group dining windows and the PDF files of their reports.
#include "group_shots.h"

#include "analysis_results_view.h"
#include "dm.h"
#include "group_list_window.h"
#include "group_record.h"
#include "group_wizard.h"
#include "group_wizard_pages.h"
#include "sample_data.h"
#include "shot_helpers.h"
#include "week_report_upload.h"

#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>

namespace yb {

namespace {

// The report category and parameters both come from the group record, and every file name starts
// with `prefix`.
void export_reports(TDM1& dm, const QString& dir, const GroupRecord& r, const QString& prefix) {
    export_dining_reports(dm, dir, group_report_category(r), group_report_params(r), prefix);
}

} // namespace

// Runs a weighing week starting `monday`, then a bookkeeping week seven days later, then the list
// of analyses. The week's menu `sid` is marked approved first.
void shoot_group(TDM1& dm, const QString& dir, int sid, const QDate& monday) {
    Sql sql = dm.sql();
    sample_run(sql, QStringLiteral("update food_cookbook_main set isok='是' where sid=:A"),
               {{QStringLiteral("A"), sid}});
    // The school configuration is rewritten, and refresh_session_settings() makes the open session
    // read the new values before any window opens.
    sample_run(sql, QStringLiteral("update school_config set m1='1', m0='1', n1='1', n0='1', d1='0', d0='0',"
                                   " m1rate=30, m0rate=10, n1rate=40, n0rate=20, engstand=100"));
    dm.refresh_session_settings();
    AnalysisServices services;
    {
        // If the weighing wizard cannot open, the function returns and the bookkeeping week and
        // list shots are skipped too.
        TForm8 w(dm, services, {monday, QStringLiteral("称重法")});
        if (!w.opened())
            return;
        w.resize(1180, 800);
        w.show();
        // The attendance row is changed after the window is shown, so the page is reloaded from
        // the record to show the new numbers.
        sample_run(sql, QStringLiteral("update food_age_attend set n1=2, m1=3 where sdate=:A and age=4"),
                   {{QStringLiteral("A"), monday}});
        w.attendance_page()->load(*w.record());
        save_settled(&w, dir, QStringLiteral("group_1_attendance"));
        // Each next() moves the wizard one page on. The menu is chosen on the menu page before its
        // shot.
        w.next();
        choose_menu(w.menu_page(), sid, monday);
        save_settled(&w, dir, QStringLiteral("group_2_menu"));
        w.next();
        // What a kitchen leaves over: about a tenth of each dish.
        sample_run(sql,
                   QStringLiteral("update food_day_used_and_left set lefts=ROUND(tta*0.1, 2) where sdate=:A"),
                   {{QStringLiteral("A"), monday}});
        w.leftovers_page()->load(*w.record());
        save_settled(&w, dir, QStringLiteral("group_3_leftovers_day"));
        // Both leftover sheets are captured, then the first is made current again before moving
        // on.
        w.leftovers_page()->sheets()->setCurrentIndex(1);
        save_settled(&w, dir, QStringLiteral("group_3_leftovers_week"));
        w.leftovers_page()->sheets()->setCurrentIndex(0);
        w.next();
        // One shot per results tab, numbered from 1.
        for (int t = 0; t < w.results_view()->count(); ++t) {
            w.results_view()->setCurrentIndex(t);
            save_settled(&w, dir, QStringLiteral("group_5_results_%1").arg(t + 1));
        }
        if (w.record())
            export_reports(dm, dir, *w.record(), QStringLiteral("group_report_"));
    }
    {
        const QDate next = monday.addDays(7);
        // The second week uses the bookkeeping method, and a single next() reaches its entry page.
        // The record is copied for the inserts below.
        TForm8 w(dm, services, {next, QStringLiteral("记账法")});
        if (!w.opened())
            return;
        w.resize(1180, 800);
        w.show();
        w.next();
        const GroupRecord r = *w.record();
        // Two foods are added by code with their names looked up. Leftovers are set only when the
        // add succeeds, and they target that row through LAST_INSERT_ID() on the same connection.
        for (const auto& [fbh, tta, lefts] :
             {std::tuple{"011111", "12.5", "0.8"}, std::tuple{"022222", "30", "1.5"}}) {
            const QString name = sql.value(QStringLiteral("select FOODNAME from food_nutr where FOODID=:A"),
                                           {{QStringLiteral("A"), QString::fromUtf8(fbh)}})
                                     .toString();
            if (add_bookkeeping(sql, r, QString::fromUtf8(fbh), name, QString::fromUtf8(tta)))
                sample_run(sql,
                           QStringLiteral(
                               "update food_day_used_and_left_v1 set lefts=:A where idx=LAST_INSERT_ID()"),
                           {{QStringLiteral("A"), QString::fromUtf8(lefts)}});
        }
        // A few more foods of the week's menu, cooked in larger amounts.
        sample_run(
            sql,
            QStringLiteral(
                "insert into food_day_used_and_left_v1 (sdate, fbh, ffn, tta, lefts, remark, desid)"
                " select :A, fbh, MIN(ffn), ROUND(SUM(tta), 1), ROUND(SUM(tta)*0.05, 1), '', :B"
                " from food_day_used_and_left where sdate=:C group by fbh order by fbh limit 12"),
            {{QStringLiteral("A"), next}, {QStringLiteral("B"), r.desid}, {QStringLiteral("C"), monday}});
        // The page is reloaded so the shot shows the rows inserted above.
        w.bookkeeping_page()->load(r);
        save_settled(&w, dir, QStringLiteral("group_4_bookkeeping"));
        w.next();
        save_settled(&w, dir, QStringLiteral("group_6_bookkeeping_results"));
        export_reports(dm, dir, r, QStringLiteral("group_bookkeeping_report_"));
    }
    {
        Tana_full_list_frm w(dm, services);
        // If the year of `monday` is not listed, findText gives -1 and the combo is left with no
        // selection.
        auto* years = w.findChild<QComboBox*>(QStringLiteral("years"));
        years->setCurrentIndex(years->findText(QString::number(monday.year())));
        w.show();
        save_settled(&w, dir, QStringLiteral("group_list"));
    }
}

} // namespace yb
