/*
 * Runs the week-menu window Tplan_food_week_form for menu m_sid. The design page has a weekday tab
 * bar, six meal panels listing the placed dishes and a day comparison against the standard. The
 * analysis page has a per-weekday nutrient table and an evaluation memo. Edits go through
 * edit_placement (a modal TForm2 by default) and write_placement, after which the weekday is
 * reloaded. m_sdate, m_dris, m_engstand and m_flags are read once from the menu header and,
 * together with m_weekday, feed every query. Showing the analysis tab recomputes the week and
 * writes the menu summary, and finish_design evaluates the menu and marks it finished.
 */
#include "planner_window.h"

#include "clock.h"
#include "decimal_text.h"
#include "dm.h"
#include "meal_kind.h"
#include "menu_missing.h"
#include "menu_model.h"
#include "missing_values.h"
#include "placement.h"
#include "placement_dialog.h"
#include "prompt.h"
#include "record_grid.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace yb {

namespace {

// Foreground colours for the share row, chosen by share_colour.
const QColor k_blue(0x1F, 0x5F, 0xD0);
const QColor k_green(0x1E, 0x8E, 0x3E);
const QColor k_red(0xD0, 0x30, 0x30);

QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
    auto* i = new QTableWidgetItem(text);
    i->setTextAlignment(align);
    return i;
}

// A figure summed over foods that lack its value: "*" and how many foods lack it.
QTableWidgetItem* marked(QTableWidgetItem* item, int foods) {
    item->setText(item->text() + missing_mark(foods));
    item->setToolTip(missing_tip(foods));
    return item;
}

// An empty value stays empty, so a blank cell is not turned into a number; two_places below
// follows the same rule.
QString shown(const QString& decimal) {
    return decimal.isEmpty() ? decimal : shortest_decimal(decimal);
}

QString two_places(const QString& decimal) {
    return decimal.isEmpty() ? decimal : round_text(decimal, 2);
}

// The week table's columns as the row values are numbered (label first).
const int k_week_order[] = {0,  Z1,   Z2, Z3, EN, KJ, OK1, OK2, PR, FAT, CARB,
                            VA, CARO, TH, RI, VC, VE, CA,  FE,  ZN, SE};

} // namespace

