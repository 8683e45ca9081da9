/*
 * Runs backup and restore off the GUI thread behind a modal progress window. db_backup and
 * db_restore build a job from the data module, create a MaintenanceRun and call start with the
 * work and a done callback. start holds background work, runs the work on a QThread and shows the
 * window, while report queues each progress text back to the run's thread. When the thread
 * finishes, end hides the window, calls done, releases background work, emits finished and deletes
 * the run. Results pass from the work to done through a shared_ptr.
 */
#include "maintenance_commands.h"

#include "backup.h"
#include "backup_files.h"
#include "dm.h"
#include "log.h"
#include "prompt.h"
#include "restore.h"
#include "service_client.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QThread>
#include <QVBoxLayout>

namespace yb {

// Only a title bar is shown, with no close button, and the window is application-modal.
TMaintenanceProgress::TMaintenanceProgress(const QString& title, const QString& heading, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("maintenance_progress"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setMinimumWidth(460);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 20, 24, 20);
    v->setSpacing(10);
    auto* head = new QLabel(heading, this);
    head->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: #2E7D6B;"));
    v->addWidget(head);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("progress_text"));
    m_text->setWordWrap(true);
    m_text->setMinimumHeight(m_text->fontMetrics().height() * 2);
    v->addWidget(m_text);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progress_bar"));
    // A range of 0..0 makes the bar a busy indicator.
    m_bar->setRange(0, 0); // busy until a share is known
    m_bar->setTextVisible(false);
    v->addWidget(m_bar);
    auto* hint = new QLabel(QStringLiteral("请稍候，完成前请不要关闭程序。"), this);
    hint->setStyleSheet(QStringLiteral("color: #666;"));
    v->addWidget(hint);
}

void TMaintenanceProgress::show_text(const QString& text) {
    // Only a text that is exactly one to three digits and "%" switches the bar to a share: "42%"
    // sets 42 and shows "已完成 42%". Any other text leaves the bar as it was.
    static const QRegularExpression percent(QStringLiteral(R"(^(\d{1,3})%$)"));
    const QRegularExpressionMatch m = percent.match(text);
    if (m.hasMatch()) {
        m_bar->setRange(0, 100);
        m_bar->setValue(m.captured(1).toInt());
        m_bar->setTextVisible(true);
        m_text->setText(QStringLiteral("已完成 ") + text);
        return;
    }
    m_text->setText(text);
}

void TMaintenanceProgress::closeEvent(QCloseEvent* e) {
    // The user cannot close the window while work runs; end hides it instead.
    e->ignore();
}

MaintenanceRun::MaintenanceRun(MaintenanceServices services, const QString& title, const QString& heading,
                               QWidget* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_window(new TMaintenanceProgress(title, heading, parent)) {
    setObjectName(QStringLiteral("maintenance_run"));
}

MaintenanceRun::~MaintenanceRun() {
    // The work cannot stop halfway (a restore undoes itself when it fails): it is waited for.
    if (m_thread)
        m_thread->wait();
    delete m_window;
}

void MaintenanceRun::report(const QString& text) {
    // From the work's thread: shown on this one, in order.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            if (m_services.set_message)
                m_services.set_message(text);
            if (m_window)
                m_window->show_text(text);
        },
        Qt::QueuedConnection);
}

void MaintenanceRun::start(std::function<void(const Report&)> work, std::function<void()> done) {
    // Stored before the thread starts, so end always finds it. hold_background(true) here is
    // undone by hold_background(false) in end.
    m_done = std::move(done);
    if (m_services.hold_background)
        m_services.hold_background(true);
    m_thread.reset(
        QThread::create([this, work = std::move(work)] { work([this](const QString& t) { report(t); }); }));
    // Queued, so end runs on this object's thread after the worker has signalled finished.
    connect(m_thread.get(), &QThread::finished, this, &MaintenanceRun::end, Qt::QueuedConnection);
    m_window->show();
    m_thread->start();
}

