#pragma once

#include "browser_windows.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <memory>

class QLabel;

namespace yb {

class RecordGrid;
class ServiceClient;
class TDM1;
class WorkerOwner;

/// The notice pop-up "提示": the title as its caption and the message as a link. It closes
/// itself after 10 seconds; "查看&L", a click on the message or on the window asks for the notice
/// list (`view_requested`) and closes.
class NoticeTip : public QDialog {
    Q_OBJECT
public:
    NoticeTip(const QString& title, const QString& message, QWidget* parent = nullptr);

    QLabel* message_label() const { return m_label; }
    QTimer& close_timer() { return m_timer; }

signals:
    void view_requested();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void view();

    QLabel* m_label;
    QTimer m_timer;
    bool m_viewed = false;
};

/// "通知中心": the stored notices, newest first, read again every time the window shows.
/// "查看&L" or a double-click opens the notice's page in the help page viewer.
class NoticeList : public QDialog {
    Q_OBJECT
public:
    NoticeList(TDM1& dm, BrowserWindows pages, QWidget* parent = nullptr);

    RecordGrid* grid() const { return m_grid; }
    void reload();
    /// "查看&L": the current notice's page; nothing on an empty list.
    void view();

protected:
    void showEvent(QShowEvent* e) override;

private:
    TDM1& m_dm;
    BrowserWindows m_pages;
    RecordGrid* m_grid;
};

/// The notices of a program run: the notice worker, started once by the main window's timer,
/// its report to the user (message panel and pop-up), and the notice list.
class NoticeCentre : public QObject {
    Q_OBJECT
public:
    /// `main_window` places the pop-up and owns the windows; `set_message` writes the message
    /// panel of its status bar.
    NoticeCentre(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* main_window,
                 std::function<void(const QString&)> set_message, BrowserWindows pages);
    ~NoticeCentre() override;

    /// Starts the notice run, once per program run; nothing while the service is offline.
    /// False when nothing was started.
    bool start();
    /// While a backup or restore holds the background jobs: a run under way ends first, and a
    /// start asked for meanwhile waits for the release.
    void hold(bool on);
    /// Tells the user what a run found (on the main thread): the message panel and the pop-up.
    void report(bool doctor_processed, int new_notices);
    /// Opens (or brings up) the notice list.
    void show_notice_list();

    WorkerOwner* worker() const { return m_worker; }
    NoticeTip* tip() const { return m_tip; }
    NoticeList* list() const { return m_list; }

signals:
    /// A run ended (after its report).
    void run_finished(bool ok);

private:
    TDM1& m_dm;
    std::shared_ptr<ServiceClient> m_service;
    QWidget* m_main;
    std::function<void(const QString&)> m_set_message;
    BrowserWindows m_pages;
    WorkerOwner* m_worker = nullptr;
    bool m_started = false;
    bool m_held = false;
    bool m_deferred = false;
    QPointer<NoticeTip> m_tip;
    QPointer<NoticeList> m_list;
};

} // namespace yb
