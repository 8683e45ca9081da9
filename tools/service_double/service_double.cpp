/*
 * Serves a double of the program's web service over HTTP on the loopback interface, so the program
 * and tools can run against canned answers and chosen failures. ServiceDouble owns an Impl whose
 * httplib server runs on a background thread. Every GET goes to on_get and every POST to on_post;
 * each decides its answer under one mutex from the configured state, then records the request and
 * passes it to the observer. GET pages are found by path. POST actions are found by their
 * multipart action field and must arrive at the path action_paths gives them. Tokens come from
 * gettoken and are checked, minus the offset, on later posts. The setters take the same lock, so
 * they may be called while the server runs.
 */
#include "service_double.h"

#include "settings.h"
#include "sharing_data.h"
#include "sync_data.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace yb {

namespace {

using Tags = QList<std::pair<QString, QString>>;

// Where each action is answered; the service answers requests of the wrong endpoint with 404.
const QHash<QString, QString>& action_paths() {
    // The action and the path must both match this table; an upload_food_info post to
    // food_service/upload_report.php gets 404, since its path here is food_paper_man.php.
    static const QHash<QString, QString> paths = {
        {QStringLiteral("login_out"), QStringLiteral("food_service/school/appreg.php")},
        {QStringLiteral("school_baseinfo_update"), QStringLiteral("food_service/school/appreg.php")},
        {QStringLiteral("upload_fulldata"), QStringLiteral("food_service/upload_fulldata.php")},
        {QStringLiteral("upload_info_paper"), QStringLiteral("food_service/food_paper_man.php")},
        {QStringLiteral("upload_food_info"), QStringLiteral("food_service/food_paper_man.php")},
        {QStringLiteral("delete_info"), QStringLiteral("food_service/food_paper_man.php")},
        {QStringLiteral("getlist_info"), QStringLiteral("food_service/food_paper_man.php")},
        {QStringLiteral("get_food_list"), QStringLiteral("food_service/food_paper_man.php")},
        {QStringLiteral("upload_food_cat_delete_batch"), QStringLiteral("food_service/food_paper_man.php")},
        {QStringLiteral("download_paper_all"), QStringLiteral("food_service/food_paper_man.php")},
        {QStringLiteral("upload_info"), QStringLiteral("food_service/upload_report.php")},
        {QStringLiteral("query_max_upload_food_paper"), QStringLiteral("food_service/school/cust_price.php")},
        {QStringLiteral("upload_food_paper"), QStringLiteral("food_service/school/cust_price.php")},
        {QStringLiteral("upload_last_price"), QStringLiteral("food_service/school/cust_price.php")},
        {QStringLiteral("get_last_code"), QStringLiteral("food_service/school/city_code.php")},
        {QStringLiteral("food_event_report"), QStringLiteral("food_service/food_event/report_event.php")},
        {QStringLiteral("query_new_doctor"), QStringLiteral("food_service/school/action.php")},
        {QStringLiteral("apply_new_doctor"), QStringLiteral("food_service/school/action.php")},
        {QStringLiteral("delete_tmp_upload_files"), QStringLiteral("food_service/school/action.php")},
        {QStringLiteral("notice"), QStringLiteral("food_service/school/notice.php")},
        {QStringLiteral("select"), QStringLiteral("food_service/tbljson.php")},
    };
    return paths;
}

// The pages answered to a GET, by path.
const QHash<QString, QString>& page_keys() {
    // A GET to any other path gets an empty key and so a 404.
    static const QHash<QString, QString> keys = {
        {QStringLiteral("food_service/gettoken.php"), QStringLiteral("gettoken")},
        {QStringLiteral("food_service/time.php"), QStringLiteral("time")},
        {QStringLiteral("food_service/help_show.php"), QStringLiteral("help_show")},
        {QStringLiteral("food_service/edit/index.php"), QStringLiteral("edit")},
    };
    return keys;
}

// The answers the service writes in its own code page rather than in UTF-8.
bool answers_in_gbk(const QString& key) {
    // Answers of these four keys go through the GBK encoder and are sent without a charset in
    // their content type.
    return key == QLatin1String("query_new_doctor") || key == QLatin1String("apply_new_doctor") ||
           key == QLatin1String("delete_tmp_upload_files") ||
           key == QLatin1String("query_max_upload_food_paper");
}

// The canned tags of an action's answer; some echo what the request sent.
Tags canned_tags(const QString& key, const ServiceDouble::Request& r, int serial) {
    // Keys not listed get only code 0; the order of the pairs is the order of the tags in the
    // answer text.
    const QString code = QStringLiteral("code");
    const QString zero = QStringLiteral("0");
    // Echoes unitid and unitname from the request's form fields; they are empty when the request
    // lacked them.
    if (key == QLatin1String("school_baseinfo_update"))
        return {{code, zero},
                {QStringLiteral("unitid"), r.field(QStringLiteral("unitid"))},
                {QStringLiteral("unitname"), r.field(QStringLiteral("unitname"))}};
    if (key == QLatin1String("getlist_info"))
        return {{code, zero},
                {QStringLiteral("msg"), {}},
                {QStringLiteral("paper_modal_list"), published_templates_json()}};
    if (key == QLatin1String("get_food_list"))
        return {{code, zero},
                {QStringLiteral("msg"), {}},
                {QStringLiteral("foods"), platform_foods_json()},
                {QStringLiteral("food_cat"), platform_categories_json()}};
    if (key == QLatin1String("download_paper_all"))
        return {{QStringLiteral("paper_modal_list"), double_data::template_list()},
                {QStringLiteral("version"), QStringLiteral("20251009")}};
    if (key == QLatin1String("query_max_upload_food_paper"))
        return {{QStringLiteral("last_sid"), zero}};
    if (key == QLatin1String("upload_last_price") || key == QLatin1String("get_last_code"))
        return {{code, zero}, {QStringLiteral("msg"), {}}};
    // These answers use upper-case CODE; the wrong_code failure still rewrites it, since that
    // match ignores case.
    if (key == QLatin1String("query_new_doctor"))
        return {{QStringLiteral("CODE"), zero},
                {QStringLiteral("state"), QStringLiteral("申请")},
                {QStringLiteral("msg"), {}},
                {QStringLiteral("sdate"), {}},
                {QStringLiteral("serv_id"), r.field(QStringLiteral("serv_id"))}};
    // The id is the per-post serial, so successive applications get increasing ids.
    if (key == QLatin1String("apply_new_doctor"))
        return {{QStringLiteral("CODE"), zero},
                {QStringLiteral("MSG"), {}},
                {QStringLiteral("id"), QString::number(serial)}};
    if (key == QLatin1String("delete_tmp_upload_files"))
        return {{QStringLiteral("CODE"), zero}};
    return {{code, zero}};
}

QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// The table a select reads and its "field = 'value'" conditions.
struct Select {
    QString table;
    QList<std::pair<QString, QString>> conditions;
    QString order_by;
    bool descending = false;
};

// Each part is found by its own regex anywhere in the text. For example, select * from
// `help_article` where 1=1 and catalog='x' order by id desc gives table help_article, the
// condition catalog = x and id descending. A condition right after where, with no and before it,
// is not collected.
Select parse_select(const QString& sql) {
    Select s;
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+`?(\\w+)`?"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression condition(
        QStringLiteral("\\band\\s+(\\w+)\\s*=\\s*'((?:[^'\\\\]|\\\\.)*)'"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(sql);
    if (m.hasMatch())
        s.table = m.captured(1);
    static const QRegularExpression order(QStringLiteral("\\border\\s+by\\s+(\\w+)(?:\\s+(asc|desc))?"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch o = order.match(sql);
    if (o.hasMatch()) {
        s.order_by = o.captured(1);
        // Without asc or desc the capture is empty, and the order is ascending.
        s.descending = o.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
    }
    auto it = condition.globalMatch(sql);
    while (it.hasNext()) {
        const QRegularExpressionMatch c = it.next();
        QString value = c.captured(2);
        // Removes the backslash escapes inside the quoted value, so the condition 'a\'b' compares
        // as a'b.
        value.replace(QRegularExpression(QStringLiteral("\\\\(.)")), QStringLiteral("\\1"));
        s.conditions.append({c.captured(1), value});
    }
    return s;
}

// The service's rich-text editor page, small: the dossier travels through the element
// "uevalue" (setContent() shows it, getContent() takes it back), and the page says that it is
// ready by following its link to "action_load_ok".
QByteArray editor_page() {
    return R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>editor</title>
<style>
 #toolbar { background: #F1F4F7; border: 1px solid #CCD5DE; padding: 6px 8px; font: 13px sans-serif; color: #456; }
 #editor { border: 1px solid #CCD5DE; border-top: none; min-height: 320px; padding: 10px; font: 14px sans-serif; }
 #editor[contenteditable=false] { background: #FAFAFA; color: #444; }
</style></head>
<body>
<div id="toolbar">B&nbsp;&nbsp;I&nbsp;&nbsp;U&nbsp;&nbsp;|&nbsp;&nbsp;&#x56FE;&#x7247;&nbsp;&nbsp;|&nbsp;&nbsp;&#x8868;&#x683C;</div>
<div id="editor" contenteditable="true"></div>
<textarea id="uevalue" style="display:none"></textarea>
<a id="loaded" href="action_load_ok" style="display:none">ok</a>
<script>
var UE = { getEditor: function (id) { return { setDisabled: function () {
    document.getElementById(id).setAttribute('contenteditable', 'false'); } }; } };
function setContent() { document.getElementById('editor').innerHTML = document.getElementById('uevalue').value; }
function getContent() { document.getElementById('uevalue').value = document.getElementById('editor').innerHTML; }
window.addEventListener('load', function () { document.getElementById('loaded').click(); });
</script>
</body></html>
)";
}

// A help or notice page: what it was asked for, and a button that asks to close its window.
QByteArray help_page(const QString& id, const QString& category, const QString& unitid) {
    // Any category other than notice gets the help-article title.
    const QString title =
        category == QLatin1String("notice") ? QStringLiteral("系统通知") : QStringLiteral("帮助文章");
    // The three request values are HTML-escaped before they go into the page, so the asked
    // paragraph shows them as text.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body style=\"font: 15px sans-serif\"><h2>%1 %2</h2>"
                          "<p id=\"asked\">help_id=%2&amp;cat=%3&amp;unitid=%4</p>"
                          "<p>这里是服务上的说明页面。</p>"
                          "<button id=\"close\" onclick=\"window.close()\">关闭</button></body></html>")
        .arg(title, id.toHtmlEscaped(), category.toHtmlEscaped(), unitid.toHtmlEscaped())
        .toUtf8();
}

// The help articles: 45 in two categories, 30 of "入门指南" and 15 of "常见问题".
QJsonArray help_articles() {
    QJsonArray rows;
    for (int i = 1; i <= 45; ++i) {
        const bool first = i <= 30;
        QJsonObject row;
        row.insert(QStringLiteral("id"), i);
        row.insert(QStringLiteral("catalog"),
                   first ? QStringLiteral("入门指南") : QStringLiteral("常见问题"));
        // The number in a title restarts in the second category, so article 31 is numbered 01.
        row.insert(QStringLiteral("title"), QStringLiteral("%1第%2篇：%3")
                                                .arg(first ? QStringLiteral("入门") : QStringLiteral("问答"))
                                                .arg(first ? i : i - 30, 2, 10, QLatin1Char('0'))
                                                .arg(first ? QStringLiteral("如何设计一周带量食谱")
                                                           : QStringLiteral("同步资料失败怎么办")));
        // Dates step one day per article in months of 28 days. Article 1 gets month 01 day 01,
        // article 29 gets month 02 day 01, and article 45 gets month 02 day 17.
        row.insert(QStringLiteral("sdate"), QStringLiteral("2025-%1-%2 09:00:00")
                                                .arg((i - 1) / 28 + 1, 2, 10, QLatin1Char('0'))
                                                .arg((i - 1) % 28 + 1, 2, 10, QLatin1Char('0')));
        rows.append(row);
    }
    return rows;
}

} // namespace

// The state below is shared between httplib's worker threads, which run on_get and on_post, and
// the owner's thread, which calls the setters; all of it is read and written under lock.
struct ServiceDouble::Impl {
    httplib::Server server;
    // Runs listen_after_bind; it is joinable from a successful start until stop joins it.
    std::thread thread;
    // The bound port after a successful bind, -1 after a failed one.
    int port = 0;
    qint64 offset = 0;

