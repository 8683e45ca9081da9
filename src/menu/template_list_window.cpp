/*
 * Lists menu templates in a dialog with a tag filter, a grid and a row of buttons. Its mode
 * decides which buttons are visible and what activating a row does. The filter field reloads the
 * grid through template_list_query on every edit, and list keeps the selected template across
 * reloads by its sid. Deleting and importing go through template_store; printing and the platform
 * refresh go through the optional callbacks in MenuServices. The refresh button stays disabled
 * until menu_task_finished is called.
 */
#include "template_list_window.h"

#include "buttons.h"
#include "clock.h"
#include "dm.h"
#include "menu_file.h"
#include "menu_model.h"
#include "prompt.h"
#include "record_grid.h"
#include "report_params.h"
#include "template_list.h"
#include "template_store.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace yb {

Tfood_paper_lists::Tfood_paper_lists(TDM1& dm, const MenuServices& services, Mode mode, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_services(services)
    , m_mode(mode) {
    setObjectName(QStringLiteral("food_paper_lists"));
    setWindowTitle(QStringLiteral("详情"));

    m_tags = new QLineEdit(this);
    m_tags->setObjectName(QStringLiteral("tags"));
    m_tags->setClearButtonEnabled(true);
    m_tags->setPlaceholderText(QStringLiteral("三餐 秋季"));
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("标签过滤(空格分隔)如(三餐 秋季)"), this));
    filter->addWidget(m_tags, 1);
    // Every keystroke runs a new query. list then restores the selection if the previously
    // selected sid is still listed.
    connect(m_tags, &QLineEdit::textChanged, this, &Tfood_paper_lists::list);

    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("templates"));
    m_grid->set_columns({{QStringLiteral("sid"), QStringLiteral("食谱编号"), 80},
                         {QStringLiteral("name"), QStringLiteral("名称"), 200},
                         {QStringLiteral("cat"), QStringLiteral("适用(季节/节假日)等"), 150},
                         {QStringLiteral("age"), QStringLiteral("适用年龄"), 80},
                         {QStringLiteral("price"), QStringLiteral("餐标"), 70},
                         {QStringLiteral("foodkind"), QStringLiteral("食谱类型"), 200},
                         {QStringLiteral("remarks"), QStringLiteral("食谱标签"), 200},
                         {QStringLiteral("engstand"), QStringLiteral("能量比率"), 75},
                         // The summary's energy (the header's own column is `engk`).
                         {QStringLiteral("b.ENGK"), QStringLiteral("能量(KCal)"), 90}});
    // Activating a row prints the template in management mode and chooses it in selection mode.
    connect(m_grid, &RecordGrid::row_activated, this,
            mode == Mode::Manage ? &Tfood_paper_lists::detail : &Tfood_paper_lists::confirm);

    const bool manage = mode == Mode::Manage;
    auto* buttons = new QHBoxLayout;
    // Buttons hidden in one mode are still created and laid out; only their visibility differs.
    // "确定" is shown, and is the default button, only in selection mode. Delete and import are
    // shown only in management mode.
    auto add_button = [&](const QString& caption, const char* object, void (Tfood_paper_lists::*slot)(),
                          bool visible) {
        QPushButton* b = make_button(this, this, caption, QLatin1String(object), slot);
        b->setVisible(visible);
        buttons->addWidget(b);
        return b;
    };
    add_button(QStringLiteral("确定"), "ok", &Tfood_paper_lists::confirm, !manage)->setDefault(!manage);
    add_button(QStringLiteral("详情"), "detail", &Tfood_paper_lists::detail, true);
    add_button(QStringLiteral("删除"), "delete", &Tfood_paper_lists::remove, manage);
    add_button(QStringLiteral("导入食谱"), "import", &Tfood_paper_lists::import_file, manage);
    m_refresh = add_button(QStringLiteral("更新平台推荐食谱"), "refresh",
                           &Tfood_paper_lists::refresh_from_platform, true);
    buttons->addStretch(1);
    buttons->addWidget(
        make_button(this, this, QStringLiteral("关闭"), QStringLiteral("close"), &QDialog::reject));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(1210, 620);

    // Leftover ingredient rows are tidied on opening; a failure (logged) changes nothing shown.
    Sql sql = m_dm.sql();
    (void)purge_orphan_template_dishes_if_any(sql);
    list();
}

