#include "service_client.h"

#include "dm.h"
#include "service_actions.h"
#include "service_form.h"

#include <QHash>

#include <mutex>

namespace yb {

namespace {

const QByteArray k_standard_agent = "User-Agent: Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1; 360SE)";
const QByteArray k_table_view_agent =
    "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:2.0b13pre) Gecko/20110307 Firefox/4.0b13pre";

// The clients of the data modules of this process; a module's entry goes when it is destroyed.
std::mutex g_clients_lock;
QHash<const TDM1*, std::shared_ptr<ServiceClient>>& clients() {
    static QHash<const TDM1*, std::shared_ptr<ServiceClient>> map;
    return map;
}

void forget_on_destruction(TDM1& dm) {
    QObject::connect(&dm, &QObject::destroyed, [key = &dm] {
        const std::lock_guard lock(g_clients_lock);
        clients().remove(key);
    });
}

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

ServiceClient::ServiceClient(const QString& base, qint64 token_offset, std::atomic<bool>* online,
                             const ServiceTimeouts& timeouts)
    : m_base(base)
    , m_endpoints(ServiceEndpoints::from_base(base))
    , m_token_offset(token_offset)
    , m_timeouts(timeouts)
    , m_online(online ? online : &m_own_online)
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
    p.headers = {"Connection: close", "Accept-Charset: gbk", "Content-Encoding: gbk"};
    p.connect_timeout_ms = p.read_timeout_ms = m_timeouts.table_view_ms;
    return p;
}

HttpProfile ServiceClient::action_profile() const {
    HttpProfile p = standard_profile();
    p.connect_timeout_ms = p.read_timeout_ms = m_action_timeout_ms.load();
    return p;
}

HttpResponse ServiceClient::get(const QString& url, const HttpProfile& profile) {
    HttpRequest r;
    r.url = url;
    return http_exchange(r, profile, &m_cookies);
}

HttpResponse ServiceClient::post(const QString& url, const Form& form, const HttpProfile& profile) {
    const QByteArray boundary = Form::new_boundary();
    HttpRequest r;
    r.url = url;
    r.post = true;
    r.body = form.body(boundary);
    r.content_type = Form::content_type(boundary);
    return http_exchange(r, profile, &m_cookies);
}

std::shared_ptr<ServiceClient> service_client(TDM1& dm) {
    const std::lock_guard lock(g_clients_lock);
    auto& map = clients();
    if (const auto it = map.constFind(&dm); it != map.constEnd())
        return *it;
    const qint64 offset = dm.settings().int_value(setting::service_token_offset);
    auto client = std::make_shared<ServiceClient>(dm.service_base, offset, &dm.service_online);
    map.insert(&dm, client);
    forget_on_destruction(dm);
    return client;
}

void set_service_client(TDM1& dm, std::shared_ptr<ServiceClient> client) {
    const std::lock_guard lock(g_clients_lock);
    if (!clients().contains(&dm))
        forget_on_destruction(dm);
    clients().insert(&dm, std::move(client));
}

bool probe_service(ServiceClient& client, QString* error) {
    const HttpResponse r = client.get(client.endpoints().time, client.standard_profile());
    const bool ok = r.answered && r.status < 400;
    if (error)
        *error = !r.answered ? r.error : ok ? QString() : QString::fromUtf8(r.status_line);
    return ok;
}

bool probe_service(TDM1& dm) {
    const std::shared_ptr<ServiceClient> client = service_client(dm);
    const bool ok = probe_service(*client);
    if (!ok)
        client->set_online(false);
    return ok;
}

void login_out(TDM1& dm) {
    if (!dm.service_online)
        return;
    login_out(*service_client(dm), ServiceIdentity::from(dm), dm.run_timer.elapsed() / 1000);
}

} // namespace yb
