#pragma once

#include "browser_windows.h"

#include <QDialog>

#include <memory>

class QListWidget;

namespace yb {

class RemoteTableView;
class ServiceClient;
class TDM1;
class help_http;

/// "帮助中心": the help categories on the left, the service's help articles of the chosen
/// category page by page on the right. "查看" or a double-click opens the article in the help
/// page viewer.
class HelpCentre : public QDialog {
    Q_OBJECT
public:
    HelpCentre(TDM1& dm, std::shared_ptr<ServiceClient> service, BrowserWindows pages,
               QWidget* parent = nullptr);
    ~HelpCentre() override;

    QListWidget* categories() const { return m_categories; }
    RemoteTableView* view() const { return m_view; }
    help_http& query() const { return *m_query; }

    /// The articles of the chosen category from page 1.
    void refilter();
    /// "查看": the current article's page.
    void show_article();

private:
    TDM1& m_dm;
    std::unique_ptr<help_http> m_query;
    BrowserWindows m_pages;
    QListWidget* m_categories;
    RemoteTableView* m_view;
};

/// The `onlinehelp` command: the help centre (not modal), or "网络错误，无法显示" while the service
/// is offline (and always without a configured service).
void open_help_centre(TDM1& dm, const std::shared_ptr<ServiceClient>& service, const BrowserWindows& pages,
                      QWidget* parent);

} // namespace yb
