// Backup and restore on a real database: a round trip of the values that break dumps, the
// files a run leaves, the upload, refusals and failures that leave the database as it was,
// another account, a script in GBK, and yumbrelctl backup|restore.
#include "backup.h"
#include "backup_files.h"
#include "clock.h"
#include "connection.h"
#include "ctl_run.h"
#include "log.h"
#include "managed_server.h"
#include "program_instance.h"
#include "raw_connection.h"
#include "restore.h"
#include "schema.h"
#include "script_reader.h"
#include "service_client.h"
#include "service_double.h"
#include "test_database.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QMap>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <algorithm>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// The fixed clock's time. Backups made at it are named by date, hour and minute without zero
// padding: backup-2024-03-05-9-7.
const QDateTime k_at(QDate(2024, 3, 5), QTime(9, 7, 30));

// Row count and checksum of every base table: what a restore must give back exactly.
QMap<QString, QString> fingerprint(Sql& s) {
    // Views are left out by the BASE TABLE filter. Each entry is the row count, a slash, and
    // CHECKSUM TABLE's second column, or ? when that returns no row. Two maps compare equal only
    // when every table has the same count and checksum.
    QMap<QString, QString> out;
    QSqlQuery t = s.query(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                         "TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE'"));
    QStringList names;
    while (t.next())
        names << t.value(0).toString();
    for (const QString& n : names) {
        const QString count = s.value(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(n)).toString();
        QSqlQuery c = s.query(QStringLiteral("CHECKSUM TABLE `%1`").arg(n));
        out.insert(n, count + QLatin1Char('/') + (c.next() ? c.value(1).toString() : QStringLiteral("?")));
    }
    return out;
}

