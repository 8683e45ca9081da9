// "数据备份(&M)" and "数据恢复(&R)" from the main window: the progress window and the paused status
// timer while the work runs, the messages in order, the question before a restore, the
// refusals, and the message panel at the end.
#include "backup.h"
#include "backup_files.h"
#include "clock.h"
#include "command_handlers.h"
#include "dm.h"
#include "mainform.h"
#include "maintenance_commands.h"
#include "restore.h"
#include "scripted_prompt.h"
#include "service_client.h"
#include "service_double.h"
#include "startup.h"
#include "test_database.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

using namespace yb;
using yb::test::SessionFixture;

namespace {

constexpr int k_wait_ms = 60000;

struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("maint_ui")) {
        // The fixed clock makes backup names predictable: 2024-03-05 09:07 becomes
        // "backup-2024-03-05-9-7", which is the file name expected in the backup message below.
        set_clock(&clock);
    }
    // The clock pointer is cleared in the destructor body, before the member it points to is
    // destroyed, so nothing is left holding a pointer to a dead clock.
    ~Fixture() { set_clock(nullptr); }
    QString folder() const { return backup_folder(dm.program_folder); }
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 7))};
};

// The open result is not checked, so a file that cannot be opened reads as an empty array.
QByteArray read_all(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The work counts as running only while a visible TMaintenanceProgress exists under the window.
// This lets the tests see the start and the end of the work without connecting to any signal.
bool running(Tmainform& w) {
    const auto* p = w.findChild<TMaintenanceProgress*>();
    return p && p->isVisible();
}

} // namespace

class TstMaintenanceWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setup_application_identity(); }
    void backup_shows_progress_then_its_messages();
    void restore_asks_and_refuses_before_anything_changes();
};

void TstMaintenanceWindows::backup_shows_progress_then_its_messages() {
    Fixture f;
    QVERIFY(f.open_session());
    ServiceDouble service;
    QVERIFY(service.start());
    // The client points at the service double and is set online, so the backup also uploads. That
    // upload is counted once afterwards.
    auto client = std::make_shared<ServiceClient>(service.base_url(), service.token_offset());
    client->set_online(true);
    ScriptedPrompt p;
    // While the guard lives, prompts are answered from the script. Each expectation must be queued
    // before the trigger, and verify() checks that they were all used in order.
    ScopedPrompt guard(&p);
    Tmainform w(f.dm, client);
    install_command_handlers(w, f.dm);

    p.expect_message(QStringLiteral("成功"));
    p.expect_message(QStringLiteral("数据已经备份,文件名称:") + f.folder() +
                     QStringLiteral("/backup-2024-03-05-9-7.db"));
    w.action(QStringLiteral("db_backup"))->trigger();
    // The work runs while the window stays responsive; nothing else starts meanwhile.
    QVERIFY(running(w));
    // The status timer stays paused for as long as the progress window is up. It is running again
    // once the work ends.
    QVERIFY(!w.status_timer().isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!running(w), k_wait_ms);
    QVERIFY2(p.verify(), p.report().constData());
    QVERIFY(w.status_timer().isActive());
    QCOMPARE(w.status_panel(2)->text(), QStringLiteral("数据已经备份."));
    QCOMPARE(service.requests(QStringLiteral("upload_fulldata")).size(), 1);
    // Exactly two files are left in the backup folder, so the backup writes nothing else there.
    QCOMPARE(QDir(f.folder()).entryList(QDir::Files).size(), 2);
}

void TstMaintenanceWindows::restore_asks_and_refuses_before_anything_changes() {
    Fixture f;
    QVERIFY(f.open_session());
    // The school name is seeded before the backup, so the restore can bring it back.
    QVERIFY(f.s.run(QStringLiteral("insert into school_config (id, school_name) values (1, '阳光幼儿园')")));
    BackupJob job;
    job.folder = f.folder();
    job.local_mac = f.dm.machine.local_mac;
    job.db = f.dm.connection_settings();
    // This backup is made directly, not through the window, and serves as the file the restore
    // reads.
    const BackupResult b = backup_database(job);
    QVERIFY(b.ok);
    // Both of these changes come after the backup. A real restore must undo them, which changed()
    // and the school name check observe.
    QVERIFY(f.s.run(QStringLiteral("insert into food_m_a (BH, CNAME) values (1, '番茄炒蛋')")));
    QVERIFY(f.s.run(QStringLiteral("update school_config set school_name = '改过的名字'")));

    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    // The window has no service client, so the restore runs offline.
    Tmainform w(f.dm, nullptr);
    install_command_handlers(w, f.dm);
    QAction* restore = w.action(QStringLiteral("db_restore"));
    auto changed = [&] {
        return f.one(QStringLiteral("select count(*) from food_m_a")) == QLatin1String("1");
    };

    // Cancel at the file choice, an empty file, another version, Cancel at the question.
    p.expect_open_file(std::nullopt);
    restore->trigger();
    const QString empty = QDir(f.dm.program_folder).filePath(QStringLiteral("empty.db"));
    QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
    p.expect_open_file(empty);
    restore->trigger();
    QByteArray other = read_all(b.full_path);
    // The bytes before "--database" are replaced, which changes the MAC in the header. A header
    // "--AA-BB-CC-DD-EE-FF--database version:3.0.70--;" becomes "--00-00-00-00-00-01--database
    // version:3.0.70--;", so the file reads as another machine's backup.
    other.replace(0, other.indexOf("--database"), "--00-00-00-00-00-01");
    const QString foreign = QDir(f.dm.program_folder).filePath(QStringLiteral("other.db"));
    QFile o(foreign);
    QVERIFY(o.open(QIODevice::WriteOnly));
    // This copy is both foreign and of another version. The foreign warning comes first, then the
    // version refusal, and no question is asked.
    o.write(QByteArray(other).replace("version:3.0.70", "version:3.0.71"));
    o.close();
    p.expect_open_file(foreign).expect_message(k_foreign_backup).expect_message(k_wrong_version);
    restore->trigger();
    p.expect_open_file(b.full_path).expect_ok_cancel(k_restore_question, false);
    restore->trigger();
    QVERIFY2(p.verify(), p.report().constData());
    // The last prompt shown is the warning dialog.
    QCOMPARE(p.titles().last(), QStringLiteral("警告"));
    QVERIFY(!running(w));
    // None of the four attempts ran the restore, because the row added after the backup is still
    // there.
    QVERIFY(changed());

    // Another machine's file: the warning, the question, then the restore with its progress.
    QVERIFY(o.open(QIODevice::WriteOnly));
    // The foreign file is rewritten with the original version, so only the machine differs and the
    // restore is allowed after the warning and the question.
    o.write(other);
    o.close();
    p.expect_open_file(foreign).expect_message(k_foreign_backup).expect_ok_cancel(k_restore_question, true);
    restore->trigger();
    QVERIFY(running(w));
    QVERIFY(!w.status_timer().isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!running(w), k_wait_ms);
    QVERIFY2(p.verify(), p.report().constData());
    QCOMPARE(w.status_panel(2)->text(), QStringLiteral("已经恢复."));
    // The food row inserted after the backup is gone, which shows the backup's contents replaced
    // the tables.
    QVERIFY(!changed());
    // The session and the status bar read the restored settings.
    QCOMPARE(f.dm.school_name, QStringLiteral("阳光幼儿园"));
    QCOMPARE(w.status_panel(0)->text(), QStringLiteral("使用单位:阳光幼儿园"));
    QVERIFY(w.status_timer().isActive());
}

QTEST_MAIN(TstMaintenanceWindows)
#include "tst_maintenance_windows.moc"
