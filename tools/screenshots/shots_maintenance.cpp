#include "shots_maintenance.h"

#include "backup.h"
#include "backup_files.h"
#include "command_bar.h"
#include "command_handlers.h"
#include "dm.h"
#include "mainform.h"
#include "maintenance_commands.h"
#include "prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <deque>

namespace yb {

namespace {

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The whole screen: the main window with the dialogs over it.
void save_screen(const QString& dir, const QString& name) {
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The real message boxes, answered by the screenshots: each box that comes up is saved under
// the next name and then confirmed (or cancelled). The file choice answers with `file`.
class ShotPrompt : public MessageBoxPrompt {
public:
    ShotPrompt(QString dir)
        : m_dir(std::move(dir)) {
        m_timer.setInterval(150);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    void expect(const QString& name, bool accept) { m_steps.push_back({name, accept}); }
    QString file;
    std::optional<QString> open_file(const QString&, const QString&, const QString&) override { return file; }

private:
    void tick() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || m_steps.empty())
            return;
        if (box != m_seen) { // let it paint once first
            m_seen = box;
            return;
        }
        const auto [name, accept] = m_steps.front();
        m_steps.pop_front();
        save_screen(m_dir, name);
        m_seen = nullptr;
        // As a user presses it: the box reports which button was clicked.
        for (QAbstractButton* b : box->buttons()) {
            const QMessageBox::ButtonRole role = box->buttonRole(b);
            const bool yes = role == QMessageBox::AcceptRole || role == QMessageBox::YesRole;
            const bool no = role == QMessageBox::RejectRole || role == QMessageBox::NoRole;
            if ((accept && yes) || (!accept && no)) {
                b->click();
                return;
            }
        }
        box->reject();
    }

    QString m_dir;
    QTimer m_timer;
    QMessageBox* m_seen = nullptr;
    std::deque<std::pair<QString, bool>> m_steps;
};

// Runs a command and waits until its work and its messages are done.
void run_command(Tmainform& w, const QString& command) {
    w.dispatch(command);
    if (auto* run = w.findChild<MaintenanceRun*>()) {
        QEventLoop loop;
        QObject::connect(run, &MaintenanceRun::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    wait(300);
}

} // namespace

void shoot_maintenance(TDM1& dm, const std::shared_ptr<ServiceClient>& service, const QString& dir) {
    Tmainform w(dm, service);
    install_command_handlers(w, dm);
    w.run_login = [] { return true; };
    w.showMaximized();
    w.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    w.refresh_status();
    w.command_bar()->open_page(6); // 工具: the backup and restore commands
    wait(500);

    ShotPrompt p(dir);
    ScopedPrompt guard(&p);

    // A backup and its message.
    p.expect(QStringLiteral("backup_done"), true);
    run_command(w, QStringLiteral("db_backup"));
    const QStringList backups =
        QDir(backup_folder(dm.program_folder)).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Time);
    if (backups.isEmpty())
        return;
    p.file = QDir(backup_folder(dm.program_folder)).filePath(backups.first());

    // The question before a restore (cancelled).
    p.expect(QStringLiteral("restore_question"), false);
    run_command(w, QStringLiteral("db_restore"));

    // The progress window and the message panel while a restore runs.
    {
        TMaintenanceProgress progress(QStringLiteral("数据恢复"), QStringLiteral("正在恢复数据"), &w);
        progress.show();
        progress.show_text(QStringLiteral("37%"));
        w.set_message(QStringLiteral("37%"));
        wait(400);
        save_screen(dir, QStringLiteral("restore_progress"));
        w.set_message(QString());
    }

    // A restore to its end.
    p.expect(QStringLiteral("restore_confirmed"), true);
    run_command(w, QStringLiteral("db_restore"));
    save_screen(dir, QStringLiteral("restore_done"));

    // A file whose statement fails halfway: the message, and the database put back.
    QFile in(p.file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = in.readAll();
    const qsizetype at = bytes.indexOf("UNLOCK TABLES;\n", bytes.indexOf("INSERT INTO `food_m_a`"));
    if (at > 0)
        bytes.insert(at + 15, "INSERT INTO no_such_table VALUES (1);\n");
    const QString broken = QDir(dm.program_folder).filePath(QStringLiteral("broken.db"));
    QFile out(broken);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    out.close();
    p.file = broken;
    p.expect(QStringLiteral("restore_failed_question"), true);
    p.expect(QStringLiteral("restore_failed"), true);
    p.expect(QStringLiteral("restore_failed_undone"), true);
    run_command(w, QStringLiteral("db_restore"));
}

} // namespace yb
