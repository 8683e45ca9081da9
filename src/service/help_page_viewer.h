#pragma once

#include <QDialog>
#include <QUrl>

class QWebEngineView;

namespace yb {

/// "帮助中心" page viewer: one help or notice page of the service in the embedded browser. The
/// page's own request to close its window closes the viewer.
class HelpPageViewer : public QDialog {
    Q_OBJECT
public:
    explicit HelpPageViewer(const QUrl& url, QWidget* parent = nullptr);

    QWebEngineView* browser() const { return m_view; }
    const QUrl& url() const { return m_url; }
    /// Whether the page has loaded (and was given its margins).
    bool loaded() const { return m_loaded; }

private:
    QWebEngineView* m_view;
    QUrl m_url;
    bool m_loaded = false;
};

} // namespace yb
