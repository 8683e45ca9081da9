/*
 * Builds a three-tab dialog: local finished menus filtered by use date, a form that publishes one
 * menu file as a template through the sharing service, and the templates already published. Data
 * moves left to right: prepare builds the file for the selected grid row, copies that row into the
 * form and switches to the form tab, and publish sends the form's snapshot. Tag completion runs on
 * field signals and compares against the meal-type word and applicability that the event filter
 * records when those editors gain focus. Actions that talk to the service first pass
 * service_ready, and the template table loads on first show only when the service is online.
 */
#include "menu_upload_window.h"

#include "buttons.h"
#include "clock.h"
#include "date_edit.h"
#include "dm.h"
#include "menu_file.h"
#include "platform_dishes.h"
#include "prompt.h"
#include "record_grid.h"
#include "report_params.h"
#include "service_client.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace yb {

namespace {

// Editable with NoInsert, so typed text stays as the edit text and is read back by currentText()
// without being added to the item list.
QComboBox* editable_combo(QWidget* parent, const QString& name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    // The suffix keeps the inner line edit's name apart from the combo's, which is why field()
    // maps these two names to the combos explicitly.
    c->lineEdit()->setObjectName(name + QStringLiteral("_text"));
    return c;
}

QLineEdit* line(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// The failure text of an exchange the window lets through to the user.
QString failure_text(const ServiceReply& r) {
    // An empty error falls back to a generic network-error text, so the prompt never shows a blank
    // message.
    return r.error.isEmpty() ? QStringLiteral("网络错误") : r.error;
}

} // namespace

// Pages are built before the layout, and query_menus runs last because it reads m_from, m_to and
// m_menus set by make_menu_page; tab order matters too, since prepare switches to index 1.
MenuUploadWindow::MenuUploadWindow(TDM1& dm, SharingServices services, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_services(std::move(services)) {
    setObjectName(QStringLiteral("MenuUploadWindow"));
    setWindowTitle(QStringLiteral("食谱上传"));
    resize(1100, 680);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(make_menu_page(), QStringLiteral("本地制作(使用)食谱清单&1"));
    m_tabs->addTab(make_publish_page(), QStringLiteral("食谱文件上传发布&2"));
    m_tabs->addTab(make_template_page(), QStringLiteral("本地模板食谱清单&3"));

    auto* layout = new QVBoxLayout(this);
    // The note helper may return null, and then nothing is added above the tabs.
    if (QLabel* note = make_standalone_note(m_services, this))
        layout->addWidget(note);
    layout->addWidget(m_tabs, 1);
    query_menus();
}

QWidget* MenuUploadWindow::make_menu_page() {
    auto* page = new QWidget(m_tabs);
    // The initial date range comes from today's date through finished_menu_range.
    const auto [from, to] = finished_menu_range(clock().today());
    m_from = make_date_edit(page, from);
    m_from->setObjectName(QStringLiteral("from"));
    m_to = make_date_edit(page, to);
    m_to->setObjectName(QStringLiteral("to"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("使用日期从"), page));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(QStringLiteral("到"), page));
    bar->addWidget(m_to);
    bar->addWidget(make_button(this, page, QStringLiteral("查询&Q"), QStringLiteral("query"),
                               &MenuUploadWindow::query_menus));
    bar->addStretch(1);
    bar->addWidget(make_button(this, page, QStringLiteral("食谱查看"), QStringLiteral("view"),
                               &MenuUploadWindow::view_menu));
    bar->addWidget(make_button(this, page, QStringLiteral("准备数据&B"), QStringLiteral("prepare"),
                               &MenuUploadWindow::prepare));

    m_menus = new RecordGrid(page);
    m_menus->setObjectName(QStringLiteral("menus"));
    // The column keys are the field names that view_menu and prepare read with value(), so
    // renaming a key here breaks those lookups.
    m_menus->set_columns({{QStringLiteral("sid"), QStringLiteral("编号")},
                          {QStringLiteral("name"), QStringLiteral("名称")},
                          {QStringLiteral("sdate"), QStringLiteral("使用日期")},
                          {QStringLiteral("DRIS"), QStringLiteral("DRIS编号")},
                          {QStringLiteral("foodkind"), QStringLiteral("用餐类型")},
                          {QStringLiteral("AGE"), QStringLiteral("年龄段")},
                          {QStringLiteral("ENGK"), QStringLiteral("能量(kCal)")},
                          {QStringLiteral("st_year"), QStringLiteral("使用营养标准")}});
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(bar);
    layout->addWidget(m_menus, 1);
    return page;
}

QWidget* MenuUploadWindow::make_publish_page() {
    auto* page = new QWidget(m_tabs);
    m_meal_type = editable_combo(page, QStringLiteral("meal_type"), meal_type_patterns());
    m_name = line(page, QStringLiteral("name"));
    m_level = line(page, QStringLiteral("level"));
    m_applicability = editable_combo(page, QStringLiteral("applicability"), applicability_choices());
    // Clearing both the index and the edit text makes applicability start empty, while the meal
    // type starts on its first pattern.
    m_applicability->setCurrentIndex(-1);
    m_applicability->setEditText(QString());
    m_age = line(page, QStringLiteral("age"));
    m_engk = line(page, QStringLiteral("engk"));
    m_standard = line(page, QStringLiteral("standard"));
    m_tags = line(page, QStringLiteral("tags"));
    m_file = line(page, QStringLiteral("file"));
    // Read-only, so only choose_file or prepare can set the path.
    m_file->setReadOnly(true);
    // Seeds the remembered meal word from the initial meal type so the first completion has a
    // baseline before any focus-in.
    m_remembered_meal_word = meal_type_word(m_meal_type->currentText());

    auto* file_row = new QHBoxLayout;
    file_row->addWidget(m_file, 1);
    file_row->addWidget(make_button(this, page, QStringLiteral("选择&S"), QStringLiteral("choose_file"),
                                    &MenuUploadWindow::choose_file));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->setVerticalSpacing(10);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("用餐类型"), m_meal_type);
    form->addRow(QStringLiteral("食谱名称"), m_name);
    form->addRow(QStringLiteral("餐标"), m_level);
    form->addRow(QStringLiteral("适用/(季节,节日等)"), m_applicability);
    form->addRow(QStringLiteral("适用年龄段( 如 3.0-4.0）"), m_age);
    form->addRow(QStringLiteral("能量(kCal)"), m_engk);
    form->addRow(QStringLiteral("参考营养标准(如 2013 2023）"), m_standard);
    form->addRow(QStringLiteral("食谱标签（清真，地区，等)"), m_tags);
    form->addRow(QStringLiteral("食谱文件"), file_row);

