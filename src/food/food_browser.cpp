/*
 * Shows a food tree beside a searchable food grid and connects the two. The constructor sets the
 * grid's columns, the food facts (read once), an optional price marker and the layout, then
 * build_tree flattens the FoodNode hierarchy into m_nodes. Each tree item stores its index into
 * m_nodes under k_node_role. Selecting an item loads that node's query into the grid and emits
 * listed. Typing selects the first root and applies a FoodSearch to the grid, then emits searched.
 */
#include "food_browser.h"

#include "dm.h"
#include "search_grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace yb {

namespace {
// Item data role that holds a node's index into m_nodes.
constexpr int k_node_role = Qt::UserRole + 1;
}

QLabel* food_flag_legend(QWidget* parent) {
    auto* legend =
        new QLabel(QStringLiteral("<span style=\"background:#FFE0B2\">&nbsp;数据存疑&nbsp;</span>&nbsp;&nbsp;"
                                  "<span style=\"background:#CFDBEB\">&nbsp;数据不全&nbsp;</span>"),
                   parent);
    legend->setObjectName(QStringLiteral("flag_legend"));
    legend->setToolTip(QStringLiteral("名称带颜色的食材有存疑或缺少的数值；鼠标停在名称上可看详情与数据来源。"
                                      "缺少的数值按空白处理，不计为 0。"));
    return legend;
}

FoodBrowser::FoodBrowser(TDM1& dm, Options options, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_options(std::move(options)) {
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("food_tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(190);
    m_tree->setStyleSheet(
        QStringLiteral("QTreeWidget { background: #F7FAFC; }"
                       "QTreeWidget::item { padding: 3px 2px; }"
                       "QTreeWidget::item:selected { background: #CFE8DD; color: black; }"));
    m_grid = new SearchGrid(this);
    m_grid->setObjectName(QStringLiteral("foods"));
    // Default columns come from food_nutr_columns: FOODNAME gets width 260, REMARK gets 110, and
    // every other column gets -1.
    QList<GridColumn> columns = m_options.columns;
    if (columns.isEmpty())
        for (const FieldCaption& c : food_nutr_columns())
            columns.append({c.field, c.caption,
                            c.field == QLatin1String("FOODNAME") ? 260
                            : c.field == QLatin1String("REMARK") ? 110
                                                                 : -1});
    m_grid->set_columns(columns);
    m_grid->set_search_fields(QStringLiteral("FOODID"), QStringLiteral("FOODNAME"), QStringLiteral("SPELL"));
    {
        // The block ends this Sql's lifetime as soon as the facts are read.
        Sql sql = m_dm.sql();
        m_grid->set_food_facts(std::make_shared<const FoodFacts>(read_food_facts(sql)));
    }
    if (m_options.price_marker)
        m_grid->set_marker(QStringLiteral("cu_price"), QStringLiteral("FOODID"), QColor(0xCC, 0xFF, 0xCC));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(m_options.search_hint);
    m_search->setToolTip(m_options.search_hint);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(260);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 800});
    splitter->setChildrenCollapsible(false);

    m_bottom = new QHBoxLayout;
    m_bottom->addWidget(new QLabel(m_options.search_label, this));
    m_bottom->addWidget(m_search);
    m_bottom->addSpacing(12);
    m_bottom->addWidget(food_flag_legend(this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter, 1);
    layout->addLayout(m_bottom);

    // The tree is filled before currentItemChanged is connected, so no current-item change during
    // filling starts a query.
    build_tree();
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { node_changed(item); });
    connect(m_search, &QLineEdit::textChanged, this, &FoodBrowser::search_changed);
}

void FoodBrowser::build_tree() {
    Sql sql = m_dm.sql();
    const QList<FoodNode> roots = food_tree(sql);
    // A std::function is used because the lambda calls itself. Nodes are appended in pre-order, so
    // a parent's index is always lower than its children's. The flat copy drops its children so
    // that m_nodes holds no nested copies.
    std::function<void(const FoodNode&, QTreeWidgetItem*)> add = [&](const FoodNode& node,
                                                                     QTreeWidgetItem* parent) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, node.caption);
        item->setData(0, k_node_role, int(m_nodes.size()));
        FoodNode flat = node;
        flat.children.clear();
        m_nodes.append(flat);
        for (const FoodNode& child : node.children)
            add(child, item);
    };
    for (const FoodNode& root : roots)
        add(root, nullptr);
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QFont bold = m_tree->font();
        bold.setBold(true);
        m_tree->topLevelItem(i)->setFont(0, bold);
        m_tree->topLevelItem(i)->setExpanded(true);
    }
}

void FoodBrowser::node_changed(QTreeWidgetItem* item) {
    // A null current item, as when the tree is emptied, leaves the listing and m_current
    // unchanged.
    if (!item)
        return;
    m_current = item->data(0, k_node_role).toInt();
    Sql sql = m_dm.sql();
    m_grid->load(sql, food_node_query(m_nodes[m_current], m_options.price_marker));
    emit listed();
}

const FoodNode* FoodBrowser::current_node() const {
    // -1 means no node has been selected yet.
    return m_current < 0 ? nullptr : &m_nodes[m_current];
}

void FoodBrowser::select_first_root() {
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void FoodBrowser::select_first_statistics_category() {
    // Uses the first child of top-level item 0. If that item is missing or has no children, it
    // falls back to selecting the first root.
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    if (root && root->childCount() > 0)
        m_tree->setCurrentItem(root->child(0));
    else
        select_first_root();
}

void FoodBrowser::select_first_big_category() {
    // Same as above but with top-level item 1, so a tree with a single root falls back to the
    // first root.
    QTreeWidgetItem* root = m_tree->topLevelItem(1);
    if (root && root->childCount() > 0)
        m_tree->setCurrentItem(root->child(0));
    else
        select_first_root();
}

void FoodBrowser::search_changed(const QString& text) {
    // The search runs over all foods: the first root lists them (once; later keystrokes only filter).
    select_first_root();
    // The filter is applied after the first root is selected, so it acts on that root's rows.
    m_grid->set_search(FoodSearch(text, m_options.trim_search));
    emit searched();
}

} // namespace yb
