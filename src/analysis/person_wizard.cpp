/*
 * Walks one child's analysis week through a stack of pages: the child's details, the menu
 * (weighing method only), attendance, then either per-day leftovers (weighing) or bookkeeping
 * rows, and finally the results with their reports. next() and back() switch on the current page,
 * save that page's rows before leaving it, and pick the following page by whether the draft's
 * method equals k_weighing. The shared m_draft carries the record number, method, child, week and
 * menu id between pages. ensure_record writes the record when first needed and sets m_created,
 * which reject uses to delete a record made in this run.
 */
#include "person_wizard.h"

#include "analysis_results_view.h"
#include "buttons.h"
#include "clock.h"
#include "dining_list_window.h"
#include "dm.h"
#include "group_wizard_pages.h"
#include "input_check.h"
#include "prompt.h"
#include "record_grid.h"
#include "report_list.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace yb {

namespace {

// Maps the row's "sat" day number to a caption. Values 1 to 5 become weekday_caption(0..4), so
// sat=3 gives weekday_caption(2); any other value, such as 0 or 6, is shown as its plain number.
QString weekday_name(const QSqlRecord& r) {
    const int sat = r.value(QStringLiteral("sat")).toInt();
    return sat >= 1 && sat <= 5 ? weekday_caption(sat - 1) : QString::number(sat);
}

} // namespace

TForm9::TForm9(TDM1& dm, AnalysisServices services, const IndividualWizardStart& start, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_services(std::move(services))
    , m_results_only(start.results_only) {
    setObjectName(QStringLiteral("TForm9"));
    setWindowTitle(QStringLiteral("个体营养分析"));
    resize(1120, 780);
    // Pages are added in the order of the Page enum, because page() and show_page convert directly
    // between the enum and the stack index. Reordering this list would send navigation to the
    // wrong pages.
    m_pages = new QStackedWidget(this);
    m_menu = new MenuPage(m_dm, nullptr, QStringLiteral("选择一个实际使用的食谱"));
    for (QWidget* p : {build_child_page(), static_cast<QWidget*>(m_menu), build_attendance_page(),
                       build_leftovers_page(), build_results_page(), build_bookkeeping_page()})
        m_pages->addWidget(p);

    // Finish calls QDialog::accept directly, so the record is kept. Cancel and closing the window
    // go through TForm9::reject, which may delete a record made in this run.
    m_back = make_button(this, this, QStringLiteral("< &B上一步"), QStringLiteral("back"), &TForm9::back);
    m_next = make_button(this, this, QStringLiteral("&N下一步"), QStringLiteral("next"), &TForm9::next);
    m_cancel = make_button(this, this, QStringLiteral("&C取消"), QStringLiteral("cancel"), &TForm9::reject);
    m_finish = make_button(this, this, QStringLiteral("&完成"), QStringLiteral("finish"), &QDialog::accept);
    m_next->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {m_back, m_next, m_cancel, m_finish})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    // A new draft starts blank, with number 0, today as the birth date and "男" as the sex, plus
    // the start's method and week and no menu. No database row exists until ensure_record runs.
    // m_opened is set so that open_individual_wizard shows the dialog.
    if (start.is_new && start.desid <= 0) {
        m_draft = PersonDraft{0, start.method, ChildData{QString(), clock().today(), QStringLiteral("男")},
                              start.monday, 0};
        m_birth->setDate(clock().today());
        m_opened = true;
        show_page(child);
        return;
    }
    const std::optional<PersonRecord> r = [&] {
        Sql sql = m_dm.sql();
        return person_record_by_desid(sql, start.desid);
    }();
    // A missing record leaves m_opened false, so open_individual_wizard returns 0 without running
    // the dialog.
    if (!r) {
        prompt().message(m_results_only ? QStringLiteral("没有可以察看的记录")
                                        : QStringLiteral("没有个体分析记录可以修改"));
        return;
    }
    m_opened = true;
    // The draft copies the stored fields so that later pages reuse the record's number, method,
    // week and menu id.
    m_draft = PersonDraft{r->desid, r->act, ChildData{r->name, r->birth, r->sex}, r->sdate, r->food_paper_id};
    m_name->setText(r->name);
    m_birth->setDate(r->birth.isValid() ? r->birth : clock().today());
    // findText returns -1 for a sex the combo lacks, and std::max turns that into index 0.
    m_sex->setCurrentIndex(std::max(0, m_sex->findText(r->sex)));
    // A results-only start goes straight to run_analysis, which always ends on the results page.
    // There, show_page hides Back because m_results_only is set.
    if (m_results_only) {
        run_analysis();
    } else if (r->weighing()) {
        m_menu->load_menu(r->food_paper_id);
        show_page(menu);
    } else {
        load_attendance();
        show_page(attendance);
    }
}

