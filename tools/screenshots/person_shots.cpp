// Screenshots of the individual dining windows and the PDF files of their reports.
#include "person_shots.h"

#include "analysis_results_view.h"
#include "dm.h"
#include "group_wizard_pages.h"
#include "person_analysis.h"
#include "person_list_window.h"
#include "person_wizard.h"
#include "sample_data.h"
#include "shot_helpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>

namespace yb {

namespace {

// Looks up the dining record for desid; without one no PDF is written. Otherwise it exports the
// category and parameters taken from the record, with prefix at the start of each file name.
void export_reports(TDM1& dm, const QString& dir, int desid, const QString& prefix) {
    Sql sql = dm.sql();
    const std::optional<PersonRecord> r = person_record_by_desid(sql, desid);
    if (!r)
        return;
    export_dining_reports(dm, dir, person_report_category(*r), person_report_params(*r), prefix);
}

} // namespace

void shoot_person(TDM1& dm, const QString& dir, int sid, const QDate& monday) {
    Sql sql = dm.sql();
    AnalysisServices services;
    // The first wizard sets this; the second wizard copies that week's food rows from it.
    int desid = 0;
    {
        IndividualWizardStart start;
        start.method = QStringLiteral("称重法");
        start.monday = monday;
        TForm9 w(dm, services, start);
        w.resize(1180, 800);
        w.show();
        w.name_edit()->setText(QStringLiteral("王小明"));
        w.birth_edit()->setDate(QDate(2020, 3, 15));
        save_settled(&w, dir, QStringLiteral("person_1_child"));
        w.next();
        choose_menu(w.menu_page(), sid, monday);
        save_settled(&w, dir, QStringLiteral("person_2_menu"));
        w.next();
        // The record number is read after the menu page is passed, and the database edits below
        // use it.
        desid = w.desid();
        // Missed lunch on Wednesday.
        sample_run(sql, QStringLiteral("update food_person_attend set n1=1 where desid=:A and sat=3"),
                   {{QStringLiteral("A"), desid}});
        // Going back and forward again makes the page show the row just changed in the database.
        w.back();
        w.next();
        save_settled(&w, dir, QStringLiteral("person_3_attendance"));
        w.next();
        // What a child leaves: about a fifth of each portion.
        sample_run(
            sql,
            QStringLiteral("update food_person_used_and_left set lefts=ROUND(tta*0.2, 4) where desID=:A"),
            {{QStringLiteral("A"), desid}});
        w.back();
        w.next();
        save_settled(&w, dir, QStringLiteral("person_4_leftovers_day"));
        // The week sheet is grabbed, then the day sheet is selected again before the wizard moves
        // on.
        w.sheets()->setCurrentIndex(1);
        save_settled(&w, dir, QStringLiteral("person_4_leftovers_week"));
        w.sheets()->setCurrentIndex(0);
        w.next();
        // Hidden result tabs are skipped, but the file number stays t+1. If tab 2 is hidden,
        // person_5_results_2 is simply not written.
        for (int t = 0; t < w.results_view()->count(); ++t) {
            if (!w.results_view()->isTabVisible(t))
                continue;
            w.results_view()->setCurrentIndex(t);
            save_settled(&w, dir, QStringLiteral("person_5_results_%1").arg(t + 1));
        }
        w.accept();
        export_reports(dm, dir, desid, QStringLiteral("person_report_"));
    }
    {
        IndividualWizardStart start;
        start.method = QStringLiteral("记账法");
        // The bookkeeping week is the week after the weighing week.
        start.monday = monday.addDays(7);
        TForm9 w(dm, services, start);
        w.resize(1180, 800);
        w.show();
        w.name_edit()->setText(QStringLiteral("李小红"));
        w.birth_edit()->setDate(QDate(2019, 6, 1));
        w.sex_box()->setCurrentIndex(0);
        w.next();
        w.next();
        const int book = w.desid();
        // Copies the weighing week's foods into the bookkeeping record: one row per fbh, up to 12
        // rows ordered by fbh. tta is the summed amount rounded to 2 places and lefts is a tenth
        // of it. A food whose rows add up to 300 gets tta 300 and lefts 30.
        sample_run(sql,
                   QStringLiteral(
                       "insert into food_person_used_and_left_v1 (desID, fbh, ffn, tta, lefts, remark)"
                       " select :A, fbh, MIN(ffn), ROUND(SUM(tta), 2), ROUND(SUM(tta)*0.1, 2), ''"
                       " from food_person_used_and_left where desID=:B group by fbh order by fbh limit 12"),
                   {{QStringLiteral("A"), book}, {QStringLiteral("B"), desid}});
        w.back();
        w.next();
        save_settled(&w, dir, QStringLiteral("person_6_bookkeeping"));
        w.next();
        save_settled(&w, dir, QStringLiteral("person_6_bookkeeping_results"));
        w.accept();
        export_reports(dm, dir, book, QStringLiteral("person_bookkeeping_report_"));
    }
    {
        // The list is built once with false (person_list) and once with true (person_list_view).
        TForm12 w(dm, services, false);
        w.show();
        save_settled(&w, dir, QStringLiteral("person_list"));
    }
    {
        TForm12 w(dm, services, true);
        w.show();
        save_settled(&w, dir, QStringLiteral("person_list_view"));
    }
}

} // namespace yb