Tplan_food_week_form::Tplan_food_week_form(TDM1& dm, const MenuServices& services, int sid, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_services(services)
    , m_sid(sid) {
    setObjectName(QStringLiteral("Tplan_food_week_form"));
    setWindowTitle(QStringLiteral("一周食谱"));
    // edit_placement is a replaceable member function object that gets its default here. Because
    // it captures this, the target takes m_weekday and m_sdate at call time, not at construction.
    edit_placement = [this](const QString& meal, int current_bh,
                            const QString& name) -> std::optional<PlacementDraft> {
        TForm2 d(m_dm, m_services, {m_sid, meal, m_weekday, m_sdate}, current_bh, name, this);
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        return d.draft();
    };

    m_dates = new QLabel(this);
    m_kind = new QLabel(this);
    m_engstand_label = new QLabel(this);
    auto* header = new QHBoxLayout;
    // Each caption label is followed by the value label it describes.
    for (auto [caption, value] :
         {std::pair{QStringLiteral("计划日期"), m_dates}, std::pair{QStringLiteral("食谱类型:"), m_kind},
          std::pair{QStringLiteral("核算能量比 % (DRIS)"), m_engstand_label}}) {
        auto* l = new QLabel(caption, this);
        l->setStyleSheet(QStringLiteral("color: #4A5B6B;"));
        value->setStyleSheet(QStringLiteral("font-weight: bold; color: #1F3A52;"));
        header->addWidget(l);
        header->addWidget(value);
        header->addSpacing(24);
    }
    header->addStretch(1);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->addTab(make_design_page(), QStringLiteral("一周食谱设计"));
    m_pages->addTab(make_analysis_page(), QStringLiteral("食谱分析"));
    // Index 1 is the analysis page. Every switch to it reloads the week table and rewrites the
    // menu summary.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            show_analysis();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_pages, 1);
    resize(1280, 820);

    // Must run before the loops below, which read m_flags; later queries also use m_sdate, m_dris
    // and m_engstand from the header.
    load_header();
    // The meals the menu does not serve: hidden, and their dishes removed from the whole menu
    // (a failure is logged and leaves the dishes where they were: they stay out of sight).
    Sql sql = m_dm.sql();
    for (const MealKind& m : meal_kinds()) {
        const QString meal = meal_name(m);
        if (m_flags.value(QString::fromLatin1(m.code)) == 0) {
            // Hiding the box also makes meal_grid return null for this meal, so loads and edits
            // skip it from then on.
            m_panels[meal].box->hide();
            (void)delete_meal_placements(sql, m_sid, meal);
        }
    }
    // Column 1 + g of the week table is hidden only when both codes of pair g are 0. Example: m1 =
    // 0 and m0 = 0 hide column 1, while m1 = 1 keeps it.
    const char* groups[][2] = {{"m1", "m0"}, {"n1", "n0"}, {"d1", "d0"}};
    for (int g = 0; g < 3; ++g)
        m_week->setColumnHidden(1 + g, m_flags.value(QLatin1String(groups[g][0])) == 0 &&
                                           m_flags.value(QLatin1String(groups[g][1])) == 0);
    m_pages->setCurrentIndex(0);
    // Opens on the design page with the first weekday loaded.
    select_weekday(1);
}

// Builds a framed panel with a one-column RecordGrid of CNAME and add, change and delete buttons.
// Double-activating a row also opens the change dialog. {box, grid} is stored in m_panels under
// the meal name, which meal_grid and the constructor look up.
QWidget* Tplan_food_week_form::make_meal_panel(const QString& meal, const QString& add_caption,
                                               const QString& delete_caption) {
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("meal_") + meal);
    box->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(6, 6, 6, 6);
    auto* grid = new RecordGrid(box);
    grid->setObjectName(QStringLiteral("grid_") + meal);
    grid->set_columns({{QStringLiteral("CNAME"), meal + QStringLiteral("食物"), -1}});
    grid->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(add_caption, box);
    auto* change = new QPushButton(QStringLiteral("修改"), box);
    auto* remove = new QPushButton(delete_caption, box);
    add->setObjectName(QStringLiteral("add"));
    change->setObjectName(QStringLiteral("change"));
    remove->setObjectName(QStringLiteral("delete"));
    buttons->addWidget(add);
    buttons->addWidget(change);
    buttons->addWidget(remove);
    v->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this, meal] { add_placement(meal); });
    connect(change, &QPushButton::clicked, this, [this, meal] { change_placement(meal); });
    connect(grid, &RecordGrid::row_activated, this, [this, meal] { change_placement(meal); });
    connect(remove, &QPushButton::clicked, this, [this, meal] { remove_placement(meal); });
    m_panels[meal] = {box, grid};
    return box;
}

