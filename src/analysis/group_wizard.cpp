/*
 * Drives the group dining wizard: a stack of entry pages that lead to an analysis page, where
 * next() and back() pick the route from the record's method. Both constructors build every page
 * first. The entry constructor then opens or creates the week's record and shows attendance; the
 * results constructor reads a record by number and goes straight to the analysis with no way back.
 * m_record is the state every step shares: it stays empty when opening failed, which makes
 * opened() false and next() and back() do nothing, and it is re-read after steps that change the
 * record row. Each move from an entry page first saves it and stays put when saving fails.
 */
#include "group_wizard.h"

#include "analysis_results_view.h"
#include "buttons.h"
#include "dining_list_window.h"
#include "dm.h"
#include "group_wizard_pages.h"
#include "prompt.h"
#include "record_grid.h"
#include "report_list.h"
#include "week_report_upload.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace yb {

// On failure the reason is shown and m_record stays empty, so the caller must test opened() before
// exec().
TForm8::TForm8(TDM1& dm, AnalysisServices services, const WeekAndMethod& week, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_services(std::move(services)) {
    build();
    const GroupRecordOpening o = open_group_record(m_dm, week.monday, week.method);
    if (!o.record) {
        prompt().message(o.message);
        return;
    }
    m_record = o.record;
    m_attendance->load(*m_record);
    show_page(attendance);
}

TForm8::TForm8(TDM1& dm, AnalysisServices services, int desid, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_services(std::move(services))
    , m_results_only(true) {
    build();
    Sql sql = m_dm.sql();
    m_record = group_record_by_desid(sql, desid);
    if (!m_record) {
        prompt().message(QStringLiteral("没有可以察看的记录"));
        return;
    }
    // Goes straight to the results page; with m_results_only set, back is hidden and does nothing
    // there.
    run_analysis();
}

TForm8::~TForm8() = default;

void TForm8::build() {
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("全部在园学生营养分析"));
    resize(1120, 780);
    m_pages = new QStackedWidget(this);
    m_attendance = new AttendancePage(m_dm);
    m_menu = new MenuPage(m_dm);
    m_leftovers = new LeftoversPage(m_dm);
    m_bookkeeping = new BookkeepingPage(m_dm, m_services);
    m_results_page = new QWidget;
    m_results_page->setObjectName(QStringLiteral("results_page"));
    m_results = new AnalysisResultsView(m_results_page);
    // The cost view's exports go to the export folder under the program folder.
    m_results->cost()->export_dir = m_dm.program_folder + QStringLiteral("export");
    m_reports = new QComboBox(m_results_page);
    m_reports->setObjectName(QStringLiteral("reports"));
    m_reports->setMinimumWidth(240);
    auto* rl = new QVBoxLayout(m_results_page);
    rl->addWidget(m_results, 1);
    auto* report_row = new QHBoxLayout;
    report_row->addWidget(new QLabel(QStringLiteral("报表"), m_results_page));
    report_row->addWidget(m_reports);
    m_view = make_button(this, m_results_page, QStringLiteral("察看"), QStringLiteral("view_report"),
                         &TForm8::view_report);
    report_row->addWidget(m_view);
    report_row->addStretch(1);
    rl->addLayout(report_row);
    // Pages are added in the Page enum's order, so each enum value is also its stack index, which
    // page() and show_page() rely on.
    for (QWidget* p :
         {static_cast<QWidget*>(m_attendance), static_cast<QWidget*>(m_menu),
          static_cast<QWidget*>(m_leftovers), static_cast<QWidget*>(m_bookkeeping), m_results_page})
        m_pages->addWidget(p);

    m_back = make_button(this, this, QStringLiteral("< &B上一步"), QStringLiteral("back"), &TForm8::back);
    m_next = make_button(this, this, QStringLiteral("&N下一步"), QStringLiteral("next"), &TForm8::next);
    m_cancel = make_button(this, this, QStringLiteral("取消&C"), QStringLiteral("cancel"), &QDialog::reject);
    // Both end the dialog; open_group_wizard does not look at which one was used and re-reads the
    // record either way.
    m_close = make_button(this, this, QStringLiteral("关闭"), QStringLiteral("close"), &QDialog::accept);
    m_next->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {m_back, m_next, m_cancel, m_close})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
}

TForm8::Page TForm8::page() const {
    return Page(m_pages->currentIndex());
}

void TForm8::show_page(Page p) {
    m_pages->setCurrentIndex(p);
    const bool results_mode = p == results;
    m_back->setText(results_mode ? QStringLiteral("<&B上一步") : QStringLiteral("< &B上一步"));
    // Back is hidden on the first page (attendance) and, on the results page, only when the wizard
    // was opened by record number.
    m_back->setVisible(results_mode ? !m_results_only : p != attendance);
    m_next->setVisible(!results_mode);
    m_cancel->setVisible(!results_mode);
    m_close->setVisible(results_mode);
}