void MaintenanceRun::end() {
    // Waiting makes sure the worker has fully exited before done reads the result it wrote.
    m_thread->wait();
    if (m_window)
        m_window->hide();
    if (m_done)
        m_done();
    if (m_services.hold_background)
        m_services.hold_background(false);
    emit finished();
    // The run deletes itself, so the pointer returned by db_backup or db_restore is valid only
    // until finished.
    deleteLater();
}

MaintenanceRun* db_backup(TDM1& dm, const MaintenanceServices& services, QWidget* parent) {
    BackupJob job;
    job.folder = backup_folder(dm.program_folder);
    job.local_mac = dm.machine.local_mac;
    job.db = dm.connection_settings();
    job.log = [path = dm.log_path](const QString& text) { append_log(path, text); };
    // A service is attached only if it is online at this moment; backup_database checks again
    // before uploading.
    if (services.service && services.service->online()) {
        job.service = services.service;
        job.identity = ServiceIdentity::from(dm);
    }
    // Written by the work on the worker thread and read by done only after end has waited for that
    // thread.
    auto result = std::make_shared<BackupResult>();
    auto* run =
        new MaintenanceRun(services, QStringLiteral("数据备份"), QStringLiteral("正在备份数据"), parent);
    run->start(
        [job, result](const MaintenanceRun::Report& report) { *result = backup_database(job, report); },
        [result, set_message = services.set_message] {
            if (set_message)
                set_message(result->ok ? QStringLiteral("数据已经备份.") : QStringLiteral("数据备份失败."));
            if (!result->ok) {
                prompt().message(result->error, {}, PromptIcon::Critical);
                return;
            }
            // The upload message, if any, comes first, and the file-name message always follows it
            // on success.
            if (result->upload == UploadOutcome::ok)
                prompt().message(QStringLiteral("成功"));
            else if (result->upload == UploadOutcome::failed)
                prompt().message(result->upload_message, {}, PromptIcon::Warning);
            prompt().message(QStringLiteral("数据已经备份,文件名称:") +
                             QDir::toNativeSeparators(result->full_path));
        });
    return run;
}

MaintenanceRun* db_restore(TDM1& dm, const MaintenanceServices& services, QWidget* parent) {
    const QString folder = backup_folder(dm.program_folder);
    // The folder is created so the file dialog can open in it.
    QDir().mkpath(folder); // the file choice opens there
    const std::optional<QString> file =
        prompt().open_file(QStringLiteral("选择要恢复的备份文件"), folder, QStringLiteral("db (*.db)"));
    // A cancelled choice starts no run and returns nullptr.
    if (!file || file->isEmpty())
        return nullptr;
    const BackupFileHeader header = read_backup_header(*file, dm.machine.local_mac);
    if (!header.error.isEmpty()) {
        prompt().message(header.error, {}, PromptIcon::Critical);
        return nullptr;
    }
    if (header.empty)
        return nullptr;
    // A backup from another machine only draws a warning; a wrong version stops the restore.
    if (!header.same_machine)
        prompt().message(k_foreign_backup, {}, PromptIcon::Warning);
    if (!header.version_ok) {
        prompt().message(k_wrong_version, {}, PromptIcon::Critical);
        return nullptr;
    }
    if (!prompt().ok_cancel(k_restore_question, QStringLiteral("警告"), PromptIcon::Warning))
        return nullptr;

    RestoreJob job;
    job.file = *file;
    job.folder = folder;
    job.local_mac = dm.machine.local_mac;
    job.db = dm.connection_settings();
    job.log = [path = dm.log_path](const QString& text) { append_log(path, text); };
    auto result = std::make_shared<RestoreResult>();
    auto* run =
        new MaintenanceRun(services, QStringLiteral("数据恢复"), QStringLiteral("正在恢复数据"), parent);
    run->start(
        [job, result](const MaintenanceRun::Report& report) { *result = restore_database(job, report); },
        [result, after = services.after_restore] {
            for (const QString& m : result->messages)
                prompt().message(m, {}, PromptIcon::Critical);
            // Whatever happened, the database may differ from what the session read.
            if (after)
                after();
        });
    return run;
}

} // namespace yb
