/*
 * Synchronises with the sharing service in the background: it checks that the client is online,
 * reads the school's identity, probes the service, settles the newest pending doctor application,
 * then stores new notices, reporting after each step. Each writing step uses its own transaction,
 * and any failure sets NoticeRun.stop and error and ends the run. Jv_notice is the worker that
 * opens a connection named after its thread, runs the steps, turns reports into its signal and
 * always closes the connection.
 */
#include "notice_job.h"

#include "answer_text.h"
#include "connection.h"
#include "service_actions.h"
#include "service_client.h"
#include "sql.h"

#include <QJsonObject>
#include <QSqlQuery>
#include <QThread>

namespace yb {

namespace {

// These state texts must match the literal in doctor_step's select and the states the service
// returns.
const QString k_pending = QStringLiteral("申请");
const QString k_approved = QStringLiteral("通过");
const QString k_rejected = QStringLiteral("否决");

// A text of the service for a column of `width` characters: longer texts are cut (and logged)
// rather than refused, so one long title does not keep every later notice away.
QString fit(const NoticeLog& log, const QString& text, int width, const QString& what) {
    // Width is counted in QString units, and the log shows at most 100 of them; for example, a
    // 250-unit title with width 200 is stored as its first 200 units.
    if (text.size() <= width)
        return text;
    if (log)
        log(QStringLiteral("通知的%1超过 %2 字，已截断: ").arg(what).arg(width) + text.left(100));
    return text.left(width);
}

// Null and undefined give an empty string; other values go through QVariant, so a JSON number 12
// becomes "12".
QString json_text(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined())
        return {};
    return v.toVariant().toString();
}

struct PendingApplication {
    QString serv_id;
    qint64 id = 0;
    QString cname;
    QString sex;
    QString tel;
};

// Step 3: the newest pending application, asked about and written back.
bool doctor_step(ServiceClient& client, Sql& sql, const ServiceIdentity& identity, NoticeRun& run) {
    // Only the newest pending application (highest id) is handled in a run.
    QSqlQuery q = sql.query(QStringLiteral(
        " select serv_id,id,cname,sex,tel from doctor where state='申请' order by id desc  limit 1"));
    if (!sql.ok()) {
        run.error = sql.error();
        return false;
    }
    // No pending row is a success with nothing done; doctor_state stays empty.
    if (!q.next())
        return true;
    PendingApplication row{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString(),
                           q.value(3).toString(), q.value(4).toString()};
    // Set before asking, so a run that stops later still reports the application as pending.
    run.doctor_state = k_pending;

    const ServiceReply reply = query_new_doctor(client, identity, row.serv_id);
    // Only transport and status failures stop the step; other replies go on to the tag check.
    if (reply.failure == ServiceFailure::transport || reply.failure == ServiceFailure::status) {
        run.error = reply.error;
        return false;
    }
    const QString state = reply.tag(QStringLiteral("state"));
    // The answer must echo the same serv_id and a final state; anything else leaves the row as it
    // is.
    if (reply.tag(QStringLiteral("serv_id")) != row.serv_id || (state != k_approved && state != k_rejected))
        return true; // not decided yet, or an answer about another application: nothing changes

    const QString decided = reply.tag(QStringLiteral("sdate"));
    Transaction t(sql);
    // Both updates share one transaction committed only after both succeed; an empty decision date
    // is bound as null.
    if (!t.ok() ||
        !sql.run(QStringLiteral(" update doctor set state=:A, s_date=:B where serv_id=:C and id=:D"),
                 {{QStringLiteral("A"), state},
                  {QStringLiteral("B"), decided.isEmpty() ? QVariant() : QVariant(decided)},
                  {QStringLiteral("C"), row.serv_id},
                  {QStringLiteral("D"), row.id}})) {
        run.error = sql.error();
        return false;
    }
    // Only an approval copies the applicant's name, phone and sex into school_config, with no
    // where clause, so every row there is updated.
    if (state == k_approved &&
        !sql.run(QStringLiteral(" update school_config  set doctor=:A,doctor_mob=:B,doctor_sex=:C"),
                 {{QStringLiteral("A"), row.cname},
                  {QStringLiteral("B"), row.tel},
                  {QStringLiteral("C"), row.sex}})) {
        run.error = sql.error();
        return false;
    }
    if (!t.commit()) {
        run.error = sql.error();
        return false;
    }
    // Written only after the commit, so a failed write never reports a decision.
    run.doctor_state = state;
    run.doctor_processed = true;
    return true;
}

// Step 4: the notices newer than the newest stored one, stored in one transaction.
bool notice_step(ServiceClient& client, Sql& sql, const ServiceIdentity& identity, const NoticeLog& log,
                 NoticeRun& run) {
    // An empty table gives a null max, and then notices after id 0 are asked for.
    const QVariant max_id = sql.value(QStringLiteral("select max(id) as id from system_notice "));
    if (!sql.ok()) {
        run.error = sql.error();
        return false;
    }
    const ServiceReply reply = fetch_notices(client, identity, max_id.isNull() ? 0 : max_id.toLongLong());
    if (!reply.ok()) {
        run.error = reply.error.isEmpty() ? QStringLiteral("服务器应答错误") : reply.error;
        return false;
    }
    const QJsonArray notices = json_array(reply.text);
    Transaction t(sql);
    if (!t.ok()) {
        run.error = sql.error();
        return false;
    }
    int stored = 0;
    for (const QJsonValue& v : notices) {
        const QJsonObject o = v.toObject();
        bool number = false;
        // The id is read as text, trimmed and parsed, so " 42 " gives 42 while a non-numeric id is
        // skipped.
        const qint64 id = json_text(o.value(QStringLiteral("id"))).trimmed().toLongLong(&number);
        if (!number) {
            // A notice without an id cannot be kept apart from the others: left out, and logged.
            if (log)
                log(QStringLiteral("通知没有编号，已忽略: ") +
                    json_text(o.value(QStringLiteral("title"))).left(100));
            continue;
        }
        // REPLACE overwrites a notice whose id is already stored instead of adding a duplicate.
        if (!sql.run(
                QStringLiteral(
                    " REPLACE INTO  system_notice (id,title,catalog,author,sdate) values (:A,:B,:C,:D,:E)"),
                {{QStringLiteral("A"), id},
                 {QStringLiteral("B"),
                  fit(log, json_text(o.value(QStringLiteral("title"))), 200, QStringLiteral("标题"))},
                 {QStringLiteral("C"),
                  fit(log, json_text(o.value(QStringLiteral("catalog"))), 50, QStringLiteral("分类"))},
                 {QStringLiteral("D"),
                  fit(log, json_text(o.value(QStringLiteral("author"))), 50, QStringLiteral("来源"))},
                 {QStringLiteral("E"),
                  fit(log, json_text(o.value(QStringLiteral("sdate"))), 30, QStringLiteral("日期"))}})) {
            run.error = sql.error();
            return false;
        }
        // Counts only rows actually written, not skipped ones.
        ++stored;
    }
    if (!t.commit()) {
        run.error = sql.error();
        return false;
    }
    run.new_notices = stored;
    return true;
}

} // namespace

