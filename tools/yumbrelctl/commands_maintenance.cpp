/*
 * Registers backup and restore. backup fills a BackupJob from the session, optionally probes and
 * attaches the network service for upload, runs the backup, prints the written paths, per-table
 * row counts and upload outcome, and can then prune old backups. restore needs a file and --yes,
 * refuses while the program is running on the same home, checks the file's header, then runs a
 * RestoreJob and prints the restored tables.
 */
#include "backup.h"
#include "backup_files.h"
#include "ctl.h"
#include "dm.h"
#include "program_instance.h"
#include "restore.h"
#include "service_client.h"

namespace yb {

namespace {

const char* const k_backup_usage = "backup [--no-upload] [--keep N]";
const char* const k_restore_usage = "restore FILE --yes";

void print_tables(Ctl& c, const QList<DumpedTable>& tables) {
    for (const DumpedTable& t : tables)
        c.out() << "table\t" << t.name << '\t' << t.rows << '\n';
}

int backup(Ctl& c, const QStringList& args) {
    bool upload = true;
    int keep = 0;
    // --keep consumes the next argument, which must be a whole number of at least 1; any other
    // word, or --keep at the end, is a usage error.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--no-upload")) {
            upload = false;
        } else if (args[i] == QLatin1String("--keep") && i + 1 < args.size()) {
            bool ok = false;
            keep = args[++i].toInt(&ok);
            if (!ok || keep < 1)
                return c.usage(QLatin1String(k_backup_usage));
        } else {
            return c.usage(QLatin1String(k_backup_usage));
        }
    }
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    BackupJob job;
    job.folder = backup_folder(dm->program_folder);
    job.local_mac = dm->machine.local_mac;
    job.db = dm->connection_settings();
    job.log = [dm](const QString& text) { dm->write_log(text); };
    if (upload) {
        // As the program does at start-up: the service is asked once whether it answers.
        job.service = make_service_client(*dm);
        probe_service(*job.service);
        job.identity = ServiceIdentity::from(*dm);
    }
    const BackupResult r = backup_database(job);
    // Paths are printed before the ok check, so whatever paths the result holds are shown even
    // when the backup failed.
    if (!r.data_path.isEmpty())
        c.out() << "data: " << r.data_path << '\n';
    if (!r.full_path.isEmpty())
        c.out() << "full: " << r.full_path << '\n';
    if (!r.ok) {
        // Flushing first keeps the paths ahead of the error text that c.fail writes.
        c.out().flush();
        return c.fail(r.error);
    }
    print_tables(c, r.tables);
    switch (r.upload) {
    case UploadOutcome::ok:
        c.out() << "upload: ok\n";
        break;
    case UploadOutcome::failed:
        c.out() << "upload: failed: " << r.upload_message << '\n';
        break;
    case UploadOutcome::skipped:
        c.out() << "upload: skipped\n";
        break;
    }
    c.out().flush();
    // Pruning runs only after a successful backup; its error is printed as a warning and the exit
    // code stays 0.
    if (keep > 0) {
        QString error;
        prune_backups(job.folder, keep, &error);
        if (!error.isEmpty())
            c.err() << error << Qt::endl;
    }
    return 0;
}

int restore(Ctl& c, const QStringList& args) {
    QString file;
    bool yes = false;
    // The file is the first word not starting with --; a second file or any unknown option is a
    // usage error.
    for (const QString& a : args) {
        if (a == QLatin1String("--yes"))
            yes = true;
        else if (file.isEmpty() && !a.startsWith(QLatin1String("--")))
            file = a;
        else
            return c.usage(QLatin1String(k_restore_usage));
    }
    if (file.isEmpty() || !yes)
        return c.usage(QLatin1String(k_restore_usage));
    // Checked before the session is opened, so a running program stops the restore before anything
    // is read.
    if (program_running(c.home()))
        return c.fail(QStringLiteral("Yumbrel 正在使用这个数据库,请先退出程序再恢复数据."));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    const BackupFileHeader header = read_backup_header(file, dm->machine.local_mac);
    if (!header.error.isEmpty())
        return c.fail(header.error);
    if (header.empty)
        return c.fail(QStringLiteral("文件是空的,没有恢复数据."));
    // A backup from another machine is only a warning; a wrong version stops the restore.
    if (!header.same_machine)
        c.err() << k_foreign_backup << Qt::endl;
    if (!header.version_ok)
        return c.fail(k_wrong_version);

    RestoreJob job;
    job.file = file;
    job.folder = backup_folder(dm->program_folder);
    job.local_mac = dm->machine.local_mac;
    job.db = dm->connection_settings();
    // Asks for the row counts that print_tables shows after the restore.
    job.count_rows = true;
    job.log = [dm](const QString& text) { dm->write_log(text); };
    const RestoreResult r = restore_database(job);
    if (!r.ok)
        return c.fail(r.messages.join(QLatin1Char('\n')));
    print_tables(c, r.tables);
    c.out() << "已经恢复." << Qt::endl;
    return 0;
}

} // namespace

QList<CtlCommand> maintenance_commands() {
    return {
        {QStringLiteral("backup"), QLatin1String(k_backup_usage), &backup,
         QStringLiteral("备份数据库 (与\"数据备份\"相同)")},
        {QStringLiteral("restore"), QLatin1String(k_restore_usage), &restore,
         QStringLiteral("从 .db 备份文件恢复数据库")},
    };
}

YB_CTL_COMMANDS(maintenance_commands);

} // namespace yb
