/*
 * Builds the dish library dialog: a filtered dish grid on the left and, on the right, the current
 * dish's ingredients with a nutrition summary. In Management mode the add, modify and delete
 * buttons for dishes and ingredients are shown, and OK/Cancel are hidden. In the other mode a dish
 * is chosen by OK or by activating a row, which stores its number and name in m_result. Edits to
 * the search fields reload the dish list, and a change of current dish reloads the ingredients and
 * the summary. The header editor, food picker and keyword chooser are public function members that
 * open modal dialogs by default.
 */
#include "dish_library_window.h"

#include "dish_header_dialog.h"
#include "dish_library.h"
#include "dish_summary.h"
#include "dm.h"
#include "food_pickers.h"
#include "keyword_chooser.h"
#include "missing_values.h"
#include "prompt.h"
#include "record_grid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace yb {

namespace {
// Shown by every action that needs a selected dish or ingredient.
const QString k_pick_record = QStringLiteral("请选择一条记录");
const QString k_delete_title = QStringLiteral("确认删除当前的记录");
} // namespace

Tfood_one_mat::Tfood_one_mat(TDM1& dm, Mode mode, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_mode(mode) {
    setObjectName(QStringLiteral("Tfood_one_mat"));
    setWindowTitle(QStringLiteral("食物模板"));
    // Returns the saved dish number, or nothing when the editor was cancelled or failed to save.
    edit_header = [this](std::optional<int> bh) {
        Tfood_m_forma editor(m_dm, bh, this);
        editor.exec();
        return editor.saved_bh();
    };
    pick_food = [this](const QString& foodid, const QString& foodname, const QString& weight) {
        return choose_food(m_dm, this, foodid, foodname, weight, 0);
    };
    // The same default chooser as the header editor's, here applied to the one-line keyword field.
    choose_keywords = [this](const QString& text) {
        TEATCAT chooser(m_dm, text, this);
        return chooser.exec() == QDialog::Accepted ? chooser.result() : std::nullopt;
    };

    // Search row: keywords and text.
    m_keywords = new QLineEdit(this);
    m_keywords->setObjectName(QStringLiteral("keywords"));
    auto* pick = new QPushButton(QStringLiteral("...."), this);
    pick->setObjectName(QStringLiteral("pick_keywords"));
    pick->setFixedWidth(40);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("可用名称/ 关键词/拼音选择"));
    m_search->setToolTip(m_search->placeholderText());
    m_search->setClearButtonEnabled(true);
    auto* search_row = new QHBoxLayout;
    search_row->addWidget(new QLabel(QStringLiteral(" 分类"), this));
    search_row->addWidget(m_keywords, 1);
    search_row->addWidget(pick);
    search_row->addSpacing(12);
    search_row->addWidget(new QLabel(QStringLiteral("选择"), this));
    search_row->addWidget(m_search, 1);

    m_dishes = new RecordGrid(this);
    m_dishes->setObjectName(QStringLiteral("dishes"));
    m_dishes->set_columns({{QStringLiteral("BH"), QStringLiteral("编号"), 70},
                           {QStringLiteral("Cname"), QStringLiteral("名称"), 200},
                           {QStringLiteral("catname"), QStringLiteral("关键词"), 180},
                           {QStringLiteral("PYM"), QStringLiteral("拼音码"), 110}});
    m_dishes->horizontalHeader()->setStretchLastSection(true);
    m_ingredients = new RecordGrid(this);
    m_ingredients->horizontalHeader()->setStretchLastSection(true);
    m_ingredients->setObjectName(QStringLiteral("ingredients"));
    m_ingredients->set_columns({{QStringLiteral("FBH"), QStringLiteral("编码"), 80},
                                {QStringLiteral("FFN"), QStringLiteral("名称"), 180},
                                {QStringLiteral("W"), QStringLiteral("重量(g)"), 80}});

    // Makes a named button connected to a member slot; used for every action button except Cancel
    // and Close.
    auto button = [this](const QString& caption, const char* object, void (Tfood_one_mat::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(object));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    const bool manage = mode == Mode::Management;
    auto* dish_buttons = new QHBoxLayout;
    for (QPushButton* b : {button(QStringLiteral("增加(&A)"), "add_dish", &Tfood_one_mat::add_dish),
                           button(QStringLiteral("修改(&E)"), "modify_dish", &Tfood_one_mat::modify_dish),
                           button(QStringLiteral("删除(&D)"), "delete_dish", &Tfood_one_mat::delete_dish)}) {
        // The editing buttons exist in both modes but are visible only in Management mode.
        b->setVisible(manage);
        dish_buttons->addWidget(b);
    }
    dish_buttons->addStretch(1);
    auto* ingredient_buttons = new QHBoxLayout;
    for (QPushButton* b :
         {button(QStringLiteral("增加(&Z)"), "add_ingredient", &Tfood_one_mat::add_ingredient),
          button(QStringLiteral("修改(&X)"), "modify_ingredient", &Tfood_one_mat::modify_ingredient),
          button(QStringLiteral("删除(&S)"), "delete_ingredient", &Tfood_one_mat::delete_ingredient)}) {
        b->setVisible(manage);
        ingredient_buttons->addWidget(b);
    }
    ingredient_buttons->addStretch(1);

    // The summary: caption, amount and, where there is one, its energy.
    auto* summary_box = new QGroupBox(QStringLiteral("营养成分(每份)"), this);
    auto* summary = new QGridLayout(summary_box);
    summary->setHorizontalSpacing(14);
    struct Line {
        const char* caption;
        const char* amount;
        const char* energy;
    };
    // Each line holds a caption, an amount label and an optional energy label. A nullptr leaves
    // that grid cell empty, so weight and energy have no second figure.
    static constexpr Line lines[] = {
        {"重量", "weight", nullptr},           {"能量", "energy", nullptr},
        {"蛋白质", "protein", "protein_kcal"}, {"其中优质蛋白质", "animal_protein", "animal_protein_kcal"},
        {"脂肪", "fat", "fat_kcal"},           {"碳水化合物", "carbohydrate", "carbohydrate_kcal"}};
    int r = 0;
    for (const Line& l : lines) {
        summary->addWidget(new QLabel(QString::fromUtf8(l.caption), summary_box), r, 0);
        for (int c = 1; c <= 2; ++c) {
            const char* name = c == 1 ? l.amount : l.energy;
            if (!name)
                continue;
            auto* value = new QLabel(summary_box);
            value->setObjectName(QLatin1String(name));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setMinimumWidth(110);
            value->setStyleSheet(QStringLiteral("QLabel { color: #1F5F8B; }"));
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            summary->addWidget(value, r, c);
            // m_summary maps each object name to its label; refresh_summary and summary_text look
            // labels up by these names.
            m_summary.insert(QLatin1String(name), value);
        }
        ++r;
    }
    // Column 3 takes the spare width, so the figures stay next to their captions.
    summary->setColumnStretch(3, 1);

    m_current = new QLabel(this);
    m_current->setObjectName(QStringLiteral("current"));
    m_current->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #1F5F8B; }"));

    auto* left = new QWidget(this);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(0, 0, 0, 0);
    left_layout->addWidget(m_dishes, 1);
    left_layout->addLayout(dish_buttons);
    auto* right = new QWidget(this);
    auto* right_layout = new QVBoxLayout(right);
    right_layout->setContentsMargins(0, 0, 0, 0);
    auto* current_row = new QHBoxLayout;
    current_row->addWidget(new QLabel(QStringLiteral("当前食物"), this));
    current_row->addWidget(m_current, 1);
    right_layout->addLayout(current_row);
    right_layout->addWidget(new QLabel(QStringLiteral("成分表"), this));
    right_layout->addWidget(m_ingredients, 1);
    right_layout->addLayout(ingredient_buttons);
    right_layout->addWidget(summary_box);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setChildrenCollapsible(false);
    // Initial widths are 600 and 420, and neither side can be collapsed to nothing.
    splitter->setSizes({600, 420});

    auto* ok = button(QStringLiteral("确认(&Y)"), "ok", &Tfood_one_mat::confirm);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // OK and Cancel serve only for choosing; Close is visible in both modes.
    ok->setVisible(!manage);
    cancel->setVisible(!manage);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search_row);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
    resize(1080, 660);

    // An edit in either field re-runs filter, which reloads the whole dish list.
    connect(m_keywords, &QLineEdit::textChanged, this, &Tfood_one_mat::filter);
    connect(m_search, &QLineEdit::textChanged, this, &Tfood_one_mat::filter);
    connect(pick, &QPushButton::clicked, this, &Tfood_one_mat::pick_keywords);
    connect(m_dishes, &RecordGrid::current_row_changed, this, &Tfood_one_mat::dish_changed);
    // Activating a row chooses the dish only in choosing mode.
    if (!manage)
        connect(m_dishes, &RecordGrid::row_activated, this, &Tfood_one_mat::confirm);

    // Loads the dish list once at construction; the filter signals fire only on later edits.
    filter();
}