// Returns an empty array if the file cannot be opened.
QByteArray read_all(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Reads one entry of a zip held in memory and stores the archive's entry count in entries. It
// returns an empty array when the archive cannot be opened, leaving entries as it was, or when the
// entry is missing.
QByteArray unzip_entry(const QByteArray& archive, const char* entry, qint64* entries) {
    zip_error_t e;
    zip_error_init(&e);
    // freep is 0, so libzip does not free archive's buffer, which stays owned by the caller.
    zip_source_t* src = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &e);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &e) : nullptr;
    QByteArray out;
    if (!z)
        return out;
    *entries = zip_get_num_entries(z, 0);
    if (zip_file_t* f = zip_fopen(z, entry, 0)) {
        char buf[65536];
        zip_int64_t n;
        // Reads in 64 KiB pieces until zip_fread returns 0 at the end of the entry, or -1.
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            out.append(buf, qsizetype(n));
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("backup")) {
        // The backup file names and the log times come from this clock until the destructor clears
        // it.
        set_clock(&clock);
    }
    ~Fixture() { set_clock(nullptr); }

    // No service is set, so backups made from this job skip the upload.
    BackupJob backup_job() const {
        BackupJob j;
        j.folder = backup_folder(dm.program_folder);
        j.local_mac = dm.machine.local_mac;
        j.db = dm.connection_settings();
        return j;
    }
    RestoreJob restore_job(const QString& file) const {
        RestoreJob j;
        j.file = file;
        j.folder = backup_folder(dm.program_folder);
        j.local_mac = dm.machine.local_mac;
        j.db = dm.connection_settings();
        // The callback captures the log path by value rather than referring to the fixture.
        j.log = [path = dm.log_path](const QString& text) { append_log(path, text); };
        return j;
    }
    QString log_text() const {
        QFile f(dm.log_path);
        f.open(QIODevice::ReadOnly);
        // The log is decoded as GBK text, which the Chinese messages checked against it must
        // match.
        QStringDecoder gbk("GBK");
        return gbk.decode(f.readAll());
    }
    QStringList backup_files() const {
        // Only plain files, sorted by name, so a run's .dat and .db pair sit next to each other.
        return QDir(backup_folder(dm.program_folder)).entryList(QDir::Files, QDir::Name);
    }
    // The values that break dumps, a view, a counter and the dish trigger's rows.
    bool fill() {
        // 11 characters repeated 102400 times, over 1.1 million characters, with a quote, a
        // backslash, a semicolon and a comment marker in every piece.
        const QString big = QString(QStringLiteral("大段'文字\\;\n-- ")).repeated(100 * 1024); // > 1 MB
        QByteArray all_bytes;
        // Every byte value from 0 to 255 once, for the blob in row 3.
        for (int i = 0; i < 256; ++i)
            all_bytes.append(char(i));
        const QString zero_char(QChar(0));
        // NO_AUTO_VALUE_ON_ZERO lets the insert below store id 0 as 0 instead of taking the next
        // auto value, and the restore must keep that row.
        if (!test::exec_all(
                s,
                {QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO')"),
                 QStringLiteral(
                     "CREATE TABLE dump_case (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                     "t LONGTEXT NULL, amount DECIMAL(14,4) NULL, stamp DATETIME NULL, raw BLOB NULL, "
                     "twice INT AS (id * 2) VIRTUAL, hidden INT INVISIBLE DEFAULT 7) "
                     "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"),
                 QStringLiteral("CREATE VIEW dump_case_view AS SELECT id, amount FROM dump_case"),
                 QStringLiteral("insert into `sequence` (c_name, current_value, increment) values "
                                "('allana', 5, 1)"),
                 QStringLiteral("insert into food_m_a (BH, CNAME) values (1, '番茄炒蛋')"),
                 QStringLiteral("insert into food_m_b (BH, FBH, W) values (1, '001', 50), (1, '002', 30)")}))
            return false;
        // Nine texts, one per row id from 0 to 8: NULL, empty, the characters that end or break a
        // statement in a dump, characters outside the Basic Multilingual Plane, and the big text.
        const QList<QVariant> texts{QVariant(),
                                    QStringLiteral(""),
                                    QStringLiteral("it's a \\ back"),
                                    QStringLiteral("CR LF\r\nnext"),
                                    QStringLiteral("end;\nnext"),
                                    QStringLiteral("line\n-- not a comment"),
                                    QStringLiteral("ctrl-z \x1A and nul ") + zero_char + QStringLiteral("."),
                                    QStringLiteral("𠮷野家 😀"),
                                    big};
        // Odd ids get amount -12345.6789, so ids 1, 3, 5 and 7 sum to -49382.7156 through the
        // view. Row 3 gets every byte value and row 4 an empty blob, which must come back distinct
        // from the NULL in the other rows.
        for (int i = 0; i < texts.size(); ++i) {
            if (!s.run(QStringLiteral(
                           "insert into dump_case (id, t, amount, stamp, raw) values (:A, :B, :C, :D, :E)"),
                       {{QStringLiteral("A"), i},
                        {QStringLiteral("B"), texts[i]},
                        {QStringLiteral("C"), i % 2 ? QVariant(QStringLiteral("-12345.6789")) : QVariant()},
                        {QStringLiteral("D"), QStringLiteral("2024-02-29 23:59:59")},
                        {QStringLiteral("E"), i == 3   ? QVariant(all_bytes)
                                              : i == 4 ? QVariant(QByteArray(""))
                                                       : QVariant()}}))
                return false;
        }
        // The invisible column is moved off its default of 7 on id 2. Id 100 is inserted and
        // deleted so the table's next AUTO_INCREMENT is 101 while only ids 0 to 8 remain.
        return test::exec_all(s, {QStringLiteral("update dump_case set hidden = 42 where id = 2"),
                                  QStringLiteral("insert into dump_case (id) values (100)"),
                                  QStringLiteral("delete from dump_case where id = 100")});
    }

    FixedClock clock{k_at};
};

} // namespace

class TstBackupRestore : public QObject {
    Q_OBJECT
private slots:
    void round_trip_gives_back_every_value();
    void refusals_and_failures_leave_the_database_as_it_was();
    void another_account_restores();
    void gbk_script_is_decoded();
    void upload_carries_the_full_file();
    void unwritable_folder_fails_the_backup();
    void yumbrelctl_backup_and_restore();
};