// Order is fixed: online check, identity, probe, doctor step, notices; each failure returns at
// once with its stop reason.
NoticeRun run_notice_steps(ServiceClient& client, Sql& sql, const NoticeReport& report,
                           const NoticeLog& log) {
    NoticeRun run;
    if (!client.online()) {
        run.stop = NoticeStop::offline;
        run.error = client.configured() ? QStringLiteral("服务无法连接") : QStringLiteral("没有设置服务地址");
        return run;
    }

    // The school's id and account type as stored now (this thread has no session values).
    ServiceIdentity identity;
    QSqlQuery school = sql.query(QStringLiteral("select unitid, user_type from school_config"));
    if (!sql.ok()) {
        run.stop = NoticeStop::database;
        run.error = sql.error();
        return run;
    }
    // A missing school_config row leaves the identity empty, and the run still goes on.
    if (school.next()) {
        identity.unit_id = school.value(0).toString();
        identity.user_type = school.value(1).toString();
    }

    if (!notice_probe(client)) {
        run.stop = NoticeStop::probe;
        run.error = QStringLiteral("服务无法连接");
        return run;
    }

    // A doctor-step failure leaves the client's online flag as it is, unlike a notice failure.
    if (!doctor_step(client, sql, identity, run)) {
        run.stop = NoticeStop::doctor;
        return run;
    }
    // The first report is made only when the service decided the application.
    if (run.doctor_processed && report)
        report(true, 0);

    if (!notice_step(client, sql, identity, log, run)) {
        client.set_online(false);
        run.stop = NoticeStop::notices;
        return run;
    }
    // The final report is always made after the notices, even with 0 new ones.
    if (report)
        report(false, run.new_notices);
    return run;
}

// The settings are kept here as well as passed to Worker because run opens its own connection.
Jv_notice::Jv_notice(std::shared_ptr<ServiceClient> client, DbSettings db, SqlErrorHook on_error,
                     NoticeLog log)
    : Worker(QStringLiteral("Jv_notice"), db, on_error)
    , m_client(std::move(client))
    , m_db(std::move(db))
    , m_on_error(std::move(on_error))
    , m_log(std::move(log)) {}

// Returns false while offline without opening anything. The connection name includes the thread
// pointer in hex, so runs on different threads never share a name.
bool Jv_notice::run(int, QSqlDatabase) {
    if (!m_client->online())
        return false;
    const QString connection =
        QStringLiteral("Jv_notice_%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()), 0, 16);
    QString error;
    bool ok = false;
    // An open failure goes to the error hook with an empty second argument and marks the client
    // offline.
    if (!open_database(connection, m_db, &error)) {
        if (m_on_error)
            m_on_error(error, QString());
        m_client->set_online(false);
    } else {
        // The false argument fetches the already opened connection without opening it again.
        Sql s(QSqlDatabase::database(connection, false), m_on_error);
        const NoticeRun r = run_notice_steps(
            *m_client, s,
            [this](bool doctor_processed, int new_notices) { emit reported(doctor_processed, new_notices); },
            m_log);
        ok = r.ok();
    }
    // Called on both branches, including after a failed open.
    close_database(connection);
    return ok;
}

} // namespace yb
