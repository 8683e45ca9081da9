/*
 * Builds the main window from the shared command data and routes every command through one
 * dispatcher. create_actions turns each table entry into a window-wide action keyed by name, and
 * the menu, command bar and quick buttons then look those actions up. Every action and quick
 * button calls dispatch, which finds the name in a handler map; defaults fill that map and later
 * parts can overwrite it. After the first show, a deferred handler checks the database, runs the
 * login and starts synchronisation, while timers refresh the status panels and launch the notice
 * task.
 */
#include "mainform.h"

#include "about_dialog.h"
#include "command_bar.h"
#include "commands.h"
#include "dining_flow.h"
#include "dm.h"
#include "prompt.h"
#include "report_preview.h"
#include "service_client.h"
#include "startup.h"
#include "yb_version.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace yb {

namespace {

const QString k_not_provided = QStringLiteral("此功能尚未提供");

// The central area: the background picture stretched over the whole screen rectangle, with
// the quick buttons at the top right.
class Background : public QWidget {
public:
    Background(const QString& picture, QWidget* parent)
        : QWidget(parent)
        , m_picture(picture) {
        // With no primary screen, m_screen stays invalid and painting uses the widget's own size.
        if (const QScreen* s = QGuiApplication::primaryScreen())
            m_screen = s->geometry().size();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The picture is drawn at least screen-sized from the top-left corner, so a smaller window
        // crops it rather than rescaling it. For example, with a 1920×1080 screen and a 1600×900
        // widget, it is drawn at 1920×1080 and the overflow is clipped.
        const QSize size = m_screen.isValid() ? m_screen.expandedTo(this->size()) : this->size();
        // A picture that failed to load leaves the QImage null, and a gradient is painted instead.
        if (m_picture.isNull()) {
            QLinearGradient g(0, 0, size.width(), size.height());
            g.setColorAt(0, QColor(0xE8, 0xF3, 0xEE));
            g.setColorAt(1, QColor(0xD5, 0xE6, 0xF0));
            p.fillRect(rect(), g);
            return;
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), size), m_picture);
    }

private:
    QImage m_picture;
    QSize m_screen;
};

class QuickButtonWidget : public QToolButton {
public:
    QuickButtonWidget(const QString& caption, const QIcon& icon, QWidget* parent)
        : QToolButton(parent) {
        setText(caption.trimmed());
        setIcon(icon);
        setIconSize(QSize(22, 22));
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral(
            "QToolButton { background: rgba(255,255,255,200); border: 1px solid rgba(46,125,107,90);"
            " border-radius: 15px; padding: 4px 12px; color: #234; }"
            "QToolButton:hover { background: rgba(255,255,255,245); border-color: #2E7D6B; }"
            "QToolButton:pressed { background: #D8EEE6; }"));
    }
};

} // namespace

Tmainform::Tmainform(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm)
    , m_service(service ? std::move(service) : std::make_shared<ServiceClient>(QString(), 0)) {
    setObjectName(QStringLiteral("Tmainform"));
    setWindowTitle(QStringLiteral(YB_PROGRAM_NAME));
    // Fallback hooks: the login fails, so the show handler exits with code 1; a synchronisation
    // ends at once and re-enables 同步资料; menu_task stays empty, so start_menu_task does nothing.
    run_login = [] { return false; };
    exit_program = [](int code) { QCoreApplication::exit(code); };
    sync_task = [this](int) { synchronisation_finished(); };
    notice_task = [] {};
    log_out = [] {};

    // Order matters: create_actions must fill m_actions before the menu, command bar and default
    // handlers look names up through command() and set_handler, which assert on unknown names.
    create_actions();
    create_menu();
    setCentralWidget(create_central());
    create_status_bar();
    install_default_handlers();

    // The status timer runs from creation for the life of the window; the notice timer fires
    // once, armed by the show handler.
    m_status_timer.setInterval(20000);
    connect(&m_status_timer, &QTimer::timeout, this, &Tmainform::refresh_status);
    m_status_timer.start();
    m_notice_timer.setSingleShot(true);
    // stop() runs before the task, so a notice task that restarts the timer keeps it running.
    connect(&m_notice_timer, &QTimer::timeout, this, [this] {
        m_notice_timer.stop();
        notice_task();
    });
}

Tmainform::~Tmainform() = default;

void Tmainform::create_actions() {
    for (const CommandDef& c : command_table()) {
        auto* a = new QAction(QString::fromUtf8(c.caption), this);
        a->setObjectName(QString::fromLatin1(c.name));
        if (c.function_key > 0) {
            // Qt's F-key codes are consecutive, so food_des with key 5 gets Key_F1 + 4, which is
            // F5. WindowShortcut keeps the shortcut active in any child of the window.
            a->setShortcut(QKeySequence(Qt::Key_F1 + c.function_key - 1));
            a->setShortcutContext(Qt::WindowShortcut);
        }
        const QString name = a->objectName();
        connect(a, &QAction::triggered, this, [this, name] { dispatch(name); });
        // Added to the window itself, so F1 to F8 work anywhere in it.
        addAction(a);
        m_actions.insert(name, a);
    }
    // Only commands on a page get an icon, drawn from their own caption in the page colour. The
    // about caption is renamed afterwards and sits on no page.
    for (const CommandPage& page : command_pages())
        for (const QString& name : page.commands)
            command(name)->setIcon(command_icon(command(name)->text(), page.color));
    command(QStringLiteral("about"))->setText(QStringLiteral("应用信息"));
    command(QStringLiteral("Quit"))->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
}