void TstBackupRestore::round_trip_gives_back_every_value() {
    Fixture f;
    QVERIFY(f.open_session());
    QVERIFY(f.fill());
    // Taken after fill; the restore must return every table to exactly this state.
    const QMap<QString, QString> before = fingerprint(f.s);

    const BackupResult b = backup_database(f.backup_job());
    QVERIFY2(b.ok, qPrintable(b.error));
    // The job has no service, so no upload is tried.
    QCOMPARE(b.upload, UploadOutcome::skipped);
    // One run: exactly two files named after the minute, both beginning with the header line.
    QCOMPARE(f.backup_files(), (QStringList{"backup-2024-03-05-9-7.dat", "backup-2024-03-05-9-7.db"}));
    const QByteArray data = read_all(b.data_path);
    const QByteArray full = read_all(b.full_path);
    const QByteArray header = backup_header(f.dm.machine.local_mac);
    QVERIFY(data.startsWith(header) && full.startsWith(header));
    // The .dat file holds data without any CREATE, while the .db file drops and recreates each
    // table.
    QVERIFY(!data.contains("CREATE ") && data.contains("INSERT INTO `dump_case`"));
    QVERIFY(full.contains("DROP TABLE IF EXISTS `dump_case`;\nCREATE TABLE `dump_case`"));
    // No DEFINER clauses, so views, triggers and routines can be recreated under another account,
    // as another_account_restores checks.
    QVERIFY(!full.contains("DEFINER="));
    // Multi-row statements: the 8 short rows of dump_case share one INSERT; the big one gets its own.
    QCOMPARE(full.count("INSERT INTO `dump_case`"), 2);
    const auto tables = b.tables;
    QVERIFY(std::is_sorted(tables.begin(), tables.end(),
                           [](const DumpedTable& x, const DumpedTable& y) { return x.name < y.name; }));
    const auto dc =
        std::find_if(tables.begin(), tables.end(), [](const auto& t) { return t.name == "dump_case"; });
    QVERIFY(dc != tables.end());
    // Nine rows, ids 0 to 8; id 100 was deleted before the backup.
    QCOMPARE(dc->rows, 9);

    // Everything changes before the restore brings it back.
    QVERIFY(test::exec_all(f.s, {QStringLiteral("delete from dump_case where id > 0"),
                                 QStringLiteral("drop view dump_case_view"),
                                 QStringLiteral("update `sequence` set current_value = 900"),
                                 QStringLiteral("delete from food_m_b"),
                                 QStringLiteral("drop trigger tri_food_a_del"),
                                 QStringLiteral("create table added_later (id int)")}));

    // Collects, in order, every progress text the restore reports.
    QStringList progress;
    const RestoreResult r =
        restore_database(f.restore_job(b.full_path), [&](const QString& t) { progress << t; });
    QVERIFY2(r.ok, qPrintable(r.messages.join('\n')));
    QMap<QString, QString> after = fingerprint(f.s);
    // A table the file does not name survives the restore; it is removed from the map before the
    // comparison.
    QVERIFY(after.remove(QStringLiteral("added_later"))); // not in the file: left alone
    QCOMPARE(after, before);
    QCOMPARE(f.one(QStringLiteral("select hidden from dump_case where id = 2")), QStringLiteral("42"));
    // Id 0 came back as 0 rather than being renumbered.
    QCOMPARE(f.one(QStringLiteral("select count(*) from dump_case where id = 0")), QStringLiteral("1"));
    QSqlQuery create = f.s.query(QStringLiteral("show create table dump_case"));
    // The restored table keeps its counter at 101 even though its highest id is 8.
    QVERIFY(create.next() && create.value(1).toString().contains(QStringLiteral("AUTO_INCREMENT=101")));
    // Views, the counter function and both triggers work again.
    QCOMPARE(f.one(QStringLiteral("select sum(amount) from dump_case_view")), QStringLiteral("-49382.7156"));
    // The counter was 5 with increment 1 at backup time. The restore undid the update to 900, so
    // nextval gives 6.
    QCOMPARE(f.one(QStringLiteral("select `nextval`('allana')")), QStringLiteral("6"));
    // Deleting the dish removes its food_m_b rows through the restored delete trigger, so the
    // count falls to 0.
    QVERIFY(f.s.run(QStringLiteral("delete from food_m_a where BH = 1")));
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_m_b")), QStringLiteral("0"));
    QCOMPARE(f.one(QStringLiteral("select count(*) from information_schema.TRIGGERS where TRIGGER_SCHEMA = "
                                  "database()")),
             QStringLiteral("2"));
    QVERIFY(f.s.run(QStringLiteral("select count(*) from food_cookbook_view")));
    // The session's own connection never saw the script's settings.
    QCOMPARE(f.dm.sql().value(QStringLiteral("select @@sql_mode")).toString(),
             QStringLiteral("STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION"));
    QCOMPARE(f.dm.sql().value(QStringLiteral("select @@character_set_client")).toString(),
             QStringLiteral("utf8mb4"));

    // Progress: the check, the safety backup, then the share of the file, then the end.
    QCOMPARE(progress.first(), QStringLiteral("正在检查备份文件."));
    // The safety backup's messages come between the check and this text, so it is found after
    // index 0.
    const qsizetype start = progress.indexOf(QStringLiteral("准备数据恢复."));
    QVERIFY(start > 0);
    QList<int> shares;
    // Every text after the preparation and before the final one must be a percentage. The values
    // must not decrease, must number more than two, and must end at 100.
    for (qsizetype i = start + 1; i < progress.size() - 1; ++i) {
        QVERIFY2(progress[i].endsWith(QLatin1Char('%')), qPrintable(progress[i]));
        shares << progress[i].chopped(1).toInt();
    }
    QVERIFY(std::is_sorted(shares.begin(), shares.end()) && shares.size() > 2 && shares.last() == 100);
    QCOMPARE(progress.last(), QStringLiteral("已经恢复."));
    // The backup made before the restore, in the same minute, did not replace the restored file.
    QCOMPARE(r.safety_backup,
             QDir(backup_folder(f.dm.program_folder)).filePath("backup-2024-03-05-9-7(2).db"));
    QCOMPARE(read_all(b.full_path), full);
}

