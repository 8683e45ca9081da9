/*
 * Shows help articles from the service: a list of categories read from the local `help_class`
 * table on the left, and a paged remote table on the right, both driven by one help_http query
 * object. Choosing a category sets a filter on that query and reloads page 1. Activating a row or
 * pressing 查看 passes the row's first column to the show_help_page callback. open_help_centre keeps
 * one instance open and reuses it on later calls.
 */
#include "help_centre.h"

#include "buttons.h"
#include "dm.h"
#include "prompt.h"
#include "remote_table_view.h"
#include "service_client.h"
#include "tbl_query.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSplitter>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace yb {

HelpCentre::HelpCentre(TDM1& dm, std::shared_ptr<ServiceClient> service, BrowserWindows pages,
                       QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_query(std::make_unique<help_http>(std::move(service)))
    , m_pages(std::move(pages)) {
    setObjectName(QStringLiteral("help_centre"));
    setWindowTitle(QStringLiteral("帮助中心"));
    m_query->setup_member(QStringLiteral("help_article"));

    m_categories = new QListWidget(this);
    m_categories->setObjectName(QStringLiteral("categories"));
    m_categories->setMinimumWidth(170);
    m_view = new RemoteTableView(*m_query, this);
    connect(m_view, &RemoteTableView::row_activated, this, [this](int) { show_article(); });

    auto* left = new QWidget(this);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("帮助分类"), left);
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lv->addWidget(caption);
    lv->addWidget(m_categories, 1);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(m_view);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);

    QPushButton* view =
        make_button(this, this, QStringLiteral("查看"), QStringLiteral("view"), &HelpCentre::show_article);
    QPushButton* close =
        make_button(this, this, QStringLiteral("关闭"), QStringLiteral("close"), &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(button_row({view, close}));
    resize(1120, 640);

    // setup_view runs before any category is selected, because selecting one loads a page into the
    // view.
    m_view->setup_view();
    Sql sql = m_dm.sql();
    QSqlQuery q = sql.query(QStringLiteral("select name from help_class order by id"));
    while (sql.ok() && q.next())
        m_categories->addItem(q.value(0).toString());
    // Connected only after the list is filled, so the first filter and load come from the
    // setCurrentRow(0) below.
    connect(m_categories, &QListWidget::currentRowChanged, this, &HelpCentre::refilter);
    // With no categories, no filter is set and no page is loaded.
    if (m_categories->count() > 0)
        m_categories->setCurrentRow(0); // filters and loads page 1
}

HelpCentre::~HelpCentre() = default;

void HelpCentre::refilter() {
    const QListWidgetItem* item = m_categories->currentItem();
    // The current category name becomes the "=" filter at position 1; with no current item, an
    // empty QString is passed.
    m_query->set_filter(1, QStringLiteral("="), item ? item->text() : QString());
    m_view->load_page(1);
}

void HelpCentre::show_article() {
    // Does nothing when no row is selected.
    const int row = m_view->current_row();
    if (row < 0)
        return;
    if (m_pages.show_help_page)
        m_pages.show_help_page(this, QStringLiteral("help"), m_view->value(row, 0));
}

void open_help_centre(TDM1& dm, const std::shared_ptr<ServiceClient>& service, const BrowserWindows& pages,
                      QWidget* parent) {
    // Checked on every call, so an already open centre is not raised while the service is offline.
    if (!service || !service->online()) {
        prompt().message(QStringLiteral("网络错误，无法显示"));
        return;
    }
    // One help centre at a time; a second command brings it to the front.
    static QPointer<HelpCentre> open;
    if (!open) {
        open = new HelpCentre(dm, service, pages, parent);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    open->raise();
    open->activateWindow();
}

} // namespace yb