    m_publish = make_button(this, page, QStringLiteral("发布&Y"), QStringLiteral("publish"),
                            &MenuUploadWindow::publish);
    auto* cancel = make_button(page, QStringLiteral("取消&C"), QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* box = new QWidget(page);
    box->setMinimumWidth(720);
    box->setMaximumWidth(820);
    auto* box_layout = new QVBoxLayout(box);
    box_layout->addLayout(form);
    box_layout->addSpacing(16);
    box_layout->addLayout(button_row({m_publish, cancel}));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(box, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // The tags follow the fields.
    for (QLineEdit* e : {m_name, m_standard, m_level})
        connect(e, &QLineEdit::editingFinished, this, &MenuUploadWindow::complete);
    // currentTextChanged fires on every keystroke in the editable combos, so completion runs as
    // the user types there; the filter on their line edits records the value before editing
    // starts.
    for (QComboBox* c : {m_meal_type, m_applicability}) {
        connect(c, &QComboBox::currentTextChanged, this, &MenuUploadWindow::complete);
        c->lineEdit()->installEventFilter(this);
    }
    // Completion also runs when focus leaves the publish button.
    m_publish->installEventFilter(this);
    return page;
}

QWidget* MenuUploadWindow::make_template_page() {
    auto* page = new QWidget(m_tabs);
    // The 9 columns must match the cells list in load_templates; column 0 holds the id that
    // delete_template sends.
    m_templates = new QTableWidget(0, 9, page);
    m_templates->setObjectName(QStringLiteral("templates"));
    m_templates->setHorizontalHeaderLabels(
        {QStringLiteral("食谱编号"), QStringLiteral("适用"), QStringLiteral("名称"),
         QStringLiteral("食谱标签"), QStringLiteral("用餐类型"), QStringLiteral("日期"),
         QStringLiteral("年龄段"), QStringLiteral("能量(kCal）"), QStringLiteral("营养标准")});
    m_templates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_templates->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_templates->setSelectionMode(QAbstractItemView::SingleSelection);
    m_templates->setAlternatingRowColors(true);
    m_templates->verticalHeader()->hide();
    m_templates->verticalHeader()->setDefaultSectionSize(m_templates->fontMetrics().height() + 10);
    m_templates->horizontalHeader()->setStretchLastSection(true);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(make_button(this, page, QStringLiteral("刷新&R"), QStringLiteral("refresh"),
                               &MenuUploadWindow::load_templates));
    bar->addWidget(make_button(this, page, QStringLiteral("删除&D"), QStringLiteral("delete"),
                               &MenuUploadWindow::delete_template));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_templates, 1);
    layout->addLayout(bar);
    return page;
}

// Names other than the two combos go to findChild, which searches all descendants and gives null
// when no line edit has that name.
QLineEdit* MenuUploadWindow::field(const QString& name) const {
    if (name == QLatin1String("meal_type"))
        return m_meal_type->lineEdit();
    if (name == QLatin1String("applicability"))
        return m_applicability->lineEdit();
    return findChild<QLineEdit*>(name);
}

// Checks only that a service exists and is configured, not that it is reachable; otherwise the
// user gets the needs-service message and the caller stops.
bool MenuUploadWindow::service_ready() {
    if (m_services.service && m_services.service->configured())
        return true;
    prompt().message(needs_service_message());
    return false;
}

void MenuUploadWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later shows, such as after hiding and reopening, do not reload the list.
    if (m_shown_once)
        return;
    m_shown_once = true;
    // The published list needs the service; a service found unreachable is not asked again
    // unasked ("刷新&R" does).
    if (m_services.service && m_services.service->online())
        load_templates();
}

