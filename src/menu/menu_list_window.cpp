/*
 * Tfood_paper_list is a dialog listing the menus whose planned date falls between two date fields.
 * Mode Design shows add, copy, modify and delete, other modes show export, and print appears in
 * both with a different caption. The planner and the new-menu dialog are reached through the
 * std::function members open_planner and new_menu, set in the constructor, so the buttons depend
 * only on those members. On opening, orphaned dish rows are purged before the first listing, and
 * after each action the grid is reloaded from the database.
 */
#include "menu_list_window.h"

#include "clock.h"
#include "date_edit.h"
#include "dm.h"
#include "menu_model.h"
#include "new_menu_dialog.h"
#include "planner_window.h"
#include "prompt.h"
#include "record_grid.h"
#include "report_params.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace yb {

namespace {
const QString k_no_menus = QStringLiteral("没有食谱,请先建立!!1");
}

Tfood_paper_list::Tfood_paper_list(TDM1& dm, const MenuServices& services, Mode mode, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_services(services)
    , m_mode(mode) {
    setObjectName(QStringLiteral("Tfood_paper_list"));
    setWindowTitle(QStringLiteral("带量食谱"));
    // The planner runs modally, so code after open_planner resumes only once it is closed.
    open_planner = [this](int sid) {
        Tplan_food_week_form planner(m_dm, m_services, sid, this);
        planner.exec();
    };
    // Returns the new menu's sid, or 0 when the dialog is cancelled or create_menu fails (its
    // error is shown); add passes 0 and copy passes the selected sid.
    new_menu = [this](int copy_source) {
        Tnew_food_paper_info d(m_dm, copy_source, this);
        // The template picker is handed on only when the services provide one; otherwise the
        // dialog receives an empty function.
        d.pick_template = m_services.pick_template ? [this] { return m_services.pick_template(this); }
                                                   : std::function<int()>();
        if (d.exec() != QDialog::Accepted)
            return 0;
        QString error;
        const int sid = create_menu(m_dm, d.choice(), &error);
        if (sid == 0)
            prompt().message(error);
        return sid;
    };

    // With today as day D, the default range runs from D−365 to D+180.
    const QDate today = clock().today();
    m_from = make_date_edit(this, today.addDays(-365));
    m_to = make_date_edit(this, today.addDays(180));
    m_from->setObjectName(QStringLiteral("from"));
    m_to->setObjectName(QStringLiteral("to"));
    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("menus"));
    m_grid->set_columns({{QStringLiteral("sid"), QStringLiteral("食谱编号"), 80},
                         {QStringLiteral("name"), QStringLiteral("食谱说明"), 260},
                         {QStringLiteral("DRIS"), QStringLiteral("DRIs基准"), 120},
                         {QStringLiteral("sdate"), QStringLiteral("计划使用日期"), 110},
                         {QStringLiteral("isok"), QStringLiteral("完成"), 60},
                         {QStringLiteral("maker"), QStringLiteral("制作修改人"), 100},
                         {QStringLiteral("lastdate"), QStringLiteral("最后修改日期"), 160}});

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("计划使用日期"), this));
    filter->addWidget(m_from);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(m_to);
    auto* query = new QPushButton(QStringLiteral("查询&L"), this);
    query->setObjectName(QStringLiteral("query"));
    filter->addWidget(query);
    filter->addStretch(1);
    connect(query, &QPushButton::clicked, this, &Tfood_paper_list::list);

    auto* buttons = new QHBoxLayout;
    // Each button is created, named, shown or hidden by the mode and connected to its slot, in the
    // order the calls below add them.
    auto add_button = [&](const QString& caption, const char* object, void (Tfood_paper_list::*slot)(),
                          bool visible) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(object));
        b->setVisible(visible);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    const bool design = mode == Mode::Design;
    add_button(QStringLiteral("新增(&N)"), "add", &Tfood_paper_list::add, design);
    add_button(QStringLiteral("复制新增(&F)"), "copy", &Tfood_paper_list::copy, design);
    add_button(QStringLiteral("修改(&E)"), "modify", &Tfood_paper_list::modify, design);
    add_button(QStringLiteral("删除(&D)"), "delete", &Tfood_paper_list::remove, design);
    add_button(design ? QStringLiteral("食谱打印(&P)") : QStringLiteral("具体食材构成"), "print",
               &Tfood_paper_list::print, true);
    add_button(QStringLiteral("导出"), "export", &Tfood_paper_list::export_menu, !design);
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    // Activating a row opens the planner only in Design mode.
    if (design)
        connect(m_grid, &RecordGrid::row_activated, this, &Tfood_paper_list::modify);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(1000, 620);

    // Leftover ingredient rows are tidied on opening; a failure (logged) changes nothing shown.
    Sql sql = m_dm.sql();
    (void)purge_orphan_menu_dishes(sql);
    list();
}

