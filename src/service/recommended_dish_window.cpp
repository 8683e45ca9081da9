/*
 * A dialog for browsing the cached platform dishes and copying one into the school's dish library.
 * A DishPickList over public_food_m_a drives the detail side. Each change of the current dish
 * parses the cached DETIAL into the left table, looks up a local dish of the same name for the
 * right table, and lists the ingredients the food table lacks. import_dish uses the local match
 * found then as the dish to replace, and refresh fetches the cache again before reloading the
 * list.
 */
#include "recommended_dish_window.h"

#include "buttons.h"
#include "dish_pick_list.h"
#include "dm.h"
#include "platform_dishes.h"
#include "prompt.h"
#include "service_client.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace yb {

namespace {

// A read-only two-column table that selects whole rows, with each row as tall as the font plus 10
// pixels.
QTableWidget* ingredient_table(QWidget* parent, const QString& name) {
    auto* t = new QTableWidget(0, 2, parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels({QStringLiteral("食材名称"), QStringLiteral("食材重量(g)")});
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 10);
    // The name column takes the remaining width, while the weight column fits its content.
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    return t;
}

void fill(QTableWidget* t, const QList<PlatformIngredient>& rows) {
    // Setting the row count first also clears the table for an empty list.
    t->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        t->setItem(i, 0, new QTableWidgetItem(rows[i].ffn));
        auto* w = new QTableWidgetItem(rows[i].w);
        // Weights are right-aligned so their digits line up.
        w->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setItem(i, 1, w);
    }
}

// Trailing zeros are cut only after a decimal point: "12.500" gives "12.5" and "30.0" gives "30",
// while "100" stays "100".
QString weight_text(const QVariant& v) {
    QString s = v.toString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

} // namespace

RecommendedDishWindow::RecommendedDishWindow(TDM1& dm, SharingServices services, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_services(std::move(services)) {
    setObjectName(QStringLiteral("RecommendedDishWindow"));
    setWindowTitle(QStringLiteral("推荐餐品库"));
    resize(1280, 700);

    m_list = new DishPickList(QStringLiteral("public_food_m_a"),
                              {{QStringLiteral("BH"), QStringLiteral("编号")},
                               {QStringLiteral("CNAME"), QStringLiteral("餐品名称")},
                               {QStringLiteral("CATNAME"), QStringLiteral("关键词")},
                               {QStringLiteral("PYM"), QStringLiteral("拼音码")}},
                              false, {}, this);
    m_list->setObjectName(QStringLiteral("recommended_dishes"));
    // The keyword chooser is optional; without the service's callback it returns nothing.
    m_list->choose_keywords = [this](const QString& text) -> std::optional<QString> {
        return m_services.choose_keywords ? m_services.choose_keywords(this, text) : std::nullopt;
    };

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("dish_name"));
    QFont big = m_name->font();
    // The dish name is shown bold at 1.3 times the default point size.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    m_name->setFont(big);
    m_left = ingredient_table(this, QStringLiteral("platform_ingredients"));
    m_right = ingredient_table(this, QStringLiteral("local_ingredients"));
    m_maker = new QLabel(QStringLiteral("推荐餐品"), this);
    m_local_state = new QLabel(QStringLiteral("本地无此餐品"), this);
    m_local_state->setObjectName(QStringLiteral("local_state"));
    m_missing = new QLabel(this);
    m_missing->setObjectName(QStringLiteral("missing_foods"));
    m_missing->setWordWrap(true);
    m_missing->setStyleSheet(QStringLiteral("color: #b35c00;"));

    auto* left_box = new QGroupBox(this);
    auto* left_layout = new QVBoxLayout(left_box);
    left_layout->addWidget(m_maker);
    left_layout->addWidget(m_left);
    auto* right_box = new QGroupBox(this);
    auto* right_layout = new QVBoxLayout(right_box);
    right_layout->addWidget(m_local_state);
    right_layout->addWidget(m_right);
    auto* lists = new QHBoxLayout;
    lists->addWidget(left_box);
    lists->addWidget(right_box);

    auto* detail = new QVBoxLayout;
    detail->addWidget(m_name);
    detail->addLayout(lists, 1);
    detail->addWidget(m_missing);
    detail->addWidget(make_button(this, this, QStringLiteral("引入到我的餐品库"), QStringLiteral("import"),
                                  &RecommendedDishWindow::import_dish));

    auto* body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addLayout(detail, 1);

    auto* refresh = make_button(this, this, QStringLiteral("更新推荐&R"), QStringLiteral("refresh"),
                                &RecommendedDishWindow::refresh);
    // Close accepts the dialog; it does not reject it.
    auto* close = make_button(this, QStringLiteral("关闭&C"), QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    // The note is added only when make_standalone_note returns a label.
    if (QLabel* note = make_standalone_note(m_services, this))
        layout->addWidget(note);
    layout->addLayout(body, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refresh);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_list, &DishPickList::filter_changed, this, &RecommendedDishWindow::reload);
    connect(m_list, &DishPickList::current_dish_changed, this, &RecommendedDishWindow::dish_changed);
    // The list is filled once at construction, and after that on each filter change.
    reload();
}

