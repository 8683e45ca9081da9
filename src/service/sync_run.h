#pragma once

#include "service_actions.h"
#include "sql.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>

namespace yb {

class ServiceClient;

/// What a background exchange with the service works with: the run's own connection, the
/// program's service client, what the requests carry about the school, where the log and
/// config.ini are, and how progress leaves. The same routines run on a worker's thread and in
/// the foreground (yumbrelctl).
struct SyncRun {
    Sql& sql;
    ServiceClient& client;
    ServiceIdentity id;
    QString log_path;    ///< updatelog.txt
    QString config_path; ///< config.ini (the last fix-up statement's number)
    QString account;     ///< the database account of `sql`'s connection
    /// A progress text (on the worker's thread: the owner shows it on its own).
    std::function<void(const QString&)> status;
    /// Whether the program asked the run to stop; checked between steps.
    std::function<bool()> interrupted;

    void report(const QString& text) const {
        if (status)
            status(text);
    }
    bool stop_requested() const { return interrupted && interrupted(); }
    void log(const QString& text) const;
};

// ---------------------------------------------------------------------------- menus and templates

/// The document a finished menu is uploaded as: {"main": M,"dris": D, "da":A ,"jb":B } with
/// the rows of the menu's four tables (at most 10, 10, 10000 and 10000), every value a text.
QString menu_upload_document(Sql& sql, qint64 sid);

/// What a menu upload did.
struct MenuUploadResult {
    bool ok = false;  ///< false: offline, the token or the query failed, or a database error
    QStringList sids; ///< the menus sent, in order (empty: nothing was posted)
    QString error;
};
/// Asks the service for the highest menu it holds and posts every finished menu above it in one
/// form; nothing is posted when none qualifies. Status "." at the end. Offline: returns at once.
MenuUploadResult run_menu_upload(const SyncRun& run);

/// Downloads the platform's templates (`download_paper_all`) and stores them in one transaction
/// ("正同步平台推荐食谱 n / total" after each, "." at the end). Offline: returns at once. False
/// when the exchange fails or a template cannot be stored (then none is).
bool run_template_refresh(const SyncRun& run, QString* error = nullptr);

/// Stores one element of a `paper_modal_list`: with the platform's description
/// (`platform`, store_platform_template) or as a plain template (store_template). Inside the
/// caller's transaction; false with the reason in `error`.
bool store_platform_element(Sql& sql, const QJsonValue& element, bool platform, QString* error);

// ---------------------------------------------------------------------------- the synchronisation

/// The text sent as `price_last_download`: the smallest `ver` of the priced foods with a price
/// of the school's own, else of all of them, else "1970-10-10 00:00:01".
QString price_version(Sql& sql);

/// What a synchronisation did.
struct SyncResult {
    bool ok = false;
    QString status; ///< the final status text ("本次同步完成." or "同步错误: " + the reason)
};

/// One synchronisation (`full`: every reference table from the start): pending prices and the
/// school's basic data up, then the reference data, templates and fix-up statements down, each
/// group in its transaction. Every progress text goes to `run.status`; the final one is also
/// appended to the log. Nothing at all while offline.
SyncResult run_synchronisation(const SyncRun& run, bool full);

} // namespace yb