TForm9::~TForm9() = default;

// These accessors forward to the leftovers and bookkeeping sheets that the wizard embeds as pages.
QTabWidget* TForm9::sheets() const {
    return m_leftovers->sheets();
}

QTabBar* TForm9::days() const {
    return m_leftovers->days();
}

DiningRowsModel* TForm9::day_model() const {
    return m_leftovers->model();
}

QTableView* TForm9::day_grid() const {
    return m_leftovers->grid();
}

RecordGrid* TForm9::week_grid() const {
    return m_leftovers->week();
}

DiningRowsModel* TForm9::bookkeeping_model() const {
    return m_bookkeeping->model();
}

QTableView* TForm9::bookkeeping_grid() const {
    return m_bookkeeping->grid();
}

QWidget* TForm9::build_child_page() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("child_page"));
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("name"));
    m_birth = new QDateEdit(page);
    m_birth->setObjectName(QStringLiteral("birth"));
    m_birth->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_birth->setCalendarPopup(true);
    m_sex = new QComboBox(page);
    m_sex->setObjectName(QStringLiteral("sex"));
    // The combo holds "女", "男" and an empty entry. Index 1 pre-selects "男", matching the blank
    // draft's sex.
    m_sex->addItems({QStringLiteral("女"), QStringLiteral("男"), QString()});
    m_sex->setCurrentIndex(1);
    m_free = new QRadioButton(QStringLiteral("自由输入"), page);
    m_free->setObjectName(QStringLiteral("free_entry"));
    m_free->setChecked(true);
    m_choose = new QRadioButton(QStringLiteral("选择"), page);
    m_choose->setObjectName(QStringLiteral("choose_child"));
    // The button group makes the two radio buttons exclusive. Only a click on "选择" opens the
    // picker.
    auto* group = new QButtonGroup(page);
    group->addButton(m_free);
    group->addButton(m_choose);
    connect(m_choose, &QRadioButton::clicked, this, &TForm9::pick_child);
    for (QWidget* w :
         {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_birth), static_cast<QWidget*>(m_sex)})
        w->setFixedWidth(280);

    auto* how = new QHBoxLayout;
    how->addWidget(m_free);
    how->addWidget(m_choose);
    how->addStretch(1);
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(12);
    form->addRow(QString(), how);
    form->addRow(QStringLiteral("姓名"), m_name);
    form->addRow(QStringLiteral("出生日期"), m_birth);
    form->addRow(QStringLiteral("性别"), m_sex);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        page_heading(QStringLiteral("儿童资料"), QStringLiteral("选择或者输入一个儿童的信息"), page));
    layout->addLayout(form);
    layout->addStretch(1);
    return page;
}

QWidget* TForm9::build_attendance_page() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("attendance_page"));
    // The first column has no field; its caption comes from weekday_name. The "full" column holds
    // the headcount, and each meal from meal_columns adds a flag column after it.
    QList<RowColumn> columns{{QString(), QStringLiteral("星期"), RowColumn::Kind::text, false, &weekday_name},
                             {QStringLiteral("full"), QStringLiteral("就餐人数")}};
    for (const MealColumn& m : meal_columns())
        columns << RowColumn{QLatin1String(m.field), QString::fromUtf8(m.caption), RowColumn::Kind::flag,
                             true};
    m_attendance = new DiningRowsModel(columns, page);
    m_attendance->check = &absence_cell_check;
    // Each day's row is written by its own desid and sat values, together with the meal absences
    // taken from that row.
    m_attendance->write = [](Sql& sql, const QSqlRecord& r) {
        return save_person_attendance(sql, r.value(QStringLiteral("desid")).toInt(),
                                      r.value(QStringLiteral("sat")).toInt(), meal_absences(r));
    };
    m_attendance_grid = entry_grid(m_attendance, page);
    m_attendance_grid->setObjectName(QStringLiteral("attendance"));
    m_attendance_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    hide_unserved_meals(m_attendance_grid, m_dm.school_config, 2);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        page_heading(QStringLiteral("就餐"), QStringLiteral("输入分析周期内每天的就餐次数"), page));
    layout->addWidget(new QLabel(QStringLiteral("缺勤填 1，就餐填 0（每一餐只能是 0 或 1）"), page));
    layout->addWidget(m_attendance_grid, 1);
    return page;
}

