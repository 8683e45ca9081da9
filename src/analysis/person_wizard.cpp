#include "person_wizard.h"

#include "analysis_results_view.h"
#include "buttons.h"
#include "clock.h"
#include "decimal_text.h"
#include "dining_checks.h"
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

const char* const k_weekdays[] = {"星期一", "星期二", "星期三", "星期四", "星期五"};

QString weekday_name(const QSqlRecord& r) {
    const int sat = r.value(QStringLiteral("sat")).toInt();
    return sat >= 1 && sat <= 5 ? QString::fromUtf8(k_weekdays[sat - 1]) : QString::number(sat);
}

QString eaten(const QSqlRecord& r) {
    const auto tta = DecimalText::parse(r.value(QStringLiteral("tta")).toString());
    const auto lefts = DecimalText::parse(r.value(QStringLiteral("lefts")).toString());
    return tta && lefts ? (*tta - *lefts).shortest() : QString();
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
    m_pages = new QStackedWidget(this);
    m_menu = new MenuPage(m_dm, nullptr, QStringLiteral("选择一个实际使用的食谱"));
    for (QWidget* p : {build_child_page(), static_cast<QWidget*>(m_menu), build_attendance_page(),
                       build_leftovers_page(), build_results_page(), build_bookkeeping_page()})
        m_pages->addWidget(p);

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
    if (!r) {
        prompt().message(m_results_only ? QStringLiteral("没有可以察看的记录")
                                        : QStringLiteral("没有个体分析记录可以修改"));
        return;
    }
    m_opened = true;
    m_draft = PersonDraft{r->desid, r->act, ChildData{r->name, r->birth, r->sex}, r->sdate, r->food_paper_id};
    m_name->setText(r->name);
    m_birth->setDate(r->birth.isValid() ? r->birth : clock().today());
    m_sex->setCurrentIndex(std::max(0, m_sex->findText(r->sex)));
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
    m_sex->addItems({QStringLiteral("女"), QStringLiteral("男"), QString()});
    m_sex->setCurrentIndex(1);
    m_free = new QRadioButton(QStringLiteral("自由输入"), page);
    m_free->setObjectName(QStringLiteral("free_entry"));
    m_free->setChecked(true);
    m_choose = new QRadioButton(QStringLiteral("选择"), page);
    m_choose->setObjectName(QStringLiteral("choose_child"));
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
    QList<RowColumn> columns{{QString(), QStringLiteral("星期"), RowColumn::Kind::text, false, &weekday_name},
                             {QStringLiteral("full"), QStringLiteral("就餐人数")}};
    for (const MealColumn& m : meal_columns())
        columns << RowColumn{QLatin1String(m.field), QString::fromUtf8(m.caption), RowColumn::Kind::flag,
                             true};
    m_attendance = new DiningRowsModel(columns, page);
    m_attendance->check = [](const QSqlRecord& r, const QString& field) {
        return absence_check(r.value(field).toString(), r.value(QStringLiteral("full")).toInt());
    };
    m_attendance->write = [](Sql& sql, const QSqlRecord& r) {
        std::array<int, 6> a{};
        for (int i = 0; i < 6; ++i)
            a[i] = r.value(QLatin1String(meal_columns()[i].field)).toInt();
        return save_person_attendance(sql, r.value(QStringLiteral("desid")).toInt(),
                                      r.value(QStringLiteral("sat")).toInt(), a);
    };
    m_attendance_grid = entry_grid(m_attendance, page);
    m_attendance_grid->setObjectName(QStringLiteral("attendance"));
    m_attendance_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    const Tschool_config::Flag flags[] = {Tschool_config::m1, Tschool_config::m0, Tschool_config::n1,
                                          Tschool_config::n0, Tschool_config::d1, Tschool_config::d0};
    for (int i = 0; i < 6; ++i)
        m_attendance_grid->setColumnHidden(2 + i, !m_dm.school_config.serves(flags[i]));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        page_heading(QStringLiteral("就餐"), QStringLiteral("输入分析周期内每天的就餐次数"), page));
    layout->addWidget(new QLabel(QStringLiteral("缺勤填 1，就餐填 0（每一餐只能是 0 或 1）"), page));
    layout->addWidget(m_attendance_grid, 1);
    return page;
}