QWidget* Tplan_food_week_form::make_design_page() {
    auto* page = new QWidget(this);
    m_days = new QTabBar(page);
    m_days->setObjectName(QStringLiteral("weekdays"));
    // Tab index i stands for weekday i + 1, so the bar covers weekdays 1 to 5.
    for (int d = 1; d <= 5; ++d)
        m_days->addTab(weekday_name(d));
    // The guard skips a reload when select_weekday itself moved the tab.
    connect(m_days, &QTabBar::currentChanged, this, [this](int i) {
        if (i + 1 != m_weekday)
            select_weekday(i + 1);
    });

    auto* meals = new QGridLayout;
    meals->addWidget(
        make_meal_panel(QStringLiteral("早餐"), QStringLiteral("增加(&1)"), QStringLiteral("删除(&d)")), 0,
        0);
    meals->addWidget(
        make_meal_panel(QStringLiteral("午餐"), QStringLiteral("增加(&2)"), QStringLiteral("删除")), 0, 1);
    meals->addWidget(
        make_meal_panel(QStringLiteral("晚餐"), QStringLiteral("增加(&3)"), QStringLiteral("删除")), 0, 2);
    meals->addWidget(
        make_meal_panel(QStringLiteral("早点"), QStringLiteral("增加(&4)"), QStringLiteral("删除")), 1, 0);
    meals->addWidget(
        make_meal_panel(QStringLiteral("午点"), QStringLiteral("增加(&5)"), QStringLiteral("删除")), 1, 1);
    meals->addWidget(
        make_meal_panel(QStringLiteral("晚点"), QStringLiteral("增加(&6)"), QStringLiteral("删除")), 1, 2);

    const QStringList captions = day_comparison_captions();
    // One label column plus one column per comparison caption, with three rows: standard, current
    // and share.
    m_comparison = new QTableWidget(3, captions.size() + 1, page);
    m_comparison->setObjectName(QStringLiteral("comparison"));
    m_comparison->setHorizontalHeaderLabels(QStringList{QStringLiteral("比较")} + captions);
    m_comparison->verticalHeader()->hide();
    m_comparison->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_comparison->setSelectionMode(QAbstractItemView::NoSelection);
    m_comparison->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The fixed height fits the header and exactly three rows, plus a small margin.
    m_comparison->setFixedHeight(m_comparison->horizontalHeader()->sizeHint().height() +
                                 3 * m_comparison->verticalHeader()->defaultSectionSize() + 4);
    const QStringList rows = {QStringLiteral("设定"), QStringLiteral("当前"), QStringLiteral("占比%")};
    for (int r = 0; r < 3; ++r)
        m_comparison->setItem(r, 0, cell(rows[r], Qt::AlignCenter));

    m_shares = new QLabel(page);
    m_shares->setObjectName(QStringLiteral("shares"));
    m_quality = new QLabel(page);
    m_quality->setObjectName(QStringLiteral("quality"));
    m_animal = new QLabel(page);
    m_animal->setObjectName(QStringLiteral("animal"));
    auto* summary = new QHBoxLayout;
    for (auto [caption, value] : {std::pair{QStringLiteral("当前配餐早午晚能量比:"), m_shares},
                                  std::pair{QStringLiteral("优质蛋白质比例:"), m_quality},
                                  std::pair{QStringLiteral("其中动物蛋白质比例:"), m_animal}}) {
        summary->addWidget(new QLabel(caption, page));
        value->setStyleSheet(QStringLiteral("font-weight: bold; color: #1F5F9F;"));
        value->setMinimumWidth(150);
        summary->addWidget(value);
        summary->addSpacing(16);
    }
    summary->addStretch(1);

    auto* v = new QVBoxLayout(page);
    v->addWidget(m_days);
    v->addLayout(meals, 1);
    v->addLayout(summary);
    v->addWidget(m_comparison);
    return page;
}

QWidget* Tplan_food_week_form::make_analysis_page() {
    auto* page = new QWidget(this);
    const QStringList captions = {
        QStringLiteral(" 星期"),        QStringLiteral("早%"),           QStringLiteral("午%"),
        QStringLiteral("晚%"),          QStringLiteral("能量(kCal)"),    QStringLiteral("能量(KJ)"),
        QStringLiteral("蛋白(豆)(g)"),  QStringLiteral("蛋白(肉)(g)"),   QStringLiteral("总蛋白(g)"),
        QStringLiteral("脂肪(g)"),      QStringLiteral("碳水化合物(g)"), QStringLiteral("维生素Ａ(μg)"),
        QStringLiteral("胡萝卜素(μg)"), QStringLiteral("维生素B1(mg)"),  QStringLiteral("维生素B2(mg)"),
        QStringLiteral("维生素C(mg)"),  QStringLiteral("维生素E(mg)"),   QStringLiteral("钙(mg)"),
        QStringLiteral("铁(mg)"),       QStringLiteral("锌(mg)"),        QStringLiteral("硒(μg)")};
    // Must exist before the constructor hides its meal-share columns, which is why both pages are
    // built before load_header runs.
    m_week = new QTableWidget(0, captions.size(), page);
    m_week->setObjectName(QStringLiteral("week"));
    m_week->setHorizontalHeaderLabels(captions);
    m_week->verticalHeader()->hide();
    m_week->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_week->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_memo = new QTextEdit(page);
    m_memo->setObjectName(QStringLiteral("memo"));
    m_memo->setReadOnly(true);
    QFont mono = m_memo->font();
    mono.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("WenQuanYi Micro Hei Mono"),
                      QStringLiteral("monospace")});
    m_memo->setFont(mono);

    auto* buttons = new QHBoxLayout;
    // Captures buttons and page by reference; it is only called within this function, while both
    // are alive.
    auto add = [&](const QString& caption, const char* object, void (Tplan_food_week_form::*slot)()) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QLatin1String(object));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    buttons->addStretch(1);
    add(QStringLiteral("评述(&V)"), "comment", &Tplan_food_week_form::comment);
    add(QStringLiteral("设计完成(&O)"), "finish", &Tplan_food_week_form::finish_design);
    auto* quit = new QPushButton(QStringLiteral("退出(&C)"), page);
    quit->setObjectName(QStringLiteral("quit"));
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(quit);

    auto* v = new QVBoxLayout(page);
    v->addWidget(m_week, 2);
    v->addWidget(new QLabel(QStringLiteral("评述:"), page));
    v->addWidget(m_memo, 3);
    v->addLayout(buttons);
    return page;
}

