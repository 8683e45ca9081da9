/*
 * Builds the service's addresses and client profiles and runs every exchange through `get` or
 * `post`. Each exchange returns the "not configured" error at once when no base address is set.
 * Otherwise it goes to `http_exchange` with the client's one cookie store, and `checked` then
 * turns HTTP 400 and above into a failure and logs every failure. `make_service_client` takes the
 * token offset and log path from the session, and `probe_service` sets the online flag from one
 * GET of the time page.
 */
#include "service_client.h"

#include "dm.h"
#include "log.h"
#include "service_actions.h"
#include "service_form.h"

namespace yb {

namespace {

const QByteArray k_standard_agent = "User-Agent: Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1; 360SE)";
const QByteArray k_table_view_agent =
    "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:2.0b13pre) Gecko/20110307 Firefox/4.0b13pre";

} // namespace

ServiceEndpoints ServiceEndpoints::from_base(const QString& base) {
    auto at = [&](const char* path) { return base + QLatin1String(path); };
    ServiceEndpoints e;
    e.token = at("food_service/gettoken.php");
    e.time = at("food_service/time.php");
    e.appreg = at("food_service/school/appreg.php");
    e.upload_fulldata = at("food_service/upload_fulldata.php");
    e.food_paper_man = at("food_service/food_paper_man.php");
    e.upload_report = at("food_service/upload_report.php");
    e.cust_price = at("food_service/school/cust_price.php");
    e.city_code = at("food_service/school/city_code.php");
    e.report_event = at("food_service/food_event/report_event.php");
    e.action = at("food_service/school/action.php");
    e.notice = at("food_service/school/notice.php");
    e.tbljson = at("food_service/tbljson.php");
    e.help_show = at("food_service/help_show.php");
    e.edit_index = at("food_service/edit/index.php");
    return e;
}

// The action time-out starts at the standard value and changes only through `set_action_timeout`.
ServiceClient::ServiceClient(const QString& base, qint64 token_offset, const ServiceTimeouts& timeouts)
    : m_base(base)
    , m_endpoints(ServiceEndpoints::from_base(base))
    , m_token_offset(token_offset)
    , m_timeouts(timeouts)
    , m_action_timeout_ms(timeouts.standard_ms) {}

HttpProfile ServiceClient::standard_profile() const {
    HttpProfile p;
    p.cookies = true;
    p.user_agent = k_standard_agent;
    p.headers = {"Connection: close", "Accept-Charset: utf8", "Content-Encoding: utf8"};
    p.connect_timeout_ms = p.read_timeout_ms = m_timeouts.standard_ms;
    return p;
}

HttpProfile ServiceClient::notice_profile() const {
    // Only the time-outs differ, so header or agent changes to the standard profile reach the
    // notice profile too.
    HttpProfile p = standard_profile();
    p.connect_timeout_ms = p.read_timeout_ms = m_timeouts.notice_ms;
    return p;
}

HttpProfile ServiceClient::plain_profile() const {
    // The library's defaults, except that a silent service cannot hold the program forever.
    HttpProfile p;
    p.connect_timeout_ms = m_timeouts.plain_connect_ms;
    p.read_timeout_ms = m_timeouts.plain_read_ms;
    return p;
}

HttpProfile ServiceClient::table_view_profile() const {
    HttpProfile p;
    p.cookies = true;
    p.user_agent = k_table_view_agent;
    // Asks for gbk where the standard profile asks for utf8.
    p.headers = {"Connection: close", "Accept-Charset: gbk", "Content-Encoding: gbk"};
    p.connect_timeout_ms = p.read_timeout_ms = m_timeouts.table_view_ms;
    return p;
}

HttpProfile ServiceClient::action_profile() const {
    HttpProfile p = standard_profile();
    // Read at each call: a time-out stored later by another thread affects only profiles built
    // after it, not ones already handed out.
    p.connect_timeout_ms = p.read_timeout_ms = m_action_timeout_ms.load();
    return p;
}

namespace {
// The standalone program sends nothing: every request fails before it leaves.
HttpResponse not_configured() {
    HttpResponse r;
    r.error = QStringLiteral("没有设置服务地址");
    return r;
}
} // namespace

// An answered exchange with status 400 or above gets its error text replaced, e.g. 404 gives
// "服务器错误 (HTTP 404)" with the status line as detail. An unanswered one keeps its transport error.
HttpResponse ServiceClient::checked(const QString& url, HttpResponse r) const {
    if (r.answered && r.status >= 400) {
        r.error = QStringLiteral("服务器错误 (HTTP %1)").arg(r.status);
        r.detail = QString::fromLatin1(r.status_line);
    }
    if ((!r.answered || r.status >= 400) && m_log)
        m_log(QStringLiteral("网络错误: ") + r.error + QStringLiteral(" [") + url + QStringLiteral("] ") +
              r.detail);
    return r;
}

HttpResponse ServiceClient::get(const QString& url, const HttpProfile& profile) {
    if (!configured())
        return not_configured();
    HttpRequest r;
    r.url = url;
    return checked(url, http_exchange(r, profile, &m_cookies));
}

HttpResponse ServiceClient::post(const QString& url, const Form& form, const HttpProfile& profile) {
    if (!configured())
        return not_configured();
    // A fresh boundary per post; the body and the content type are built from the same value so
    // the parts can be split.
    const QByteArray boundary = Form::new_boundary();
    HttpRequest r;
    r.url = url;
    r.post = true;
    r.body = form.body(boundary);
    r.content_type = Form::content_type(boundary);
    return checked(url, http_exchange(r, profile, &m_cookies));
}

std::shared_ptr<ServiceClient> make_service_client(const TDM1& dm, const ServiceTimeouts& timeouts) {
    const qint64 offset = dm.settings().int_value(setting::service_token_offset);
    auto client = std::make_shared<ServiceClient>(dm.service_base, offset, timeouts);
    // The log path is captured by value, so the logger does not depend on `dm` after this call.
    client->set_log([path = dm.log_path](const QString& line) { append_log(path, line); });
    return client;
}

bool probe_service(ServiceClient& client, QString* error) {
    if (!client.configured()) {
        client.set_online(false);
        if (error)
            *error = QStringLiteral("没有设置服务地址");
        return false;
    }
    const HttpResponse r = client.get(client.endpoints().time, client.standard_profile());
    // Online only when an answer arrived below 400; the unconfigured branch above goes offline
    // without sending anything.
    const bool ok = r.answered && r.status < 400;
    if (error)
        *error = ok ? QString() : r.error;
    client.set_online(ok);
    return ok;
}

void login_out(ServiceClient& client, const TDM1& dm) {
    if (!client.online())
        return;
    // Integer division truncates: 65999 ms elapsed reports 65 seconds.
    login_out(client, ServiceIdentity::from(dm), dm.run_timer.elapsed() / 1000);
}

} // namespace yb