QWidget* TForm9::build_leftovers_page() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("leftovers_page"));
    m_day_model = new DiningRowsModel(
        {{QStringLiteral("cat"), QStringLiteral("餐别")},
         {QStringLiteral("fbh"), QStringLiteral("食材编号"), RowColumn::Kind::code},
         {QStringLiteral("ffn"), QStringLiteral("食材名称")},
         {QStringLiteral("avg"), QStringLiteral("日摄入量(g)")},
         {QStringLiteral("am"), QStringLiteral("人数")},
         {QStringLiteral("tta"), QStringLiteral("总量(斤)"), RowColumn::Kind::amount, true},
         {QStringLiteral("lefts"), QStringLiteral("剩余(斤)"), RowColumn::Kind::amount, true},
         {QString(), QStringLiteral("实际消耗量(斤)"), RowColumn::Kind::text, false, &eaten}},
        page);
    // Unlike a free entry, an amount left over is never negative nor above the amount served.
    m_day_model->check = [](const QSqlRecord& r, const QString&) {
        return weighing_check(r.value(QStringLiteral("tta")).toString(),
                              r.value(QStringLiteral("lefts")).toString());
    };
    m_day_model->write = [](Sql& sql, const QSqlRecord& r) {
        return save_person_weighing(
            sql, r.value(QStringLiteral("desID")).toInt(), r.value(QStringLiteral("cat")).toString(),
            r.value(QStringLiteral("fbh")).toString(), r.value(QStringLiteral("sat")).toInt(),
            r.value(QStringLiteral("tta")).toString(), r.value(QStringLiteral("lefts")).toString());
    };
    auto* day_sheet = new QWidget;
    m_days = weekday_bar(day_sheet);
    m_day_grid = entry_grid(m_day_model, day_sheet);
    m_day_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_day_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    auto* dl = new QVBoxLayout(day_sheet);
    dl->addWidget(m_days);
    dl->addWidget(m_day_grid, 1);

    auto* week_sheet = new QWidget;
    m_week = new RecordGrid(week_sheet);
    m_week->setObjectName(QStringLiteral("week"));
    QList<GridColumn> week_columns{{QStringLiteral("fbh"), QStringLiteral("食材编码"), 90},
                                   {QStringLiteral("ffn"), QStringLiteral("食材名称"), 220}};
    for (int d = 0; d < 5; ++d)
        week_columns << GridColumn{QStringLiteral("d%1").arg(d + 1), QString::fromUtf8(k_weekdays[d]), 100};
    m_week->set_columns(week_columns);
    auto* wl = new QVBoxLayout(week_sheet);
    auto* week_title = new QLabel(QStringLiteral("一周实际消耗量汇总"), week_sheet);
    week_title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    wl->addWidget(week_title);
    wl->addWidget(m_week, 1);

    m_sheets = new QTabWidget(page);
    m_sheets->setObjectName(QStringLiteral("sheets"));
    m_sheets->addTab(day_sheet, QStringLiteral("日登记表"));
    m_sheets->addTab(week_sheet, QStringLiteral("周登记表"));
    connect(m_days, &QTabBar::currentChanged, this, &TForm9::show_day);
    connect(m_sheets, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            show_week();
    });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        page_heading(QStringLiteral("剩余量"), QStringLiteral("输入每日剩余量，确认真实摄入量"), page));
    layout->addWidget(m_sheets, 1);
    return page;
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
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("bookkeeping_page"));
    m_book_model = new DiningRowsModel(
        {{QStringLiteral("fbh"), QStringLiteral("编号"), RowColumn::Kind::code},
         {QStringLiteral("ffn"), QStringLiteral("名称")},
         {QStringLiteral("tta"), QStringLiteral("下锅量"), RowColumn::Kind::amount, true},
         {QStringLiteral("lefts"), QStringLiteral("剩余量"), RowColumn::Kind::amount, true},
         {QStringLiteral("remark"), QStringLiteral("备注"), RowColumn::Kind::remark, true}},
        page);
    m_book_model->check = [](const QSqlRecord& r, const QString&) {
        return bookkeeping_check(r.value(QStringLiteral("tta")).toString(),
                                 r.value(QStringLiteral("lefts")).toString());
    };
    m_book_model->write = [](Sql& sql, const QSqlRecord& r) {
        return save_person_bookkeeping(
            sql, r.value(QStringLiteral("idx")).toInt(), r.value(QStringLiteral("tta")).toString(),
            r.value(QStringLiteral("lefts")).toString(), r.value(QStringLiteral("remark")).toString());
    };
    m_book_grid = entry_grid(m_book_model, page);
    m_book_grid->setObjectName(QStringLiteral("bookkeeping"));
    m_book_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* add =
        make_button(this, page, QStringLiteral("新增&N"), QStringLiteral("add_food"), &TForm9::add_food);
    auto* del = make_button(this, page, QStringLiteral("删除&D"), QStringLiteral("delete_food"),
                            &TForm9::delete_food);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(page_heading(
        QStringLiteral("制作称重量/吃饭剩余估计量录入"),
        QStringLiteral("将孩子的一周内详细的食材称重量按照明细表进行登记,同时将餐厅的剩余量进行录入. "
                       "食材可按照实际情况多次录入."),
        page));
    layout->addLayout(buttons);
    layout->addWidget(m_book_grid, 1);
    return page;
}