// If no header is found, the fields keep their defaults and the labels stay blank. The date range
// ends four days after sdate, so a Monday start shows Monday to Friday.
void Tplan_food_week_form::load_header() {
    Sql sql = m_dm.sql();
    const std::optional<MenuHeader> h = read_menu_header(sql, m_sid);
    if (!h)
        return;
    m_sdate = h->sdate;
    m_dris = h->dris;
    m_engstand = h->engstand;
    m_flags = h->flags;
    m_dates->setText(QStringLiteral("%1  - %2").arg(date_text(m_sdate), date_text(m_sdate.addDays(4))));
    m_kind->setText(h->foodkind);
    m_engstand_label->setText(QString::number(m_engstand));
}

// Returns null when the meal has no panel or its panel is hidden; every caller checks for this.
RecordGrid* Tplan_food_week_form::meal_grid(const QString& meal) const {
    const auto it = m_panels.constFind(meal);
    return it == m_panels.constEnd() || it->box->isHidden() ? nullptr : it->grid;
}

void Tplan_food_week_form::select_weekday(int weekday) {
    // Out-of-range input is clamped, so 7 selects weekday 5 and 0 selects weekday 1.
    m_weekday = qBound(1, weekday, 5);
    // setCurrentIndex emits currentChanged. Since m_weekday is already set, the tab handler's
    // guard prevents a second load.
    if (m_days->currentIndex() != m_weekday - 1)
        m_days->setCurrentIndex(m_weekday - 1);
    load_weekday();
}

void Tplan_food_week_form::load_weekday() {
    Sql sql = m_dm.sql();
    for (const MealKind& m : meal_kinds()) {
        const QString meal = meal_name(m);
        if (RecordGrid* g = meal_grid(meal))
            (void)g->load(sql, meal_placements_query(m_sid, meal, m_weekday)); // a failure is logged
    }
    // Called after every weekday load, so the comparison always matches the grids just shown.
    refresh_comparison();
}

