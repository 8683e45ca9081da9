/*
 * Shows the user the notices that a background job finds. NoticeCentre owns a worker whose
 * `reported` signal is queued onto the main thread. There, report() writes the status message and
 * pops a NoticeTip near the bottom-right corner of the main window. A tip closes itself after a
 * single-shot timer, or emits view_requested when viewed, which NoticeCentre turns into
 * show_notice_list(). The list window is created once and rereads system_notice each time it is
 * shown. start() refuses a second start after one succeeded, and hold() stores a start asked for
 * during a hold and replays it on release.
 */
#include "notice_windows.h"

#include "buttons.h"
#include "dm.h"
#include "log.h"
#include "notice_job.h"
#include "record_grid.h"
#include "service_client.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace yb {

namespace {
// Time in milliseconds before an unviewed tip closes by itself: 10000 gives 10 seconds.
constexpr int k_tip_close_ms = 10000;
} // namespace

// ---------------------------------------------------------------------------- NoticeTip

NoticeTip::NoticeTip(const QString& title, const QString& message, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("notice_tip"));
    setWindowTitle(title);
    // Closing by timer, button or view deletes the tip; NoticeCentre holds it only through a
    // QPointer, which becomes null then.
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::PointingHandCursor);

    m_label = new QLabel(message, this);
    m_label->setObjectName(QStringLiteral("message"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color: #0B57D0; text-decoration: underline; font-size: 15px;"));
    // A press on the label would otherwise stay with the label and never reach the dialog's
    // mousePressEvent; the filter routes it to view().
    m_label->installEventFilter(this);

    QPushButton* view =
        make_button(this, this, QStringLiteral("查看&L"), QStringLiteral("view"), &NoticeTip::view);
    QPushButton* close =
        make_button(this, this, QStringLiteral("关闭&C"), QStringLiteral("close"), &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addWidget(m_label, 1);
    layout->addLayout(button_row({view, close}));
    setFixedSize(360, 170);

    // Single shot, so the timeout closes the tip once; the timer is a member and goes with the
    // dialog.
    m_timer.setSingleShot(true);
    m_timer.setInterval(k_tip_close_ms);
    connect(&m_timer, &QTimer::timeout, this, &QDialog::close);
    m_timer.start();
}

// view() can be reached from the button, the label filter and a window press, and deletion on
// close only happens later; m_viewed keeps view_requested to one emission per tip.
void NoticeTip::view() {
    if (m_viewed)
        return;
    m_viewed = true;
    emit view_requested();
    close();
}

// Only the left button views; any other button gets QDialog's default handling.
void NoticeTip::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        view();
        return;
    }
    QDialog::mousePressEvent(e);
}

