// Backup and restore of ten years of one kindergarten of about 600 children, against the
// database's own tools on the same data.
//
//   bench_backup [--runs N]
//
// The data: 450 menus with 67,500 ingredient rows, 400 group weeks with 120,000 weighing rows,
// 300 individual weeks with 90,000 rows, 30,000 examination rows and 2,400 children, beside
// the shipped reference data. Measured (medians of N runs, default 3):
// 1. mariadb-dump --single-transaction --routines --triggers into a file;
// 2. a backup run of the program (both files, no upload), with its growth of peak memory;
// 3. the mariadb client reading the mariadb-dump file;
// 4. a restore of the program's ".db" file including its check and the backup made before it.
// Targets: 2 ≤ 1.5 × 1 and 4 ≤ 1.5 × 3, memory flat.
#include "backup.h"
#include "backup_files.h"
#include "bench_common.h"
#include "dm.h"
#include "restore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

using namespace yb;
using bench::BenchHome;
using bench::int_option;
using bench::k_meals;
using bench::median;

namespace {

QTextStream& out = bench::out();

const char* const k_foods[] = {"稻米", "小麦粉", "猪肉(瘦)", "鸡蛋", "豆腐", "大白菜", "胡萝卜", "苹果",
                               "牛奶", "土豆",   "西红柿",   "鲫鱼", "菠菜", "香菇",   "黄瓜",   "鸡腿"};

// Inserts `rows` made by `row(i)` into `table` in statements of 1000 rows.
bool fill(Sql& s, const QString& head, int rows, const std::function<QString(int)>& row) {
    // Rows collect in `batch` and are sent as one multi-row insert of `head` plus the rows joined
    // by commas. For example, 2,400 rows give statements of 1,000, 1,000 and 400 rows. With zero
    // rows the loop never runs, no statement is sent and the result is true.
    QStringList batch;
    for (int i = 0; i < rows; ++i) {
        batch << row(i);
        // The `i == rows - 1` test flushes the last, partial batch; without it the remainder under
        // 1,000 rows would never be inserted.
        if (batch.size() == 1000 || i == rows - 1) {
            // On failure, bench::run has already printed the server's message and the statement's
            // start, and filling stops at that statement.
            if (!bench::run(s, head + batch.join(QLatin1Char(','))))
                return false;
            batch.clear();
        }
    }
    return true;
}

bool make_data(Sql& s) {
    // The fixed seed makes every run create the same rows and amounts, so sizes and times stay
    // comparable between runs.
    QRandomGenerator rng(2024);
    // Both lambdas share `rng` by reference, so each call advances the one generator and the order
    // of calls below decides every value drawn.
    auto food = [&] { return QString::fromUtf8(k_foods[rng.bounded(16)]); };
    // bounded(1, 400000) yields 1 to 399,999, which becomes 0.0001 to 39.9999 with four decimals;
    // for example, 123456 gives "12.3456".
    auto amount = [&] { return QString::number(rng.bounded(1, 400000) / 10000.0, 'f', 4); };
    // Every weekly date below is this day plus 7 × the week's index, so week 0 falls on it and
    // week 52 a year later.
    const QDate first(2015, 9, 7);
    // Children: six intakes a year of 240.
    bool ok =
        fill(s,
             QStringLiteral("insert into child_baseinfo (BH, Cname, sex, birth, mname, fname, mtel, "
                            "homeaddr, entdate, class_name) values "),
             2400, [&](int i) {
                 // Row i gets code C<i>, a birth date about 1.5 × i days after 2012-01-01 (i = 2
                 // gives 3 days), phone 139 followed by 10000000 + i, house number i % 300 and
                 // class i % 20.
                 return QStringLiteral("('C%1', '孩子%1', '%2', DATE_ADD('2012-01-01', INTERVAL %3 DAY), "
                                       "'妈妈%1', '爸爸%1', '139%4', '湖滨路%5号', '2015-09-01', '%6班')")
                     .arg(i)
                     .arg(i % 2 ? QStringLiteral("男") : QStringLiteral("女"))
                     .arg(i * 1.5, 0, 'f', 0)
                     .arg(10000000 + i)
                     .arg(i % 300)
                     .arg(i % 20);
             });
    // Menus: 30 placements and 150 ingredient rows each.
    ok =
        ok && fill(s, QStringLiteral("insert into food_cookbook_main (sid, name, DRIS, sdate, isok) values "),
                   450, [&](int i) {
                       // Menus get sid 1 to 450, one week apart, and their placements and
                       // ingredients below refer to these sids.
                       return QStringLiteral("(%1, '第%1周食谱', '标准', '%2', '是')")
                           .arg(i + 1)
                           .arg(first.addDays(7 * i).toString(Qt::ISODate));
                   });
    // 13,500 placements = 450 menus × 30, with dish numbers BH 1 to 13,500. For i = 37: sid 37 /
    // 30 + 1 = 2, BH 38, meal k_meals[1], weekday 37 % 30 / 6 + 1 = 2.
    ok = ok && fill(s, QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values "),
                    13500, [&](int i) {
                        return QStringLiteral("(%1, %2, '%3', '菜%2', %4)")
                            .arg(i / 30 + 1)
                            .arg(i + 1)
                            .arg(QString::fromUtf8(k_meals[i % 6]))
                            .arg(i % 30 / 6 + 1);
                    });
    // 67,500 rows = 13,500 dishes × 5 foods, and BH = i / 5 + 1 ties each group of five to one
    // dish above. For i = 152: sid 2, BH 31, FBH 100002, and dish 31 is indeed a placement of sid
    // 2.
    ok = ok && fill(s, QStringLiteral("insert into food_cookbook_b (sid, BH, FBH, FFN, W) values "), 67500,
                    [&](int i) {
                        return QStringLiteral("(%1, %2, '%3', '%4', %5)")
                            .arg(i / 150 + 1)
                            .arg(i / 5 + 1)
                            .arg(100000 + i % 5)
                            .arg(food())
                            .arg(amount());
                    });
    // Group weeks: 300 weighing rows (5 days × 60 foods) and 25 attendance rows each.
    ok =
        ok &&
        fill(s, QStringLiteral("insert into food_all_ana (desid, sdate, act, drisid, persons, name) values "),
             400, [&](int i) {
                 // 400 group weeks with desid 1 to 400, which the weighing and attendance rows
                 // below point to through `week + 1`.
                 return QStringLiteral("(%1, '%2', '称重法', '标准', 598.5, '第%1周')")
                     .arg(i + 1)
                     .arg(first.addDays(7 * i).toString(Qt::ISODate));
             });
    // 120,000 rows = 400 weeks × 300. For i = 1234: week 4 (desid 5), i % 300 = 34 gives day 1, od
    // 34 and fbh 200034, and the meal is k_meals[4].
    ok = ok &&
         fill(s,
              QStringLiteral("insert into food_day_used_and_left (sdate, sat, cat, od, fbh, ffn, avg, am, "
                             "tta, lefts, desid) values "),
              120000, [&](int i) {
                  const int week = i / 300;
                  return QStringLiteral("('%1', %2, '%3', %4, '%5', '%6', %7, 600, %8, %9, %10)")
                      .arg(first.addDays(7 * week).toString(Qt::ISODate))
                      .arg(i % 300 / 60 + 1)
                      .arg(QString::fromUtf8(k_meals[i % 6]))
                      .arg(i % 60)
                      .arg(200000 + i % 60)
                      .arg(food())
                      .arg(amount())
                      .arg(amount())
                      .arg(amount())
                      .arg(week + 1);
              });
    // 10,000 rows = 400 weeks × 25: five ages (2 to 6) for each of the five days. For i = 37: week
    // 1, age 4, day 3.
    ok = ok &&
         fill(s, QStringLiteral("insert into food_age_attend (sdate, age, sat, full, m1, n1, desid) values "),
              10000, [&](int i) {
                  const int week = i / 25;
                  return QStringLiteral("('%1', %2, %3, 120, 3, 2, %4)")
                      .arg(first.addDays(7 * week).toString(Qt::ISODate))
                      .arg(i % 5 + 2)
                      .arg(i % 25 / 5 + 1)
                      .arg(week + 1);
              });
    // Individual weeks: 300 rows each.
    ok = ok &&
         fill(s,
              QStringLiteral("insert into food_person_ana (desid, act, name, sex, birth, testage, sdate) "
                             "values "),
              300, [&](int i) {
                  // 300 individual weeks with desid 1 to 300, which the next two tables refer to.
                  return QStringLiteral("(%1, '称重法', '孩子%1', '男', '2019-05-01', 5, '%2')")
                      .arg(i + 1)
                      .arg(first.addDays(7 * i).toString(Qt::ISODate));
              });
    // 90,000 rows = 300 weeks × 300, split into days and foods exactly like the group weighing
    // rows, with desID = i / 300 + 1.
    ok = ok &&
         fill(s,
              QStringLiteral("insert into food_person_used_and_left (desID, sat, cat, od, fbh, ffn, avg, "
                             "tta, lefts) values "),
              90000, [&](int i) {
                  return QStringLiteral("(%1, %2, '%3', %4, '%5', '%6', %7, %8, %9)")
                      .arg(i / 300 + 1)
                      .arg(i % 300 / 60 + 1)
                      .arg(QString::fromUtf8(k_meals[i % 6]))
                      .arg(i % 60)
                      .arg(300000 + i % 60)
                      .arg(food())
                      .arg(amount())
                      .arg(amount())
                      .arg(amount());
              });
    // 1,500 rows = 300 weeks × 5 days: desid i / 5 + 1 and sat i % 5 + 1.
    ok = ok && fill(s, QStringLiteral("insert into food_person_attend (desid, sat, m1, n1) values "), 1500,
                    [&](int i) { return QStringLiteral("(%1, %2, 0, 1)").arg(i / 5 + 1).arg(i % 5 + 1); });
    // Examinations: two sessions a year of 1,500 children.
    ok = ok && fill(s, QStringLiteral("insert into phy_exam (BH, sdate, exam_type, exam_desc) values "), 20,
                    [&](int i) {
                        // 20 examinations, six months apart from the first week, covering the ten
                        // years.
                        return QStringLiteral("(%1, '%2', '常规体检', '第%1次体检')")
                            .arg(i + 1)
                            .arg(first.addMonths(6 * i).toString(Qt::ISODate));
                    });
    // 30,000 rows = 20 examinations × 1,500, with ex_Id = i / 1500 + 1. Only children C0 to C1499
    // appear; height is 95.0 to 119.9 and weight 13.0 to 21.8.
    ok =
        ok &&
        fill(s,
             QStringLiteral("insert into phy_exam_person (ex_Id, sdate, ch_id, ch_name, ch_clsname, "
                            "ch_birth, ch_sex, M, age, H, W, lefteye, righteye, memo, H_res, W_res) values "),
             30000, [&](int i) {
                 return QStringLiteral("(%1, '2020-03-01', 'C%2', '孩子%2', '%3班', '2016-05-01', '女', 46, "
                                       "'3岁10月', '%4', '%5', '5.0', '4.9', '无异常', '中', '中上')")
                     .arg(i / 1500 + 1)
                     .arg(i % 1500)
                     .arg(i % 20)
                     .arg(95 + rng.bounded(250) / 10.0, 0, 'f', 1)
                     .arg(13 + rng.bounded(90) / 10.0, 0, 'f', 1);
             });
    // Each fill after the first runs only while `ok` is still true, so the first failed table ends
    // the filling and the later tables stay empty.
    return ok;
}

// Runs a tool with the session's socket and account; the password goes by the environment.
double run_tool(const QString& program, QStringList args, const DbSettings& db, const QString& in,
                const QString& out_file, QString* error) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password reaches the tool through MYSQL_PWD, which the MariaDB tools read, so it does
    // not appear in the argument list.
    env.insert(QStringLiteral("MYSQL_PWD"), db.password);
    p.setProcessEnvironment(env);
    // The session's options are put in front of the caller's because the MariaDB tools accept
    // --no-defaults only as the first argument.
    args = QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + db.socket,
                       QStringLiteral("--user=") + db.account} +
           args;
    // When a file is given it becomes the tool's standard input; the client reads the dump this
    // way.
    if (!in.isEmpty())
        p.setStandardInputFile(in);
    // When a file is given the tool's standard output is written to it; the dump is captured this
    // way.
    if (!out_file.isEmpty())
        p.setStandardOutputFile(out_file);
    // The timer starts before the process is launched, so the tool's start-up is part of the
    // measured time.
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    // The wait has no time limit. A process that cannot start, or that exits with a nonzero code,
    // yields -1, and its standard error is placed in `*error` for the caller to print.
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return -1;
    }
    return t.nsecsElapsed() / 1e9;
}

