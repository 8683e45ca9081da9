#include "help_page_viewer.h"

#include "web_engine.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace yb {

HelpPageViewer::HelpPageViewer(const QUrl& url, QWidget* parent)
    : QDialog(parent)
    , m_url(url) {
    web_engine_environment();
    setObjectName(QStringLiteral("help_page_viewer"));
    setWindowTitle(QStringLiteral("帮助中心"));
    setModal(true);
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("browser"));
    // Keys typed into the page (Backspace, Tab, Enter, Delete, the arrows) stay with the page:
    // the view takes the focus and the dialog has no default button to steal Enter.
    m_view->setFocusPolicy(Qt::StrongFocus);
    connect(m_view->page(), &QWebEnginePage::windowCloseRequested, this, &QDialog::accept);
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (!ok)
            return;
        m_view->page()->runJavaScript(QStringLiteral(
            "if (document.body) { document.body.scroll = 'yes'; document.body.style.overflow = 'auto';"
            " document.body.style.border = 'none'; document.body.style.margin = '10px'; }"));
        m_loaded = true;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(900, 640);
    m_view->load(m_url);
    m_view->setFocus();
}

} // namespace yb