QString Tfood_one_mat::summary_text(const QString& name) const {
    QLabel* l = m_summary.value(name);
    // Empty for a name that has no label.
    return l ? l->text() : QString();
}

// Rebuilds the dish list query from both fields each time it is called.
void Tfood_one_mat::filter() {
    Sql sql = m_dm.sql();
    (void)m_dishes->load(sql, dish_list_query(m_keywords->text(), m_search->text())); // logged
}

// Searches the loaded rows linearly by BH. It returns false, and leaves the selection as it was,
// when the filtered list does not contain the dish.
bool Tfood_one_mat::select_dish(int bh) {
    for (int r = 0; r < m_dishes->row_count(); ++r)
        if (m_dishes->value(QStringLiteral("BH"), r).toInt() == bh) {
            m_dishes->select_row(r);
            return true;
        }
    return false;
}

void Tfood_one_mat::dish_changed() {
    Sql sql = m_dm.sql();
    // With no current dish, the ingredients are queried for BH -1 and the current-dish label is
    // cleared.
    if (m_dishes->current_row() < 0) {
        (void)m_ingredients->load(sql, dish_ingredient_query(-1)); // logged
        m_current->clear();
    } else {
        (void)m_ingredients->load(sql, dish_ingredient_query(m_dishes->value(QStringLiteral("BH")).toInt()));
        m_current->setText(m_dishes->value(QStringLiteral("CNAME")).toString());
    }
    refresh_summary();
}

