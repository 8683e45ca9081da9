/*
 * Builds the addresses the help features open: a help or notice page URL with its query items, and
 * a chat link for a numeric support account under the scheme that support_link_scheme gives.
 */
#include "help_links.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace yb {

QUrl help_page_url(const QString& endpoint, const QString& category, const QString& id,
                   const QString& unitid) {
    QUrl url(endpoint);
    QUrlQuery query;
    // Either value alone brings both items: an empty id with category "a" gives
    // "?help_id=&cat=a&unitid=u"; unitid is always added.
    if (!id.isEmpty() || !category.isEmpty()) {
        query.addQueryItem(QStringLiteral("help_id"), id);
        query.addQueryItem(QStringLiteral("cat"), category);
    }
    query.addQueryItem(QStringLiteral("unitid"), unitid);
    url.setQuery(query);
    return url;
}

QString support_link_scheme() {
    return QStringLiteral("tencent");
}

QUrl support_link(const QString& account) {
    // The account is trimmed before the check and again when it is put into the link, so " 12345 "
    // passes; 4 to 15 digits only.
    static const QRegularExpression number(QStringLiteral("^[0-9]{4,15}$"));
    if (!number.match(account.trimmed()).hasMatch())
        return {};
    // The client's own link: "message" opens a chat with the account named by uin.
    return QUrl(support_link_scheme() + QStringLiteral("://message/?uin=") + account.trimmed() +
                QStringLiteral("&Site=&Menu=yes"));
}

} // namespace yb