    mutable std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    // Upper bound for the hang failure, so a hung request ends even when stop never comes.
    int hang_limit_ms = 30000;
    // Delay for the slow failure; it is read under the lock and slept outside it.
    int slow_ms = 1500;
    bool full_reference_data = false;
    QList<Request> requests;
    std::function<void(const Request&)> observer;
    qint64 next_token = 1000;
    QSet<qint64> issued; ///< tokens handed out and not yet used
    // Every token ever issued; only the select action checks against this set, so its token can be
    // reused.
    QSet<qint64> all_issued;
    // Counts the posts that pass the path check, refused tokens included; apply_new_doctor echoes
    // it as its id.
    int serial = 0;
    // Per key, the tags laid over the canned answer by set_tag or --tag.
    QHash<QString, Tags> tags;
    // Whole bodies that replace what a key would otherwise get; a 500 failure still replaces them.
    QHash<QString, QByteArray> answers;
    QJsonArray notices;
    QHash<QString, QJsonArray> tables;
    // Unset means the header carries the real row count, an empty value leaves the header out, and
    // anything else is sent as it is.
    std::optional<QByteArray> total_record;
    // Each cookie goes out as its own Set-Cookie header on every answer, GET or POST.
    QList<QByteArray> cookies;
    // Per key, plus * for every key without its own entry.
    QHash<QString, Failure> failures;

