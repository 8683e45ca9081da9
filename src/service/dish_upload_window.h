#pragma once

#include "sharing_windows.h"

#include <QDialog>

class QLabel;
class QTabWidget;

namespace yb {

class DishPickList;

/// "餐品上传": the school's dishes, ticked ones uploaded to the platform; the platform's dishes
/// from the local cache, ticked ones removed from the platform.
class DishUploadWindow : public QDialog {
    Q_OBJECT
public:
    DishUploadWindow(TDM1& dm, SharingServices services, QWidget* parent = nullptr);

    DishPickList* local_list() const { return m_local; }
    DishPickList* platform_list() const { return m_platform; }
    QLabel* local_status() const { return m_local_status; }
    QLabel* platform_status() const { return m_platform_status; }

    void upload();
    void delete_platform_dishes();
    void refresh_cache();

private:
    bool service_ready();
    void reload_local();
    void reload_platform();

    TDM1& m_dm;
    SharingServices m_services;
    QTabWidget* m_tabs;
    DishPickList* m_local;
    DishPickList* m_platform;
    QLabel* m_local_status;
    QLabel* m_platform_status;
    QString m_category_document; ///< taken on the first upload of the window
    bool m_have_categories = false;
};

} // namespace yb
