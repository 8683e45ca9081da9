/*
 * A modal list of the children who left in a chosen year. The year box holds the current year and
 * the ten before it. search builds leavers_query from that year and the ChildSearchBar's field and
 * text, then loads the grid with child_list_columns(true). It runs once on construction, on "查询"
 * and on every year change.
 */
#include "leavers_window.h"

#include "buttons.h"
#include "children_window.h"
#include "clock.h"
#include "dm.h"
#include "record_grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace yb {

LeaversWindow::LeaversWindow(TDM1& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("leavers"));
    setWindowTitle(QStringLiteral("离园儿童信息"));
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("year"));
    const int year = clock().today().year();
    // Eleven items, newest first. Each stores its year as item data, which search reads.
    for (int y = year; y >= year - 10; --y)
        m_year->addItem(QString::number(y), y);
    m_year->setCurrentIndex(0);
    m_search = new ChildSearchBar(this);
    QPushButton* find =
        make_button(this, this, QStringLiteral("查询"), QStringLiteral("search"), &LeaversWindow::search);
    find->setDefault(true);
    // A year change reloads at once, while a typed search waits for "查询", the default button.
    connect(m_year, &QComboBox::currentIndexChanged, this, &LeaversWindow::search);

    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("leavers"));
    m_grid->set_columns(child_list_columns(true));

    QPushButton* close =
        make_button(this, this, QStringLiteral("关闭"), QStringLiteral("close"), &QDialog::accept);
    // Close is kept from becoming the default, so Enter stays with "查询".
    close->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("离园年度"), this));
    top->addWidget(m_year);
    top->addSpacing(12);
    top->addWidget(m_search, 1);
    top->addWidget(find);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(1180, 600);
    search();
}

void LeaversWindow::search() {
    Sql sql = m_dm.sql();
    (void)m_grid->load(
        sql, leavers_query(m_year->currentData().toInt(), m_search->field(), m_search->text())); // logged
}

void open_leavers(TDM1& dm, QWidget* parent) {
    LeaversWindow w(dm, parent);
    w.exec();
}

} // namespace yb