    // A key's own entry wins even when it is none, so one action can be exempt from a * failure.
    Failure failure_for(const QString& key) const {
        if (failures.contains(key))
            return failures.value(key);
        return failures.value(QStringLiteral("*"), Failure::none);
    }

    // Waits for the hang limit or the double's stop.
    void hang() {
        // Called after the handlers release the lock, so other requests and the setters go on
        // meanwhile. stop() sets stopping and notifies, which ends the wait before the limit.
        std::unique_lock guard(lock);
        wake.wait_for(guard, std::chrono::milliseconds(hang_limit_ms), [this] { return stopping; });
    }

    void record(Request r) {
        // The observer is copied under the lock and called after releasing it, so an observer that
        // calls requests() or a setter does not deadlock on the non-recursive mutex.
        std::function<void(const Request&)> notify;
        {
            const std::lock_guard guard(lock);
            requests.append(r);
            notify = observer;
        }
        if (notify)
            notify(r);
    }

    // The bare JSON answers: the notices, or one page of a remote table with its total.
    QByteArray json_answer(const Request& r, Failure failure, httplib::Response& res, int* status) const {
        // Comparing the optional with false is true only when a token was sent and refused, so a
        // request without a token is served.
        if (r.token_valid == false) {
            *status = 403;
            return "token error";
        }
        // wrong_code answers with an object instead of the array the other branches give.
        if (failure == Failure::wrong_code)
            return R"({"error":1})";
        if (r.key == QLatin1String("notice")) {
            // Only the notices newer than the newest the program has.
            const qint64 max_id = r.field(QStringLiteral("maxid")).toLongLong();
            QJsonArray newer;
            for (const QJsonValue& n : notices) {
                const QJsonValue id = n.toObject().value(QStringLiteral("id"));
                if (id.isUndefined() || id.toVariant().toLongLong() > max_id)
                    newer.append(n);
            }
            return QJsonDocument(newer).toJson(QJsonDocument::Compact);
        }
        // Rows come from the table named in the posted sql field; an unknown table gives no rows.
        const Select s = parse_select(r.field(QStringLiteral("sql")));
        QList<QJsonObject> matching;
        for (const QJsonValue& row : tables.value(s.table)) {
            bool match = true;
            for (const auto& [field, value] : s.conditions)
                match = match && row.toObject().value(field).toVariant().toString() == value;
            if (match)
                matching.append(row.toObject());
        }
        if (!s.order_by.isEmpty()) {
            const QString field = s.order_by;
            // stable_sort keeps rows with equal keys in table order. Two numbers compare
            // numerically and anything else compares by its text, so "10" sorts before "9" when
            // either is stored as a string.
            std::stable_sort(
                matching.begin(), matching.end(), [&](const QJsonObject& a, const QJsonObject& b) {
                    const QJsonValue x = a.value(field);
                    const QJsonValue y = b.value(field);
                    const bool less = x.isDouble() && y.isDouble()
                                          ? x.toDouble() < y.toDouble()
                                          : x.toVariant().toString() < y.toVariant().toString();
                    const bool greater = x.isDouble() && y.isDouble()
                                             ? y.toDouble() < x.toDouble()
                                             : y.toVariant().toString() < x.toVariant().toString();
                    // greater is its own comparison rather than !less, so equal keys compare false
                    // both ways, as the sort's strict ordering needs.
                    return s.descending ? greater : less;
                });
        }
        QJsonArray rows;
        for (const QJsonObject& row : matching)
            rows.append(row);
        // pagenums is the page size and pageno counts from 1; missing or zero values become 1.
        // With 45 rows, pagenums 20 and pageno 3, the slice is rows 40 to 44.
        const int size = std::max(1, r.field(QStringLiteral("pagenums")).toInt());
        const int page = std::max(1, r.field(QStringLiteral("pageno")).toInt());
        QJsonArray slice;
        for (qsizetype i = qsizetype(page - 1) * size; i < rows.size() && i < qsizetype(page) * size; ++i)
            slice.append(rows[i]);
        if (!total_record)
            res.set_header("total_record", std::to_string(rows.size()));
        else if (!total_record->isEmpty())
            res.set_header("total_record", total_record->toStdString());
        return QJsonDocument(slice).toJson(QJsonDocument::Compact);
    }

