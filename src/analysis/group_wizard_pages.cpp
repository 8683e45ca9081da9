/*
 * Builds the wizard's entry pages and the small widgets and row checks they share. Attendance,
 * leftovers and bookkeeping each edit rows through a DiningRowsModel whose check callback
 * validates a cell and whose write callback saves a changed row; each page keeps a copy of the
 * GroupRecord passed to load(), which its query and write lambdas read. The weekday pages load one
 * day at a time by tab index (sat = index + 1) and save pending edits before changing day or
 * sheet, putting the tab back when that save fails. The menu page lists a year's finished menus
 * and selects the record's menu. WeighingSheets and BookkeepingSheet take their captions, queries
 * and writers from a Setup that LeftoversPage and BookkeepingPage fill in for group records.
 */
#include "group_wizard_pages.h"

#include "buttons.h"
#include "clock.h"
#include "decimal_text.h"
#include "dining_checks.h"
#include "dm.h"
#include "prompt.h"
#include "record_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace yb {

namespace {

// Index 0 is Monday; tab index i maps to sat i + 1.
const char* const k_weekdays[] = {"星期一", "星期二", "星期三", "星期四", "星期五"};

// Shows the database error on failure and passes ok through, so a caller can save and bail out
// with a single test.
bool saved(Sql& sql, bool ok) {
    if (!ok)
        prompt().message(QStringLiteral("保存失败: ") + sql.error());
    return ok;
}

} // namespace

// Eleven years, the current one first; each item's data holds the year as an int, which load_menu
// looks up with findData.
QComboBox* year_box(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("years"));
    const int year = clock().today().year();
    for (int y = year; y >= year - 10; --y)
        box->addItem(QString::number(y), y);
    return box;
}

// index must be 0 to 4.
QString weekday_caption(int index) {
    return QString::fromUtf8(k_weekdays[index]);
}

// Empty when either amount does not parse, so an unfinished row shows a blank rather than a wrong
// figure; tta 3.5 with lefts 0.25 shows 3.25.
QString eaten_amount(const QSqlRecord& row) {
    const auto tta = DecimalText::parse(row.value(QStringLiteral("tta")).toString());
    const auto lefts = DecimalText::parse(row.value(QStringLiteral("lefts")).toString());
    return tta && lefts ? (*tta - *lefts).shortest() : QString();
}

// Reads the six absences in meal_columns() order, which is the order save_attendance writes; a
// missing or empty value reads as 0 through toInt.
std::array<int, 6> meal_absences(const QSqlRecord& row) {
    std::array<int, 6> a{};
    for (int i = 0; i < 6; ++i)
        a[i] = row.value(QLatin1String(meal_columns()[i].field)).toInt();
    return a;
}

// Each absence is checked against the expected headcount (full) of the same row.
QString absence_cell_check(const QSqlRecord& row, const QString& field) {
    return absence_check(row.value(field).toString(), row.value(QStringLiteral("full")).toInt());
}

QString weighing_row_check(const QSqlRecord& row, const QString&) {
    // Unlike a free entry, an amount left over is never negative nor above the amount served.
    return weighing_check(row.value(QStringLiteral("tta")).toString(),
                          row.value(QStringLiteral("lefts")).toString());
}

QString bookkeeping_row_check(const QSqlRecord& row, const QString&) {
    return bookkeeping_check(row.value(QStringLiteral("tta")).toString(),
                             row.value(QStringLiteral("lefts")).toString());
}

// first is the grid column of the first absence field; the flags follow meal_columns() order (m1
// m0 n1 n0 d1 d0) so each column is tested against its own meal.
void hide_unserved_meals(QTableView* grid, const Tschool_config& config, int first) {
    const Tschool_config::Flag flags[] = {Tschool_config::m1, Tschool_config::m0, Tschool_config::n1,
                                          Tschool_config::n0, Tschool_config::d1, Tschool_config::d0};
    for (int i = 0; i < 6; ++i)
        grid->setColumnHidden(first + i, !config.serves(flags[i]));
}

bool save_rows(TDM1& dm, DiningRowsModel* model) {
    Sql sql = dm.sql();
    return saved(sql, model->save(sql));
}

QTabBar* weekday_bar(QWidget* parent) {
    auto* bar = new QTabBar(parent);
    bar->setObjectName(QStringLiteral("days"));
    for (const char* d : k_weekdays)
        bar->addTab(QString::fromUtf8(d));
    bar->setExpanding(false);
    return bar;
}

