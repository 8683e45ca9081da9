/*
 * A non-modal window holding a FoodBrowser with default options and a close button at the end of
 * the browser's bottom row. Closing the window classifies the foods.
 */
#include "foodbase_window.h"

#include "classify.h"
#include "dm.h"
#include "food_browser.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace yb {

Tfoodbase::Tfoodbase(TDM1& dm, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_dm(dm) {
    setObjectName(QStringLiteral("Tfoodbase"));
    setWindowTitle(QStringLiteral("食物材料国家标准库"));
    m_browser = new FoodBrowser(dm, {}, this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setMinimumWidth(90);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    m_browser->bottom_row()->addStretch(1);
    m_browser->bottom_row()->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    resize(1180, 680);
    // The window opens on the first big category of the tree.
    m_browser->select_first_big_category();
}

// A failed classification never blocks closing: its error goes to the data module's last_error,
// and the event is always accepted.
void Tfoodbase::closeEvent(QCloseEvent* event) {
    QString error;
    if (!classify_foods(m_dm.conn(), &error))
        m_dm.last_error = error;
    event->accept();
}

} // namespace yb
