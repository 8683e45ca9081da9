/*
 * Builds the non-modal "常用食材库" window. A category tree on the left drives the SearchGrid of priced
 * foods, and a quick-search field filters that grid. Add, modify and double-click open the editor
 * through the replaceable open_editor. A successful save sets m_changed, reloads the grid and
 * moves the selection to the saved row. closeEvent hands m_changed on to the caller's callback.
 * The last selected category is kept in m_category and passed to the editor as the category for
 * new rows.
 */
#include "priced_food_window.h"

#include "dm.h"
#include "priced_food.h"
#include "priced_food_editor.h"
#include "prompt.h"
#include "search_grid.h"
#include "unit_price.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace yb {

Tfoodbase_cust::Tfoodbase_cust(TDM1& dm, std::function<void()> on_prices_changed, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_dm(dm)
    , m_on_prices_changed(std::move(on_prices_changed)) {
    setObjectName(QStringLiteral("Tfoodbase_cust"));
    setWindowTitle(QStringLiteral("常用食材库"));
    // The editor is modal and lives until the lambda returns. That lets draft() still be read
    // after exec() to get the saved foodid. Cancel gives nothing.
    open_editor = [this](std::optional<QString> foodid) {
        Tfood_base_cust_form editor(m_dm, foodid, m_category, this);
        return editor.exec() == QDialog::Accepted ? std::optional<QString>(editor.draft().foodid)
                                                  : std::nullopt;
    };

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("categories"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(170);
    m_tree->setStyleSheet(
        QStringLiteral("QTreeWidget { background: #F7FAFC; }"
                       "QTreeWidget::item { padding: 3px 2px; }"
                       "QTreeWidget::item:selected { background: #CFE8DD; color: black; }"));
    // The root item stands for all priced foods, with one child per supply_cat category, in that
    // table's order.
    auto* root = new QTreeWidgetItem(m_tree, {QStringLiteral("日常分类")});
    QFont bold = m_tree->font();
    bold.setBold(true);
    root->setFont(0, bold);
    Sql sql = m_dm.sql();
    for (const QString& c : supply_categories(sql))
        new QTreeWidgetItem(root, {c});
    root->setExpanded(true);

    m_grid = new SearchGrid(this);
    m_grid->setObjectName(QStringLiteral("prices"));
    m_grid->set_columns({{QStringLiteral("FOODID"), QStringLiteral("编号"), 90},
                         {QStringLiteral("foodname"), QStringLiteral("名称"), 220},
                         {QStringLiteral("baseweight"), QStringLiteral("标准重量(g)"), 110},
                         {QStringLiteral("price"), QStringLiteral("参考单价(元)"), 110},
                         {QStringLiteral("cu_price"), QStringLiteral("我的定价(元)"), 110}});
    m_grid->set_search_fields(QStringLiteral("foodid"), QStringLiteral("foodname"));
    // The food facts are read once here and shared with the grid. They drive the name cell's flag
    // colour, icon and tool tip.
    m_grid->set_food_facts(std::make_shared<const FoodFacts>(read_food_facts(sql)));
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("可输入编码或者名称或者拼音均可"));
    m_search->setToolTip(m_search->placeholderText());
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(260);

    auto button = [this](const QString& caption, const char* object, void (Tfoodbase_cust::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(object));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("快速查找"), this));
    bottom->addWidget(m_search);
    bottom->addStretch(1);
    bottom->addWidget(button(QStringLiteral("新增&N"), "add", &Tfoodbase_cust::add));
    bottom->addWidget(button(QStringLiteral("修改&E"), "modify", &Tfoodbase_cust::modify));
    bottom->addWidget(button(QStringLiteral("删除&D"), "delete", &Tfoodbase_cust::remove));
    auto* close = new QPushButton(QStringLiteral("关闭&C"), this);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(close);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 700});
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    auto* rule = new QLabel(QString::fromUtf8(k_gross_weight_note), this);
    rule->setObjectName(QStringLiteral("gross_weight_rule"));
    rule->setStyleSheet(QStringLiteral("color: #5A6B7B;"));
    layout->addWidget(rule);
    layout->addLayout(bottom);
    resize(920, 600);

    // The signals are connected before the first setCurrentItem, so that call triggers
    // node_changed and the grid loads its first rows. Without it the grid would start empty.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &Tfoodbase_cust::node_changed);
    connect(m_search, &QLineEdit::textChanged, this, &Tfoodbase_cust::search_changed);
    connect(m_grid, &SearchGrid::row_activated, this, &Tfoodbase_cust::modify);
    // With no categories, the root is selected and all priced foods are listed.
    m_tree->setCurrentItem(root->childCount() > 0 ? root->child(0) : root);
}

void Tfoodbase_cust::node_changed() {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    // Selecting the root lists every row but leaves m_category at the last category chosen, so new
    // rows still go there.
    const bool is_root = item->parent() == nullptr;
    if (!is_root)
        m_category = item->text(0);
    Sql sql = m_dm.sql();
    m_grid->load(sql, priced_food_query(is_root ? QString() : item->text(0)));
}

void Tfoodbase_cust::search_changed(const QString& text) {
    // A search always covers all priced foods. Moving to the root reloads the unfiltered list
    // through node_changed before the search filters it. The reload is skipped when the root is
    // already current.
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    if (m_tree->currentItem() != root)
        m_tree->setCurrentItem(root);
    m_grid->set_search(FoodSearch(text));
}

void Tfoodbase_cust::edited(const QString& foodid) {
    // m_changed stays set until the window closes, however many saves happen.
    m_changed = true;
    Sql sql = m_dm.sql();
    m_grid->reload(sql);
    // The reload keeps the old row position, then locate moves to the saved foodid if it is among
    // the shown rows.
    m_grid->locate(QStringLiteral("foodid"), foodid);
}

void Tfoodbase_cust::add() {
    if (const std::optional<QString> foodid = open_editor(std::nullopt))
        edited(*foodid);
}

void Tfoodbase_cust::modify() {
    // modify also runs on a double-clicked grid row, and it needs a current row either way.
    if (m_grid->current_row() < 0) {
        prompt().message(QStringLiteral("请先选择一个记录"));
        return;
    }
    if (const std::optional<QString> foodid = open_editor(m_grid->value(QStringLiteral("foodid")).toString()))
        edited(*foodid);
}

void Tfoodbase_cust::remove() {
    if (m_grid->current_row() < 0) {
        prompt().message(QStringLiteral("选择一个删除的记录"));
        return;
    }
    const QString foodid = m_grid->value(QStringLiteral("foodid")).toString();
    if (!prompt().ok_cancel(QStringLiteral(" 确认删除  编号：[") + foodid + QStringLiteral("] 食材名称：") +
                                m_grid->value(QStringLiteral("foodname")).toString(),
                            QStringLiteral("确认删除当前的记录 ")))
        return;
    Sql sql = m_dm.sql();
    // The grid is reloaded even after a failed delete.
    if (!delete_priced_food(sql, foodid))
        prompt().message(sql.error());
    m_grid->reload(sql);
}

void Tfoodbase_cust::closeEvent(QCloseEvent* event) {
    // m_changed is cleared before the callback runs, so a later close without new saves does not
    // call it again. The close is accepted in every case.
    if (m_changed && m_on_prices_changed) {
        m_changed = false;
        m_on_prices_changed();
    }
    event->accept();
}

} // namespace yb
