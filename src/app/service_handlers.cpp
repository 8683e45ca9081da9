/*
 * Wires the main window's service commands to one shared NoticeCentre and to the browser windows
 * found for the session. The handlers capture the window and the data module by reference, so both
 * must outlive the handlers.
 */
#include "service_handlers.h"

#include "dm.h"
#include "doctor_window.h"
#include "help_centre.h"
#include "mainform.h"
#include "notice_windows.h"
#include "support_chat.h"
#include "web_engine.h"

namespace yb {

void install_service_handlers(Tmainform& w, TDM1& dm) {
    const BrowserWindows pages = browser_windows(dm, w.service());
    // Owned by the main window: its notice run ends (or is waited for) when the window goes.
    auto* notices = new NoticeCentre(
        dm, w.service(), &w, [&w](const QString& text) { w.set_message(text); }, pages);
    // notice_task only starts the centre's notice run; the main window decides when to call it.
    w.notice_task = [notices] { notices->start(); };
    w.set_handler(QStringLiteral("onlinenotice"), [notices] { notices->show_notice_list(); });
    w.set_handler(QStringLiteral("onlinehelp"),
                  [&w, &dm, pages] { open_help_centre(dm, w.service(), pages, &w); });
    w.set_handler(QStringLiteral("onlineqq"),
                  [&dm] { open_support_chat(dm.settings().value(setting::support_account)); });
    w.set_handler(QStringLiteral("school_doctor"), [&w, &dm, pages] {
        open_doctor_window(dm, w.service(), pages, &w);
        // The status is refreshed only after open_doctor_window has returned.
        w.refresh_status();
    });
}

} // namespace yb