// Resident memory of the process in MB: now (VmRSS) or its peak since the last reset (VmHWM).
double memory_mb(const char* key) {
    // Lines of /proc/self/status look like "VmHWM:   204800 kB": the first token after the key is
    // taken in kB and divided by 1024, so this example gives 200 MB. The result is 0 when the file
    // cannot be read or the key is absent.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Starts a new peak measurement; returns the resident memory it starts from.
double start_peak() {
    // On Linux, writing 5 to clear_refs resets the peak (VmHWM) to the current resident size. If
    // the write fails, the old peak remains and the measured growth can come out larger.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    return memory_mb("VmRSS:");
}

double peak_since(double start) {
    // The growth of the peak over the resident size recorded by start_peak.
    return memory_mb("VmHWM:") - start;
}

double megabytes(const QString& path) {
    // Decimal megabytes; a missing file has size 0.
    return QFileInfo(path).size() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // At least one run, so each timing vector the program's own steps fill is nonempty when its
    // median is taken.
    const int runs = qMax(1, int_option(app.arguments(), QLatin1String("--runs"), 3));
    // `home` is declared before `dm`, so its folder outlives the session and is removed only after
    // `dm` is destroyed.
    const BenchHome home;
    TDM1 dm(home.path());
    if (!bench::open_session(dm))
        return 1;
    // These settings serve both the external tools and the backup and restore jobs, so all of them
    // work on the same database.
    const DbSettings db = dm.connection_settings();
    Sql s = dm.sql();
    // This timer measures only the data creation reported below.
    QElapsedTimer t;
    t.start();
    if (!make_data(s))
        return 1;
    // TABLE_ROWS from information_schema is only an estimate for InnoDB tables, which is why the
    // output says "(estimate)".
    const QVariant rows =
        s.value(QStringLiteral("select sum(TABLE_ROWS) from information_schema.TABLES where "
                               "TABLE_SCHEMA = database() and TABLE_TYPE = 'BASE TABLE'"));
    // The size includes indexes and is summed over every table of the schema.
    const QVariant disk =
        s.value(QStringLiteral("select sum(DATA_LENGTH + INDEX_LENGTH) from information_schema.TABLES "
                               "where TABLE_SCHEMA = database()"));
    out << "data made in " << t.elapsed() << " ms: about " << rows.toLongLong() << " rows (estimate), "
        << disk.toLongLong() / 1000000 << " MB on disk" << Qt::endl;

    // Both tools are searched on PATH; an empty result skips their measurements and the ratios
    // that depend on them.
    const QString dump_tool = QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"));
    const QString client_tool = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    const QString dump_file = home.path() + QStringLiteral("/mariadb-dump.sql");
    QString error;
    std::vector<double> tool_dump, tool_load, our_backup, our_restore;
    if (dump_tool.isEmpty())
        out << "mariadb-dump not found: install mariadb-client (scripts/setup installs it)" << Qt::endl;
    for (int i = 0; i < runs && !dump_tool.isEmpty(); ++i) {
        // Each run overwrites the same dump file, and the client later reads the file from the
        // last run.
        const double d = run_tool(dump_tool,
                                  {QStringLiteral("--single-transaction"), QStringLiteral("--routines"),
                                   QStringLiteral("--triggers"), db.database},
                                  db, {}, dump_file, &error);
        if (d < 0) {
            out << "mariadb-dump failed: " << error << Qt::endl;
            return 1;
        }
        tool_dump.push_back(d);
    }
    if (!tool_dump.empty())
        out << "mariadb-dump: median " << median(tool_dump) << " s, " << megabytes(dump_file) << " MB"
            << Qt::endl;

    BackupJob job;
    job.folder = backup_folder(dm.program_folder);
    job.local_mac = dm.machine.local_mac;
    job.db = db;
    BackupResult b;
    // The baseline is taken once before all runs, so the reported growth is the peak over all
    // backup runs together.
    const double before_backup = start_peak();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer w;
        w.start();
        b = backup_database(job);
        if (!b.ok) {
            out << b.error << Qt::endl;
            return 1;
        }
        our_backup.push_back(w.nsecsElapsed() / 1e9);
        // The files of every run except the last are removed; the last result `b` keeps its files
        // for the size report and for the restore.
        if (i + 1 < runs) {
            QFile::remove(b.data_path);
            QFile::remove(b.full_path);
        }
    }
    const double backup_peak = peak_since(before_backup);
    // The rows the backup reports having written, compared later with the rows found after the
    // restore.
    qint64 dumped = 0;
    for (const DumpedTable& d : b.tables)
        dumped += d.rows;
    out << "backup (both files, no upload): median " << median(our_backup) << " s, " << dumped
        << " rows, .db " << megabytes(b.full_path) << " MB, .dat " << megabytes(b.data_path)
        << " MB, peak memory +" << backup_peak << " MB" << Qt::endl;

    // The client needs both its binary and a dump file; it reads the dump into the session's own
    // database.
    for (int i = 0; i < runs && !client_tool.isEmpty() && !tool_dump.empty(); ++i) {
        const double d = run_tool(client_tool, {db.database}, db, dump_file, {}, &error);
        if (d < 0) {
            out << "mariadb failed: " << error << Qt::endl;
            return 1;
        }
        tool_load.push_back(d);
    }
    if (!tool_load.empty())
        out << "mariadb < mariadb-dump file: median " << median(tool_load) << " s" << Qt::endl;

    RestoreJob r;
    // Every restore run reads the `.db` file of the last backup run.
    r.file = b.full_path;
    r.folder = job.folder;
    r.local_mac = job.local_mac;
    r.db = db;
    // As with the backup, a single baseline covers all restore runs.
    const double before_restore = start_peak();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer w;
        w.start();
        const RestoreResult done = restore_database(r);
        if (!done.ok) {
            out << "restore failed: " << done.messages.join(QLatin1Char('\n')) << Qt::endl;
            return 1;
        }
        our_restore.push_back(w.nsecsElapsed() / 1e9);
        // The backup made before each restore is not kept.
        QFile::remove(done.safety_backup);
        // chopped(3) removes a three-character suffix such as ".db", so a safety backup "/b/x.db"
        // also has its "/b/x.dat" removed.
        QFile::remove(done.safety_backup.chopped(3) + QStringLiteral(".dat"));
    }
    const double restore_peak = peak_since(before_restore);
    qint64 restored = 0;
    // Each table the backup listed is counted in the live database, and the total must equal
    // `dumped`, otherwise MISMATCH is printed.
    for (const DumpedTable& d : b.tables)
        restored += s.value(QStringLiteral("select count(*) from `%1`").arg(d.name)).toLongLong();
    out << "restore (check, backup before it, script, schema): median " << median(our_restore) << " s, "
        << restored << " rows back" << (restored == dumped ? "" : " (MISMATCH)") << ", peak memory +"
        << restore_peak << " MB" << Qt::endl;

    // Ratios of the medians are printed only when the matching tool was measured; a value above
    // 1.5 misses the target.
    if (!tool_dump.empty())
        out << "ratio backup / mariadb-dump: " << median(our_backup) / median(tool_dump) << " (target <= 1.5)"
            << Qt::endl;
    if (!tool_load.empty())
        out << "ratio restore / mariadb client: " << median(our_restore) / median(tool_load)
            << " (target <= 1.5)" << Qt::endl;
    return 0;
}
