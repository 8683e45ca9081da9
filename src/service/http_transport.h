#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace yb {

/// The service's cookies, kept for the whole run and shared by every client and thread.
/// A libcurl share handle whose cookie data is guarded by a mutex; it accepts every cookie
/// the service sets.
class CookieStore {
public:
    CookieStore();
    ~CookieStore();
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    /// The libcurl share handle (CURLSH*).
    void* handle() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

/// The settings of one HTTP client.
struct HttpProfile {
    bool cookies = false;       ///< send and keep cookies in the shared store
    QByteArray user_agent;      ///< the User-Agent value; empty: none
    QList<QByteArray> headers;  ///< further header lines, e.g. "Connection: close"
    int connect_timeout_ms = 0; ///< 0: the library's default
    int read_timeout_ms = 0;    ///< longest wait for the next byte once connected; 0: none
};

/// One request: a GET, or a POST of `body` with its content type.
struct HttpRequest {
    QString url;
    bool post = false;
    QByteArray body;
    QByteArray content_type;
};

/// What came back. `answered` is false when no HTTP answer arrived (no connection,
/// time-out); `error` then says why in the user's words ("无法连接服务器", "连接超时" …) and
/// `detail` in the network library's (for the log).
struct HttpResponse {
    bool answered = false;
    int status = 0;
    QByteArray status_line; ///< "HTTP/1.1 200 OK"
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString error;
    QString detail;

    /// The first header of that name (without regard to case); empty when missing.
    QByteArray header(const QByteArray& name) const;
};

/// The user's words for a libcurl result code.
QString network_error_text(int curl_code);

/// Runs one exchange with a fresh libcurl handle: proxies from the environment are not used,
/// redirects are not followed, `Expect: 100-continue` is never sent. `cookies` may be null
/// (a client without cookies).
HttpResponse http_exchange(const HttpRequest& request, const HttpProfile& profile, CookieStore* cookies);

} // namespace yb