    // The tagged answer: the canned tags with the configured ones over them, one per line.
    QString tagged_answer(const Request& r, Failure failure, int serial) const {
        // The answer is built in layers: first the canned tags, then the sync tags for
        // get_last_code, then the configured tags, each replacing a tag of the same name or added
        // at the end.
        Tags answer = canned_tags(r.key, r, serial);
        if (r.key == QLatin1String("get_last_code"))
            answer += double_data::sync_tags(full_reference_data ? double_data::SyncSize::full
                                                                 : double_data::SyncSize::small);
        for (const auto& [tag, value] : tags.value(r.key)) {
            const auto it =
                std::find_if(answer.begin(), answer.end(), [&](const auto& t) { return t.first == tag; });
            if (it != answer.end())
                it->second = value;
            else
                answer.append({tag, value});
        }
        // A refused token replaces the whole answer, configured tags included, with code -1 and a
        // message.
        if (r.token_valid == false)
            answer = {{QStringLiteral("code"), QStringLiteral("-1")},
                      {QStringLiteral("msg"), QStringLiteral("token error")}};
        QString text;
        for (auto& [tag, value] : answer) {
            // Every tag named code in any case becomes 1, so both code and CODE are rewritten.
            if (failure == Failure::wrong_code &&
                tag.compare(QLatin1String("code"), Qt::CaseInsensitive) == 0)
                value = QStringLiteral("1");
            // Only values starting with [ are cut: the bracket becomes an unfinished object, and
            // just the next 20 characters are kept.
            if (failure == Failure::garbage_json && value.startsWith(QLatin1Char('[')))
                value = QStringLiteral("[{\"broken\": ") + value.mid(1, 20);
            text += QLatin1Char('<') + tag + QLatin1Char('>') + value;
            // Without closing tags, each line is just <tag>value.
            if (failure != Failure::no_closing_tag)
                text += QStringLiteral("</") + tag + QLatin1Char('>');
            text += QLatin1Char('\n');
        }
        return text;
    }

