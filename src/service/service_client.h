#pragma once

#include "http_transport.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace yb {

class Form;
class TDM1;

/// The service's addresses: the base address followed directly by each path, so a base
/// without its final "/" glues the paths to the host name.
struct ServiceEndpoints {
    QString token;           ///< food_service/gettoken.php
    QString time;            ///< food_service/time.php (start-up probe)
    QString appreg;          ///< food_service/school/appreg.php
    QString upload_fulldata; ///< food_service/upload_fulldata.php
    QString food_paper_man;  ///< food_service/food_paper_man.php
    QString upload_report;   ///< food_service/upload_report.php
    QString cust_price;      ///< food_service/school/cust_price.php
    QString city_code;       ///< food_service/school/city_code.php
    QString report_event;    ///< food_service/food_event/report_event.php
    QString action;          ///< food_service/school/action.php
    QString notice;          ///< food_service/school/notice.php
    QString tbljson;         ///< food_service/tbljson.php
    QString help_show;       ///< food_service/help_show.php
    QString edit_index;      ///< food_service/edit/index.php

    static ServiceEndpoints from_base(const QString& base);
};

/// Time-outs of the client profiles in milliseconds (connect and read alike). Tests that
/// talk to a service that never answers make them short.
struct ServiceTimeouts {
    int standard_ms = 6000;
    int notice_ms = 1000;         ///< the notice thread's requests
    int doctor_apply_ms = 3000;   ///< the shared client from a doctor application on
    int table_view_ms = 1000;     ///< remote table views
    int plain_connect_ms = 30000; ///< the backup upload's plain client
    int plain_read_ms = 120000;
};

/// The client side of the web service for one run: endpoint addresses, token offset, the
/// shared cookie store, the client profiles and the online flag. Safe to use from every
/// thread; the shared client of the "school/action.php" exchanges belongs to the main thread.
/// The program makes one (make_service_client) and hands it, shared, to whoever talks to the
/// service, so a worker that outlives a window never holds a dangling client.
class ServiceClient {
public:
    /// A client of the service at `base`; an empty base is the standalone program: no service
    /// is configured, the client is never online and sends nothing.
    ServiceClient(const QString& base, qint64 token_offset, const ServiceTimeouts& timeouts = {});

    /// Whether a service address is configured at all.
    bool configured() const { return !m_base.isEmpty(); }
    const QString& base() const { return m_base; }
    const ServiceEndpoints& endpoints() const { return m_endpoints; }
    qint64 token_offset() const { return m_token_offset; }
    const ServiceTimeouts& timeouts() const { return m_timeouts; }
    CookieStore& cookies() { return m_cookies; }

    /// Whether the service is taken to answer: false once it was found unreachable (network
    /// work is skipped then), always false without a configured address.
    bool online() const { return configured() && m_online.load(); }
    void set_online(bool on) { m_online.store(on); }

    /// Every request not named otherwise: shared cookies, Connection close, the 6000 ms
    /// time-outs, the program's User-Agent value, Accept-Charset and Content-Encoding utf8.
    HttpProfile standard_profile() const;
    /// The notice thread's client: the standard profile with 1000 ms time-outs.
    HttpProfile notice_profile() const;
    /// The backup upload's client: the HTTP library's defaults, none of the standard settings.
    HttpProfile plain_profile() const;
    /// Remote table views: their own headers and 1000 ms time-outs.
    HttpProfile table_view_profile() const;
    /// The shared client of the "school/action.php" exchanges from windows (standard settings;
    /// a doctor application sets its time-outs to 3000 ms, and they stay so).
    HttpProfile action_profile() const;
    void set_action_timeout(int ms) { m_action_timeout_ms.store(ms); }

    /// One exchange. A failure (no answer, or an HTTP error status) carries the user's words in
    /// `error` and goes, with the network library's own text, to the log.
    HttpResponse get(const QString& url, const HttpProfile& profile);
    HttpResponse post(const QString& url, const Form& form, const HttpProfile& profile);
    /// Where failed exchanges are logged (the session's log; nothing when unset).
    void set_log(std::function<void(const QString&)> log) { m_log = std::move(log); }

private:
    QString m_base;
    ServiceEndpoints m_endpoints;
    qint64 m_token_offset;
    ServiceTimeouts m_timeouts;
    CookieStore m_cookies;
    std::atomic<bool> m_online{true};
    std::atomic<int> m_action_timeout_ms;
    std::function<void(const QString&)> m_log;

    HttpResponse checked(const QString& url, HttpResponse r) const;
};

/// The service client of a session: its service address and the token offset of its settings.
std::shared_ptr<ServiceClient> make_service_client(const TDM1& dm, const ServiceTimeouts& timeouts = {});

/// Probes the web service once (GET food_service/time.php). False when it does not answer or
/// no service is configured; the client is then offline. `error` gets the reason.
bool probe_service(ServiceClient& client, QString* error = nullptr);

/// Tells the service that the program ends (`login_out`, with the run's length in whole
/// seconds); nothing while offline, and failures stay silent.
void login_out(ServiceClient& client, const TDM1& dm);

} // namespace yb
