#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace yb {

/// A stand-in for the maker's web service on 127.0.0.1: it speaks the program's protocol
/// (tokens, multipart forms, tagged answers, the bare JSON answers of the notices and the
/// remote tables), records every request for assertions, answers from canned or configured
/// data and can be told to fail. Tests start one in-process on a port the system chooses.
class ServiceDouble {
public:
    /// One part of a multipart form, as it arrived.
    struct Part {
        QString name;
        QString file_name;       ///< empty for a field part
        QByteArray content_type; ///< empty when the part has no Content-Type line
        QByteArray content;
        bool is_file() const { return !file_name.isEmpty(); }
        QString text() const { return QString::fromUtf8(content); }
    };

    /// One request, as it arrived.
    struct Request {
        QString method;
        QString path;  ///< e.g. "food_service/gettoken.php"
        QString key;   ///< the answer key: the action ("notice" on notice.php), or the page name of a GET
        QString query; ///< the query string of a GET, without "?"
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray content_type;
        QByteArray body;                 ///< the body of a request that is no multipart form
        QList<Part> parts;               ///< the parts of a multipart form, in order
        std::optional<bool> token_valid; ///< set when the form carries a token

        QByteArray header(const QByteArray& name) const;
        /// The first field part of that name as UTF-8 text; empty when missing.
        QString field(const QString& name) const;
        bool has_field(const QString& name) const;
        /// The names of all parts, in order.
        QStringList part_names() const;
        /// The file parts of that name, in order.
        QList<Part> files(const QString& name) const;
    };

    /// How an answer goes wrong.
    enum class Failure {
        none,
        status_500,     ///< HTTP 500 with a plain text body
        status_302,     ///< the usual answer, but with HTTP status 302
        wrong_code,     ///< the code (or CODE) is "1"; the bare JSON answers become an object
        hang,           ///< no answer until the double stops (or the hang limit passes)
        no_closing_tag, ///< every closing tag is left out
        not_integer,    ///< gettoken.php: a body that is no decimal integer
        garbage_json,   ///< every tag that holds a JSON array holds broken JSON instead
        slow,           ///< the usual answer, after a delay (set_slow_ms)
        cut_off,        ///< the connection drops after half of the answer
    };

    /// The token offset the program uses unless its settings say otherwise.
    static qint64 default_token_offset();

    explicit ServiceDouble(qint64 token_offset = default_token_offset());
    ~ServiceDouble();
    ServiceDouble(const ServiceDouble&) = delete;
    ServiceDouble& operator=(const ServiceDouble&) = delete;

    /// Listens on 127.0.0.1 (`port` 0: a free port the system chooses) in a thread of its own.
    bool start(QString* error = nullptr, int port = 0);
    /// Wakes hanging answers and stops listening.
    void stop();
    int port() const;
    /// "http://127.0.0.1:<port>/", the base address a client is given.
    QString base_url() const;
    qint64 token_offset() const { return m_token_offset; }

    // ------------------------------------------------------------ what came in
    QList<Request> requests() const;
    /// The requests of one key (an action, or "gettoken", "time" …).
    QList<Request> requests(const QString& key) const;
    void clear_requests();
    /// Called for every request after it was answered (the executable logs them).
    void set_observer(std::function<void(const Request&)> observer);

    // ------------------------------------------------------------ what goes out
    /// The body of the next token; later tokens count up from it.
    void set_next_token(qint64 token);
    /// Sets a tag of the answer to `key` (added after the canned tags, or replacing one).
    void set_tag(const QString& key, const QString& tag, const QString& value);
    /// Answers `key` with exactly `body` (UTF-8 endpoints: UTF-8 text).
    void set_answer(const QString& key, const QByteArray& body);
    /// The notices that "school/notice.php" answers: those whose id is above the request's
    /// `maxid` (and those without an id). None at first.
    void set_notices(const QJsonArray& notices);
    /// The rows of a remote table, filtered by its "and field = 'value'" conditions, ordered by
    /// its "order by", paged by "tbljson.php" with `total_record`. "help_article" has 45 rows at
    /// first: ids 1 to 45, 30 of the catalog "入门指南", then 15 of "常见问题".
    /// GET "edit/index.php" answers a small editor page (element `uevalue`, `setContent()`,
    /// `getContent()`, a link to "action_load_ok" followed once loaded); GET "help_show.php" a
    /// page naming what it was asked for, with a button that closes its window.
    void set_table(const QString& table, const QJsonArray& rows);
    /// The `total_record` header of the table answers: counted (nullopt, the default), left out
    /// (an empty value) or this text.
    void set_total_record(std::optional<QByteArray> value);
    /// Adds a Set-Cookie header with `cookie` to every answer from now on.
    void set_cookie(const QByteArray& cookie);
    /// Makes the answers to `key` ("*": all) fail in the given way.
    void set_failure(const QString& key, Failure failure);
    /// The longest a hanging answer waits (default 30 s).
    void set_hang_limit_ms(int ms);
    /// How long a slow answer waits (default 1500 ms).
    void set_slow_ms(int ms);
    /// `get_last_code` answers with every shipped food, reference-intake row and growth table
    /// (true) or with a few of them and 250 foods (false, the default).
    void set_full_reference_data(bool full);

    /// Applies one option of the manual executable: "--tag" with "ACTION:TAG=VALUE" (set_tag) or
    /// "--fail" with "ACTION:HOW" (set_failure), HOW being 500, 302, hang, wrong_code,
    /// no_closing_tag, not_integer, garbage_json, slow or cut_off; ACTION may be a page
    /// ("gettoken") or "*". False, with the reason in `error`, for anything else.
    bool configure(const QString& option, const QString& argument, QString* error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    qint64 m_token_offset;
};

} // namespace yb