void TstBackupRestore::refusals_and_failures_leave_the_database_as_it_was() {
    Fixture f;
    QVERIFY(f.open_session());
    QVERIFY(f.s.run(QStringLiteral("insert into food_m_a (BH, CNAME) values (7, '旧的')")));
    const BackupResult b = backup_database(f.backup_job());
    QVERIFY(b.ok);
    // The database moves on after the backup; a restore that does not happen must keep it.
    QVERIFY(f.s.run(QStringLiteral("insert into food_m_a (BH, CNAME) values (8, '新的')")));
    const QMap<QString, QString> before = fingerprint(f.s);
    const QByteArray good = read_all(b.full_path);
    // The offset of the first INSERT into food_m_a, from which the cut files and the failing file
    // are made.
    const qsizetype rows = good.indexOf("INSERT INTO `food_m_a`");

    // After food_m_a was dropped and reloaded from the file: a new table, then a failing statement.
    QByteArray failing = good;
    // UNLOCK TABLES;\n is 15 bytes long, so the added statements follow the first UNLOCK after
    // food_m_a's rows. The new table is created ahead of the failing insert so the test can show
    // that it too was undone.
    failing.insert(good.indexOf("UNLOCK TABLES;\n", rows) + 15,
                   "CREATE TABLE added_by_file (id INT);\nINSERT INTO no_such_table VALUES (1);\n");
    qint64 number = 0;
    {
        QBuffer buf(&failing);
        buf.open(QIODevice::ReadOnly);
        (void)buf.readLine();
        // The header line is skipped before reading, and the reader's number for the failing
        // statement is the one the restore's message must name.
        ScriptReader reader(buf, 2);
        ScriptStatement st;
        while (reader.next(&st) && !st.sql.startsWith("INSERT INTO no_such_table"))
            ;
        number = st.number;
    }
    struct Case {
        const char* name;
        QByteArray file;
        QString message;
        bool undone; // a backup was made first and restored after the failure
    };
    // The version mismatch and both cut files are refused at the check, before any safety backup.
    // Only the failing statement gets as far as running, and it is undone from the safety backup.
    const Case cases[] = {
        {"other version", QByteArray(good).replace("database version:3.0.70", "database version:3.0.69"),
         k_wrong_version, false},
        {"cut in a statement", good.left(rows + 30),
         QStringLiteral("备份文件不完整(最后一条语句没有结束),不能恢复"), false},
        {"cut after a statement", good.left(good.indexOf("\n", rows) + 1),
         QStringLiteral("备份文件不完整(缺少结尾),不能恢复"), false},
        {"failing statement", failing, QStringLiteral("数据恢复失败: 第 %1 条语句").arg(number), true},
    };
    const QString path = QDir(f.dm.program_folder).filePath(QStringLiteral("changed.db"));
    for (const Case& c : cases) {
        QVERIFY(write_file(path, c.file));
        // The file count before this restore shows whether the restore made a safety backup pair.
        const qsizetype files = f.backup_files().size();
        const RestoreResult r = restore_database(f.restore_job(path));
        const QByteArray what = QByteArray(c.name) + ": " + r.messages.join('\n').toUtf8();
        // Every case must fail, report the database unchanged, and give the expected message
        // first.
        QVERIFY2(!r.ok && r.unchanged && r.messages.value(0).startsWith(c.message), what.constData());
        QVERIFY2(f.log_text().contains(c.undone ? QStringLiteral("数据恢复失败: ") + path
                                                : QStringLiteral("数据没有恢复: ") + path),
                 what.constData());
        if (c.undone) {
            QVERIFY(f.log_text().contains(QStringLiteral("恢复前的数据已经还原: ")));
            QVERIFY2(r.messages.value(0).contains(QStringLiteral("no_such_table")), what.constData());
            QCOMPARE(r.messages.value(1), QStringLiteral("数据库已经还原为恢复前的状态,没有任何改变."));
            // The safety backup added one .dat and .db pair.
            QCOMPARE(f.backup_files().size(), files + 2);
        } else {
            QVERIFY2(r.messages.size() == 1, what.constData());
            QCOMPARE(f.backup_files().size(), files); // refused before the backup
        }
        // In every case the tables match the state after the backup, including food_m_a's row 8,
        // which the file does not contain.
        QVERIFY2(fingerprint(f.s) == before, c.name);
        // The table the failing file created is gone as well.
        QCOMPARE(f.one(QStringLiteral("select count(*) from information_schema.TABLES where TABLE_SCHEMA = "
                                      "database() and TABLE_NAME = 'added_by_file'")),
                 QStringLiteral("0"));
    }
}