    void on_get(const httplib::Request& req, httplib::Response& res) {
        Request r;
        r.method = QStringLiteral("GET");
        // The leading slash is dropped, so paths match the keys of page_keys and action_paths.
        r.path = QString::fromStdString(req.path).mid(1);
        for (const auto& [k, v] : req.headers)
            r.headers.append({QByteArray::fromStdString(k), QByteArray::fromStdString(v)});
        r.key = page_keys().value(r.path);
        // Everything after the first ? of the target; it is empty when there is none.
        r.query = QString::fromStdString(req.target).section(QLatin1Char('?'), 1);

        Failure failure;
        QByteArray body;
        {
            const std::lock_guard guard(lock);
            failure = failure_for(r.key);
            // gettoken hands out consecutive numbers from next_token, 1000 by default, each good
            // for one post. not_integer sends a non-number instead and issues no token.
            if (r.key == QLatin1String("gettoken")) {
                if (failure == Failure::not_integer) {
                    body = "token?";
                } else {
                    const qint64 token = next_token++;
                    issued.insert(token);
                    all_issued.insert(token);
                    body = QByteArray::number(token);
                }
            } else if (r.key == QLatin1String("time")) {
                body = "2025-01-01 08:00:00";
            } else if (r.key == QLatin1String("edit")) {
                body = editor_page();
            } else if (r.key == QLatin1String("help_show")) {
                // help_id, cat and unitid come from the query string; missing ones are empty.
                body = help_page(QString::fromStdString(req.get_param_value("help_id")),
                                 QString::fromStdString(req.get_param_value("cat")),
                                 QString::fromStdString(req.get_param_value("unitid")));
            } else if (!r.key.isEmpty()) {
                body = "<html><body>" + r.key.toUtf8() + "</body></html>";
            }
            // A set answer replaces the body built above even for gettoken, where the token is
            // still counted as issued.
            if (answers.contains(r.key))
                body = answers.value(r.key);
            for (const QByteArray& c : std::as_const(cookies))
                res.set_header("Set-Cookie", c.toStdString());
        }
        // The hang waits after the lock is released, so other requests and the setters keep
        // working.
        if (failure == Failure::hang)
            hang();
        // Unknown paths get 404 whatever failure is set, and they are still recorded.
        if (r.key.isEmpty()) {
            res.status = 404;
        } else if (failure == Failure::status_500) {
            res.status = 500;
            res.set_content("Internal Server Error", "text/plain");
        } else {
            // 302 keeps the normal body and sets no Location header.
            res.status = failure == Failure::status_302 ? 302 : 200;
            res.set_content(body.toStdString(), "text/html; charset=utf-8");
        }
        // Recorded only once the answer is decided, so the observer never sees a request still
        // being served.
        record(r);
    }

