/*
 * Provides "sync" and "sync upload-menus", which run in the foreground through with_run. That
 * helper opens the session and builds a service client whose log lines go to the session log. It
 * refuses with exit 1 when no service address is configured. It then bundles the session's
 * connection, the client, the identity, the log and config paths, the account and a status printer
 * into a SyncRun, and returns the job's exit code.
 */
#include "ctl.h"
#include "dm.h"
#include "service_client.h"
#include "sync_run.h"

namespace yb {

namespace {

// A run in the foreground on the session's own connection, against the configured service.
int with_run(Ctl& c, const std::function<int(const SyncRun&)>& job) {
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    const std::shared_ptr<ServiceClient> client = make_service_client(*dm);
    client->set_log([dm](const QString& line) { dm->write_log(line); });
    if (!client->configured())
        return c.fail(QStringLiteral("没有设置服务地址 (config.ini [host] host)"));
    Sql sql(dm->conn(), dm->log_hook());
    // Each status text the run reports is printed to stdout as its own line as it arrives.
    const SyncRun run{sql,
                      *client,
                      ServiceIdentity::from(*dm),
                      dm->log_path,
                      dm->config_path,
                      dm->connection_settings().account,
                      [&c](const QString& text) { c.out() << text << Qt::endl; },
                      {}};
    return job(run);
}

int sync(Ctl& c, const QStringList& args) {
    // Only the exact single argument "--full" selects a full run; any other non-empty argument
    // list is bad usage.
    const bool full = args == QStringList{QStringLiteral("--full")};
    if (!args.isEmpty() && !full)
        return c.usage(QStringLiteral("sync [--full]"));
    return with_run(c, [&c, full](const SyncRun& run) {
        const SyncResult r = run_synchronisation(run, full);
        c.out() << "result: " << (r.ok ? "ok" : "error") << Qt::endl;
        return r.ok ? 0 : 1;
    });
}

int upload_menus(Ctl& c, const QStringList& args) {
    if (!args.isEmpty())
        return c.usage(QStringLiteral("sync upload-menus"));
    // The job takes the SyncRun by value, so clearing status changes only this copy and not the
    // run with_run built.
    return with_run(c, [&c](SyncRun run) {
        run.status = {}; // the upload's only status is "."
        const MenuUploadResult r = run_menu_upload(run);
        if (!r.ok)
            return c.fail(QStringLiteral("食谱上传失败: ") + r.error);
        // E.g. returned sids 12 and 15 print "uploaded: 2" and then "sids: 12,15".
        c.out() << "uploaded: " << r.sids.size() << Qt::endl;
        c.out() << "sids: " << r.sids.join(QLatin1Char(',')) << Qt::endl;
        return 0;
    });
}

QList<CtlCommand> sync_commands() {
    return {
        {QStringLiteral("sync"), QStringLiteral("sync [--full]"), sync,
         QStringLiteral("与服务器同步一次资料, 逐行显示进度 (与\"同步资料\"相同)")},
        {QStringLiteral("sync upload-menus"), QStringLiteral("sync upload-menus"), upload_menus,
         QStringLiteral("把服务器还没有的已完成食谱上传")},
    };
}

} // namespace

YB_CTL_COMMANDS(sync_commands);

} // namespace yb
