/*
 * Builds the modal settings dialog out of five tab pages that share one TDM1, fills them once from
 * the database, and goes back to the first tab whenever it is shown. The constructor creates, lays
 * out and loads the pages, so they are already filled when exec() shows the dialog.
 */
#include "settings_window.h"

#include "class_windows.h"
#include "dm.h"
#include "settings_pages.h"
#include "term_page.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace yb {

TForm11::TForm11(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(QStringLiteral("设置"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // The service client is moved into the basic page, the only page that takes one, so `service`
    // is empty after this line.
    m_basic = new BasicInfoPage(dm, std::move(service), m_tabs);
    m_meals = new MealPatternPage(dm, m_tabs);
    m_classes = new ClassSetupPage(dm, m_tabs);
    m_term = new TermPage(dm, m_tabs);
    m_account = new AccountPage(dm, m_tabs);
    m_tabs->addTab(m_basic, QStringLiteral("基本情况"));
    m_tabs->addTab(m_meals, QStringLiteral("就餐设定"));
    m_tabs->addTab(m_classes, QStringLiteral("班级设置"));
    m_tabs->addTab(m_term, QStringLiteral("学期设置"));
    m_tabs->addTab(m_account, QStringLiteral("账号更改"));

    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("close"));
    // Closing only ends the modal loop and runs no page's save().
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);
    resize(780, 520);
    load();
}

void TForm11::load() {
    Sql sql = m_dm.sql();
    // A single read of the settings row feeds the basic and meal pages; the class, term and
    // account pages read their own data.
    const SchoolSettings s = load_school_settings(sql);
    m_basic->load(s);
    m_meals->load(s);
    m_classes->reload();
    m_term->load();
    m_account->load();
}

void TForm11::showEvent(QShowEvent* e) {
    m_tabs->setCurrentIndex(0);
    QDialog::showEvent(e);
}

void open_school_settings(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* parent) {
    // The dialog lives on the stack: exec() blocks until it is closed, and the pages, as its
    // children, go with it on return.
    TForm11 w(dm, std::move(service), parent);
    w.exec();
}

} // namespace yb