// A failed re-read keeps the previous copy, so m_record is never emptied once the record was
// opened.
void TForm8::refresh_record() {
    Sql sql = m_dm.sql();
    if (const auto r = group_record_by_desid(sql, m_record->desid))
        m_record = r;
}

void TForm8::next() {
    if (!m_record)
        return;
    Sql sql = m_dm.sql();
    switch (page()) {
    case attendance:
        if (!m_attendance->save())
            return;
        // Person-days are recomputed after every attendance save so that the analysis sees the
        // current absences.
        if (!update_group_persons(sql, m_record->sdate)) {
            prompt().message(QStringLiteral("保存失败: ") + sql.error());
            return;
        }
        // Weighing records go on to the menu, bookkeeping records straight to their sheet.
        if (m_record->weighing()) {
            m_menu->load(*m_record);
            show_page(menu);
        } else {
            m_bookkeeping->load(*m_record);
            show_page(bookkeeping);
        }
        return;
    case menu: {
        const std::optional<int> sid = m_menu->checked_choice();
        if (!sid)
            return;
        // This also links the menu to the record, so refresh_record fetches the new food_paper_id
        // and drisid before the leftovers page and later the menu page read the record.
        const WriteResult w = generate_day_foods(sql, *sid, m_record->desid, m_record->sdate);
        if (!w.ok) {
            prompt().message(w.message);
            return;
        }
        refresh_record();
        m_leftovers->load(*m_record);
        show_page(leftovers);
        return;
    }
    case leftovers:
        // The analysis runs only once the entries are saved; a failed save keeps the page open.
        if (m_leftovers->save())
            run_analysis();
        return;
    case bookkeeping:
        if (m_bookkeeping->save())
            run_analysis();
        return;
    case results:
        return;
    }
}

void TForm8::back() {
    if (!m_record)
        return;
    switch (page()) {
    case attendance:
        return;
    case menu:
        m_attendance->load(*m_record);
        show_page(attendance);
        return;
    case leftovers:
        // Going back also saves, so the edits made on this page are kept.
        if (!m_leftovers->save())
            return;
        m_menu->load(*m_record);
        show_page(menu);
        return;
    case bookkeeping:
        if (!m_bookkeeping->save())
            return;
        // Bookkeeping records have no menu or leftovers pages, so back returns straight to
        // attendance.
        m_attendance->load(*m_record);
        show_page(attendance);
        return;
    case results:
        if (m_results_only)
            return;
        // Clearing the analysis keeps analysis() from showing results for entries that may now
        // change.
        m_results->clear();
        m_analysis.reset();
        if (m_record->weighing()) {
            m_leftovers->load(*m_record);
            show_page(leftovers);
        } else {
            m_bookkeeping->load(*m_record);
            show_page(bookkeeping);
        }
        return;
    }
}

void TForm8::run_analysis() {
    Sql sql = m_dm.sql();
    // Re-read first so the analysis, the report category and later view_report all use the record
    // as it now stands.
    refresh_record();
    m_analysis = run_group_analysis(sql, m_record->desid);
    m_reports->clear();
    m_reports->addItems(list_reports(sql, group_report_category(*m_record)));
    if (m_reports->count() > 0)
        m_reports->setCurrentIndex(0);
    if (!m_analysis || !m_analysis->ok()) {
        // The analysis's own message when it ran and failed; the database error when no analysis
        // came back.
        m_results->clear(m_analysis ? m_analysis->message : sql.error());
        m_results->show_cost(nullptr);
    } else {
        m_results->show_judgement(m_analysis->judgement);
        m_results->show_cost(m_analysis->cost ? &*m_analysis->cost : nullptr);
    }
    m_results->setCurrentIndex(0);
    show_page(results);
}

void TForm8::view_report() {
    // Guards against a record without a valid number before any report is opened.
    if (!m_record || m_record->desid <= 0) {
        prompt().message(QStringLiteral("没有可以察看的记录"));
        return;
    }
    view_dining_report(m_dm, m_services, m_reports->currentText(), group_report_category(*m_record),
                       group_report_params(*m_record));
}

std::optional<int> open_group_wizard(TDM1& dm, const AnalysisServices& services, const WeekAndMethod& week,
                                     QWidget* parent) {
    TForm8 w(dm, services, week, parent);
    if (!w.opened())
        return std::nullopt;
    w.exec();
    Sql sql = dm.sql();
    const auto r = group_record_by_desid(sql, w.record()->desid);
    // The record is re-read after the dialog closed; a failed read gives 0, the same as a record
    // without a menu.
    return r ? r->food_paper_id : 0;
}

void show_group_analysis(TDM1& dm, const AnalysisServices& services, int desid, QWidget* parent) {
    TForm8 w(dm, services, desid, parent);
    if (w.opened())
        w.exec();
}

} // namespace yb