// Fills the three comparison rows for m_weekday. The standard and share cells stay blank when
// there is no standard. The current row carries the missing-value mark for that day and column.
void Tplan_food_week_form::refresh_comparison() {
    Sql sql = m_dm.sql();
    const DayComparison c = day_comparison(sql, m_sid, m_weekday, m_dris, m_engstand);
    const MenuMissing missing = menu_missing_values_of_day(sql, m_sid, m_weekday);
    for (int i = 0; i < DayComparison::k_values; ++i) {
        const int col = i + 1;
        // All three rows with the two decimals the share is computed from, so the figures line up.
        m_comparison->setItem(0, col, cell(c.has_standard ? two_places(c.standard[i]) : QString()));
        m_comparison->setItem(
            1, col,
            marked(cell(two_places(c.current[i])), missing.foods(m_weekday, k_day_comparison_columns[i])));
        QTableWidgetItem* share =
            cell(c.has_standard ? share_of_standard(c.current[i], c.standard[i]) : QString());
        if (i < 12) // selenium stays uncoloured
            switch (share_colour(share->text())) {
            case ShareColour::blue:
                share->setForeground(k_blue);
                break;
            case ShareColour::green:
                share->setForeground(k_green);
                break;
            case ShareColour::red:
                share->setForeground(k_red);
                break;
            case ShareColour::none:
                break;
            }
        m_comparison->setItem(2, col, share);
    }
    if (!c.has_standard)
        return; // without a reference row the summary labels stay as they were
    m_shares->setText(QStringLiteral("%1%  %2% %3%").arg(c.z1, c.z2, c.z3));
    // An empty ok1 or ok2 counts as 0, so the sum can still be formed. Example: ok1 "30" and ok2
    // "" give "30%". Only when both are empty is the label just "%".
    const auto quality = DecimalText::parse(c.ok1.isEmpty() ? QStringLiteral("0") : c.ok1);
    const auto animal = DecimalText::parse(c.ok2.isEmpty() ? QStringLiteral("0") : c.ok2);
    m_quality->setText((c.ok1.isEmpty() && c.ok2.isEmpty())
                           ? QStringLiteral("%")
                           : (*quality + *animal).shortest() + QStringLiteral("%"));
    m_animal->setText(c.ok2 + QStringLiteral("%"));
}

void Tplan_food_week_form::add_placement(const QString& meal) {
    // -1 opens the dialog as a new placement with no name.
    place(meal, -1, QString());
}

void Tplan_food_week_form::change_placement(const QString& meal) {
    RecordGrid* g = meal_grid(meal);
    if (!g || g->current_row() < 0) {
        prompt().message(QStringLiteral("没有记录可以修改"));
        return;
    }
    // Passes the BH and CNAME of the grid's current row, so the dialog edits that placement.
    place(meal, g->value(QStringLiteral("BH")).toInt(), g->value(QStringLiteral("CNAME")).toString());
}

// Messages are shown even when the placement was written, because an ingredient failure only adds
// a message. The day is reloaded only when the placement row was written, so a cancelled or
// unchanged edit leaves the grids alone.
void Tplan_food_week_form::place(const QString& meal, int current_bh, const QString& name) {
    const std::optional<PlacementDraft> d = edit_placement(meal, current_bh, name);
    if (!d)
        return;
    QStringList messages;
    const bool written = write_placement(m_dm, {m_sid, meal, m_weekday, m_sdate}, *d, &messages);
    for (const QString& m : messages)
        prompt().message(m);
    if (written)
        load_weekday();
}

void Tplan_food_week_form::remove_placement(const QString& meal) {
    RecordGrid* g = meal_grid(meal);
    // Unlike change_placement, this returns silently when nothing is selected.
    if (!g || g->current_row() < 0)
        return;
    if (!prompt().ok_cancel(QStringLiteral("确认删除当前的记录"), QStringLiteral("确认删除当前的记录")))
        return;
    QString error;
    if (!delete_placement(m_dm, m_sid, g->value(QStringLiteral("BH")).toInt(), meal, &error))
        prompt().message(QStringLiteral("错误信息:") + error);
    // Reloads even after a failed delete, so the grid shows what the database holds.
    load_weekday();
}

// Keeps m_rows so that evaluate_menu can use the same figures later.
void Tplan_food_week_form::load_week() {
    Sql sql = m_dm.sql();
    m_rows = week_analysis(sql, m_sid, m_dris);
    const MenuMissing missing = menu_missing_values(sql, m_sid);
    m_week->setRowCount(0);
    for (const MenuWeekRow& r : m_rows) {
        const int row = m_week->rowCount();
        m_week->insertRow(row);
        bool weekday = false;
        const int day = r.label.toInt(&weekday);
        m_week->setItem(row, 0, cell(weekday ? weekday_name(day) : r.label, Qt::AlignCenter));
        // A weekday's sums and the week's average (0) are marked; the standard row has none (-1).
        const int scope = weekday ? day : r.label == QStringLiteral("平均") ? 0 : -1;
        // Column c shows value k_week_order[c] - 1 of the row, and its missing-value mark is
        // looked up under the same k_week_order[c].
        for (int c = 1; c < 21; ++c)
            m_week->setItem(
                row, c,
                marked(cell(shown(r.values[k_week_order[c] - 1])), missing.foods(scope, k_week_order[c])));
    }
}

