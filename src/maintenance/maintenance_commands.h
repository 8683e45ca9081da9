#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QThread;

namespace yb {

class ServiceClient;
class TDM1;

/// What the backup and restore commands use of the main window.
struct MaintenanceServices {
    std::shared_ptr<ServiceClient> service;          ///< the program's service client (the upload)
    std::function<void(const QString&)> set_message; ///< the message panel of the status bar
    /// Called with true before the work starts: the status timer pauses and the background
    /// workers finish their runs and start no new ones; with false when it has ended.
    std::function<void(bool hold)> hold_background;
    /// After a restore: the session settings and the status bar are read again.
    std::function<void()> after_restore;
};

/// The small modal window shown while a backup or restore runs: it keeps the program painted
/// and every other command out until the work has ended. It cannot be closed by the user.
class TMaintenanceProgress : public QDialog {
    Q_OBJECT
public:
    TMaintenanceProgress(const QString& title, const QString& heading, QWidget* parent);
    /// Shows a progress text; a text "N%" moves the bar.
    void show_text(const QString& text);

protected:
    void reject() override {}
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* m_text;
    QProgressBar* m_bar;
};

/// One backup or restore under way: the work runs on a thread of its own (with connections of
/// its own), its progress reaches the message panel and the progress window, and its messages
/// are shown when it has ended. It deletes itself then; a run still going when the program
/// closes is waited for.
class MaintenanceRun : public QObject {
    Q_OBJECT
public:
    using Report = std::function<void(const QString&)>;
    MaintenanceRun(MaintenanceServices services, const QString& title, const QString& heading,
                   QWidget* parent);
    ~MaintenanceRun() override;

    /// Starts `work` on the thread (it gets the progress reporter); `done` runs on this
    /// thread afterwards.
    void start(std::function<void(const Report&)> work, std::function<void()> done);
    TMaintenanceProgress* progress_window() const { return m_window; }

signals:
    void finished();

private:
    void report(const QString& text);
    void end();

    MaintenanceServices m_services;
    QPointer<TMaintenanceProgress> m_window;
    std::unique_ptr<QThread> m_thread;
    std::function<void()> m_done;
};

/// "数据备份(&M)": both backup files, the upload when the service is online, then "成功" (or
/// the upload's error) and "数据已经备份,文件名称:" + the ".db" path. Returns the run (nullptr
/// when none started).
MaintenanceRun* db_backup(TDM1& dm, const MaintenanceServices& services, QWidget* parent);

/// "数据恢复(&R)": a ".db" file chosen in the backup folder, its first line checked, the
/// question "恢复数据将覆盖当前全部数据，确定恢复吗?", then the restore with its progress in the
/// message panel. Returns the run (nullptr when none started).
MaintenanceRun* db_restore(TDM1& dm, const MaintenanceServices& services, QWidget* parent);

/// The question a restore asks before anything changes.
inline const QString k_restore_question = QStringLiteral("恢复数据将覆盖当前全部数据，确定恢复吗?");

} // namespace yb
