#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace yb {

/// How a link is handed to the desktop: whether some program is registered for a link scheme,
/// and the opening itself. Tests replace both.
struct UrlOpener {
    std::function<bool(const QString& scheme)> has_handler;
    std::function<bool(const QUrl& url)> open;
};

/// The desktop's own: the registered handlers as xdg-mime reports them, and QDesktopServices.
UrlOpener desktop_url_opener();

/// The `onlineqq` command: opens the instant-messaging client's chat with the customer-service
/// `account`. When the account is no number, or no program takes the link, a message says so
/// (with the number, so that it can be used by hand). True when the link was handed over.
bool open_support_chat(const QString& account, const UrlOpener& opener = desktop_url_opener());

} // namespace yb