// On FocusIn the current values are saved as the "remembered" ones passed to complete_tags; events
// are always forwarded to the base, never consumed.
bool MenuUploadWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_meal_type->lineEdit())
            m_remembered_meal_word = meal_type_word(m_meal_type->currentText());
        else if (watched == m_applicability->lineEdit())
            m_remembered_applicability = m_applicability->currentText();
    } else if (event->type() == QEvent::FocusOut && watched == m_publish) {
        complete();
    }
    return QDialog::eventFilter(watched, event);
}

// Sends the current fields to complete_tags, which rewrites the tags and the remembered values in
// place; both are written back. m_completing is true only while publish clears fields, so the
// signals fired by that clearing do nothing.
void MenuUploadWindow::complete() {
    if (m_completing)
        return;
    TagFields f;
    f.name = m_name->text();
    f.meal_type = m_meal_type->currentText();
    f.applicability = m_applicability->currentText();
    f.standard = m_standard->text();
    f.level = m_level->text();
    f.tags = m_tags->text();
    f.remembered_meal_word = m_remembered_meal_word;
    f.remembered_applicability = m_remembered_applicability;
    complete_tags(f);
    m_tags->setText(f.tags);
    m_remembered_meal_word = f.remembered_meal_word;
    m_remembered_applicability = f.remembered_applicability;
}

void MenuUploadWindow::query_menus() {
    Sql sql = m_dm.sql();
    // A failed load keeps the grid as the loader left it and shows the SQL error.
    if (!m_menus->load(sql, finished_menu_query(m_from->date(), m_to->date())))
        prompt().message(QStringLiteral("发生错误:") + sql.error());
}

void MenuUploadWindow::view_menu() {
    // A row index below 0 means nothing is selected.
    if (m_menus->current_row() < 0) {
        prompt().message(QStringLiteral("没有选择食谱"));
        return;
    }
    // print_report may be an empty function, and then the feature is reported as unavailable.
    if (!m_services.print_report) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    // The report gets the selected menu's sid and its use date as text.
    m_services.print_report(
        QStringLiteral("食谱制作.fw6"),
        make_report_params(
            {{QStringLiteral("food_paper_id"), m_menus->value(QStringLiteral("sid")).toString()},
             {QStringLiteral("sdate"), date_text(m_menus->value(QStringLiteral("sdate")).toDate())}}));
}

void MenuUploadWindow::prepare() {
    if (m_menus->current_row() < 0) {
        prompt().message(QStringLiteral("没有选择食谱"));
        return;
    }
    Sql sql = m_dm.sql();
    // Builds the menu file for the selected sid under the home directory; on failure the form is
    // left untouched.
    const PreparedMenu p = prepare_menu_file(sql, m_menus->value(QStringLiteral("sid")).toInt(), m_dm.home,
                                             menu_file_password(m_dm));
    if (!p.ok) {
        prompt().message(p.message);
        return;
    }
    m_name->setText(m_menus->value(QStringLiteral("name")).toString());
    m_standard->setText(m_menus->value(QStringLiteral("st_year")).toString());
    m_age->setText(display_number(m_menus->value(QStringLiteral("AGE"))));
    m_engk->setText(display_number(m_menus->value(QStringLiteral("ENGK"))));
    m_meal_type->setEditText(m_menus->value(QStringLiteral("foodkind")).toString());
    m_file->setText(p.path);
    // setText does not emit editingFinished, so this call makes sure the tags reflect the new name
    // and standard even when the meal type text did not change.
    complete();
    m_tabs->setCurrentIndex(1);
}