void Tfood_one_mat::refresh_summary() {
    Sql sql = m_dm.sql();
    // bh is -1 without a current dish; a summary that cannot be computed falls back to a default
    // DishSummary.
    const int bh = m_dishes->current_row() < 0 ? -1 : m_dishes->value(QStringLiteral("BH")).toInt();
    const DishSummary summary = compute_dish_summary(sql, bh).value_or(DishSummary{});
    const DishSummaryText t = dish_summary_text(summary);
    const std::pair<const char*, QString> values[] = {{"weight", t.weight},
                                                      {"energy", t.energy},
                                                      {"protein", t.protein},
                                                      {"protein_kcal", t.protein_kcal},
                                                      {"animal_protein", t.animal_protein},
                                                      {"animal_protein_kcal", t.animal_protein_kcal},
                                                      {"fat", t.fat},
                                                      {"fat_kcal", t.fat_kcal},
                                                      {"carbohydrate", t.carbohydrate},
                                                      {"carbohydrate_kcal", t.carbohydrate_kcal}};
    // Figures summed over foods that lack the value carry "*" and say how many foods lack it.
    const DishSummary::Missing& m = summary.missing;
    // Each energy label shares the missing count of its amount; for example, protein_kcal uses
    // m.protein. Weight is absent from this table, so value() gives it 0.
    const QHash<QString, int> missing{{QStringLiteral("energy"), m.energy},
                                      {QStringLiteral("protein"), m.protein},
                                      {QStringLiteral("protein_kcal"), m.protein},
                                      {QStringLiteral("animal_protein"), m.animal_protein},
                                      {QStringLiteral("animal_protein_kcal"), m.animal_protein},
                                      {QStringLiteral("fat"), m.fat},
                                      {QStringLiteral("fat_kcal"), m.fat},
                                      {QStringLiteral("carbohydrate"), m.carbohydrate},
                                      {QStringLiteral("carbohydrate_kcal"), m.carbohydrate}};
    for (const auto& [name, text] : values) {
        // Every name in values has a label, made in the constructor from the lines table.
        QLabel* label = m_summary.value(QLatin1String(name));
        const int foods = missing.value(QLatin1String(name));
        label->setText(text + missing_mark(foods));
        label->setToolTip(missing_tip(foods));
    }
}

bool Tfood_one_mat::has_dish() {
    if (m_dishes->current_row() >= 0)
        return true;
    // Shows the message itself, so callers simply return on false.
    prompt().message(k_pick_record);
    return false;
}

void Tfood_one_mat::pick_keywords() {
    if (const std::optional<QString> text = choose_keywords(m_keywords->text()))
        m_keywords->setText(*text);
}

void Tfood_one_mat::add_dish() {
    const std::optional<int> bh = edit_header(std::nullopt);
    if (!bh)
        return;
    // Reloads with the current filter and then selects the new dish; the dish stays unselected if
    // the filter hides it.
    filter();
    select_dish(*bh);
}

