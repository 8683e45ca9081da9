// The menu worker's two jobs: finished menus up, platform templates down.
#include "clock.h"
#include "log.h"
#include "record_json.h"
#include "service_client.h"
#include "sync_run.h"
#include "template_store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QSqlQuery>

namespace yb {

// With an empty log path the text is dropped.
void SyncRun::log(const QString& text) const {
    if (!log_path.isEmpty())
        append_log(log_path, text);
}

QString menu_upload_document(Sql& sql, qint64 sid) {
    const Binds b{{QStringLiteral("A"), sid}};
    // The document is built by joining text: main and dris are limited to 10 rows, da and jb to
    // 10000, all from offset 0 and all bound to the same sid.
    return QStringLiteral("{\"main\": ") +
           page_to_json(sql, QStringLiteral("select * from food_cookbook_main where sid=:A"), 10, 0, b) +
           QStringLiteral(",\"dris\": ") +
           page_to_json(sql, QStringLiteral("select * from food_cookbook_dris where sid=:A"), 10, 0, b) +
           QStringLiteral(", \"da\":") +
           page_to_json(sql, QStringLiteral("select * from food_cookbook_a where sid=:A"), 10000, 0, b) +
           QStringLiteral(" ,\"jb\":") +
           page_to_json(sql, QStringLiteral("select * from food_cookbook_b where sid=:A"), 10000, 0, b) +
           QStringLiteral(" }");
}

// Asks the service for what it already holds, collects the finished menus above that sid, builds
// one document for each, and sends them all in one request.
MenuUploadResult run_menu_upload(const SyncRun& run) {
    MenuUploadResult r;
    if (!run.client.online()) {
        r.error = QStringLiteral("没有连接服务");
        return r;
    }
    const ServiceReply query = query_max_upload_food_paper(run.client, run.id);
    if (!query.ok()) {
        // A background upload stays silent; the log keeps why (a failed token made the
        // client offline already).
        r.error = query.error.isEmpty() ? QStringLiteral("查询已上传食谱失败") : query.error;
        run.log(QStringLiteral("食谱上传: ") + r.error);
        return r;
    }
    const qint64 above = last_sid(query);
    QSqlQuery q =
        run.sql.query(QStringLiteral(" select sid from food_cookbook_main where sid>:A and isok='是'"),
                      {{QStringLiteral("A"), above}});
    // Sql reports failures through ok() and error() after each call, so every query step is
    // checked this way.
    if (!run.sql.ok()) {
        r.error = run.sql.error();
        return r;
    }
    QList<qint64> sids;
    // All ids are read before any document is built, so the document queries do not run while this
    // result set is still being walked.
    while (q.next())
        sids << q.value(0).toLongLong();
    QList<MenuDocument> menus;
    for (qint64 sid : std::as_const(sids)) {
        MenuDocument m;
        m.sid = QString::number(sid);
        m.json = menu_upload_document(run.sql, sid);
        // A failed document query stops the run before anything is sent.
        if (!run.sql.ok()) {
            r.error = run.sql.error();
            return r;
        }
        menus << m;
        r.sids << m.sid;
    }
    if (!menus.isEmpty()) {
        // The service's answer is not read: the next upload asks again what it holds.
        const ServiceReply sent = upload_food_paper(run.client, run.id, menus);
        // Only transport and token failures count; other failed answers still end with ok and the
        // ids, and r.sids is cleared so that a failure reports nothing as uploaded.
        if (sent.failure == ServiceFailure::transport || sent.failure == ServiceFailure::token) {
            r.error = sent.error;
            run.log(QStringLiteral("食谱上传: ") + sent.error);
            r.sids.clear();
            run.report(QStringLiteral("."));
            return r;
        }
    }
    // With no new menus this still succeeds, with an empty id list.
    r.ok = true;
    run.report(QStringLiteral("."));
    return r;
}

namespace {

// A member's value as text, whatever JSON type the service gave it.
QString member(const QJsonObject& o, const char* name) {
    const QJsonValue v = o.value(QLatin1String(name));
    // Numbers are written in shortest form: 12.0 gives "12" and 1.5 gives "1.5"; values that are
    // neither numbers nor strings give empty text.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    return v.toString();
}

} // namespace

// error must not be null, because it is written without a check. The id must read as an integer: a
// JSON 12 passes and "12.5" does not.
bool store_platform_element(Sql& sql, const QJsonValue& element, bool platform, QString* error) {
    if (!element.isObject()) {
        *error = QStringLiteral("推荐食谱数据格式错误");
        return false;
    }
    const QJsonObject o = element.toObject();
    bool number = false;
    const int n = member(o, "id").toInt(&number);
    if (!number) {
        *error = QStringLiteral("推荐食谱编号错误: ") + member(o, "id");
        return false;
    }
    StoreResult stored;
    // Platform elements are stored with their descriptive fields, and others are stored by id and
    // JSON alone.
    if (platform) {
        PlatformTemplate about;
        about.name = member(o, "memo");
        about.tags = member(o, "remark");
        about.price = member(o, "level");
        about.category = member(o, "cat");
        about.energy = member(o, "engk");
        about.standard = member(o, "standard");
        about.age = member(o, "age");
        stored = store_platform_template(sql, n, member(o, "json"), about);
    } else {
        stored = store_template(sql, n, member(o, "json"));
    }
    if (!stored.ok)
        *error = QStringLiteral("推荐食谱 %1: ").arg(n) + stored.message;
    return stored.ok;
}

bool run_template_refresh(const SyncRun& run, QString* error) {
    auto fail = [&](const QString& text) {
        run.log(QStringLiteral("推荐食谱同步: ") + text);
        // The failure is always logged, but it is reported to the user only when a service is
        // configured.
        if (run.client.configured())
            run.report(QStringLiteral("推荐食谱同步失败: ") + text);
        if (error)
            *error = text;
        return false;
    };
    if (!run.client.online())
        return fail(QStringLiteral("没有连接服务"));
    const QVariant last = run.sql.value(QStringLiteral("select lastdownload from school_config limit 1"));
    if (!run.sql.ok())
        return fail(run.sql.error());
    // A school that never synchronised asks for everything.
    const QString last_download =
        last.isNull() ? QStringLiteral("1970-10-10 00:00:01") : date_time_text(last.toDateTime());
    const ServiceReply reply = download_paper_all(run.client, run.id, last_download);
    if (!reply.ok())
        return fail(reply.error.isEmpty() ? QStringLiteral("下载推荐食谱失败") : reply.error);
    bool is_array = true;
    // is_array starts true and reply.array sets it; a missing or non-array list makes the refresh
    // fail.
    const QJsonArray list = reply.array(QStringLiteral("paper_modal_list"), &is_array);
    if (!is_array)
        return fail(QStringLiteral("推荐食谱数据格式错误"));
    // Only this exact version tag selects platform storage with its metadata; any other tag stores
    // plain templates.
    const bool platform = reply.tag(QStringLiteral("version")) == QLatin1String("20251009");

    // All elements are stored in one transaction; an early fail returns before the commit.
    Transaction t(run.sql);
    if (!t.ok())
        return fail(run.sql.error());
    for (qsizetype i = 0; i < list.size(); ++i) {
        // A stop request is checked before each element, so it can end the refresh partway through
        // the list.
        if (run.stop_requested())
            return fail(QStringLiteral("同步已中止"));
        QString message;
        if (!store_platform_element(run.sql, list[i], platform, &message))
            return fail(message);
        // The count starts at 1: the third of 40 elements reports "3 / 40".
        run.report(QStringLiteral("正同步平台推荐食谱 %1 / %2").arg(i + 1).arg(list.size()));
    }
    if (!t.commit())
        return fail(run.sql.error());
    run.report(QStringLiteral("."));
    return true;
}

} // namespace yb