// AnyKeyPressed lets typing start an edit in the selected cell, so a grid can be filled from the
// keyboard alone.
QTableView* entry_grid(QAbstractItemModel* model, QWidget* parent) {
    auto* g = new QTableView(parent);
    g->setObjectName(QStringLiteral("grid"));
    g->setModel(model);
    g->setItemDelegate(new DiningRowsDelegate(g));
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 10);
    g->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    g->horizontalHeader()->setHighlightSections(false);
    g->setStyleSheet(QStringLiteral(
        "QTableView { gridline-color: #D6DEE6; selection-background-color: #CFE8DD; selection-color: black; }"
        "QHeaderView::section { background: #E8EFF5; border: none;"
        " border-right: 1px solid #C9D3DD; border-bottom: 1px solid #C9D3DD; padding: 4px; }"));
    return g;
}

QWidget* page_heading(const QString& title, const QString& hint, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* t = new QLabel(title, w);
    t->setObjectName(QStringLiteral("page_title"));
    t->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; color: #1F5F8B;"));
    auto* h = new QLabel(hint, w);
    h->setObjectName(QStringLiteral("page_hint"));
    h->setWordWrap(true);
    h->setStyleSheet(QStringLiteral("color: #4A5A6A;"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 6);
    l->addWidget(t);
    l->addWidget(h);
    return w;
}

// ------------------------------------------------------------------------------ attendance

AttendancePage::AttendancePage(TDM1& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("attendance_page"));
    QList<RowColumn> columns{{QStringLiteral("age"), QStringLiteral("年龄(岁)")},
                             {QStringLiteral("full"), QStringLiteral("应到人数")}};
    // The absence columns come after age and full, so they start at column 2, the offset given to
    // hide_unserved_meals.
    for (const MealColumn& m : meal_columns())
        columns << RowColumn{QLatin1String(m.field), QString::fromUtf8(m.caption), RowColumn::Kind::whole,
                             true};
    m_model = new DiningRowsModel(columns, this);
    m_model->check = &absence_cell_check;
    // Reads m_record when a row is saved, so load() must have run before any edit is written.
    m_model->write = [this](Sql& sql, const QSqlRecord& r) {
        return save_attendance(sql, m_record.sdate, r.value(QStringLiteral("age")).toInt(),
                               r.value(QStringLiteral("sat")).toInt(), meal_absences(r));
    };
    m_week = new QLabel(this);
    m_week->setObjectName(QStringLiteral("week"));
    m_days = weekday_bar(this);
    m_grid = entry_grid(m_model, this);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The absence columns of meals the school does not serve are hidden; the others share the width.
    hide_unserved_meals(m_grid, m_dm.school_config, 2);
    connect(m_days, &QTabBar::currentChanged, this, &AttendancePage::show_day);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page_heading(QStringLiteral("就餐人数录入"),
                                   QStringLiteral("从周一到周五 按照不同年龄组录入就餐人数"), this));
    layout->addWidget(m_week);
    layout->addWidget(m_days);
    layout->addWidget(m_grid, 1);
}

void AttendancePage::load(const GroupRecord& r) {
    m_record = r;
    m_week->setText(
        QStringLiteral("就餐日期：%1 至 %2").arg(date_text(r.sdate), date_text(r.sdate.addDays(4))));
    // m_day = -1 makes the next show_day load without saving the previous record's day. Setting
    // the tab to the index it already has emits no currentChanged, hence the direct call when it
    // is already on Monday.
    m_day = -1;
    if (m_days->currentIndex() == 0)
        show_day(0);
    else
        m_days->setCurrentIndex(0);
}

bool AttendancePage::save() {
    return save_rows(m_dm, m_model);
}

void AttendancePage::show_day(int index) {
    // Pending edits of the day left are saved first; a failed save keeps them on screen.
    if (m_day >= 0 && m_day != index && !save()) {
        // The blocker keeps the revert from calling show_day again.
        const QSignalBlocker block(m_days);
        m_days->setCurrentIndex(m_day);
        return;
    }
    m_day = index;
    Sql sql = m_dm.sql();
    (void)m_model->load(sql, attendance_query(m_record.sdate, index + 1));
}

// ------------------------------------------------------------------------------------ menu