void Tmainform::create_menu() {
    QMenu* about = menuBar()->addMenu(QStringLiteral("关于"));
    about->addAction(command(QStringLiteral("print_setup")));
    about->addSeparator();
    about->addAction(command(QStringLiteral("about")));
    about->addSeparator();
    about->addAction(command(QStringLiteral("Quit")));
    // The menu's own measure falls short for the Chinese captions and cut "打印设置(S)" off: room
    // for the longest caption and its shortcut.
    // (The shortcut column is as wide for every line as for the widest shortcut.)
    const QFontMetrics fm(about->font());
    int text = 0, shortcut = 0;
    for (QAction* a : about->actions()) {
        text = qMax(text, fm.horizontalAdvance(plain_caption(a->text())));
        shortcut = qMax(shortcut, fm.horizontalAdvance(a->shortcut().toString(QKeySequence::NativeText)));
    }
    // Example: a widest caption of 56 px, a widest shortcut of 40 px and a line height of 17 px
    // give 56 + 40 + 102 = 198 px.
    about->setMinimumWidth(text + shortcut + 6 * fm.height());
}

QWidget* Tmainform::create_central() {
    auto* central = new QWidget(this);
    auto* h = new QHBoxLayout(central);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    m_bar = new CommandBar(central);
    m_bar->setObjectName(QStringLiteral("command_bar"));
    for (const CommandPage& page : command_pages()) {
        QList<QAction*> actions;
        for (const QString& name : page.commands)
            actions << command(name);
        m_bar->add_page(QString::fromUtf8(page.caption), page.color, actions);
    }
    m_bar->open_page(k_first_open_page);
    h->addWidget(m_bar);

    auto* back = new Background(m_dm.program_folder + QStringLiteral("images/2880.jpg"), central);
    back->setObjectName(QStringLiteral("background"));
    auto* v = new QVBoxLayout(back);
    v->setContentsMargins(16, 12, 16, 12);
    auto* quick = new QHBoxLayout;
    quick->setSpacing(8);
    quick->addStretch(1);
    // Listed from right to left.
    const auto& buttons = quick_buttons();
    // Added in reverse after the stretch, so the first quick button sits at the far right.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        QColor color(0x2E, 0x7D, 0x6B);
        // The loop does not stop at a match, so a command on several pages takes the last page's
        // colour. A quick button whose command is on no page, such as dish_recommend, keeps the
        // colour set above.
        for (const CommandPage& page : command_pages())
            if (page.commands.contains(it->command))
                color = page.color;
        auto* b = new QuickButtonWidget(it->caption, command_icon(it->caption, color, 22), back);
        b->setObjectName(QStringLiteral("quick_") + it->command);
        const QString command = it->command;
        connect(b, &QToolButton::clicked, this, [this, command] { dispatch(command); });
        quick->addWidget(b);
    }
    v->addLayout(quick);
    v->addStretch(1);
    h->addWidget(back, 1);
    return central;
}

void Tmainform::create_status_bar() {
    // Panel widths as designed; a panel grows rather than clip its text.
    const int widths[] = {350, 100, 300};
    // This order fixes the indices that refresh_status and set_message use: 0 for the school, 1
    // for the user, 2 for the message.
    for (int w : widths) {
        auto* l = new QLabel(this);
        l->setMinimumWidth(w);
        l->setContentsMargins(6, 0, 6, 0);
        statusBar()->addWidget(l);
        m_panels << l;
    }
    m_panels[0]->setObjectName(QStringLiteral("panel_school"));
    m_panels[1]->setObjectName(QStringLiteral("panel_user"));
    m_panels[2]->setObjectName(QStringLiteral("panel_message"));
    statusBar()->setSizeGripEnabled(false);
}

QAction* Tmainform::command(const QString& name) const {
    QAction* a = m_actions.value(name);
    Q_ASSERT_X(a, "Tmainform::command", qPrintable(QStringLiteral("unknown command ") + name));
    // In debug builds the assertion stops here. In release builds, the shared static action
    // absorbs setIcon, setText and setEnabled calls without affecting the window.
    if (!a) {
        // A misspelt command in a release build: a harmless action nobody sees, and a log line.
        m_dm.write_log(QStringLiteral("未知的命令: ") + name);
        static QAction nowhere;
        return &nowhere;
    }
    return a;
}

QLabel* Tmainform::status_panel(int i) const {
    return m_panels.value(i);
}