void Tfood_paper_lists::list() {
    // The sid is read before load replaces the rows. A value of 0 (no current row) skips
    // reselection, and a sid no longer listed is simply not found by select_sid.
    const int current = m_grid->current_row() >= 0 ? m_grid->value(QStringLiteral("sid")).toInt() : 0;
    Sql sql = m_dm.sql();
    (void)m_grid->load(sql, template_list_query(m_tags->text())); // a failure is logged
    if (current > 0)
        select_sid(current);
}

void Tfood_paper_lists::select_sid(int sid) {
    // The cells themselves: a whole record per row would cost more than the keystroke's query.
    const QSqlQueryModel* m = m_grid->query_model();
    const int column = m->record().indexOf(QStringLiteral("sid"));
    // If the model has no sid column, the loop stops at once. Otherwise the first row whose sid
    // matches is selected.
    for (int r = 0; column >= 0 && r < m->rowCount(); ++r)
        if (m->index(r, column).data(Qt::EditRole).toInt() == sid) {
            m_grid->select_row(r);
            return;
        }
}

void Tfood_paper_lists::detail() {
    if (m_grid->current_row() < 0)
        return;
    // print_report is optional. The report receives the template number and the template's sdate,
    // formatted by date_text.
    if (!m_services.print_report) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    m_services.print_report(
        QStringLiteral("食谱模板.fw6"),
        make_report_params(
            {{QStringLiteral("food_paper_id"), m_grid->value(QStringLiteral("sid")).toString()},
             {QStringLiteral("sdate"), date_text(m_grid->value(QStringLiteral("sdate")).toDate())}}));
}

void Tfood_paper_lists::confirm() {
    if (m_grid->current_row() < 0)
        return;
    // chosen() reads this after the dialog is accepted. It stays 0 when the dialog is closed any
    // other way.
    m_chosen = m_grid->value(QStringLiteral("sid")).toInt();
    accept();
}

void Tfood_paper_lists::remove() {
    if (m_grid->current_row() < 0) {
        prompt().message(QStringLiteral("没有食谱,请先建立!!1"));
        return;
    }
    if (!prompt().ok_cancel(QStringLiteral("真的确认删除吗  \n"), QStringLiteral("警告"),
                            PromptIcon::Warning))
        return;
    Sql sql = m_dm.sql();
    // The grid reloads even after a failed delete, so it shows what the database now holds.
    if (!delete_template(sql, m_grid->value(QStringLiteral("sid")).toInt()))
        prompt().message(QStringLiteral("出现错误:") + sql.error());
    (void)m_grid->reload(sql);
}

void Tfood_paper_lists::import_file() {
    const std::optional<QString> name =
        prompt().open_file(QStringLiteral("导入食谱"), QDir::homePath(), menu_file_filter());
    if (!name || name->trimmed().isEmpty())
        return;
    Sql sql = m_dm.sql();
    // The wait cursor covers only the import itself and is restored before any message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ImportResult r = import_menu_file(sql, name->trimmed(), menu_file_password(m_dm));
    QApplication::restoreOverrideCursor();
    // A sid <= 0 means the import failed, and the message says why. On success the list reloads
    // and the new template is selected.
    if (r.sid <= 0) {
        prompt().message(r.message);
        return;
    }
    list();
    select_sid(r.sid);
    prompt().message(QStringLiteral("导入成功  "), QStringLiteral("提示"), PromptIcon::Information);
}

void Tfood_paper_lists::refresh_from_platform() {
    if (!m_services.start_menu_task) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    // The button stays disabled until menu_task_finished re-enables it, so it cannot start another
    // task in the meantime.
    m_refresh->setEnabled(false);
    m_services.start_menu_task(1);
}

// list keeps the current template selected if it is still listed.
void Tfood_paper_lists::menu_task_finished() {
    list();
    m_refresh->setEnabled(true);
}

} // namespace yb