TForm9::Page TForm9::page() const {
    return Page(m_pages->currentIndex());
}

void TForm9::show_page(Page p) {
    m_pages->setCurrentIndex(p);
    const bool done = p == results;
    m_back->setVisible(done ? !m_results_only : p != child);
    m_next->setVisible(!done);
    m_cancel->setVisible(!done);
    m_finish->setVisible(done);
}

std::optional<PersonRecord> TForm9::record() const {
    if (m_draft.desid <= 0)
        return std::nullopt;
    Sql sql = m_dm.sql();
    return person_record_by_desid(sql, m_draft.desid);
}

bool TForm9::ensure_record() {
    const bool was_new = m_draft.desid <= 0;
    if (!ensure_individual_record(m_dm, m_draft)) {
        prompt().message(QStringLiteral("保存失败: ") + m_dm.last_error);
        return false;
    }
    m_created = m_created || was_new;
    return true;
}

bool TForm9::save(DiningRowsModel* model) {
    Sql sql = m_dm.sql();
    if (model->save(sql))
        return true;
    prompt().message(QStringLiteral("保存失败: ") + sql.error());
    return false;
}

void TForm9::load_attendance() {
    Sql sql = m_dm.sql();
    (void)m_attendance->load(sql, person_attendance_query(m_draft.desid));
}

void TForm9::show_day(int index) {
    // Pending edits of the day left are saved first; a failed save keeps them on screen.
    if (m_day >= 0 && m_day != index && !save(m_day_model)) {
        const QSignalBlocker block(m_days);
        m_days->setCurrentIndex(m_day);
        return;
    }
    m_day = index;
    Sql sql = m_dm.sql();
    (void)m_day_model->load(sql, person_day_query(m_draft.desid, index + 1));
}

void TForm9::show_week() {
    if (!save(m_day_model))
        return;
    Sql sql = m_dm.sql();
    (void)m_week->load(sql, person_week_query(m_draft.desid));
}

void TForm9::load_bookkeeping() {
    Sql sql = m_dm.sql();
    (void)m_book_model->load(sql, person_bookkeeping_query(m_draft.desid));
}

