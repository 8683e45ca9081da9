/*
 * Opens the customer-service chat link through the desktop. desktop_url_opener probes for a scheme
 * handler with xdg-mime and opens with QDesktopServices. open_support_chat builds the link from
 * the account, checks it and opens it, showing a message on any failure.
 */
#include "support_chat.h"

#include "help_links.h"
#include "prompt.h"

#include <QDesktopServices>
#include <QProcess>

namespace yb {

UrlOpener desktop_url_opener() {
    UrlOpener o;
    o.has_handler = [](const QString& scheme) {
        QProcess p;
        p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/") + scheme});
        // The probe waits at most about six seconds overall. When xdg-mime cannot start or hangs,
        // a handler is assumed so that openUrl decides.
        if (!p.waitForStarted(2000))
            return true; // no way to ask: the opening itself tells
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(1000);
            return true;
        }
        // xdg-mime prints the registered handler's entry, so blank output means no program claims
        // the scheme.
        return !p.readAllStandardOutput().trimmed().isEmpty();
    };
    o.open = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return o;
}

bool open_support_chat(const QString& account, const UrlOpener& opener) {
    const QUrl url = support_link(account);
    // A link that is invalid or empty means the account yielded no usable address.
    if (!url.isValid() || url.isEmpty()) {
        prompt().message(
            QStringLiteral("在线客服号码设置有误: \"") + account +
            QStringLiteral("\"\n请在 config.ini 的 [settings] 中把 support_account 设为客服号码。"));
        return false;
    }
    // A missing has_handler skips the probe, while a missing open counts as failure; open runs
    // only after the probe passes.
    if ((opener.has_handler && !opener.has_handler(url.scheme())) || !opener.open || !opener.open(url)) {
        prompt().message(
            QStringLiteral("没有找到可以打开在线客服的即时通讯程序，请先安装并登录。\n客服号码: ") +
            account.trimmed());
        return false;
    }
    return true;
}

} // namespace yb