void Tfood_one_mat::modify_dish() {
    if (!has_dish())
        return;
    const int bh = m_dishes->value(QStringLiteral("BH")).toInt();
    // The editor receives the dish number, so it loads and updates that dish.
    if (!edit_header(bh))
        return;
    filter();
    select_dish(bh);
}

void Tfood_one_mat::delete_dish() {
    if (!has_dish())
        return;
    if (!prompt().ok_cancel(QStringLiteral("确认删除 [") +
                                m_dishes->value(QStringLiteral("Cname")).toString() + QStringLiteral("]"),
                            k_delete_title))
        return;
    Sql sql = m_dm.sql();
    QString error;
    // On failure the message is shown, but the list is reloaded either way.
    if (!yb::delete_dish(sql, m_dishes->value(QStringLiteral("BH")).toInt(), &error))
        prompt().message(QStringLiteral("错误信息: ") + error);
    (void)m_dishes->reload(sql); // logged
}

void Tfood_one_mat::add_ingredient() {
    if (!has_dish())
        return;
    // A new ingredient starts with no food and a weight of "1".
    const std::optional<FoodChoice> food = pick_food(QString(), QString(), QStringLiteral("1"));
    if (!food)
        return;
    Sql sql = m_dm.sql();
    const int bh = m_dishes->value(QStringLiteral("BH")).toInt();
    // A food appears once per dish, so a duplicate is refused before inserting, and the message
    // points to the modify button.
    if (dish_has_food(sql, bh, food->foodid)) {
        prompt().message(duplicate_food_message(food->foodname, QStringLiteral("修改")));
        return;
    }
    if (!add_dish_ingredient(sql, bh, *food))
        prompt().message(QStringLiteral("错误信息: ") + sql.error());
    // The last row is selected only when the reload succeeds.
    if (m_ingredients->reload(sql))
        m_ingredients->select_row(m_ingredients->row_count() - 1);
    refresh_summary();
}

void Tfood_one_mat::modify_ingredient() {
    if (m_ingredients->current_row() < 0) {
        prompt().message(k_pick_record);
        return;
    }
    // The old food number is kept to find the row, since the picker may return a different food.
    const QString fbh = m_ingredients->value(QStringLiteral("FBH")).toString();
    const std::optional<FoodChoice> food =
        pick_food(fbh, m_ingredients->value(QStringLiteral("FFN")).toString(),
                  display_number(m_ingredients->value(QStringLiteral("W"))));
    if (!food)
        return;
    Sql sql = m_dm.sql();
    const int bh = m_dishes->value(QStringLiteral("BH")).toInt();
    // The duplicate check applies only when the food changes; keeping the food and changing its
    // weight passes.
    if (food->foodid != fbh && dish_has_food(sql, bh, food->foodid)) {
        prompt().message(duplicate_food_message(food->foodname, QStringLiteral("修改")));
        return;
    }
    if (!change_dish_ingredient(sql, bh, fbh, *food))
        prompt().message(QStringLiteral("错误信息: ") + sql.error());
    (void)m_ingredients->reload(sql); // logged
    // The summary is recomputed after every ingredient change, whether or not the change
    // succeeded.
    refresh_summary();
}

void Tfood_one_mat::delete_ingredient() {
    if (m_ingredients->current_row() < 0) {
        prompt().message(k_pick_record);
        return;
    }
    if (!prompt().ok_cancel(QStringLiteral("确认删除 [") +
                                m_ingredients->value(QStringLiteral("FFN")).toString() + QStringLiteral("]"),
                            k_delete_title))
        return;
    Sql sql = m_dm.sql();
    // The ingredient is found by the current dish's BH and the current ingredient's FBH.
    if (!delete_dish_ingredient(sql, m_dishes->value(QStringLiteral("BH")).toInt(),
                                m_ingredients->value(QStringLiteral("FBH")).toString()))
        prompt().message(QStringLiteral("错误信息: ") + sql.error());
    (void)m_ingredients->reload(sql); // logged
    refresh_summary();
}

void Tfood_one_mat::confirm() {
    if (m_dishes->current_row() < 0) {
        prompt().message(k_pick_record);
        return;
    }
    // The choice is the current dish's number and name; accept then ends the dialog with Accepted.
    m_result = DishChoice{m_dishes->value(QStringLiteral("BH")).toInt(),
                          m_dishes->value(QStringLiteral("CNAME")).toString()};
    accept();
}

} // namespace yb
