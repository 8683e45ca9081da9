#pragma once

#include <QString>
#include <QUrl>

namespace yb {

/// The address of a help or notice page: the help page endpoint + "?help_id=" + id + "&cat=" +
/// category + "&unitid=" + the school's id; without id and category the endpoint +
/// "?unitid=" + the school's id. The values are percent-encoded where they need it.
QUrl help_page_url(const QString& endpoint, const QString& category, const QString& id,
                   const QString& unitid);

/// The instant-messaging client's chat link with the customer-service account as `uin`;
/// an invalid URL when the account is not a number.
QUrl support_link(const QString& account);

/// The link scheme of support_link ("tencent").
QString support_link_scheme();

} // namespace yb