    void on_post(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        Request r;
        r.method = QStringLiteral("POST");
        r.path = QString::fromStdString(req.path).mid(1);
        for (const auto& [k, v] : req.headers)
            r.headers.append({QByteArray::fromStdString(k), QByteArray::fromStdString(v)});
        r.content_type = QByteArray::fromStdString(req.get_header_value("Content-Type"));
        // For a multipart form, the first callback starts a part and the second appends the bytes
        // to the latest part.
        if (req.is_multipart_form_data()) {
            reader(
                [&](const httplib::MultipartFormData& f) {
                    Part p;
                    p.name = QString::fromStdString(f.name);
                    p.file_name = QString::fromStdString(f.filename);
                    p.content_type = QByteArray::fromStdString(f.content_type);
                    r.parts.append(p);
                    return true;
                },
                [&](const char* data, size_t size) {
                    r.parts.last().content.append(data, qsizetype(size));
                    return true;
                });
        } else {
            // Any other body is kept raw; field() reads only parts, so such a post has an empty
            // action and gets 404.
            reader([&](const char* data, size_t size) {
                r.body.append(data, qsizetype(size));
                return true;
            });
        }

        const QString action = r.field(QStringLiteral("action"));
        // Posts to the notice page get the key notice whatever their action; all others use their
        // action field as the key.
        r.key = r.path == QLatin1String("food_service/school/notice.php") ? QStringLiteral("notice") : action;
        // The key's path in action_paths must equal the request's path, and a notice post also
        // needs the action field apply_new_doctor. Failing either check, the post is recorded and
        // answered 404, with no serial, token check or failure applied.
        if (action_paths().value(r.key) != r.path ||
            (r.key == QLatin1String("notice") && action != QLatin1String("apply_new_doctor"))) {
            record(r);
            res.status = 404;
            return;
        }

        Failure failure;
        int status = 200;
        int slow = 0;
        QByteArray body;
        const char* content_type = "text/html; charset=utf-8";
        {
            const std::lock_guard guard(lock);
            failure = failure_for(r.key);
            slow = slow_ms;
            if (r.has_field(QStringLiteral("token"))) {
                bool number = false;
                // The double issues raw numbers and subtracts the offset from what comes back:
                // with offset 5, a posted 1005 matches the issued 1000.
                const qint64 token = r.field(QStringLiteral("token")).toLongLong(&number) - offset;
                // Tokens are one-time, except the one a remote table view keeps for its window.
                const bool view = r.key == QLatin1String("select");
                // remove() both checks and spends the token, so a second post with the same token
                // is refused. select checks only all_issued and leaves its token usable. A post
                // with no token field keeps token_valid empty.
                r.token_valid = number && (view ? all_issued.contains(token) : issued.remove(token));
            }
            const int this_serial = ++serial;
            if (r.key == QLatin1String("notice") || r.key == QLatin1String("select")) {
                content_type = "application/json; charset=utf-8";
                // notice and select answer JSON, and there a refused token becomes a 403 status
                // rather than a tag.
                body = json_answer(r, failure, res, &status);
            } else {
                const QString text = tagged_answer(r, failure, this_serial);
                // Answers of the GBK keys are encoded with gbk(); all other answers are UTF-8.
                body = answers_in_gbk(r.key) ? gbk(text) : text.toUtf8();
                if (answers_in_gbk(r.key))
                    content_type = "text/html";
            }
            // A set answer replaces the whole body, a JSON one too, but keeps the content type
            // chosen above.
            if (answers.contains(r.key))
                body = answers.value(r.key);
            for (const QByteArray& c : std::as_const(cookies))
                res.set_header("Set-Cookie", c.toStdString());
        }
        if (failure == Failure::hang)
            hang();
        // The slow failure delays by slow_ms, which was read under the lock, then answers
        // normally.
        if (failure == Failure::slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(slow));
        // The provider declares the full length but writes only the first half and returns false,
        // so httplib ends the connection short of that length. The status and content type are
        // those of the normal answer, even a 403.
        if (failure == Failure::cut_off) {
            // Half of the answer, then the connection drops.
            const std::string half = body.left(body.size() / 2).toStdString();
            const size_t whole = size_t(body.size());
            res.status = status;
            res.set_content_provider(whole, content_type,
                                     [half](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0)
                                             sink.write(half.data(), half.size());
                                         return false;
                                     });
            record(r);
            return;
        }
        // 500 discards the body; 302 keeps it and changes only the status.
        if (failure == Failure::status_500) {
            status = 500;
            body = "Internal Server Error";
            content_type = "text/plain";
        } else if (failure == Failure::status_302) {
            status = 302;
        }
        res.status = status;
        res.set_content(body.toStdString(), content_type);
        record(r);
    }
};

