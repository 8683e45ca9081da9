/*
 * Runs single HTTP exchanges over libcurl and keeps a cookie jar that the exchanges can share.
 * http_exchange makes a fresh easy handle for each call and passes a Transfer record to the body,
 * header and progress callbacks, which fill the HttpResponse and enforce an idle read time-out.
 * Failures are turned into user-facing text by network_error_text. CookieStore wraps a share
 * handle whose cookie data is guarded by mutexes, and http_exchange attaches it only when the
 * profile asks for cookies. Library global initialisation runs once, before the first share or
 * easy handle is made.
 */
#include "http_transport.h"

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <mutex>

namespace yb {

namespace {

using Clock = std::chrono::steady_clock;

void global_init() {
    static std::once_flag once;
    // call_once makes the first caller, from CookieStore or http_exchange on any thread, run the
    // global initialisation once even when several calls start together.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The host part of an address ("http://user@host:port/path" gives "host").
QString host_of(const QString& url) {
    qsizetype start = url.indexOf(QLatin1String("://"));
    start = start < 0 ? 0 : start + 3;
    qsizetype end = start;
    while (end < url.size() && url[end] != QLatin1Char('/') && url[end] != QLatin1Char('?') &&
           url[end] != QLatin1Char('#'))
        ++end;
    QString authority = url.mid(start, end - start);
    // Without '@' lastIndexOf gives -1, so mid(0) keeps the whole authority.
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    if (authority.startsWith(QLatin1Char('[')))
        return authority.mid(1, authority.indexOf(QLatin1Char(']')) - 1);
    // Without a port indexOf gives -1 and left(-1) keeps the whole name; a bracketed IPv6 address
    // above is returned without lowercasing.
    return authority.left(authority.indexOf(QLatin1Char(':'))).toLower();
}

// Per-exchange state that every callback gets as its user data; it lives on http_exchange's stack
// until curl_easy_perform returns. last_down and last_up start at -1, so the first progress call
// always counts as activity.
struct Transfer {
    CURL* curl = nullptr;
    HttpResponse* response = nullptr;
    int connect_limit_ms = 0;
    int read_timeout_ms = 0;
    Clock::time_point start;
    Clock::time_point last_activity;
    curl_off_t last_down = -1;
    curl_off_t last_up = -1;
    bool timed_out = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->response->body.append(data, qsizetype(size * count));
    // Returning the full byte count tells libcurl all data was taken; any other count would abort
    // the transfer.
    return size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new header block (after "100 Continue", say) replaces the one before.
        t->response->status_line = line;
        t->response->headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        t->response->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

// The read time-out: the longest pause between two bytes once the connection stands. libcurl's
// own limits cover only the whole transfer, which would also cut a long upload that progresses.
int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* t = static_cast<Transfer*>(user);
    const Clock::time_point now = Clock::now();
    curl_off_t connect_us = 0;
    curl_easy_getinfo(t->curl, CURLINFO_CONNECT_TIME_T, &connect_us);
    // While no connection stands and the connect limit has not passed, every call counts as
    // activity, so the idle clock starts only once connecting ends or its limit runs out.
    const bool connecting =
        connect_us == 0 && now - t->start < std::chrono::milliseconds(t->connect_limit_ms);
    if (connecting || down != t->last_down || up != t->last_up) {
        t->last_activity = now;
        t->last_down = down;
        t->last_up = up;
        return 0;
    }
    // With a 30000 ms limit and the byte counts frozen since second 10, the first call after
    // second 40 sets timed_out and aborts.
    if (now - t->last_activity > std::chrono::milliseconds(t->read_timeout_ms)) {
        t->timed_out = true;
        // A nonzero return makes libcurl abort the transfer with an error code; timed_out lets
        // http_exchange tell this abort apart from other failures.
        return 1;
    }
    return 0;
}

} // namespace

struct CookieStore::Impl {
    CURLSH* share = nullptr;
    // One mutex for each kind of shared data, indexed by the value libcurl passes, so different
    // kinds do not block each other.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Impl*>(user)->locks[size_t(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<Impl*>(user)->locks[size_t(data)].unlock();
    }
};

CookieStore::CookieStore()
    : d(std::make_unique<Impl>()) {
    global_init();
    d->share = curl_share_init();
    // Only cookies are shared; every other piece of handle data stays with each easy handle.
    curl_share_setopt(d->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(d->share, CURLSHOPT_LOCKFUNC, &Impl::lock);
    curl_share_setopt(d->share, CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
    // The user data is the Impl, whose address stays fixed inside the unique_ptr, so lock and
    // unlock can reach its mutex array.
    curl_share_setopt(d->share, CURLSHOPT_USERDATA, d.get());
}

CookieStore::~CookieStore() {
    curl_share_cleanup(d->share);
}

void* CookieStore::handle() const {
    return d->share;
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Codes not listed, including an abort by the progress callback, fall to the generic "网络错误".
QString network_error_text(int curl_code) {
    switch (curl_code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("无法解析服务器地址");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("无法连接服务器");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("连接超时");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("网络连接中断");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("安全连接失败");
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("服务地址格式错误");
    default:
        return QStringLiteral("网络错误");
    }
}

HttpResponse http_exchange(const HttpRequest& request, const HttpProfile& profile, CookieStore* cookies) {
    HttpResponse response;
    // Names under the reserved top-level domain "invalid" never resolve: the default address of
    // a fresh installation fails at once instead of waiting for a resolver.
    const QString host = host_of(request.url);
    if (host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid"))) {
        response.error = QStringLiteral("无法解析服务器地址");
        response.detail = QStringLiteral("Could not resolve host: ") + host;
        return response;
    }

    global_init();
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = QStringLiteral("网络错误");
        response.detail = QStringLiteral("libcurl could not be initialised");
        return response;
    }
    Transfer t;
    t.curl = curl;
    t.response = &response;
    // The 300000 ms fallback only bounds how long on_progress treats connecting as activity;
    // libcurl's own connect limit is set below only for a positive profile value.
    t.connect_limit_ms = profile.connect_timeout_ms > 0 ? profile.connect_timeout_ms : 300000;
    t.read_timeout_ms = profile.read_timeout_ms;
    t.start = t.last_activity = Clock::now();

    // libcurl writes its detail message here during perform; it stays empty when there is none,
    // and curl_easy_strerror is used instead.
    char error_buffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals for its time-outs, which matters when exchanges run on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    if (profile.connect_timeout_ms > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(profile.connect_timeout_ms));
    if (profile.read_timeout_ms > 0) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    }
    if (!profile.user_agent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, profile.user_agent.constData());
    if (profile.cookies && cookies) {
        curl_easy_setopt(curl, CURLOPT_SHARE, cookies->handle());
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, ""); // switches the cookie engine on
    }

    curl_slist* header_list = nullptr;
    for (const QByteArray& h : profile.headers)
        header_list = curl_slist_append(header_list, h.constData());
    header_list = curl_slist_append(header_list, "Expect:");
    QByteArray content_type;
    if (request.post) {
        content_type = "Content-Type: " + request.content_type;
        header_list = curl_slist_append(header_list, content_type.constData());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        // POSTFIELDS points at request.body without a copy, so the body must stay unchanged until
        // perform returns; the explicit size also lets it hold zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_list);

    const CURLcode rc = curl_easy_perform(curl);
    // Any HTTP answer counts as answered, including 3xx (redirects are not followed) and 4xx or
    // 5xx; callers must check status.
    if (rc == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        response.answered = true;
        response.status = int(status);
    } else if (t.timed_out) {
        response.error = QStringLiteral("连接超时");
        response.detail = QStringLiteral("Read timed out after %1 milliseconds").arg(profile.read_timeout_ms);
    } else {
        response.error = network_error_text(rc);
        response.detail = QString::fromUtf8(error_buffer[0] ? error_buffer : curl_easy_strerror(rc));
    }
    // The header list is freed only after perform, because the handle uses it until then.
    curl_slist_free_all(header_list);
    curl_easy_cleanup(curl);
    return response;
}

} // namespace yb