void MenuUploadWindow::choose_file() {
    // The dialog starts in the home directory's export folder; an empty optional means the user
    // cancelled, and the path stays as it was.
    const std::optional<QString> file =
        prompt().open_file(QStringLiteral("选择食谱文件"), QDir(m_dm.home).filePath(QStringLiteral("export")),
                           QStringLiteral("食谱文件|*.cu"));
    if (file)
        m_file->setText(*file);
}

// Snapshot of the form for publishing; the combos give their typed text through currentText().
PaperForm MenuUploadWindow::form() const {
    PaperForm f;
    f.name = m_name->text();
    f.meal_type = m_meal_type->currentText();
    f.level = m_level->text();
    f.applicability = m_applicability->currentText();
    f.age = m_age->text();
    f.engk = m_engk->text();
    f.standard = m_standard->text();
    f.tags = m_tags->text();
    f.file = m_file->text();
    return f;
}

void MenuUploadWindow::publish() {
    if (!service_ready())
        return;
    PublishResult r;
    {
        // The busy cursor is scoped to the service call, so it is restored before the result
        // message appears.
        BusyCursor busy;
        r = publish_menu(*m_services.service, ServiceIdentity::from(m_dm), form(), menu_file_password(m_dm));
    }
    // The service's message is shown on success and on failure alike.
    prompt().message(r.message);
    if (!r.ok)
        return;
    // Name and file stay for the next publication of the same menu.
    m_completing = true;
    for (QLineEdit* e : {m_age, m_engk, m_tags, m_standard, m_level})
        e->clear();
    m_meal_type->setEditText(QString());
    m_completing = false;
    // Cleared after the guard drops, since the meal type is now empty.
    m_remembered_meal_word.clear();
}

void MenuUploadWindow::load_templates() {
    if (!service_ready())
        return;
    ServiceReply reply;
    {
        BusyCursor busy;
        reply = getlist_info(*m_services.service, ServiceIdentity::from(m_dm));
    }
    // Only transport and token failures are shown to the user; any other failure is left to
    // published_templates.
    if (reply.failure == ServiceFailure::transport || reply.failure == ServiceFailure::token) {
        prompt().message(failure_text(reply));
        return;
    }
    const std::optional<QList<PublishedTemplate>> list = published_templates(reply);
    // A reply that yields no list leaves the table unchanged.
    if (!list)
        return; // the list keeps what it showed
    // Resizing to the list length drops surplus rows; each cell is replaced by a new item owned by
    // the table. For example, a 3-entry list gives 3 rows, and row 0 is selected.
    m_templates->setRowCount(int(list->size()));
    for (int i = 0; i < list->size(); ++i) {
        const PublishedTemplate& t = list->at(i);
        const QStringList cells = {t.id,    t.cat, t.memo, t.remark,  t.foodkind,
                                   t.sdate, t.age, t.engk, t.standard};
        for (int c = 0; c < cells.size(); ++c)
            m_templates->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    m_templates->resizeColumnsToContents();
    if (!list->isEmpty())
        m_templates->setCurrentCell(0, 0);
}

void MenuUploadWindow::delete_template() {
    // Selection is checked before the service, so an empty selection never reaches the network.
    const int row = m_templates->currentRow();
    if (row < 0 || row >= m_templates->rowCount()) {
        prompt().message(QStringLiteral("请选择一个食谱"));
        return;
    }
    if (!service_ready())
        return;
    ServiceReply reply;
    {
        BusyCursor busy;
        reply =
            delete_info(*m_services.service, ServiceIdentity::from(m_dm), m_templates->item(row, 0)->text());
    }
    if (reply.failure == ServiceFailure::transport || reply.failure == ServiceFailure::token) {
        prompt().message(failure_text(reply));
        return;
    }
    // Any other failed reply returns silently and the row stays.
    if (!reply.ok())
        return;
    prompt().message(QStringLiteral("删除成功"));
    // On success the row is removed locally without reloading the list.
    m_templates->removeRow(row);
}

} // namespace yb