// Header names compare without case; the first match wins, and a missing header gives an empty
// array.
QByteArray ServiceDouble::Request::header(const QByteArray& name) const {
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// File parts never count as fields. With a repeated name the first text part wins, and a missing
// field reads as empty text.
QString ServiceDouble::Request::field(const QString& name) const {
    for (const Part& p : parts)
        if (!p.is_file() && p.name == name)
            return p.text();
    return {};
}

// Tells an empty field from a missing one, which field() cannot; the token check relies on this.
bool ServiceDouble::Request::has_field(const QString& name) const {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const Part& p) { return !p.is_file() && p.name == name; });
}

QStringList ServiceDouble::Request::part_names() const {
    QStringList names;
    for (const Part& p : parts)
        names << p.name;
    return names;
}

// Gives all file parts of that name, in request order.
QList<ServiceDouble::Part> ServiceDouble::Request::files(const QString& name) const {
    QList<Part> out;
    for (const Part& p : parts)
        if (p.is_file() && p.name == name)
            out << p;
    return out;
}

// Parsed from the fallback text of the service_token_offset setting; text that is not a number
// gives 0.
qint64 ServiceDouble::default_token_offset() {
    return QByteArray(setting::service_token_offset.fallback).toLongLong();
}

ServiceDouble::ServiceDouble(qint64 token_offset)
    : d(std::make_unique<Impl>())
    , m_token_offset(token_offset) {
    d->offset = token_offset;
    // The help_article table is preset; set_table can replace it or add other tables.
    d->tables.insert(QStringLiteral("help_article"), help_articles());
    // One route covers every path of each method, and the handlers sort requests out by path and
    // action.
    d->server.Get(R"(/.*)",
                  [this](const httplib::Request& req, httplib::Response& res) { d->on_get(req, res); });
    // The POST route takes a ContentReader, so on_post can read multipart parts as they arrive.
    d->server.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& reader) { d->on_post(req, res, reader); });
}

ServiceDouble::~ServiceDouble() {
    // Stops and joins the server thread before Impl, and the server that thread runs, is
    // destroyed.
    stop();
}