void Tmainform::set_handler(const QString& name, std::function<void()> handler) {
    Q_ASSERT_X(m_actions.contains(name) ||
                   std::any_of(quick_buttons().begin(), quick_buttons().end(),
                               [&](const QuickButton& q) { return q.command == name; }),
               "Tmainform::set_handler", qPrintable(QStringLiteral("unknown command ") + name));
    // insert replaces any earlier handler, so a later part overrides a default by setting the same
    // name again.
    m_handlers.insert(name, std::move(handler));
}

void Tmainform::dispatch(const QString& name) {
    // Emitted first, so listeners see every chosen command, including those that end in the
    // not-provided message. A forwarding handler emits a second signal for its target.
    emit command_triggered(name);
    const auto it = m_handlers.constFind(name);
    if (it == m_handlers.constEnd() || !*it) {
        prompt().message(k_not_provided);
        return;
    }
    (*it)();
}

void Tmainform::install_default_handlers() {
    set_handler(QStringLiteral("Quit"), [this] { close(); });
    set_handler(QStringLiteral("about"), [this] {
        AboutDialog d(m_dm, this);
        d.exec();
    });
    set_handler(QStringLiteral("print_setup"), [this] {
        QPageSetupDialog d(&shared_printer(), this);
        d.exec();
    });
    set_handler(QStringLiteral("front_sync"), [this] {
        // The command stays disabled until synchronisation_finished runs, so an installed
        // sync_task must call it when its run ends.
        command(QStringLiteral("front_sync"))->setEnabled(false);
        start_synchronisation(10000);
    });
    set_handler(QStringLiteral("onlinehelp"), [this] {
        if (!m_service->online()) {
            prompt().message(QStringLiteral("网络错误，无法显示"));
            return;
        }
        prompt().message(k_not_provided);
    });
    set_handler(QStringLiteral("ana_a_one"), [this] { ana_a_one(dining_steps); });
    set_handler(QStringLiteral("ANA_P_ONE"), [this] { ANA_P_ONE(dining_steps); });
    // The lists of the dining analyses open from their view commands too.
    set_handler(QStringLiteral("view_food_ana_a"), [this] { dispatch(QStringLiteral("ana_a_list")); });
    set_handler(QStringLiteral("view_food_ana_p"), [this] { dispatch(QStringLiteral("ANA_P_LIST")); });
}

void Tmainform::refresh_status() {
    // Runs every 20 seconds from the status timer and once from the show handler.
    m_dm.refresh_session_settings();
    m_panels[0]->setText(QStringLiteral("使用单位:") + m_dm.school_name);
    m_panels[1]->setText(QStringLiteral("登录用户:") + m_dm.user_name);
    // The flag makes the hide happen once; exam_event is not shown again in this run, even if the
    // account type later becomes 企业.
    if (!m_exam_event_hidden && m_dm.user_type != QStringLiteral("企业")) {
        command(QStringLiteral("exam_event"))->setVisible(false);
        m_exam_event_hidden = true; // not shown again before the next start
    }
}

void Tmainform::start_menu_task(int tag) {
    if (menu_task)
        menu_task(tag);
}

void Tmainform::start_synchronisation(int tag) {
    sync_task(tag);
}

void Tmainform::synchronisation_finished() {
    command(QStringLiteral("front_sync"))->setEnabled(true);
}

void Tmainform::set_message(const QString& text) {
    m_panels[2]->setText(text);
}

void Tmainform::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Only the first show schedules the handler; later shows, such as a restore from minimised, do
    // nothing more.
    if (m_shown_once)
        return;
    m_shown_once = true;
    // After the window is on screen and the event loop runs, so that an exit code can be given.
    QTimer::singleShot(0, this, &Tmainform::run_show_handler);
}

void Tmainform::run_show_handler() {
    m_dm.program_version = read_program_version();

    // The checks run in this order, and each failure ends with code 1 before anything later
    // starts.
    if (!m_dm.connection_alive()) {
        prompt().message(QStringLiteral("数据库连接失败，请检查软件安装环境。错误信息:") +
                         QStringLiteral("\r\r") + m_dm.last_error);
        exit_program(1);
        return;
    }
    if (!run_login()) {
        exit_program(1);
        return;
    }
    if (m_service->online()) {
        m_dm.refresh_session_settings();
        start_synchronisation(0);
    }
    refresh_status();
    // The notice task runs once, 6 seconds after the start-up checks pass.
    m_notice_timer.start(6000);
    setWindowTitle(QStringLiteral(YB_PROGRAM_NAME) + QStringLiteral("[") + m_dm.program_version +
                   QStringLiteral("]"));
}

void Tmainform::closeEvent(QCloseEvent* e) {
    // The Quit command reaches this point through close(), so every way of closing asks first.
    // Cancelling ignores the event and the window stays open.
    if (!prompt().ok_cancel(QStringLiteral("确认退出程序么"), QStringLiteral(YB_PROGRAM_NAME),
                            PromptIcon::Information)) {
        e->ignore();
        return;
    }
    if (m_service->online())
        log_out();
    e->accept();
}

void Tmainform::bring_to_front() {
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
}

} // namespace yb
