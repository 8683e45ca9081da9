/*
 * Builds the modal "保健医生" window: one tab shows the school's current doctor from `school_config`,
 * the other a grid of `doctor` rows, newest first. Construction writes the first doctor's row if
 * needed, reads the config and then loads the grid through refresh. The change and dossier buttons
 * hand off to the application page through the BrowserWindows callback, passing null for a new
 * application or a DoctorRow to view. Only the mobile field is editable; done() checks and saves
 * it before letting the dialog close, so a bad or unsaved number keeps the window open.
 */
#include "doctor_window.h"

#include "buttons.h"
#include "dm.h"
#include "doctor.h"
#include "input_check.h"
#include "prompt.h"
#include "record_grid.h"
#include "service_client.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

namespace yb {

namespace {

// Copies a grid record into the DoctorRow that the application window shows in view mode; a column
// missing from the record yields an empty string or 0.
DoctorRow row_from(const QSqlRecord& r) {
    DoctorRow d;
    d.id = r.value(QStringLiteral("id")).toLongLong();
    d.cname = r.value(QStringLiteral("cname")).toString();
    d.sex = r.value(QStringLiteral("sex")).toString();
    d.serv_id = r.value(QStringLiteral("serv_id")).toString();
    d.tel = r.value(QStringLiteral("tel")).toString();
    d.memo = r.value(QStringLiteral("memo")).toString();
    d.state = r.value(QStringLiteral("state")).toString();
    d.apply_date = r.value(QStringLiteral("apply_date")).toString();
    d.s_date = r.value(QStringLiteral("s_date")).toString();
    return d;
}

} // namespace

DoctorWindow::DoctorWindow(TDM1& dm, std::shared_ptr<ServiceClient> service, BrowserWindows pages,
                           QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_service(std::move(service))
    , m_pages(std::move(pages)) {
    setObjectName(QStringLiteral("doctor_window"));
    setWindowTitle(QStringLiteral("保健医生"));

    Sql sql = m_dm.sql();
    // The school's first doctor becomes the list's first row ("录入") the first time it is shown.
    (void)ensure_first_doctor(sql); // logged; the window shows what there is
    const CurrentDoctor current = read_current_doctor(sql);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pages"));

    auto* now = new QWidget(m_tabs);
    auto* form = new QFormLayout(now);
    form->setContentsMargins(24, 24, 24, 24);
    form->setVerticalSpacing(14);
    m_name = new QLineEdit(current.name, now);
    m_name->setObjectName(QStringLiteral("doctor"));
    m_name->setReadOnly(true);
    m_sex = new QLineEdit(current.sex, now);
    m_sex->setObjectName(QStringLiteral("doctor_sex"));
    m_sex->setReadOnly(true);
    m_mob = new QLineEdit(current.mob, now);
    m_mob->setObjectName(QStringLiteral("doctor_mob"));
    // The validator lets only digits be typed; the length is checked on closing.
    m_mob->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_mob));
    for (QLineEdit* e : {m_name, m_sex, m_mob})
        e->setFixedWidth(300);
    // What only an approved application changes looks like it cannot be typed into.
    for (QLineEdit* e : {m_name, m_sex})
        e->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0f0; color: #333; }"));
    form->addRow(QStringLiteral("姓名"), m_name);
    form->addRow(QStringLiteral("性别"), m_sex);
    form->addRow(QStringLiteral("电话"), m_mob);
    auto* hint =
        new QLabel(QStringLiteral("姓名和性别经服务审批后变更；电话可在此修改，关闭窗口时保存。"), now);
    hint->setStyleSheet(QStringLiteral("color: #666;"));
    hint->setWordWrap(true);
    form->addRow(hint);
    m_tabs->addTab(now, QStringLiteral("当前保健医生"));

    m_grid = new RecordGrid(m_tabs);
    m_grid->setObjectName(QStringLiteral("doctors"));
    m_grid->set_columns({{QStringLiteral("cname"), QStringLiteral("姓名"), 90},
                         {QStringLiteral("sex"), QStringLiteral("性别"), 50},
                         {QStringLiteral("tel"), QStringLiteral("电话"), 120},
                         {QStringLiteral("memo"), QStringLiteral("申请资料"), 220},
                         {QStringLiteral("apply_date"), QStringLiteral("申请日期"), 100},
                         {QStringLiteral("s_date"), QStringLiteral("批复日期"), 150},
                         {QStringLiteral("state"), QStringLiteral("状态"), 60}});
    // Every change of the selected row may disable the change button, as watch_row decides.
    connect(m_grid, &RecordGrid::current_row_changed, this, &DoctorWindow::watch_row);
    m_tabs->addTab(m_grid, QStringLiteral("申请变更记录"));