QWidget* TForm9::build_leftovers_page() {
    QList<GridColumn> week_columns{{QStringLiteral("fbh"), QStringLiteral("食材编码"), 90},
                                   {QStringLiteral("ffn"), QStringLiteral("食材名称"), 220}};
    // Adds one week column per weekday, named d1 to d5. Column d1 gets the caption
    // weekday_caption(0), and so on.
    for (int d = 0; d < 5; ++d)
        week_columns << GridColumn{QStringLiteral("d%1").arg(d + 1), weekday_caption(d), 100};
    // These lambdas capture this and read m_draft.desid when they are called, not when the page is
    // built. So the day and week queries use the number the record has at load time, rather than
    // the 0 a new draft holds during construction.
    m_leftovers = new WeighingSheets(
        m_dm,
        {QStringLiteral("日摄入量(g)"), QStringLiteral("人数"),
         QStringLiteral("输入每日剩余量，确认真实摄入量"), week_columns, QStringLiteral("一周实际消耗量汇总"),
         [this](int weekday) { return person_day_query(m_draft.desid, weekday); },
         [this] { return person_week_query(m_draft.desid); },
         [](Sql& sql, const QSqlRecord& r) {
             // Each edited weighing row is saved with its own desID, cat, fbh, sat, tta and lefts
             // values.
             return save_person_weighing(
                 sql, r.value(QStringLiteral("desID")).toInt(), r.value(QStringLiteral("cat")).toString(),
                 r.value(QStringLiteral("fbh")).toString(), r.value(QStringLiteral("sat")).toInt(),
                 r.value(QStringLiteral("tta")).toString(), r.value(QStringLiteral("lefts")).toString());
         }});
    return m_leftovers;
}

QWidget* TForm9::build_results_page() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("results_page"));
    m_number = new QLabel(page);
    m_number->setObjectName(QStringLiteral("number"));
    m_child_name = new QLabel(page);
    m_child_name->setObjectName(QStringLiteral("child"));
    m_results = new AnalysisResultsView(page);
    m_results->show_cost(nullptr);
    m_reports = new QComboBox(page);
    m_reports->setObjectName(QStringLiteral("reports"));
    m_reports->setMinimumWidth(240);
    auto* view =
        make_button(this, page, QStringLiteral("察看"), QStringLiteral("view_report"), &TForm9::view_report);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("分析编号："), page));
    head->addWidget(m_number);
    head->addSpacing(30);
    head->addWidget(new QLabel(QStringLiteral("姓名："), page));
    head->addWidget(m_child_name);
    head->addStretch(1);
    auto* report_row = new QHBoxLayout;
    report_row->addWidget(new QLabel(QStringLiteral("报表"), page));
    report_row->addWidget(m_reports);
    report_row->addWidget(view);
    report_row->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(head);
    layout->addWidget(m_results, 1);
    layout->addLayout(report_row);
    return page;
}

QWidget* TForm9::build_bookkeeping_page() {
    // As with the leftovers page, the query and add callbacks read m_draft.desid when called, so
    // new rows attach to the current record.
    m_bookkeeping = new BookkeepingSheet(
        m_dm, m_services,
        {QStringLiteral("新增&N"), QStringLiteral("制作称重量/吃饭剩余估计量录入"),
         QStringLiteral("将孩子的一周内详细的食材称重量按照明细表进行登记,同时将餐厅的剩余量进行录入. "
                        "食材可按照实际情况多次录入."),
         [this] { return person_bookkeeping_query(m_draft.desid); },
         [this](Sql& sql, const QString& fbh, const QString& ffn, const QString& tta) {
             return add_person_bookkeeping(sql, m_draft.desid, fbh, ffn, tta);
         },
         &save_person_bookkeeping, &delete_person_bookkeeping});
    m_bookkeeping->grid()->setObjectName(QStringLiteral("bookkeeping"));
    return m_bookkeeping;
}

// The cast is valid because the pages were added in the enum's order.
TForm9::Page TForm9::page() const {
    return Page(m_pages->currentIndex());
}

// On the results page, Finish replaces Next and Cancel, and Back shows only when the wizard is not
// results-only. On every other page, Back is hidden only on the child page. For example,
// p=attendance shows Back, Next and Cancel and hides Finish.
void TForm9::show_page(Page p) {
    m_pages->setCurrentIndex(p);
    const bool done = p == results;
    m_back->setVisible(done ? !m_results_only : p != child);
    m_next->setVisible(!done);
    m_cancel->setVisible(!done);
    m_finish->setVisible(done);
}

