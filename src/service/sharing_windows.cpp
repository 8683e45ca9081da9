/*
 * Helpers shared by the sharing windows: a top note shown when no service is configured, and three
 * openers that each run one window modally.
 */
#include "sharing_windows.h"

#include "dish_upload_window.h"
#include "menu_upload_window.h"
#include "platform_dishes.h"
#include "recommended_dish_window.h"
#include "service_client.h"

#include <QLabel>

namespace yb {

QLabel* make_standalone_note(const SharingServices& services, QWidget* parent) {
    // The note appears when the client is missing or unconfigured; callers must handle nullptr.
    if (services.service && services.service->configured())
        return nullptr;
    // Qt parenting hands the label to `parent`; with a null parent the caller owns it.
    auto* note = new QLabel(needs_service_message(), parent);
    note->setObjectName(QStringLiteral("standalone_note"));
    note->setWordWrap(true);
    return note;
}

void open_menu_upload(TDM1& dm, const SharingServices& services, QWidget* parent) {
    // The window lives on the stack; exec() blocks until it closes.
    MenuUploadWindow w(dm, services, parent);
    w.exec();
}

void open_dish_upload(TDM1& dm, const SharingServices& services, QWidget* parent) {
    DishUploadWindow w(dm, services, parent);
    w.exec();
}

void open_recommended_dishes(TDM1& dm, const SharingServices& services, QWidget* parent) {
    RecommendedDishWindow w(dm, services, parent);
    w.exec();
}

} // namespace yb
