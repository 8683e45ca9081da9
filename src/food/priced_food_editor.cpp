/*
 * Builds the "食材成本价计算" dialog for adding or changing one supply_price row. The constructor builds
 * the fields and fills them from the stored row or from the defaults. For a new row, the ".."
 * button runs choose_food, which fills the id and name through the replaceable pick_food. save
 * reads the fields back through draft(), runs check_priced_food, then write_priced_food. It
 * accepts only after a successful write, so a caller of exec() sees Accepted only when a row was
 * stored.
 */
#include "priced_food_editor.h"

#include "buttons.h"
#include "dm.h"
#include "food_pickers.h"
#include "prompt.h"
#include "school_config.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace yb {

namespace {

QLineEdit* make_field(QWidget* parent, const char* name, const QString& pattern) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (!pattern.isEmpty())
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    return e;
}

void make_read_only(QLineEdit* e) {
    e->setReadOnly(true);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #F0F3F6; }"));
}

} // namespace

Tfood_base_cust_form::Tfood_base_cust_form(TDM1& dm, std::optional<QString> foodid, const QString& category,
                                           QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_new(!foodid) {
    setObjectName(QStringLiteral("Tfood_base_cust_form"));
    setWindowTitle(QStringLiteral("食材成本价计算"));
    // pick_food is a public std::function, so another picker can be put in its place before
    // choose_food runs.
    pick_food = [this] {
        return yb::choose_food(m_dm, this, QString(), QString(), QStringLiteral("1"), 100);
    };

    // Prices: digits and one "."; the number: digits.
    const QString price_pattern = QStringLiteral("[0-9]*\\.?[0-9]*");
    // The id accepts digits only. The price pattern accepts "", "12.", ".5" and "12.5", but not a
    // second ".".
    m_foodid = make_field(this, "foodid", QStringLiteral("[0-9]*"));
    m_foodname = make_field(this, "foodname", {});
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("foodcat"));
    m_baseweight = make_field(this, "baseweight", price_pattern);
    m_price = make_field(this, "price", price_pattern);
    m_cu_price = make_field(this, "cu_price", price_pattern);
    // The id, name and reference price are read-only, so the id and name change only through the
    // picker. The picker button is shown only for new rows.
    make_read_only(m_foodid);
    make_read_only(m_foodname);
    make_read_only(m_price);

    auto* pick = new QPushButton(QStringLiteral(".."), this);
    pick->setObjectName(QStringLiteral("pick_food"));
    pick->setFixedWidth(36);
    pick->setVisible(m_new);
    connect(pick, &QPushButton::clicked, this, &Tfood_base_cust_form::choose_food);
    auto* id_row = new QHBoxLayout;
    id_row->addWidget(m_foodid, 1);
    id_row->addWidget(pick);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("编号"), id_row);
    form->addRow(QStringLiteral("名称"), m_foodname);
    form->addRow(QStringLiteral("分类"), m_category);
    form->addRow(QStringLiteral("计价单位(g)"), m_baseweight);
    form->addRow(QStringLiteral("参考价"), m_price);
    form->addRow(QStringLiteral("自定价"), m_cu_price);

    auto* note = new QLabel(QStringLiteral("说明：默认食谱将使用 参考价计算成本， 除非自定价为 0 。\n"
                                           "            默认重量单位为斤(500g),价格单位为元。\n"
                                           "            这里的食品分类是为了方便建立成本估价设置，建议参考\n"
                                           "            国家标准来进行设置。"),
                            this);
    note->setObjectName(QStringLiteral("note"));
    note->setStyleSheet(QStringLiteral("QLabel { color: #5A6B7B; background: #F7FAFC; padding: 8px;"
                                       " border: 1px solid #D6DEE6; }"));

    QHBoxLayout* buttons = button_row(
        {make_button(this, this, QStringLiteral("保存&S"), QStringLiteral("save"),
                     &Tfood_base_cust_form::save),
         make_button(this, this, QStringLiteral("取消&C"), QStringLiteral("cancel"), &QDialog::reject)});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);

    Sql sql = m_dm.sql();
    m_category->addItems(supply_categories(sql));
    PricedFoodDraft d;
    d.foodcat = category;
    // When the row of foodid is gone, the defaults stay, with foodcat set to the given category.
    if (foodid)
        if (const std::optional<PricedFoodDraft> stored = read_priced_food(sql, *foodid))
            d = *stored;
    m_foodid->setText(d.foodid);
    m_foodname->setText(d.foodname);
    m_baseweight->setText(d.baseweight);
    m_price->setText(d.price);
    m_cu_price->setText(d.cu_price);
    // A row's category that the list lacks stays as it is rather than turning into another one.
    if (!d.foodcat.isEmpty() && m_category->findText(d.foodcat) < 0)
        m_category->insertItem(0, d.foodcat);
    m_category->setCurrentIndex(d.foodcat.isEmpty() ? 0 : m_category->findText(d.foodcat));
    resize(520, 380);
}

QLineEdit* Tfood_base_cust_form::field(const QString& name) const {
    // Searches only the five line edits by object name; the combo box and any other name give
    // nullptr.
    for (QLineEdit* e : {m_foodid, m_foodname, m_baseweight, m_price, m_cu_price})
        if (e->objectName() == name)
            return e;
    return nullptr;
}

PricedFoodDraft Tfood_base_cust_form::draft() const {
    // The fields are listed in PricedFoodDraft's member order, since brace initialisation depends
    // on it.
    return {m_foodid->text(),     m_foodname->text(), m_category->currentText(),
            m_baseweight->text(), m_price->text(),    m_cu_price->text()};
}

void Tfood_base_cust_form::choose_food() {
    // Nothing changes when the picker is cancelled.
    if (const std::optional<FoodChoice> food = pick_food()) {
        m_foodid->setText(food->foodid);
        m_foodname->setText(food->foodname);
    }
}

// Any refusal or database error leaves the dialog open with the typed fields intact, so the user
// can correct them and save again.
void Tfood_base_cust_form::save() {
    const PricedFoodDraft d = draft();
    Sql sql = m_dm.sql();
    const QString refused = check_priced_food(sql, d, m_new);
    if (!refused.isEmpty()) {
        prompt().message(refused);
        return;
    }
    QString error;
    if (!write_priced_food(m_dm, d, m_new, &error)) {
        prompt().message(QStringLiteral("错误信息: ") + error);
        return;
    }
    accept();
}

} // namespace yb
