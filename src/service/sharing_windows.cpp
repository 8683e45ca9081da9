#include "sharing_windows.h"

#include "dish_upload_window.h"
#include "menu_upload_window.h"
#include "recommended_dish_window.h"

namespace yb {

void open_menu_upload(TDM1& dm, const SharingServices& services, QWidget* parent) {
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
