/*
 * Provides the health-event register and its entry form. The register lists events in a grid and
 * opens an EventForm to add or change one, then reloads and reselects the saved event. Removing
 * and reporting act on the current row after fetching it again from the database. Reporting runs
 * on a worker thread with copies of all it needs; meanwhile set_busy disables every button and
 * closing is refused. When the thread ends, finish_report runs on the window's thread, records the
 * outcome and lifts the lock.
 */
#include "event_windows.h"

#include "buttons.h"
#include "clock.h"
#include "date_edit.h"
#include "dm.h"
#include "input_check.h"
#include "prompt.h"
#include "record_grid.h"
#include "service_actions.h"
#include "service_client.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QThread>
#include <QToolTip>
#include <QVBoxLayout>

#include <atomic>

namespace yb {

namespace {

// Cells show their text on one line; the whole text (line breaks kept) is the tooltip.
class OneLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override {
        QString text = QStyledItemDelegate::displayText(value, locale);
        // CRLF is replaced first, so it becomes one space rather than two.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        // U+2028 and U+2029 are the Unicode line and paragraph separators.
        for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'\t'), QChar(0x2028), QChar(0x2029)})
            text.replace(c, QLatin1Char(' '));
        return text;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        // Only tool-tip events are handled here; others go to the base delegate.
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        // An empty cell hides any tool tip still showing and reports the event as handled.
        if (text.isEmpty()) {
            QToolTip::hideText();
            return true;
        }
        // Rich text, so that a long text wraps instead of running off the screen.
        QString html = text.toHtmlEscaped();
        // Escaping comes before the line breaks become <br>, so these tags survive while
        // characters of the text cannot form markup.
        html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
        html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        html.replace(QLatin1Char('\r'), QLatin1String("<br>"));
        // The <qt> wrapper makes Qt treat the tool tip as rich text.
        QToolTip::showText(event->globalPos(), QStringLiteral("<qt>") + html + QStringLiteral("</qt>"), view);
        return true;
    }
};

QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLineEdit* line_edit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPlainTextEdit* text_edit(const char* name, QWidget* parent) {
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Tab moves on to the next field instead of typing a tab into the text.
    e->setTabChangesFocus(true);
    e->setMinimumHeight(120);
    return e;
}

} // namespace

// ---------------------------------------------------------------------------------------- form