// Reads the stored record again each time. Returns nullopt while the draft has no number (desid 0
// or less).
std::optional<PersonRecord> TForm9::record() const {
    if (m_draft.desid <= 0)
        return std::nullopt;
    Sql sql = m_dm.sql();
    return person_record_by_desid(sql, m_draft.desid);
}

bool TForm9::ensure_record() {
    // was_new is taken before the call, because m_created must tell whether the draft had no
    // number beforehand. Once m_created is true it stays true.
    const bool was_new = m_draft.desid <= 0;
    if (!ensure_individual_record(m_dm, m_draft)) {
        prompt().message(QStringLiteral("保存失败: ") + m_dm.last_error);
        return false;
    }
    m_created = m_created || was_new;
    return true;
}

// Reloads the attendance rows for the draft's current number; the load result is ignored.
void TForm9::load_attendance() {
    Sql sql = m_dm.sql();
    (void)m_attendance->load(sql, person_attendance_query(m_draft.desid));
}

void TForm9::load_bookkeeping() {
    (void)m_bookkeeping->reload();
}

void TForm9::next() {
    switch (page()) {
    case child: {
        // The name is checked before anything else; a failed check keeps the wizard on the child
        // page.
        if (!check_input(m_name, 10, false, QStringLiteral("姓名")))
            return;
        const ChildData c{m_name->text(), m_birth->date(), m_sex->currentText()};
        // A non-empty refusal from child_check stops the step and shows that text.
        const QString refusal = child_check(c, clock().today());
        if (!refusal.isEmpty()) {
            prompt().message(refusal);
            return;
        }
        m_draft.child = c;
        // Only an existing record is updated here. A new draft keeps the child in memory until
        // ensure_record writes it.
        if (m_draft.desid > 0) {
            // Passing the child page again writes the corrected child into the record.
            Sql sql = m_dm.sql();
            if (!update_person_child(sql, m_draft.desid, c, clock().today(), m_dm.default_dris)) {
                prompt().message(QStringLiteral("保存失败: ") + sql.error());
                return;
            }
        }
        // The weighing method goes to the menu without writing a record. Other methods write the
        // record now, because the attendance rows are keyed by its number.
        if (m_draft.act == QString::fromUtf8(k_weighing)) {
            m_menu->load_menu(m_draft.food_paper_id);
            show_page(menu);
        } else if (ensure_record()) {
            load_attendance();
            show_page(attendance);
        }
        return;
    }
    case menu: {
        const std::optional<int> sid = m_menu->checked_choice();
        // No checked menu means the wizard stays on the menu page.
        if (!sid)
            return;
        m_draft.food_paper_id = *sid;
        // An existing record gets its new menu id before ensure_record. A new one receives the id
        // through the draft.
        if (m_draft.desid > 0) {
            Sql sql = m_dm.sql();
            if (!set_person_menu(sql, m_draft.desid, *sid)) {
                prompt().message(QStringLiteral("保存失败: ") + sql.error());
                return;
            }
        }
        if (!ensure_record())
            return;
        load_attendance();
        show_page(attendance);
        return;
    }
    case attendance: {
        // Attendance rows are saved first; if saving fails, the wizard stays on this page.
        if (!save_rows(m_dm, m_attendance))
            return;
        const bool weighing = m_draft.act == QString::fromUtf8(k_weighing);
        Sql sql = m_dm.sql();
        // Foods are generated from the chosen menu for weighing, or with menu id 0 for other
        // methods.
        const WriteResult w = generate_person_foods(sql, weighing ? m_draft.food_paper_id : 0, m_draft.desid);
        if (!w.ok) {
            prompt().message(w.message);
            return;
        }
        // The results header is filled here, ahead of the results page.
        m_number->setText(QString::number(m_draft.desid));
        m_child_name->setText(m_draft.child.name);
        if (weighing) {
            m_leftovers->restart();
            show_page(leftovers);
        } else if (ensure_record()) {
            load_bookkeeping();
            show_page(bookkeeping);
        }
        return;
    }
    case leftovers:
        // Leftovers are saved before the analysis runs. A failed save leaves the wizard on the
        // leftovers page.
        if (m_leftovers->save())
            run_analysis();
        return;
    case bookkeeping:
        if (m_bookkeeping->save())
            run_analysis();
        return;
    // Next is hidden on the results page, so there is nothing to do here.
    case results:
        return;
    }
}