void TstBackupRestore::another_account_restores() {
    Fixture f;
    QVERIFY(f.open_session());
    QVERIFY(f.s.run(
        QStringLiteral("insert into `sequence` (c_name, current_value, increment) values ('x', 1, 1)")));
    const BackupResult b = backup_database(f.backup_job());
    QVERIFY(b.ok);

    // A school's own server: an empty database and an account with rights on it only.
    test::TestDatabase other(QStringLiteral("other"), false);
    QVERIFY(other.ok());
    const DbSettings server = DbSettings::from(Settings(test::fixture_home()));
    QString error;
    const QString admin = QStringLiteral("backup_admin");
    // The admin connection goes through the managed server's local socket; it creates and drops
    // the test account.
    QVERIFY2(open_admin_connection(admin, ManagedServer(test::fixture_home(), server).socket_path(), &error),
             qPrintable(error));
    // The process id in the name keeps concurrent runs from sharing an account.
    const QString account = QStringLiteral("yb_other_%1").arg(QCoreApplication::applicationPid());
    // Runs on every exit from the test, failed checks included. It drops the account and then
    // closes the admin connection.
    const auto drop_account = qScopeGuard([&] {
        {
            // The inner scope ends the Sql object before close_database removes the connection it
            // uses.
            Sql a(QSqlDatabase::database(admin, false));
            (void)a.run(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(account));
        }
        close_database(admin);
    });
    {
        Sql a(QSqlDatabase::database(admin, false));
        QVERIFY(test::exec_all(
            a, {QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(account),
                QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'Other-pw-1'").arg(account),
                QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'localhost'")
                    .arg(other.name(), account)}));
    }
    RestoreJob job = f.restore_job(b.full_path);
    // The target database's settings with the new account and password, so the restore runs with
    // rights on that database only.
    job.db = other.settings();
    job.db.account = account;
    job.db.password = QStringLiteral("Other-pw-1");
    const RestoreResult r = restore_database(job);
    QVERIFY2(r.ok, qPrintable(r.messages.join('\n')));

    // Views, the function and the triggers are there and belong to that account.
    RawConnection c(job.db);
    QVERIFY(c.ok());
    QList<QList<QByteArray>> rows;
    // One row of four values: the views, the triggers, the routines defined by the new account,
    // and nextval('x'). The backed-up counter x was 1 with increment 1, so nextval gives 2.
    QVERIFY(c.rows("SELECT (SELECT COUNT(*) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE()), "
                   "(SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()), "
                   "(SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() "
                   " AND DEFINER LIKE '" +
                       account.toUtf8() + "@%'), `nextval`('x')",
                   &rows));
    QCOMPARE(rows.value(0), (QList<QByteArray>{"5", "2", "1", "2"}));
    // The delete on food_m_a must clear the matching food_m_b row through the restored trigger.
    QVERIFY(c.exec("INSERT INTO food_m_a (BH, CNAME) VALUES (1, 'a')") &&
            c.exec("INSERT INTO food_m_b (BH, FBH) VALUES (1, '001')") && c.exec("DELETE FROM food_m_a"));
    QVERIFY(c.rows("SELECT COUNT(*) FROM food_m_b", &rows));
    QCOMPARE(rows.value(0).value(0), QByteArray("0"));
}