void Tfood_paper_list::list() {
    Sql sql = m_dm.sql();
    (void)m_grid->load(sql, menu_list_query(m_from->date(), m_to->date())); // a failure is logged
}

// The scan is linear; when no row has the sid, the selection stays as it was.
void Tfood_paper_list::select_sid(int sid) {
    for (int r = 0; r < m_grid->row_count(); ++r)
        if (m_grid->value(QStringLiteral("sid"), r).toInt() == sid) {
            m_grid->select_row(r);
            return;
        }
}

// A current row is required as well as rows; otherwise the no-menus message is shown.
bool Tfood_paper_list::has_menus() {
    if (m_grid->row_count() > 0 && m_grid->current_row() >= 0)
        return true;
    prompt().message(k_no_menus);
    return false;
}

void Tfood_paper_list::add() {
    create_and_plan(0);
}

void Tfood_paper_list::copy() {
    if (m_grid->current_row() >= 0)
        create_and_plan(m_grid->value(QStringLiteral("sid")).toInt());
}

// The list is reloaded before the planner so the new menu is listed and selected, and reloaded
// again afterwards to pick up what the planner saved; the sid is reselected each time because the
// reload replaces the rows.
void Tfood_paper_list::create_and_plan(int copy_source) {
    const int sid = new_menu(copy_source);
    if (sid <= 0)
        return;
    list();
    select_sid(sid);
    open_planner(sid);
    list();
    select_sid(sid);
}

void Tfood_paper_list::modify() {
    if (!has_menus())
        return;
    const int sid = m_grid->value(QStringLiteral("sid")).toInt();
    open_planner(sid);
    Sql sql = m_dm.sql();
    // Each visit to the planner stamps the current doctor as maker, whether or not anything
    // changed.
    if (!set_menu_maker(sql, sid, m_dm.doctor))
        prompt().message(QStringLiteral("发生错误:") + sql.error());
    (void)m_grid->reload(sql);
}

void Tfood_paper_list::remove() {
    if (!has_menus())
        return;
    // A row whose isused field is "是" blocks deletion before any confirmation is asked.
    if (m_grid->value(QStringLiteral("isused")).toString() == QStringLiteral("是")) {
        prompt().message(QStringLiteral("食谱已经上报/使用,不允许删除!"));
        return;
    }
    if (!prompt().ok_cancel(QStringLiteral("真的确认删除吗  \n"), QStringLiteral("警告"),
                            PromptIcon::Warning))
        return;
    Sql sql = m_dm.sql();
    if (!delete_menu(sql, m_grid->value(QStringLiteral("sid")).toInt()))
        prompt().message(QStringLiteral("发生错误:") + sql.error());
    (void)m_grid->reload(sql);
}

void Tfood_paper_list::print() {
    if (m_grid->current_row() < 0)
        return;
    if (!m_services.print_report) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    // The report receives the menu's sid and its planned date as text.
    m_services.print_report(
        QStringLiteral("食谱制作.fw6"),
        make_report_params(
            {{QStringLiteral("food_paper_id"), m_grid->value(QStringLiteral("sid")).toString()},
             {QStringLiteral("sdate"), date_text(m_grid->value(QStringLiteral("sdate")).toDate())}}));
}

void Tfood_paper_list::export_menu() {
    if (m_grid->current_row() < 0) {
        prompt().message(QStringLiteral("没有选择食谱"));
        return;
    }
    // Without an export service the button only shows a message.
    if (!m_services.export_menu_file) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    m_services.export_menu_file(this, m_grid->value(QStringLiteral("sid")).toInt());
}

} // namespace yb
