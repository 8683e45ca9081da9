#pragma once

#include "dining_flow.h"

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QLabel;

namespace yb {

class CommandBar;
class ServiceClient;
class TDM1;

/// The program's main window: command bar, quick buttons, the one-menu menu bar, the status
/// bar, the timers, and the dispatch of every command to the window that serves it.
class Tmainform : public QMainWindow {
    Q_OBJECT
public:
    /// `service` is the program's service client, shared with the windows and workers that talk
    /// to the service.
    Tmainform(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* parent = nullptr);
    ~Tmainform() override;

    /// The named action of a command ("food_des", "Quit" ...); nullptr for an unknown name.
    QAction* action(const QString& name) const { return m_actions.value(name); }
    CommandBar* command_bar() const { return m_bar; }
    QLabel* status_panel(int i) const;
    const std::shared_ptr<ServiceClient>& service() const { return m_service; }

    /// Runs a command as if it was chosen (also the quick buttons' windows).
    void dispatch(const QString& name);
    /// Sets what a command does; commands without a handler say that they are not provided yet.
    void set_handler(const QString& name, std::function<void()> handler);

    /// Refreshes the session settings and panels 0 and 1; hides "健康事件" for a school whose
    /// account type is not 企业, for the rest of the run.
    void refresh_status();
    /// Starts the menu background task (tag 0: menu upload, 1: template refresh); nothing while
    /// no menu task is installed.
    void start_menu_task(int tag);
    /// Starts the background synchronisation (tag 0: ordinary, 10000: full).
    void start_synchronisation(int tag);
    /// Shows a progress or notice text in the message panel.
    void set_message(const QString& text);

    // Hooks of the start-up work, replaced by tests and filled by later parts of the program.
    std::function<bool()> run_login;            ///< the login dialog
    std::function<void(int code)> exit_program; ///< ends the process with an exit code
    std::function<void(int tag)> menu_task;     ///< the menu background task (empty: none yet)
    std::function<void(int tag)> sync_task;     ///< the background synchronisation
    std::function<void()> notice_task;          ///< the notice background task
    std::function<void()> log_out;              ///< the log-out notice to the service
    DiningFlowSteps dining_steps;               ///< the steps of a new dining record

    /// Runs the show handler now (the window runs it once, right after it is first shown).
    void run_show_handler();
    /// Called when a synchronisation run ends: "同步资料" is enabled again.
    void synchronisation_finished();

    QTimer& status_timer() { return m_status_timer; }
    QTimer& notice_timer() { return m_notice_timer; }

    /// Brings the window to the front (a second start of the program asks for this).
    void bring_to_front();

signals:
    /// A command was chosen (before its handler runs).
    void command_triggered(const QString& name);
    /// A run of the menu background task ended (the template list reloads).
    void menu_task_finished();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The action of a command the window itself names: an unknown name is a programming error.
    QAction* command(const QString& name) const;
    void create_actions();
    void create_menu();
    void create_status_bar();
    void install_default_handlers();
    QWidget* create_central();

    TDM1& m_dm;
    std::shared_ptr<ServiceClient> m_service;
    QHash<QString, QAction*> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    CommandBar* m_bar = nullptr;
    QList<QLabel*> m_panels;
    QTimer m_status_timer;
    QTimer m_notice_timer;
    bool m_shown_once = false;
    bool m_exam_event_hidden = false;
};

} // namespace yb