void TstBackupRestore::gbk_script_is_decoded() {
    Fixture f;
    QVERIFY(f.open_session());
    QStringEncoder gbk("GBK");
    // 圽 and 奬 end in the byte of "\"; a reader that took the file as UTF-8 bytes, or ran the
    // SET NAMES on its connection, would store something else.
    const QString name = QStringLiteral("阳光幼儿园 圽奬");
    // The header carries a different machine address from the local one, so it reads as the right
    // version but not the same machine.
    QByteArray file = backup_header(QStringLiteral("00-11-22-33-44-55"));
    // The SET NAMES gbk line declares the script's encoding; the names that follow are GBK bytes.
    file += "/*!40101 SET NAMES gbk */;\nDROP TABLE IF EXISTS gbk_case;\n"
            "CREATE TABLE gbk_case (id INT, name VARCHAR(50)) DEFAULT CHARSET=utf8mb4;\n"
            "INSERT INTO gbk_case VALUES (1,'" +
            QByteArray(gbk.encode(name)) + "'),(2,'" + QByteArray(gbk.encode(QStringLiteral("奬"))) + "');\n";
    const QString path = QDir(f.dm.program_folder).filePath(QStringLiteral("gbk.db"));
    QVERIFY(write_file(path, file));
    const BackupFileHeader h = read_backup_header(path, f.dm.machine.local_mac);
    QVERIFY(h.version_ok && !h.same_machine);
    const RestoreResult r = restore_database(f.restore_job(path));
    QVERIFY2(r.ok, qPrintable(r.messages.join('\n')));
    // Both names must come back as the original characters.
    QCOMPARE(f.one(QStringLiteral("select name from gbk_case where id = 1")), name);
    QCOMPARE(f.one(QStringLiteral("select name from gbk_case where id = 2")), QStringLiteral("奬"));
}