bool NoticeTip::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_label && e->type() == QEvent::MouseButtonPress) {
        view();
        // Returning true consumes the press, so the label does nothing more with it.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------- NoticeList

NoticeList::NoticeList(TDM1& dm, BrowserWindows pages, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_pages(std::move(pages)) {
    setObjectName(QStringLiteral("notice_list"));
    setWindowTitle(QStringLiteral("通知中心"));
    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("notices"));
    m_grid->set_columns({{QStringLiteral("catalog"), QStringLiteral("分类"), 110},
                         {QStringLiteral("title"), QStringLiteral("标题"), 420},
                         {QStringLiteral("author"), QStringLiteral("来自"), 120},
                         {QStringLiteral("sdate"), QStringLiteral("日期"), 150}});
    // The activated row index is ignored because view() reads the grid's current row.
    connect(m_grid, &RecordGrid::row_activated, this, [this](int) { view(); });

    QPushButton* view =
        make_button(this, this, QStringLiteral("查看&L"), QStringLiteral("view"), &NoticeList::view);
    QPushButton* close =
        make_button(this, this, QStringLiteral("关闭&C"), QStringLiteral("close"), &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(button_row({view, close}));
    resize(860, 480);
}

// Newest first; rows with the same sdate are ordered by the higher id.
void NoticeList::reload() {
    Sql sql = m_dm.sql();
    (void)m_grid->load(sql,
                       QStringLiteral("select * from system_notice order by sdate desc, id desc")); // logged
}

// Reloading before the base showEvent means the window appears already holding the current rows.
void NoticeList::showEvent(QShowEvent* e) {
    reload();
    QDialog::showEvent(e);
}

void NoticeList::view() {
    // Nothing happens on an empty grid or when no row is current.
    if (m_grid->row_count() == 0 || m_grid->current_row() < 0)
        return;
    // The id column is not among the shown columns but comes with select *.
    const QString id = m_grid->value(QStringLiteral("id")).toString();
    // show_help_page is an optional callback; without one, viewing does nothing.
    if (m_pages.show_help_page)
        m_pages.show_help_page(this, QStringLiteral("notice"), id);
}

// ---------------------------------------------------------------------------- NoticeCentre

NoticeCentre::NoticeCentre(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* main_window,
                           std::function<void(const QString&)> set_message, BrowserWindows pages)
    : QObject(main_window)
    , m_dm(dm)
    , m_service(std::move(service))
    , m_main(main_window)
    , m_set_message(std::move(set_message))
    , m_pages(std::move(pages)) {
    setObjectName(QStringLiteral("notice_centre"));
    // The job gets the service, the connection settings, the log hook and a writer that appends
    // lines to the log path captured by value.
    auto job =
        std::make_unique<Jv_notice>(m_service, dm.connection_settings(), dm.log_hook(),
                                    [path = dm.log_path](const QString& line) { append_log(path, line); });
    // Queued to this (the main) thread: the report is applied where the windows live.
    connect(job.get(), &Jv_notice::reported, this, &NoticeCentre::report, Qt::QueuedConnection);
    // WorkerOwner takes the job and is a child of the centre, so it is destroyed with it.
    m_worker = new WorkerOwner(std::move(job), this);
    // Only the ok flag is forwarded; the int argument is dropped.
    connect(m_worker, &WorkerOwner::finished, this, [this](int, bool ok) { emit run_finished(ok); });
}

NoticeCentre::~NoticeCentre() {
    // The run ends (or is waited for) before the windows it reports to go.
    m_worker->shut_down();
}

bool NoticeCentre::start() {
    // An earlier successful start, a missing service or an offline service all refuse here, and
    // none of these cases is stored for later.
    if (m_started || !m_service || !m_service->online())
        return false;
    // While held, the request is stored in m_deferred and replayed by hold(false).
    if (m_held) {
        m_deferred = true;
        return false;
    }
    // m_started takes the worker's result, so a start that failed can be tried again.
    m_started = m_worker->start(0);
    return m_started;
}

void NoticeCentre::hold(bool on) {
    m_held = on;
    if (on) {
        // Waits for the worker to go idle before returning, so the caller's backup or restore runs
        // without a job in progress.
        m_worker->wait_idle();
    } else if (m_deferred) {
        m_deferred = false;
        // The replayed start() checks the service again, so a deferred start can still come to
        // nothing if the service went offline meanwhile.
        start();
    }
}

// Example: report(true, 3) writes the doctor message, then overwrites it with the three-notice
// text and shows a new tip.
void NoticeCentre::report(bool doctor_processed, int new_notices) {
    if (doctor_processed && m_set_message)
        m_set_message(QStringLiteral("保健医生申请已经进行了处理."));
    // A count of zero or less leaves only the doctor message; no tip appears.
    if (new_notices <= 0)
        return;
    const QString text =
        QStringLiteral("您有") + QString::number(new_notices) + QStringLiteral("条新的系统通知消息");
    if (m_set_message)
        m_set_message(text);
    // The previous tip is closed first, so at most one tip is up; m_tip is already null if the old
    // tip has closed itself.
    if (m_tip)
        m_tip->close();
    m_tip = new NoticeTip(QStringLiteral("通知提示"), text, m_main);
    connect(m_tip, &NoticeTip::view_requested, this, &NoticeCentre::show_notice_list);
    if (m_main) {
        const QRect g = m_main->frameGeometry();
        // The tip is fixed at 360×170, so this leaves it inside the frame's bottom-right corner; a
        // frame at (100,50) sized 1200×800 puts the tip at (930,650).
        m_tip->move(g.left() + g.width() - 370, g.top() + g.height() - 200);
    }
    m_tip->show();
}

void NoticeCentre::show_notice_list() {
    // One list for the main window's life: closing hides it, showing reads it again.
    if (!m_list)
        m_list = new NoticeList(m_dm, m_pages, m_main);
    // A visible list gets no new showEvent from show(), so it is reloaded here; a hidden list
    // reloads in its showEvent.
    if (m_list->isVisible())
        m_list->reload();
    m_list->show();
    m_list->raise();
    m_list->activateWindow();
}

} // namespace yb