MenuPage::MenuPage(TDM1& dm, QWidget* parent, const QString& hint)
    : QWidget(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("menu_page"));
    m_years = year_box(this);
    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("menus"));
    m_grid->set_columns({{QStringLiteral("sid"), QStringLiteral("编号"), 70},
                         {QStringLiteral("name"), QStringLiteral("名称"), 280},
                         {QStringLiteral("DRIS"), QStringLiteral("DRIS标准"), 160},
                         {QStringLiteral("sdate"), QStringLiteral("计划使用时间")}});
    connect(m_years, &QComboBox::currentIndexChanged, this, &MenuPage::reload);
    auto* year_row = new QHBoxLayout;
    year_row->addWidget(new QLabel(QStringLiteral("年度"), this));
    year_row->addWidget(m_years);
    year_row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page_heading(QStringLiteral("食谱"), hint, this));
    layout->addLayout(year_row);
    layout->addWidget(m_grid, 1);
}

void MenuPage::load(const GroupRecord& r) {
    load_menu(r.food_paper_id);
}

void MenuPage::load_menu(int sid) {
    m_menu = sid;
    // The year of the record's menu when it has one, so that it shows preselected.
    int year = clock().today().year();
    if (m_menu > 0) {
        Sql sql = m_dm.sql();
        const QVariant d = sql.value(QStringLiteral("select sdate from food_cookbook_main where sid=:A"),
                                     {{QStringLiteral("A"), m_menu}});
        if (!d.isNull())
            year = d.toDate().year();
    }
    // A menu year outside the box's eleven years is not found; the year shown then stays and its
    // list is reloaded.
    const int i = m_years->findData(year);
    if (i >= 0 && i != m_years->currentIndex())
        m_years->setCurrentIndex(i); // reloads
    else
        reload();
}

void MenuPage::reload() {
    Sql sql = m_dm.sql();
    (void)m_grid->load(sql, finished_menus_query(m_years->currentData().toInt()));
    // No row is current after a load, so chosen() gives nothing until the user picks a row, unless
    // the record's menu is found below and selected.
    m_grid->setCurrentIndex({});
    m_grid->clearSelection();
    for (int r = 0; r < m_grid->row_count(); ++r)
        if (m_menu > 0 && m_grid->value(QStringLiteral("sid"), r).toInt() == m_menu)
            m_grid->select_row(r);
}

std::optional<int> MenuPage::chosen() const {
    if (m_grid->current_row() < 0)
        return std::nullopt;
    return m_grid->value(QStringLiteral("sid")).toInt();
}

// An empty list and a missing choice get different messages; both return nothing, so next() stays
// on the menu page.
std::optional<int> MenuPage::checked_choice() const {
    if (m_grid->row_count() == 0) {
        prompt().message(QStringLiteral("请先建立一个食谱!"));
        return std::nullopt;
    }
    const std::optional<int> sid = chosen();
    if (!sid)
        prompt().message(QStringLiteral("请选择一个食谱!"));
    return sid;
}

// ------------------------------------------------------------------------------ leftovers