void TstBackupRestore::upload_carries_the_full_file() {
    Fixture f;
    QVERIFY(f.open_session());
    // The unit row gives the identity its unitid and unitname, which the upload is expected to
    // carry.
    QVERIFY(f.s.run(QStringLiteral(
        "insert into school_config (id, unitid, school_name) values (1, 'U100', '阳光幼儿园')")));
    f.dm.refresh_session_settings();
    ServiceDouble service;
    QVERIFY(service.start());
    auto client = std::make_shared<ServiceClient>(service.base_url(), service.token_offset());
    // With the client online and set on the job, the backup uploads the full file.
    client->set_online(true);
    BackupJob job = f.backup_job();
    job.service = client;
    job.identity = ServiceIdentity::from(f.dm);

    BackupResult b = backup_database(job);
    QVERIFY2(b.ok, qPrintable(b.error));
    QCOMPARE(b.upload, UploadOutcome::ok);
    const auto requests = service.requests(QStringLiteral("upload_fulldata"));
    QCOMPARE(requests.size(), 1);
    const auto& rq = requests[0];
    QCOMPARE(rq.field(QStringLiteral("fn")), QStringLiteral("backup-2024-03-05-9-7.db"));
    QCOMPARE(rq.field(QStringLiteral("unitid")), QStringLiteral("U100"));
    QCOMPARE(rq.field(QStringLiteral("unitname")), QStringLiteral("阳光幼儿园"));
    QCOMPARE(rq.field(QStringLiteral("methode")), QStringLiteral("full_data"));
    QCOMPARE(rq.files(QStringLiteral("file")).size(), 1);
    // The uploaded file is a zip whose single entry, fulldata.sql, equals the .db file byte for
    // byte.
    qint64 entries = 0;
    QCOMPARE(unzip_entry(rq.files(QStringLiteral("file"))[0].content, "fulldata.sql", &entries),
             read_all(b.full_path));
    QCOMPARE(entries, 1);
    QCOMPARE(f.backup_files().size(), 2); // and no temp000.zip

    // A refused upload: its message; the files stay.
    service.set_failure(QStringLiteral("upload_fulldata"), ServiceDouble::Failure::wrong_code);
    // A minute later, so the new pair gets new names rather than a suffix; the count goes from 2
    // to 4.
    f.clock.set(k_at.addSecs(60));
    b = backup_database(job);
    QVERIFY(b.ok);
    QCOMPARE(b.upload, UploadOutcome::failed);
    // The message starts with the error prefix and carries more text than the prefix alone.
    QVERIFY2(b.upload_message.startsWith(QStringLiteral("错误:")) && b.upload_message.size() > 3,
             qPrintable(b.upload_message));
    QCOMPARE(f.backup_files().size(), 4);

    // Offline: no request at all (and an archive a broken run left is gone).
    QVERIFY(write_file(QDir(job.folder).filePath(QLatin1String(k_upload_archive)), "left over"));
    // The leftover archive was written under the upload archive's name. After the offline run the
    // folder holds only the six backup files, so the archive was removed.
    service.clear_requests();
    client->set_online(false);
    // Another minute later, for a third pair.
    f.clock.set(k_at.addSecs(120));
    b = backup_database(job);
    QVERIFY(b.ok);
    QCOMPARE(b.upload, UploadOutcome::skipped);
    QCOMPARE(service.requests().size(), 0);
    QCOMPARE(f.backup_files().size(), 6);
}

void TstBackupRestore::unwritable_folder_fails_the_backup() {
    // The folder cannot be made: nothing reaches the database.
    QTemporaryDir home;
    // A plain file stands where the backup folder's parent must be, so the folder under it cannot
    // be made.
    const QString blocker = home.filePath(QStringLiteral("not_a_folder"));
    QVERIFY(write_file(blocker, "x"));
    // No database settings are set; the backup fails on the folder before any connection.
    BackupJob job;
    job.folder = blocker + QStringLiteral("/backup");
    const BackupResult b = backup_database(job);
    QVERIFY(!b.ok);
    QCOMPARE(b.error, QStringLiteral("备份失败: 无法建立备份文件夹 ") + job.folder);
    // Neither file path is filled in.
    QVERIFY(b.data_path.isEmpty() && b.full_path.isEmpty());
}