void RecommendedDishWindow::reload() {
    // The load result is discarded.
    Sql sql = m_dm.sql();
    (void)m_list->load(sql);
}

void RecommendedDishWindow::dish_changed(int row) {
    // The state is reset first so that import_dish never replaces the local match of a dish shown
    // earlier.
    m_local_bh.reset();
    m_right->setRowCount(0);
    m_local_state->setText(QStringLiteral("本地无此餐品"));
    m_missing->clear();
    // A negative row means there is no current dish, so the whole detail side is cleared.
    if (row < 0) {
        m_name->clear();
        m_left->setRowCount(0);
        return;
    }
    const QString name = m_list->text(row, QStringLiteral("CNAME"));
    m_name->setText(name);
    // Parsed without the ok flag, so an unreadable DETIAL shows an empty table here.
    const QList<PlatformIngredient> ingredients = parse_ingredients(m_list->detial(row));
    fill(m_left, ingredients);

    Sql sql = m_dm.sql();
    // The local dish of that name, also when it has no ingredients yet: it is the one replaced.
    m_local_bh = local_dish_named(sql, name);
    if (m_local_bh) {
        m_local_state->setText(QStringLiteral("本地存在同名称餐品"));
        // Local ingredients are ordered by food number; their fbh stays empty because the table
        // shows only names and weights.
        QSqlQuery q = sql.query(QStringLiteral("select FFN, W from food_m_b where BH=:A order by fbh"),
                                {{QStringLiteral("A"), *m_local_bh}});
        QList<PlatformIngredient> local;
        // sql.ok() is checked on each step, so a database error stops the listing.
        while (sql.ok() && q.next())
            local.append({QString(), q.value(0).toString(), weight_text(q.value(1))});
        fill(m_right, local);
    }
    // The warning lists the platform ingredients whose food numbers the school's food table lacks.
    const QStringList missing = foods_not_in_table(sql, ingredients);
    QStringList names;
    for (const PlatformIngredient& i : ingredients)
        if (missing.contains(i.fbh))
            names << i.ffn;
    if (!names.isEmpty())
        m_missing->setText(QStringLiteral("本校食物成分表中没有这些食材, 引入后不计入营养素合计: ") +
                           names.join(QStringLiteral("、")));
}

void RecommendedDishWindow::import_dish() {
    const int row = m_list->current_row();
    if (row < 0) {
        prompt().message(QStringLiteral("请选择一个餐品"));
        return;
    }
    // A confirmation is asked only when a dish of the same name exists locally; declining cancels
    // the import.
    if (m_local_bh && !prompt().yes_no(QStringLiteral("确定引入此餐品吗，本地的将被替换 ?")))
        return;
    Sql sql = m_dm.sql();
    // The dish is read again from the cache by number, so the import uses the stored DETIAL;
    // nothing comes back when the cache no longer holds that number.
    const std::optional<PlatformDish> dish = read_platform_dish(sql, m_list->bh(row));
    if (!dish) {
        prompt().message(QStringLiteral("出现错误:  ") +
                         (sql.ok() ? QStringLiteral("平台餐品已不在本地缓存中") : sql.error()));
        return;
    }
    const DishImport r = import_platform_dish(m_dm, *dish, m_local_bh);
    prompt().message(r.message);
    // The list of missing foods follows as a second message, and only after a successful import.
    if (r.ok && !r.missing.isEmpty())
        prompt().message(QStringLiteral("以下食材不在本校食物成分表中, 不计入营养素合计: ") +
                         r.missing.join(QStringLiteral("、")));
    // The detail is shown again, so m_local_bh now finds the imported dish and a second import
    // would replace it.
    dish_changed(m_list->current_row());
}

void RecommendedDishWindow::refresh() {
    // Checked here so the user gets the message without the fetch and the busy cursor.
    if (!m_services.service || !m_services.service->configured()) {
        prompt().message(needs_service_message());
        return;
    }
    Sql sql = m_dm.sql();
    {
        // The busy cursor covers only the fetch; the outcome is discarded and its error text is
        // not shown.
        BusyCursor busy;
        (void)refresh_platform_dishes(sql, *m_services.service, ServiceIdentity::from(m_dm));
    }
    // The list is reloaded even after a failure and shows the cache as it now stands.
    reload();
}

} // namespace yb