WeighingSheets::WeighingSheets(TDM1& dm, Setup setup, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_setup(std::move(setup)) {
    setObjectName(QStringLiteral("leftovers_page"));
    m_model = new DiningRowsModel(
        {{QStringLiteral("cat"), QStringLiteral("餐别")},
         {QStringLiteral("fbh"), QStringLiteral("食材编号"), RowColumn::Kind::code},
         {QStringLiteral("ffn"), QStringLiteral("食材名称")},
         {QStringLiteral("avg"), m_setup.avg_caption},
         {QStringLiteral("am"), m_setup.am_caption},
         {QStringLiteral("tta"), QStringLiteral("总量(斤)"), RowColumn::Kind::amount, true},
         {QStringLiteral("lefts"), QStringLiteral("剩余(斤)"), RowColumn::Kind::amount, true},
         {QString(), QStringLiteral("实际消耗量(斤)"), RowColumn::Kind::text, false, &eaten_amount}},
        this);
    m_model->check = &weighing_row_check;
    // The writer comes from the Setup, so the same sheets can save into whichever table the
    // subclass chooses.
    m_model->write = m_setup.write;
    auto* day_sheet = new QWidget;
    m_days = weekday_bar(day_sheet);
    m_grid = entry_grid(m_model, day_sheet);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Column 2 is the food name, sized to its text while the other columns share the rest of the
    // width.
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    auto* dl = new QVBoxLayout(day_sheet);
    dl->addWidget(m_days);
    dl->addWidget(m_grid, 1);

    // Without a week title the grid itself is the tab; with one, the grid sits under a bold
    // caption.
    QWidget* week_sheet = nullptr;
    if (m_setup.week_title.isEmpty()) {
        week_sheet = m_week = new RecordGrid;
    } else {
        week_sheet = new QWidget;
        m_week = new RecordGrid(week_sheet);
        auto* wl = new QVBoxLayout(week_sheet);
        auto* week_title = new QLabel(m_setup.week_title, week_sheet);
        week_title->setStyleSheet(QStringLiteral("font-weight: bold;"));
        wl->addWidget(week_title);
        wl->addWidget(m_week, 1);
    }
    m_week->setObjectName(QStringLiteral("week"));
    m_week->set_columns(m_setup.week_columns);

    m_sheets = new QTabWidget(this);
    m_sheets->setObjectName(QStringLiteral("sheets"));
    m_sheets->addTab(day_sheet, QStringLiteral("日登记表"));
    m_sheets->addTab(week_sheet, QStringLiteral("周登记表"));
    connect(m_days, &QTabBar::currentChanged, this, &WeighingSheets::show_day);
    // Tab 1 is the week sheet; its grid is refreshed each time the tab is opened.
    connect(m_sheets, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            show_week();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page_heading(QStringLiteral("剩余量"), m_setup.hint, this));
    layout->addWidget(m_sheets, 1);
}

// Same restart as the attendance page, and it also returns to the day sheet so the first thing
// shown is Monday's rows.
void WeighingSheets::restart() {
    m_day = -1;
    m_sheets->setCurrentIndex(0);
    if (m_days->currentIndex() == 0)
        show_day(0);
    else
        m_days->setCurrentIndex(0);
}

// Reloads the current day without saving first, so pending edits in the model are replaced by what
// the database holds.
void WeighingSheets::reload_day() {
    m_day = -1;
    show_day(m_days->currentIndex());
}

bool WeighingSheets::save() {
    return save_rows(m_dm, m_model);
}

void WeighingSheets::show_day(int index) {
    // Pending edits of the day left are saved first; a failed save keeps them on screen.
    if (m_day >= 0 && m_day != index && !save()) {
        const QSignalBlocker block(m_days);
        m_days->setCurrentIndex(m_day);
        return;
    }
    m_day = index;
    Sql sql = m_dm.sql();
    (void)m_model->load(sql, m_setup.day_query(index + 1));
}

void WeighingSheets::show_week() {
    // The week's sheet shows what was saved, the day's pending edits included.
    if (!save())
        return;
    // When the save above fails, the week grid keeps its older contents while its tab is shown.
    Sql sql = m_dm.sql();
    (void)m_week->load(sql, m_setup.week_query());
}

namespace {

// The field names must match the week query's columns: fbh, ffn, d1 to d5 and total.
QList<GridColumn> group_week_columns() {
    QList<GridColumn> columns{{QStringLiteral("fbh"), QStringLiteral("食材编号"), 80},
                              {QStringLiteral("ffn"), QStringLiteral("食材名称"), 200}};
    for (int d = 0; d < 5; ++d)
        columns << GridColumn{QStringLiteral("d%1").arg(d + 1), weekday_caption(d), 90};
    columns << GridColumn{QStringLiteral("total"), QStringLiteral("小计"), 90};
    return columns;
}

} // namespace

// The lambdas capture this in the base-class initialiser but only run later, after load() has set
// m_record.
LeftoversPage::LeftoversPage(TDM1& dm, QWidget* parent)
    : WeighingSheets(dm,
                     {QStringLiteral("摄入量(g)/人日"), QStringLiteral("总人数"),
                      QStringLiteral("按照计算需要量与餐厅的实际下锅量 进行输入"), group_week_columns(),
                      QString(), [this](int weekday) { return weighing_day_query(m_record.sdate, weekday); },
                      [this] { return weighing_week_query(m_record.sdate); },
                      [this](Sql& sql, const QSqlRecord& r) {
                          return save_weighing(sql, m_record.sdate, r.value(QStringLiteral("cat")).toString(),
                                               r.value(QStringLiteral("fbh")).toString(),
                                               r.value(QStringLiteral("sat")).toInt(),
                                               r.value(QStringLiteral("tta")).toString(),
                                               r.value(QStringLiteral("lefts")).toString());
                      }},
                     parent) {}

void LeftoversPage::load(const GroupRecord& r) {
    // The record is stored before restart() so the day query reads this record's Monday.
    m_record = r;
    restart();
}

// ---------------------------------------------------------------------------- bookkeeping

BookkeepingSheet::BookkeepingSheet(TDM1& dm, AnalysisServices services, Setup setup, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_services(std::move(services))
    , m_setup(std::move(setup)) {
    setObjectName(QStringLiteral("bookkeeping_page"));
    m_model = new DiningRowsModel(
        {{QStringLiteral("fbh"), QStringLiteral("编号"), RowColumn::Kind::code},
         {QStringLiteral("ffn"), QStringLiteral("名称")},
         {QStringLiteral("tta"), QStringLiteral("下锅量"), RowColumn::Kind::amount, true},
         {QStringLiteral("lefts"), QStringLiteral("剩余量"), RowColumn::Kind::amount, true},
         {QStringLiteral("remark"), QStringLiteral("备注"), RowColumn::Kind::remark, true}},
        this);
    m_model->check = &bookkeeping_row_check;
    m_model->write = [this](Sql& sql, const QSqlRecord& r) {
        return m_setup.write(
            sql, r.value(QStringLiteral("idx")).toInt(), r.value(QStringLiteral("tta")).toString(),
            r.value(QStringLiteral("lefts")).toString(), r.value(QStringLiteral("remark")).toString());
    };
    m_grid = entry_grid(m_model, this);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* add =
        make_button(this, this, m_setup.add_caption, QStringLiteral("add_food"), &BookkeepingSheet::add_food);
    auto* del = make_button(this, this, QStringLiteral("删除&D"), QStringLiteral("delete_food"),
                            &BookkeepingSheet::delete_food);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page_heading(m_setup.title, m_setup.hint, this));
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
}

bool BookkeepingSheet::reload() {
    Sql sql = m_dm.sql();
    return m_model->load(sql, m_setup.query());
}

bool BookkeepingSheet::save() {
    return save_rows(m_dm, m_model);
}

// The pending edits are saved first, since the reload after adding replaces the model's rows.
void BookkeepingSheet::add_food() {
    if (!m_services.pick_food) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    if (!save())
        return;
    const std::optional<FoodChoice> food = m_services.pick_food(this, 2);
    if (!food || food->foodid.isEmpty()) {
        prompt().message(QStringLiteral("没有选择食物"));
        return;
    }
    // A blank weight counts as 0 and is then checked as an amount cooked with nothing left over.
    const QString weight = food->weight.trimmed().isEmpty() ? QStringLiteral("0") : food->weight.trimmed();
    const QString refusal = bookkeeping_check(weight, QStringLiteral("0"));
    if (!refusal.isEmpty()) {
        prompt().message(refusal);
        return;
    }
    Sql sql = m_dm.sql();
    // The weight is parsed only after bookkeeping_check accepted it, and is stored rounded to four
    // decimal places.
    if (!saved(sql, m_setup.add(sql, food->foodid, food->foodname, DecimalText::parse(weight)->rounded(4))))
        return;
    (void)reload();
    // The new row is the last one because the list is ordered by idx, so its cooked-amount cell
    // receives focus.
    m_grid->setCurrentIndex(
        m_model->index(m_model->rowCount() - 1, m_model->column_of(QStringLiteral("tta"))));
}

void BookkeepingSheet::delete_food() {
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
    if (row < 0 || row >= m_model->rowCount()) {
        prompt().message(QStringLiteral("没有记录可以删除 ."));
        return;
    }
    if (!prompt().ok_cancel(QStringLiteral("删除当前食物记录? "), QStringLiteral("警告"),
                            PromptIcon::Warning))
        return;
    // Saving keeps the rows (and their numbers) where they are.
    const int idx = m_model->record(row).value(QStringLiteral("idx")).toInt();
    // A failed save abandons the delete, leaving every row in place.
    if (!save())
        return;
    Sql sql = m_dm.sql();
    if (saved(sql, m_setup.remove(sql, idx)))
        (void)reload();
}

// Binds the sheet to the group record's bookkeeping table; the query and add lambdas read
// m_record, which load() sets.
BookkeepingPage::BookkeepingPage(TDM1& dm, AnalysisServices services, QWidget* parent)
    : BookkeepingSheet(
          dm, std::move(services),
          {QStringLiteral("新增&A"), QStringLiteral("厨房下锅量/餐厅剩余量登记登记"),
           QStringLiteral("将厨房的一周内详细的食材下锅量按照明细表进行登记,同时将餐厅的剩余量进行登记. "
                          "食材可按照实际情况多次登记."),
           [this] { return bookkeeping_query(m_record.sdate); },
           [this](Sql& sql, const QString& fbh, const QString& ffn, const QString& tta) {
               return add_bookkeeping(sql, m_record, fbh, ffn, tta);
           },
           &save_bookkeeping, &delete_bookkeeping},
          parent) {}

// The record is stored before reload() so the query reads this record's Monday.
void BookkeepingPage::load(const GroupRecord& r) {
    m_record = r;
    (void)reload();
}

} // namespace yb