void TstBackupRestore::yumbrelctl_backup_and_restore() {
    Fixture f;
    QVERIFY(f.open_session());
    set_clock(nullptr); // the companion runs on the real clock
    const QString home = f.dm.home;
    test::CtlRun run = test::run_ctl(home, {QStringLiteral("backup"), QStringLiteral("--no-upload")});
    QCOMPARE(run.exit_code, 0);
    // The output is the data path, the full path, one line per table, and the upload line last.
    QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 40);
    QVERIFY(lines[0].startsWith(QStringLiteral("data: ")) && lines[0].endsWith(QStringLiteral(".dat")));
    QVERIFY(lines[1].startsWith(QStringLiteral("full: ")) && lines[1].endsWith(QStringLiteral(".db")));
    QCOMPARE(lines.last(), QStringLiteral("upload: skipped"));
    // mid(2, size - 3) drops the two path lines and the final upload line.
    const QStringList table_lines = lines.mid(2, lines.size() - 3);
    QVERIFY(table_lines.contains(QStringLiteral("table\tfood_m_a\t0")));
    QStringList names;
    for (const QString& l : table_lines) {
        const QStringList p = l.split(QLatin1Char('\t'));
        // Each table line is the word table, the table's name and its row count, separated by
        // tabs; food_m_a has 0 rows.
        QVERIFY2(p.size() == 3 && p[0] == QLatin1String("table"), qPrintable(l));
        names << p[1];
    }
    QVERIFY(std::is_sorted(names.begin(), names.end()));
    // Strips the six-character "full: " prefix.
    const QString full = lines[1].mid(6);

    // A second run keeping one pair removes the first.
    QFile::rename(full, QDir(backup_folder(f.dm.program_folder)).filePath("backup-2020-01-01-0-0.db"));
    // With the first pair renamed to an older name, the second run makes a fresh pair even within
    // the same minute, and with --keep 1 only that fresh pair remains.
    QFile::rename(lines[0].mid(6),
                  QDir(backup_folder(f.dm.program_folder)).filePath("backup-2020-01-01-0-0.dat"));
    run = test::run_ctl(home, {QStringLiteral("backup"), QStringLiteral("--no-upload"),
                               QStringLiteral("--keep"), QStringLiteral("1")});
    QCOMPARE(run.exit_code, 0);
    lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(f.backup_files(),
             (QStringList{QFileInfo(lines[0].mid(6)).fileName(), QFileInfo(lines[1].mid(6)).fileName()}));
    const QString file = lines[1].mid(6);

    // Without --yes, the restore is refused with exit code 2.
    QCOMPARE(test::run_ctl(home, {QStringLiteral("restore"), file}).exit_code, 2); // no --yes
    {
        // While the program runs on that home, the companion does not restore.
        QLocalServer program;
        // Listening on the program's instance name makes the home look in use.
        QVERIFY(program.listen(program_instance_name(home)));
        run = test::run_ctl(home, {QStringLiteral("restore"), file, QStringLiteral("--yes")});
        QCOMPARE(run.exit_code, 1);
        QVERIFY(run.err.contains(QStringLiteral("正在使用")));
    }
    // Another machine's file: the warning on stderr, then the restore.
    QVERIFY(f.s.run(QStringLiteral("insert into food_m_a (BH, CNAME) values (3, '后来的')")));
    // The row added just before this is not in the backup, where food_m_a had 0 rows, so the
    // restore removes it.
    QByteArray bytes = read_all(file);
    // Replaces everything before "--database" in the header with another address, so the file
    // reads as another machine's.
    bytes.replace(0, bytes.indexOf("--database"), "--00-00-00-00-00-01");
    QVERIFY(write_file(file, bytes));
    run = test::run_ctl(home, {QStringLiteral("restore"), file, QStringLiteral("--yes")});
    QCOMPARE(run.exit_code, 0);
    QCOMPARE(run.err.trimmed(), k_foreign_backup);
    lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.last(), QStringLiteral("已经恢复."));
    // The restore prints the same table lines as the backup, followed by the done message.
    QCOMPARE(lines.mid(0, lines.size() - 1), table_lines);
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_m_a")), QStringLiteral("0"));
    // Another version: refused.
    bytes.replace("database version:3.0.70", "database version:2.9.00");
    // With the version changed as well, stderr shows the foreign warning followed by the version
    // refusal, and the exit code is 1.
    QVERIFY(write_file(file, bytes));
    run = test::run_ctl(home, {QStringLiteral("restore"), file, QStringLiteral("--yes")});
    QCOMPARE(run.exit_code, 1);
    QCOMPARE(run.err.trimmed(), k_foreign_backup + QLatin1Char('\n') + k_wrong_version);
}

QTEST_GUILESS_MAIN(TstBackupRestore)
#include "tst_backup_restore.moc"