// The week table is refreshed first, whatever the summary write returns; the result reports only
// the summary write.
bool Tplan_food_week_form::show_analysis() {
    load_week();
    Sql sql = m_dm.sql();
    return write_menu_summary(sql, m_sid);
}

void Tplan_food_week_form::comment() {
    Sql sql = m_dm.sql();
    // The tidy-up only removes rows no placement uses; a failure (logged) changes no figure.
    (void)purge_orphan_menu_dishes(sql, m_sid);
    // The button sits on the analysis page, whose display has already filled m_rows, so the
    // evaluation matches the table shown.
    const MenuEvaluation e = evaluate_menu(sql, m_sid, m_rows, m_dm.school_config);
    show_evaluation(e.lines);
    if (!write_menu_summary(sql, m_sid))
        prompt().message(QStringLiteral("发生错误:") + sql.error());
}

// Each line is HTML-escaped and its spaces become &nbsp; inside a pre block, so column alignment
// in the monospace font survives. Lines with neither verdict stay uncoloured.
void Tplan_food_week_form::show_evaluation(const QList<EvaluationLine>& lines) {
    // The verdicts in colour, so that what fails stands out; the text itself is unchanged.
    QStringList html;
    for (const EvaluationLine& line : lines) {
        QString colour;
        if (line.verdict == Verdict::fail)
            colour = QStringLiteral("#C62828");
        else if (line.verdict == Verdict::pass)
            colour = QStringLiteral("#2E7D32");
        QString text = line.text.toHtmlEscaped();
        text.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        html << (colour.isEmpty() ? text
                                  : QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour, text));
    }
    m_memo->setHtml(QStringLiteral("<div style=\"white-space:pre\">") + html.join(QStringLiteral("<br>")) +
                    QStringLiteral("</div>"));
}

// Marks the menu finished; on failure the database text is shown and false is returned.
bool Tplan_food_week_form::set_ok() {
    Sql sql = m_dm.sql();
    if (set_menu_finished(sql, m_sid))
        return true;
    prompt().message(QStringLiteral("发生错误:") + sql.error());
    return false;
}

void Tplan_food_week_form::finish_design() {
    // Switching to page 1 already runs show_analysis through the tab handler when another page was
    // current; the explicit call below gives its result.
    m_pages->setCurrentIndex(1);
    if (!show_analysis()) {
        // The error text comes from m_dm.last_error, not from sql.error().
        prompt().message(QStringLiteral("发生错误:") + m_dm.last_error);
        return;
    }
    Sql sql = m_dm.sql();
    const MenuEvaluation e = evaluate_menu(sql, m_sid, m_rows, m_dm.school_config);
    show_evaluation(e.lines);
    // A negative count stops here without marking the menu finished. A positive count needs the
    // user's confirmation first.
    if (e.failures < 0) {
        prompt().message(QStringLiteral("食谱没有没有设计完整,有遗漏 天"));
        return;
    }
    if (e.failures > 0 &&
        !prompt().ok_cancel(QStringLiteral("有部分项目没有达标 依然确认当前食谱设计完成吗 ?"),
                            QStringLiteral("提示")))
        return;
    if (!set_ok())
        return;
    prompt().message(QStringLiteral("恭喜,食谱设计完成了!"));
    // Task 0 starts only when the service is provided and the menu was marked finished.
    if (m_services.start_menu_task)
        m_services.start_menu_task(0);
    // With confirmed failures the menu is marked finished, but the window stays open with the
    // evaluation visible.
    if (e.failures == 0)
        accept();
}

} // namespace yb