bool ServiceDouble::start(QString* error, int port) {
    // A second start while running succeeds without rebinding and ignores the port argument.
    if (d->thread.joinable())
        return true;
    // With port 0 or below, any free port is bound, and port() and base_url() then report it.
    if (port > 0)
        d->port = d->server.bind_to_port("127.0.0.1", port) ? port : -1;
    else
        d->port = d->server.bind_to_any_port("127.0.0.1");
    // Both bind calls leave -1 on failure.
    if (d->port <= 0) {
        if (error)
            *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
        return false;
    }
    {
        const std::lock_guard guard(d->lock);
        // stop() leaves stopping true; clearing it here lets the hang failure wait again.
        d->stopping = false;
    }
    // The socket already listens; connections wait in its queue until the loop runs.
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // stop() only reaches a server whose loop runs.
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void ServiceDouble::stop() {
    {
        const std::lock_guard guard(d->lock);
        // Set before the notify so that waiting hangs see it in their predicate and return;
        // otherwise the join below could wait out their full hang limit.
        d->stopping = true;
    }
    d->wake.notify_all();
    if (d->thread.joinable()) {
        d->server.stop();
        d->thread.join();
    }
}

int ServiceDouble::port() const {
    return d->port;
}

QString ServiceDouble::base_url() const {
    // Ends in a slash, and the paths the handlers match have no leading slash.
    return QStringLiteral("http://127.0.0.1:%1/").arg(d->port);
}

// Returns a copy, so the list can be read while the server keeps adding to it.
QList<ServiceDouble::Request> ServiceDouble::requests() const {
    const std::lock_guard guard(d->lock);
    return d->requests;
}

// Filters by key, the page or action name, not by path.
QList<ServiceDouble::Request> ServiceDouble::requests(const QString& key) const {
    const std::lock_guard guard(d->lock);
    QList<Request> out;
    for (const Request& r : d->requests)
        if (r.key == key)
            out << r;
    return out;
}

// Only the log is emptied; tokens, tags, failures and tables stay.
void ServiceDouble::clear_requests() {
    const std::lock_guard guard(d->lock);
    d->requests.clear();
}

void ServiceDouble::set_observer(std::function<void(const Request&)> observer) {
    const std::lock_guard guard(d->lock);
    d->observer = std::move(observer);
}

// Issued tokens are kept, so earlier tokens stay valid, and a lower value can issue a number
// already in the sets.
void ServiceDouble::set_next_token(qint64 token) {
    const std::lock_guard guard(d->lock);
    d->next_token = token;
}

// Tags are kept per key in insertion order; setting a tag again replaces its value in place.
void ServiceDouble::set_tag(const QString& key, const QString& tag, const QString& value) {
    const std::lock_guard guard(d->lock);
    Tags& tags = d->tags[key];
    const auto it = std::find_if(tags.begin(), tags.end(), [&](const auto& t) { return t.first == tag; });
    if (it != tags.end())
        it->second = value;
    else
        tags.append({tag, value});
}

// Applies to GET pages and POST actions alike, keyed by the same names.
void ServiceDouble::set_answer(const QString& key, const QByteArray& body) {
    const std::lock_guard guard(d->lock);
    d->answers.insert(key, body);
}

void ServiceDouble::set_notices(const QJsonArray& notices) {
    const std::lock_guard guard(d->lock);
    d->notices = notices;
}

// Replaces the whole table, the preset help_article rows too when that name is given.
void ServiceDouble::set_table(const QString& table, const QJsonArray& rows) {
    const std::lock_guard guard(d->lock);
    d->tables.insert(table, rows);
}

void ServiceDouble::set_total_record(std::optional<QByteArray> value) {
    const std::lock_guard guard(d->lock);
    d->total_record = std::move(value);
}

void ServiceDouble::set_cookie(const QByteArray& cookie) {
    const std::lock_guard guard(d->lock);
    d->cookies.append(cookie);
}

// insert replaces, so the last failure set for a key wins; an explicit none exempts that key from
// *.
void ServiceDouble::set_failure(const QString& key, Failure failure) {
    const std::lock_guard guard(d->lock);
    d->failures.insert(key, failure);
}

void ServiceDouble::set_hang_limit_ms(int ms) {
    const std::lock_guard guard(d->lock);
    d->hang_limit_ms = ms;
}

void ServiceDouble::set_slow_ms(int ms) {
    const std::lock_guard guard(d->lock);
    d->slow_ms = ms;
}

void ServiceDouble::set_full_reference_data(bool full) {
    const std::lock_guard guard(d->lock);
    d->full_reference_data = full;
}

// Parses one command-line pair. The argument splits at its first colon: food_event_report:500
// gives key food_event_report and rest 500. A missing colon, an empty key or an empty rest is
// refused.
bool ServiceDouble::configure(const QString& option, const QString& argument, QString* error) {
    auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const qsizetype colon = argument.indexOf(QLatin1Char(':'));
    const QString key = argument.left(colon);
    const QString rest = colon < 0 ? QString() : argument.mid(colon + 1);
    if (colon <= 0 || rest.isEmpty())
        return refuse(
            option + QStringLiteral(" needs ACTION:") +
            (option == QLatin1String("--tag") ? QStringLiteral("TAG=VALUE") : QStringLiteral("HOW")));
    if (option == QLatin1String("--tag")) {
        // Splits at the first =, so the value may hold more = signs; code=1 sets tag code to 1,
        // and an empty tag name is refused.
        const qsizetype eq = rest.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return refuse(QStringLiteral("--tag needs ACTION:TAG=VALUE"));
        set_tag(key, rest.left(eq), rest.mid(eq + 1));
        return true;
    }
    if (option == QLatin1String("--fail")) {
        static const QList<std::pair<QString, Failure>> ways = {
            {QStringLiteral("500"), Failure::status_500},
            {QStringLiteral("302"), Failure::status_302},
            {QStringLiteral("hang"), Failure::hang},
            {QStringLiteral("wrong_code"), Failure::wrong_code},
            {QStringLiteral("no_closing_tag"), Failure::no_closing_tag},
            {QStringLiteral("not_integer"), Failure::not_integer},
            {QStringLiteral("garbage_json"), Failure::garbage_json},
            {QStringLiteral("slow"), Failure::slow},
            {QStringLiteral("cut_off"), Failure::cut_off},
            {QStringLiteral("none"), Failure::none},
        };
        // Names must match exactly, case included.
        for (const auto& [name, failure] : ways)
            if (rest == name) {
                set_failure(key, failure);
                return true;
            }
        return refuse(QStringLiteral("--fail knows 500, 302, hang, wrong_code, no_closing_tag, not_integer, "
                                     "garbage_json, slow, cut_off and none, not ") +
                      rest);
    }
    // Reached for any option other than --tag and --fail.
    return refuse(QStringLiteral("unknown option ") + option);
}

} // namespace yb