    m_change = make_button(this, this, QStringLiteral("变更医生"), QStringLiteral("change"),
                           &DoctorWindow::change_doctor);
    m_dossier = make_button(this, this, QStringLiteral("申请资料"), QStringLiteral("dossier"),
                            &DoctorWindow::show_dossier);
    QPushButton* close =
        make_button(this, this, QStringLiteral("关闭"), QStringLiteral("close"), &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_change);
    buttons->addWidget(m_dossier);
    buttons->addStretch(1);
    buttons->addWidget(close);
    for (QPushButton* b : {m_change, m_dossier, close})
        b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(900, 460);
    refresh();
}

// Called at construction and again after the application page reports success, so a newly recorded
// pending row disables the change button.
void DoctorWindow::refresh() {
    Sql sql = m_dm.sql();
    (void)m_grid->load(sql, doctor_list_query()); // logged; an empty list then
    watch_row(m_grid->current_row());
}

void DoctorWindow::watch_row(int row) {
    // Once a pending application was seen, no other can be made from this window.
    if (row >= 0 && m_grid->value(QStringLiteral("state"), row).toString() == doctor_state::pending)
        m_change->setEnabled(false);
}

void DoctorWindow::change_doctor() {
    if (!m_service || !m_service->configured()) {
        prompt().message(QStringLiteral("没有设置服务地址：保健医生变更须经服务审批。\n"
                                        "单机使用时，请在[基本设置]→[基本情况]中直接修改保健医生。"));
        return;
    }
    // With no row at all the school has no doctor yet: its first application.
    const DoctorChange change = m_grid->row_count() == 0
                                    ? DoctorChange::apply
                                    : doctor_change_for(m_grid->value(QStringLiteral("state"), 0).toString());
    // For example, a newest row in state 申请 gives wait and this message; 通过, 录入, 否决 or 否定 gives
    // apply; any other state gives nothing and returns silently below.
    if (change == DoctorChange::wait) {
        prompt().message(QStringLiteral("请等待当前申请处理完毕后进行保健医生变更申请"));
        return;
    }
    // A missing open_application callback also ends here without a message.
    if (change != DoctorChange::apply || !m_pages.open_application)
        return;
    // Only a true result from the callback reloads the list.
    if (m_pages.open_application(this, nullptr))
        refresh();
}

void DoctorWindow::show_dossier() {
    if (m_grid->row_count() == 0) {
        prompt().message(QStringLiteral("没有资料可以查看"));
        return;
    }
    // Without a selected row, the first (newest) row is shown.
    const int row = m_grid->current_row() >= 0 ? m_grid->current_row() : 0;
    const DoctorRow d = row_from(m_grid->record(row));
    if (m_pages.open_application)
        m_pages.open_application(this, &d);
}

// Every way of closing goes through here (accept, reject, Escape, the title bar), so an edited
// mobile number is checked and saved first; returning without calling QDialog::done keeps the
// window open.
void DoctorWindow::done(int r) {
    if (m_mob->isModified()) {
        const QString caption = QStringLiteral("保健医生电话");
        // A non-empty result from check_text means the number fails the check, so the first tab is
        // brought forward before check_input, called with the field itself, stops the close.
        if (!check_text(m_mob->text(), 20, false, caption).isEmpty())
            m_tabs->setCurrentIndex(0); // where the field is
        if (!check_input(m_mob, 20, false, caption))
            return;
        Sql sql = m_dm.sql();
        if (!save_doctor_mob(sql, m_mob->text())) {
            prompt().message(QStringLiteral("保存失败: ") + sql.error());
            return;
        }
        // Clearing the flag stops a later done() on this window from saving the same number again.
        m_mob->setModified(false);
    }
    QDialog::done(r);
}

// The window lives on the stack, and exec blocks until it closes.
void open_doctor_window(TDM1& dm, const std::shared_ptr<ServiceClient>& service, const BrowserWindows& pages,
                        QWidget* parent) {
    DoctorWindow w(dm, service, pages, parent);
    w.exec();
}

} // namespace yb