EventForm::EventForm(TDM1& dm, const std::optional<HealthEvent>& event, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("event_form"));
    setWindowTitle(QStringLiteral("登记表"));
    // Read-only fields (a reported event, the report's own fields) look it.
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"], QPlainTextEdit[readOnly=\"true\"],"
                                 " QDateEdit[readOnly=\"true\"] { background: #F2F4F6; color: #333; }"));

    // A new event, or one without a valid date, starts on today's date from clock().
    m_sdate = make_date_edit(this, event && event->sdate.isValid() ? event->sdate : clock().today());
    m_sdate->setObjectName(QStringLiteral("sdate"));
    m_firster = line_edit("firster", this);
    m_maintech = line_edit("maintech", this);
    m_header = line_edit("header", this);
    m_header->setPlaceholderText(QStringLiteral("例如: 中一班三名儿童午餐后呕吐"));
    m_info1 = text_edit("info1", this);
    m_info1->setPlaceholderText(QStringLiteral("发生的时间、地点, 涉及的儿童和症状, 已经采取的措施"));
    m_info2 = text_edit("info2", this);
    m_info2->setPlaceholderText(QStringLiteral("对原因和性质的初步判断"));

    auto* up_date = line_edit("up_date", this);
    auto* up_load = line_edit("up_load", this);
    up_date->setReadOnly(true);
    up_load->setReadOnly(true);
    auto* hint = new QLabel(QStringLiteral("已上报的事件不能修改; 点击“确定”保存后可以再次上报."), this);
    hint->setObjectName(QStringLiteral("report_hint"));
    hint->setStyleSheet(QStringLiteral("color: #8A5A00;"));
    // The order matters: the first four go in grid row 4, the hint in row 5, and shows_report
    // tests the first.
    m_report_widgets = {caption(QStringLiteral("上报日期"), this), up_date,
                        caption(QStringLiteral("是否上报"), this), up_load, hint};

    // m_idx keeps its initial value for a new event.
    if (event) {
        m_idx = event->idx;
        m_firster->setText(event->firster);
        m_maintech->setText(event->maintech);
        m_header->setText(event->header);
        m_info1->setPlainText(event->info1);
        m_info2->setPlainText(event->info2);
        up_date->setText(event->up_date.isValid() ? date_text(event->up_date) : QString());
        up_load->setText(event->up_load);
    }
    // The report fields appear, and every input becomes read-only, only for an event whose
    // reported() is true.
    const bool reported = event && event->reported();
    for (QWidget* w : std::as_const(m_report_widgets))
        w->setVisible(reported);
    if (reported) {
        m_sdate->setReadOnly(true);
        // The calendar popup and arrow buttons are removed as well, so the read-only date shows no
        // controls.
        m_sdate->setCalendarPopup(false);
        m_sdate->setButtonSymbols(QAbstractSpinBox::NoButtons);
        for (QLineEdit* e : {m_firster, m_maintech, m_header})
            e->setReadOnly(true);
        m_info1->setReadOnly(true);
        m_info2->setReadOnly(true);
    }

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->addWidget(caption(QStringLiteral(" 发生日期"), this), 0, 0);
    grid->addWidget(m_sdate, 0, 1);
    grid->addWidget(caption(QStringLiteral("第一发现人"), this), 0, 2);
    grid->addWidget(m_firster, 0, 3);
    grid->addWidget(caption(QStringLiteral("确认人"), this), 0, 4);
    grid->addWidget(m_maintech, 0, 5);
    grid->addWidget(caption(QStringLiteral("事件标题"), this), 1, 0);
    grid->addWidget(m_header, 1, 1, 1, 5);
    auto* facts = caption(QStringLiteral("基本事实"), this);
    facts->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(facts, 2, 0);
    grid->addWidget(m_info1, 2, 1, 1, 5);
    auto* judgement = caption(QStringLiteral("初步判断"), this);
    judgement->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(judgement, 3, 0);
    grid->addWidget(m_info2, 3, 1, 1, 5);
    for (int i = 0; i < 4; ++i)
        grid->addWidget(m_report_widgets[i], 4, i);
    grid->addWidget(m_report_widgets[4], 5, 1, 1, 5);
    grid->setRowStretch(2, 3);
    grid->setRowStretch(3, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    QPushButton* ok =
        make_button(this, this, QStringLiteral("确定"), QStringLiteral("ok"), &EventForm::confirm);
    QPushButton* cancel =
        make_button(this, this, QStringLiteral("取消"), QStringLiteral("cancel"), &QDialog::reject);
    QHBoxLayout* buttons = button_row({ok, cancel});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(grid, 1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    resize(720, 520);
}

bool EventForm::shows_report() const {
    // isHidden reflects setVisible even before the dialog is shown, unlike isVisible.
    return !m_report_widgets.first()->isHidden();
}

void EventForm::confirm() {
    // The fields in the order of event_field_checks().
    QWidget* const fields[] = {m_header, m_firster, m_maintech, m_info1, m_info2};
    const QList<EventFieldCheck>& checks = event_field_checks();
    // The first failing check ends confirm with the dialog still open.
    for (int i = 0; i < checks.size(); ++i)
        if (!check_input(fields[i], checks[i].max_length, false, checks[i].caption))
            return;
    HealthEvent e;
    e.idx = m_idx;
    e.sdate = m_sdate->date();
    e.firster = m_firster->text();
    e.maintech = m_maintech->text();
    e.header = m_header->text();
    e.info1 = m_info1->toPlainText();
    e.info2 = m_info2->toPlainText();
    Sql sql = m_dm.sql();
    // save_event returns the saved event's idx, or 0 when saving failed.
    const int idx = save_event(sql, e);
    if (idx == 0) {
        // What was typed stays in the form.
        prompt().message(QStringLiteral("保存失败: ") + sql.error());
        return;
    }
    // Kept for saved_idx(), which the register uses to select the saved row.
    m_saved_idx = idx;
    accept();
}

// ---------------------------------------------------------------------------------------- register

Tfood_event_List_frm::Tfood_event_List_frm(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_service(std::move(service)) {
    setObjectName(QStringLiteral("food_event_list"));
    setWindowTitle(QStringLiteral("健康事件管理"));
    // edit shows every form through run_form; by default it runs modally.
    run_form = [](EventForm& f) { f.exec(); };

    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("events"));
    // The grid owns the delegate through its parent.
    m_grid->setItemDelegate(new OneLineDelegate(m_grid));
    m_grid->setWordWrap(false);
    m_grid->set_columns({{QStringLiteral("idx"), QStringLiteral("编号"), 60},
                         {QStringLiteral("header"), QStringLiteral("事件标题"), 200},
                         {QStringLiteral("sdate"), QStringLiteral("发现日期"), 100},
                         {QStringLiteral("firster"), QStringLiteral("发现人"), 80},
                         {QStringLiteral("maintech"), QStringLiteral("确认人"), 80},
                         {QStringLiteral("info1"), QStringLiteral("基本情况"), 260},
                         {QStringLiteral("info2"), QStringLiteral("初步判断"), 220},
                         {QStringLiteral("up_date"), QStringLiteral("上报日期"), 100}});
    // Activating a row edits it, except while a report is under way.
    connect(m_grid, &RecordGrid::row_activated, this, [this] {
        if (!busy())
            modify();
    });

    auto* buttons = new QHBoxLayout;
    auto add_button = [&](const QString& text, const char* name, void (Tfood_event_List_frm::*slot)()) {
        QPushButton* b = make_button(this, this, text, QLatin1String(name), slot);
        buttons->addWidget(b);
        // Every button, close included, is collected so set_busy can disable them all.
        m_buttons << b;
    };
    add_button(QStringLiteral("新增&N"), "new_event", &Tfood_event_List_frm::add);
    add_button(QStringLiteral("修改&E"), "edit_event", &Tfood_event_List_frm::modify);
    add_button(QStringLiteral("删除&D"), "delete_event", &Tfood_event_List_frm::remove);
    add_button(QStringLiteral("上报&R"), "report_event", &Tfood_event_List_frm::report);
    buttons->addStretch(1);
    m_progress = new QLabel(QStringLiteral("正在上报, 请稍候…"), this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setStyleSheet(QStringLiteral("color: #1F6F50; font-weight: bold;"));
    m_progress->hide();
    buttons->addWidget(m_progress);
    buttons->addSpacing(12);
    QPushButton* close = make_button(this, this, QStringLiteral("关闭&C"), QStringLiteral("close"),
                                     &Tfood_event_List_frm::reject);
    buttons->addWidget(close);
    m_buttons << close;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(1180, 560);

    Sql sql = m_dm.sql();
    (void)m_grid->load(sql, event_list_query()); // logged
}

Tfood_event_List_frm::~Tfood_event_List_frm() {
    // The exchange ends within its time-outs; it holds copies of everything it uses.
    if (m_thread) {
        // m_thread is still set only when finish_report has not run, so the wait cursor from
        // set_busy(true) is still on and is restored here.
        m_thread->wait();
        delete m_thread;
        QApplication::restoreOverrideCursor();
    }
}

void Tfood_event_List_frm::reload(int select_idx) {
    Sql sql = m_dm.sql();
    // A failed reload returns without selecting anything.
    if (!m_grid->reload(sql))
        return;
    if (select_idx <= 0)
        return;
    // The shown rows are scanned for the wanted idx; if none matches, the current row stays as the
    // reload left it.
    for (int r = 0; r < m_grid->row_count(); ++r)
        if (m_grid->value(QStringLiteral("idx"), r).toInt() == select_idx) {
            m_grid->select_row(r);
            return;
        }
}

std::optional<HealthEvent> Tfood_event_List_frm::current_event() {
    if (m_grid->current_row() < 0) {
        prompt().message(k_event_needed);
        return std::nullopt;
    }
    Sql sql = m_dm.sql();
    // The event is read again by the current row's idx, so the form and the checks see the stored
    // values, not the grid's.
    std::optional<HealthEvent> event = load_event(sql, m_grid->value(QStringLiteral("idx")).toInt());
    if (!event) {
        // Gone meanwhile (or unreadable): show what is there now.
        reload();
        // The message is shown only if the reload left no row; otherwise nullopt comes back
        // silently and the user sees the refreshed list.
        if (m_grid->current_row() < 0)
            prompt().message(k_event_needed);
    }
    return event;
}

void Tfood_event_List_frm::edit(const std::optional<HealthEvent>& event) {
    EventForm form(m_dm, event, this);
    run_form(form);
    // Selects the event just saved, else the edited one, else nothing (a new event that was
    // cancelled).
    reload(form.saved_idx() > 0 ? form.saved_idx() : event ? event->idx : 0);
}

void Tfood_event_List_frm::add() {
    if (busy())
        return;
    edit(std::nullopt);
}

void Tfood_event_List_frm::modify() {
    if (busy())
        return;
    if (const std::optional<HealthEvent> event = current_event())
        edit(event);
}

void Tfood_event_List_frm::remove() {
    if (busy())
        return;
    const std::optional<HealthEvent> event = current_event();
    if (!event)
        return;
    if (!prompt().ok_cancel(event_delete_question(event->header), k_event_warning_title, PromptIcon::Warning))
        return;
    Sql sql = m_dm.sql();
    if (!delete_event(sql, event->idx))
        prompt().message(QStringLiteral("删除失败: ") + sql.error());
    // The list is reloaded whether or not the delete succeeded.
    reload();
}

void Tfood_event_List_frm::report() {
    if (busy())
        return;
    const std::optional<HealthEvent> event = current_event();
    if (!event)
        return;
    // event_report_refusal gives a message when this event may not be reported; then nothing is
    // asked or sent.
    if (const std::optional<QString> refusal = event_report_refusal(*event)) {
        prompt().message(*refusal);
        return;
    }
    if (!prompt().ok_cancel(event_report_question(event->header), k_event_warning_title, PromptIcon::Warning))
        return;

    // Token and post may each wait their time-out: the exchange runs on a thread of its own with
    // copies of what it needs, and the window stays painted meanwhile.
    auto sent = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<ServiceClient> client = m_service;
    const ServiceIdentity id = ServiceIdentity::from(m_dm);
    const HealthEvent copy = *event;
    // The worker captures only copies and the shared flag, never this or m_dm; a missing client
    // counts as not sent.
    m_thread =
        QThread::create([client, id, copy, sent] { sent->store(client && report_event(*client, id, copy)); });
    // With this as context, finished is delivered on the window's thread, where finish_report may
    // touch widgets and the database; the flag is shared and atomic because the worker writes it.
    connect(m_thread, &QThread::finished, this,
            [this, idx = copy.idx, sent] { finish_report(idx, sent->load()); });
    // Busy is set before start, so no button or close can act while the thread runs.
    set_busy(true);
    m_thread->start();
}

void Tfood_event_List_frm::finish_report(int idx, bool sent) {
    // finished is emitted just before the thread's run ends, so wait makes sure it has ended;
    // deleteLater because this runs inside a slot of the thread's own signal.
    m_thread->wait();
    m_thread->deleteLater();
    // Clearing m_thread lets the destructor skip the thread and the cursor.
    m_thread = nullptr;
    // The cursor is restored before the message box, so the prompt is not shown under the wait
    // cursor.
    set_busy(false);
    Sql sql = m_dm.sql();
    // The outcome is recorded with today's date whether the post succeeded or not; result carries
    // the message and ok.
    const EventReportResult result = record_event_report(sql, idx, sent, clock().today());
    prompt().message(result.message);
    reload(idx);
    emit report_finished(result.ok);
}

void Tfood_event_List_frm::set_busy(bool on) {
    for (QPushButton* b : std::as_const(m_buttons))
        b->setEnabled(!on);
    // setOverrideCursor stacks, so each set_busy(true) must be matched by one restore, here or in
    // the destructor.
    m_progress->setVisible(on);
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void Tfood_event_List_frm::closeEvent(QCloseEvent* e) {
    if (busy()) {
        // Closing by the title bar is refused while a report is under way.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Esc and the close button both reach here.
void Tfood_event_List_frm::reject() {
    if (busy())
        return; // the report's answer is awaited first
    QDialog::reject();
}

void open_event_register(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* parent) {
    // Runs the register modally; it returns once the window is closed.
    Tfood_event_List_frm w(dm, std::move(service), parent);
    w.exec();
}

} // namespace yb