void TForm9::next() {
    switch (page()) {
    case child: {
        if (!check_input(m_name, 10, false, QStringLiteral("姓名")))
            return;
        const ChildData c{m_name->text(), m_birth->date(), m_sex->currentText()};
        const QString refusal = child_check(c, clock().today());
        if (!refusal.isEmpty()) {
            prompt().message(refusal);
            return;
        }
        m_draft.child = c;
        if (m_draft.desid > 0) {
            // Passing the child page again writes the corrected child into the record.
            Sql sql = m_dm.sql();
            if (!update_person_child(sql, m_draft.desid, c, clock().today(), m_dm.default_dris)) {
                prompt().message(QStringLiteral("保存失败: ") + sql.error());
                return;
            }
        }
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
        if (m_menu->grid()->row_count() == 0) {
            prompt().message(QStringLiteral("请先建立一个食谱!"));
            return;
        }
        const std::optional<int> sid = m_menu->chosen();
        if (!sid) {
            prompt().message(QStringLiteral("请选择一个食谱!"));
            return;
        }
        m_draft.food_paper_id = *sid;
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
        if (!save(m_attendance))
            return;
        const bool weighing = m_draft.act == QString::fromUtf8(k_weighing);
        Sql sql = m_dm.sql();
        const WriteResult w = generate_person_foods(sql, weighing ? m_draft.food_paper_id : 0, m_draft.desid);
        if (!w.ok) {
            prompt().message(w.message);
            return;
        }
        m_number->setText(QString::number(m_draft.desid));
        m_child_name->setText(m_draft.child.name);
        if (weighing) {
            m_day = -1;
            m_sheets->setCurrentIndex(0);
            if (m_days->currentIndex() == 0)
                show_day(0);
            else
                m_days->setCurrentIndex(0);
            show_page(leftovers);
        } else if (ensure_record()) {
            load_bookkeeping();
            show_page(bookkeeping);
        }
        return;
    }
    case leftovers:
        if (save(m_day_model))
            run_analysis();
        return;
    case bookkeeping:
        if (save(m_book_model))
            run_analysis();
        return;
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
        if (!save(m_attendance))
            return;
        if (m_draft.act == QString::fromUtf8(k_weighing)) {
            m_menu->load_menu(m_draft.food_paper_id);
            show_page(menu);
        } else {
            show_page(child);
        }
        return;
    case leftovers:
        if (!save(m_day_model))
            return;
        load_attendance();
        show_page(attendance);
        return;
    case bookkeeping:
        if (!save(m_book_model))
            return;
        load_attendance();
        show_page(attendance);
        return;
    case results:
        if (m_results_only)
            return;
        m_results->clear();
        m_analysis.reset();
        if (m_draft.act == QString::fromUtf8(k_weighing)) {
            m_day = -1;
            show_day(m_days->currentIndex());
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

void TForm9::run_analysis() {
    Sql sql = m_dm.sql();
    m_analysis = run_individual_analysis(sql, m_draft.desid, clock().today());
    m_reports->clear();
    if (m_analysis) {
        m_number->setText(QString::number(m_analysis->record.desid));
        m_child_name->setText(m_analysis->record.name);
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
    m_results->setCurrentIndex(0);
    show_page(results);
}

void TForm9::view_report() {
    const std::optional<PersonRecord> r = record();
    if (!r) {
        prompt().message(QStringLiteral("没有可以察看的记录"));
        return;
    }
    view_dining_report(m_dm, m_services, m_reports->currentText(), person_report_category(*r),
                       person_report_params(*r));
}

void TForm9::pick_child() {
    if (!m_services.pick_child) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        m_free->setChecked(true);
        return;
    }
    const std::optional<ChildData> c = m_services.pick_child(this);
    if (!c)
        return;
    m_name->setText(c->name);
    if (c->birth.isValid())
        m_birth->setDate(c->birth);
    m_sex->setCurrentIndex(std::max(0, m_sex->findText(c->sex)));
}

void TForm9::add_food() {
    if (!m_services.pick_food) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    if (!save(m_book_model))
        return;
    const std::optional<FoodChoice> food = m_services.pick_food(this, 2);
    if (!food || food->foodid.isEmpty()) {
        prompt().message(QStringLiteral("没有选择食物"));
        return;
    }
    const QString weight = food->weight.trimmed().isEmpty() ? QStringLiteral("0") : food->weight.trimmed();
    const QString refusal = bookkeeping_check(weight, QStringLiteral("0"));
    if (!refusal.isEmpty()) {
        prompt().message(refusal);
        return;
    }
    Sql sql = m_dm.sql();
    if (!add_person_bookkeeping(sql, m_draft.desid, food->foodid, food->foodname,
                                DecimalText::parse(weight)->rounded(4))) {
        prompt().message(QStringLiteral("保存失败: ") + sql.error());
        return;
    }
    load_bookkeeping();
    m_book_grid->setCurrentIndex(
        m_book_model->index(m_book_model->rowCount() - 1, m_book_model->column_of(QStringLiteral("tta"))));
}

void TForm9::delete_food() {
    const int row = m_book_grid->currentIndex().isValid() ? m_book_grid->currentIndex().row() : -1;
    if (row < 0 || row >= m_book_model->rowCount()) {
        prompt().message(QStringLiteral("没有记录可以删除 ."));
        return;
    }
    if (!prompt().ok_cancel(QStringLiteral("删除当前食物记录? "), QStringLiteral("警告"),
                            PromptIcon::Warning))
        return;
    const int idx = m_book_model->record(row).value(QStringLiteral("idx")).toInt();
    if (!save(m_book_model))
        return;
    Sql sql = m_dm.sql();
    if (!delete_person_bookkeeping(sql, idx)) {
        prompt().message(QStringLiteral("保存失败: ") + sql.error());
        return;
    }
    load_bookkeeping();
}

int open_individual_wizard(TDM1& dm, const AnalysisServices& services, const IndividualWizardStart& start,
                           QWidget* parent) {
    TForm9 w(dm, services, start, parent);
    if (!w.opened())
        return 0;
    w.exec();
    return w.desid();
}

} // namespace yb