void TForm9::back() {
    switch (page()) {
    case child:
        return;
    case menu:
        show_page(child);
        return;
    case attendance:
        // Every page saves its rows before going back, and stays put if the save fails.
        if (!save_rows(m_dm, m_attendance))
            return;
        // For weighing, Back leads to the menu page; for other methods, to the child page.
        if (m_draft.act == QString::fromUtf8(k_weighing)) {
            m_menu->load_menu(m_draft.food_paper_id);
            show_page(menu);
        } else {
            show_page(child);
        }
        return;
    // From leftovers or bookkeeping, Back saves and then reloads attendance from the database
    // before showing it.
    case leftovers:
        if (!m_leftovers->save())
            return;
        load_attendance();
        show_page(attendance);
        return;
    case bookkeeping:
        if (!m_bookkeeping->save())
            return;
        load_attendance();
        show_page(attendance);
        return;
    case results:
        if (m_results_only)
            return;
        // Leaving the results clears the shown analysis, so the next Next runs it again.
        m_results->clear();
        m_analysis.reset();
        if (m_draft.act == QString::fromUtf8(k_weighing)) {
            m_leftovers->reload_day();
            show_page(leftovers);
        } else {
            load_bookkeeping();
            show_page(bookkeeping);
        }
        return;
    }
}

void TForm9::reject() {
    // The results are finished work; closing them keeps the record.
    if (!m_opened || m_results_only || page() == results) {
        QDialog::reject();
        return;
    }
    // A record made in this run goes with all its rows; a modified one stays as far as saved.
    if (page() != child && m_created && m_draft.desid > 0) {
        Sql sql = m_dm.sql();
        if (!delete_individual_record(sql, m_draft.desid))
            prompt().message(QStringLiteral("错误信息:") + sql.error());
        m_draft.desid = 0;
    }
    QDialog::reject();
}

// Always ends on the results page. A nullopt analysis means the query itself failed, so its
// message is built from sql.error(); an analysis that is present but not ok supplies its own
// message.
void TForm9::run_analysis() {
    Sql sql = m_dm.sql();
    m_analysis = run_individual_analysis(sql, m_draft.desid, clock().today());
    m_reports->clear();
    if (m_analysis) {
        m_number->setText(QString::number(m_analysis->record.desid));
        m_child_name->setText(m_analysis->record.name);
        // The report names are listed for the record's category only when an analysis was
        // returned; the first one is then selected.
        m_reports->addItems(list_reports(sql, person_report_category(m_analysis->record)));
        if (m_reports->count() > 0)
            m_reports->setCurrentIndex(0);
    }
    m_results->show_cost(nullptr);
    if (!m_analysis || !m_analysis->ok()) {
        const QString message = m_analysis ? m_analysis->message : QStringLiteral("错误信息:") + sql.error();
        m_results->clear(message);
        prompt().message(message);
    } else {
        m_results->show_judgement(m_analysis->judgement);
    }
    // The results view is switched to its first tab whether the analysis succeeded or failed.
    m_results->setCurrentIndex(0);
    show_page(results);
}

void TForm9::view_report() {
    // Reads the record again, so the report parameters come from the stored values rather than the
    // draft. The combo's current text names the report.
    const std::optional<PersonRecord> r = record();
    if (!r) {
        prompt().message(QStringLiteral("没有可以察看的记录"));
        return;
    }
    view_dining_report(m_dm, m_services, m_reports->currentText(), person_report_category(*r),
                       person_report_params(*r));
}

void TForm9::pick_child() {
    // Without a picker service, a message is shown and the radio buttons return to free entry.
    if (!m_services.pick_child) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        m_free->setChecked(true);
        return;
    }
    const std::optional<ChildData> c = m_services.pick_child(this);
    // A cancelled pick leaves the fields as they were.
    if (!c)
        return;
    m_name->setText(c->name);
    // An invalid birth date from the picker keeps the date already shown. An unknown sex falls to
    // index 0.
    if (c->birth.isValid())
        m_birth->setDate(c->birth);
    m_sex->setCurrentIndex(std::max(0, m_sex->findText(c->sex)));
}

void TForm9::add_food() {
    m_bookkeeping->add_food();
}

void TForm9::delete_food() {
    m_bookkeeping->delete_food();
}

int open_individual_wizard(TDM1& dm, const AnalysisServices& services, const IndividualWizardStart& start,
                           QWidget* parent) {
    // Returns 0 if the record could not be opened. Otherwise it returns the number left in the
    // draft after exec, which reject may have reset to 0.
    TForm9 w(dm, services, start, parent);
    if (!w.opened())
        return 0;
    w.exec();
    return w.desid();
}

} // namespace yb
