/*
 * Implements the data module, which holds one connection named conn_N and the session values
 * loaded at start-up. open_session runs its steps in a fixed order: settings, service address,
 * machine identity, connection, schema preparation, an optional first-run reset and the start-up
 * hooks. At the first blocking failure it returns false with a message for the user. sql() hands
 * out statement runners whose failures go to last_error and the log. close_session, which the
 * destructor also runs, closes the connection and stops the private server only when this process
 * started it.
 */
#include "dm.h"

#include "clock.h"
#include "connection.h"
#include "gbk.h"
#include "log.h"
#include "managed_server.h"
#include "reference_data.h"

#include <QFileInfo>
#include <QSqlRecord>

namespace yb {

namespace {
// Each constructor takes the next value, so connection names never repeat within the process, even
// after a module is destroyed.
int g_instances = 0;
// The timestamp the first-run reset writes to school_config.lastdownload and also keeps in
// last_download.
const char* const k_reset_download = "2024-09-30 00:00:01";
} // namespace

TDM1::TDM1(QString home_folder_path, QObject* parent)
    : QObject(parent)
    , home(std::move(home_folder_path))
    , m_settings(home) {
    // Derived once from home here; assigning home later does not update these paths.
    program_folder = yb::program_folder(home);
    config_path = yb::config_path(home);
    log_path = yb::log_path(home);
    m_connection_name = QStringLiteral("conn_%1").arg(++g_instances);
    // Started at construction, so its elapsed time counts from the module's creation.
    run_timer.start();
}

TDM1::~TDM1() {
    close_session();
}

// With false, a closed connection is returned as it is rather than reopened; callers check isOpen
// themselves.
QSqlDatabase TDM1::conn() const {
    return QSqlDatabase::database(m_connection_name, false);
}

Sql TDM1::sql() {
    // The hook captures this, so the returned Sql must not outlive the module; each failure is
    // kept in last_error and logged with its statement.
    return Sql(conn(), [this](const QString& error, const QString& statement) {
        last_error = error;
        write_log(sql_error_log_line(error, statement));
    });
}

SqlErrorHook TDM1::log_hook() const {
    // Captures only a copy of the log path, never this, so the hook can run on another thread
    // without touching the module.
    return [path = log_path](const QString& error, const QString& statement) {
        append_log(path, sql_error_log_line(error, statement));
    };
}

void TDM1::write_log(const QString& message) const {
    append_log(log_path, message);
}

void TDM1::close_session() {
    // A second call finds no registered name and m_started_server false, so running it both
    // explicitly and from the destructor does nothing twice.
    close_database(m_connection_name);
    if (m_started_server) {
        QString error;
        // A failed stop is only logged; the flag is cleared either way, so the module never tries
        // to stop that server again.
        if (!ManagedServer(home, m_configured).stop(&error))
            write_log(QStringLiteral("本机数据库停止失败: ") + error);
        m_started_server = false;
    }
}

bool TDM1::connect_database(QString* error) {
    // Recomputed on each connect, so connection_settings hands background runs the socket
    // currently in use.
    m_effective = effective_connection(home, m_configured);
    if (m_configured.uses_managed_server()) {
        bool started = false;
        if (!ManagedServer(home, m_configured).start(error, &started))
            return false;
        // The OR keeps a set flag: a later connect that finds the server already running must not
        // forget that this process started it.
        m_started_server = m_started_server || started;
    }
    return open_database(m_connection_name, m_effective, error);
}

bool TDM1::open_session(QString* message, const SessionOptions& options) {
    QString scratch;
    // A null message is allowed; texts then go to a local that is discarded.
    if (!message)
        message = &scratch;
    auto log = [&](const QString& text) {
        if (options.write_log)
            write_log(text);
    };

    // 1-2. Settings; the values of an earlier session are forgotten.
    m_configured = DbSettings::from(m_settings);
    // These three are cleared so that a failed reopen shows no values from an earlier session; the
    // other school fields are not cleared here.
    school_name.clear();
    user_name.clear();
    unit_id.clear();

    // 3. The web service's base address.
    service_base_override = m_settings.value(setting::service_base_override).trimmed();
    // An empty override falls back to the default base address from the settings.
    service_base = service_base_override.isEmpty() ? m_settings.value(setting::service_default_base).trimmed()
                                                   : service_base_override;

    // 4. Machine identity.
    const std::optional<MachineIdentity> id = identity_provider ? identity_provider() : std::nullopt;
    // A missing provider counts the same as a failed identity, and the session fails before any
    // connection is tried.
    if (!id) {
        *message = QStringLiteral("无法获取本机ID");
        return false;
    }
    machine = *id;
    log(QStringLiteral("本地: 地址:") + machine.local_ip + QStringLiteral(" macaddr ") + machine.local_mac);

    // 5. Connect.
    if (!conn().isOpen()) {
        log(QStringLiteral("本地数据库连接开始"));
        QString error;
        if (!connect_database(&error)) {
            last_error = error;
            log(QStringLiteral("本地数据库连接失败: ") + error);
            *message = QStringLiteral("数据库没有连接成功.请检查系统");
            return false;
        }
    }

    // 6. Connected.
    log(QStringLiteral("本地数据库连接OK!"));
    QString error;
    // Runs on every opening of the session, even when the connection was already open.
    if (!prepare_database(conn(), &error)) {
        last_error = error;
        log(QStringLiteral("数据库结构或基础数据无法建立: ") + error);
        *message = QStringLiteral("数据库结构或基础数据无法建立: ") + error;
        return false;
    }

    Sql s = sql();
    const QVariant download = s.value(QStringLiteral("select lastdownload from school_config"));
    // A NULL lastdownload leaves last_download with whatever value it had before.
    if (!download.isNull())
        last_download = download.toDateTime();
    if (options.first_run_reset) {
        // The reset is asked for by init_flag 1 or by an init.txt in the program folder, whose
        // path already ends in a separator.
        const bool requested = s.value(QStringLiteral("select init_flag from school_config")).toInt() == 1 ||
                               QFileInfo::exists(program_folder + QStringLiteral("init.txt"));
        // A failed reset does not fail the session; it is logged when logging is on, and shown
        // when show_message is set.
        if (requested && !first_run_reset(&error)) {
            log(QStringLiteral("初始化数据失败: ") + error);
            if (show_message)
                show_message(error);
        }
    }
    if (probe_service)
        (void)probe_service(*this); // the client remembers the answer; start-up goes on either way
    if (configure_reports)
        configure_reports(*this);

    // 7. The service clients are configured by the service client itself.
    return true;
}

bool TDM1::first_run_reset(QString* error) {
    Sql s = sql();
    // Stops at the first statement that fails; s keeps that failure's text for s.error().
    auto run_all = [&](std::initializer_list<const char*> statements) {
        for (const char* statement : statements)
            if (!s.run(QString::fromUtf8(statement)))
                return false;
        return true;
    };
    auto empty = [&](std::initializer_list<const char*> tables) {
        for (const char* table : tables)
            if (!s.run(QStringLiteral("delete from ") + QString::fromLatin1(table)))
                return false;
        return true;
    };

    // The configuration row is reset first, and last_download follows it only when that update
    // succeeded.
    bool ok = s.run(QStringLiteral("update school_config set unitid='', school_name='', school_addr='', "
                                   "init_flag=0, lastdownload=:A"),
                    {{QStringLiteral("A"), QString::fromLatin1(k_reset_download)}});
    if (ok)
        last_download =
            QDateTime::fromString(QString::fromLatin1(k_reset_download), QLatin1String(k_date_time_format));
    // Each step runs only when all earlier ones succeeded; a failing step leaves the earlier
    // deletions in place.
    ok = ok && empty({"child_baseinfo", "child_baseinfo_leave", "supply_price", "class_info", "class_setup",
                      "class_setup_his", "doctor"});
    // Only rows above fixed sid values are deleted; the rows at or below them stay.
    ok = ok && run_all({" delete from dris_v2 where sid> 2023181 ", " delete from dris where sid> 71 "});
    ok = ok && empty({"food_age_attend", "food_all_ana", "food_cookbook_dris", "food_cookbook_main",
                      "food_cookbook_a", "food_cookbook_b", "food_day_used_and_left", "food_event",
                      "food_person_ana", "food_person_attend", "food_person_used_and_left", "phy_exam",
                      "phy_exam_person", "phy_exam_person_full", "phy_exam_person_his", "system_notice",
                      "t_event_history"});
    // Every counter is set to 100, then food_m_a to 2000; the order matters, since the first
    // statement would overwrite the second.
    ok = ok && run_all({" update sequence set  current_value= 100 ",
                        " update sequence set  current_value= 2000 where c_name='food_m_a'"});
    ok = ok && empty({"students", "food_person_ana", "food_person_attend", "food_person_used_and_left"});
    // The message comes from s, which recorded the statement that failed.
    if (!ok && error)
        *error = s.error();
    return ok;
}

void TDM1::refresh_session_settings() {
    Sql s = sql();
    struct Trigger {
        const char* name;
        const char* create;
    };
    // Each trigger's create statement is run only when information_schema shows no trigger of that
    // name in the current database.
    static const Trigger triggers[] = {
        {"tri_food_cookbook_a_del", "CREATE TRIGGER tri_food_cookbook_a_del AFTER DELETE ON food_cookbook_a "
                                    "FOR EACH ROW BEGIN  delete from "
                                    "food_cookbook_b  where bh = old.BH and sid=old.sid ; END"},
        {"tri_food_a_del",
         "CREATE TRIGGER tri_food_a_del BEFORE DELETE ON food_m_a FOR EACH ROW BEGIN  delete from "
         "food_m_b where bh = old.BH; END"},
    };
    for (const Trigger& t : triggers) {
        // The trigger name comes from the fixed table above and is joined into the statement text.
        QSqlQuery q =
            s.query(QStringLiteral("SELECT * FROM information_schema.TRIGGERS WHERE  TRIGGER_NAME='") +
                    QString::fromLatin1(t.name) + QStringLiteral("' AND TRIGGER_SCHEMA=DATABASE()"));
        // A trigger that cannot be made is in the log; the session goes on without it.
        if (s.ok() && !q.next())
            (void)s.run(QString::fromLatin1(t.create));
    }

    QSqlQuery cfg = s.query(QStringLiteral("select  * from school_config "));
    // Only the first row is read; when the query fails or finds no row, the fields keep their
    // earlier values.
    if (s.ok() && cfg.next()) {
        const QSqlRecord r = cfg.record();
        school_name = r.value(QStringLiteral("school_name")).toString();
        unit_id = r.value(QStringLiteral("unitid")).toString();
        school_kind = r.value(QStringLiteral("school_kind")).toString();
        default_dris = r.value(QStringLiteral("default_dris")).toInt();
        user_type = r.value(QStringLiteral("user_type")).toString();
        doctor = r.value(QStringLiteral("doctor")).toString();
        city = r.value(QStringLiteral("city")).toString();
        school_config = school_config_from(r);
    }
    QSqlQuery ver = s.query(QStringLiteral("select  * from app_db_version "));
    // Same rule as above: the first row only, and the earlier values stay when there is none.
    if (s.ok() && ver.next()) {
        db_version = ver.value(QStringLiteral("dbver")).toString();
        upgrade_state = ver.value(QStringLiteral("state")).toString();
        app_version = ver.value(QStringLiteral("appver")).toString();
    }
}

// An open handle can outlive the server link, so a select 1 round trip is made; a NULL value means
// it got no answer.
bool TDM1::connection_alive() {
    if (!conn().isOpen())
        return false;
    Sql s = sql();
    return !s.value(QStringLiteral("select 1")).isNull();
}

qint64 TDM1::next_number(const QString& name) {
    Sql s = sql();
    // These two names are taken from table maxima, not from the sequence table. For
    // food_cookbook_a, the maximum over four tables with 40, 42, 30 and 35 gives 43.
    if (name == QLatin1String("food_m_a") || name == QLatin1String("food_cookbook_a")) {
        const QString statement =
            name == QLatin1String("food_m_a")
                ? QStringLiteral("select max(bh)+1 from  food_m_a ")
                // Over the placements as well as their ingredients: a placement whose ingredients
                // were all deleted keeps its number, which must not be handed out again.
                : QStringLiteral(
                      "SELECT MAX(bh)+1 FROM  (SELECT MAX( bh ) bh  FROM food_cookbook_b UNION SELECT  "
                      "MAX( bh ) bh FROM public_food_cookbook_b UNION SELECT MAX( bh ) bh FROM "
                      "food_cookbook_a "
                      "UNION SELECT MAX( bh ) bh FROM public_food_cookbook_a ) a  ");
        const QVariant v = s.value(statement);
        if (!s.ok())
            return -1;
        // An empty table makes MAX NULL, which is turned into 0.
        return v.isNull() ? 0 : v.toLongLong(); // an empty table gives the number 0
    }
    // Lower-cased, so names that differ only in case share one counter row.
    const QString counter = name.toLower();
    const QVariant v = s.value(QStringLiteral("select `nextval`(:A) "), {{QStringLiteral("A"), counter}});
    if (!s.ok())
        return -1;
    // A NULL or 0 result counts as a missing counter row: a row starting at 1 with step 1 is
    // inserted and 1 is returned.
    if (v.isNull() || v.toLongLong() == 0) {
        if (!s.run(QStringLiteral(" insert into sequence (c_name,current_value,increment) values (:A,1,1)"),
                   {{QStringLiteral("A"), counter}}))
            return -1;
        return 1;
    }
    return v.toLongLong();
}

QString check_text(const QString& text, int max_length, bool allow_empty, const QString& caption) {
    // An empty text is judged before any length check, so an allowed empty field always passes.
    if (text.isEmpty()) {
        if (!allow_empty)
            return caption + QStringLiteral("  不能为空白");
        return {};
    }
    // A max_length below 1 means no limit.
    if (max_length < 1)
        return {};
    // GBK counts a Chinese character as two bytes, so "食谱" counts 4 and fails against a limit of
    // 3.
    if (gbk_length(text) > max_length)
        return caption + QStringLiteral("  输入超过最大长度:") + QString::number(max_length);
    return {};
}

} // namespace yb
