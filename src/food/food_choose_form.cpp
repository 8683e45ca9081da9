/*
 * Runs a modal dialog in which the user picks one food from a FoodBrowser and types its weight.
 * The constructor builds the browser, the chosen-food label, the weight box and the buttons. It
 * then connects the grid's signals so that choose() keeps m_foodid and m_foodname in step with the
 * label. confirm() refuses until there is a food and a weight that parses, and only then stores
 * m_result and accepts. The preset food is located only after the signals are connected, so
 * locating it goes through the same choose() path as a click.
 */
#include "food_choose_form.h"

#include "decimal_text.h"
#include "food_browser.h"
#include "prompt.h"
#include "search_grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace yb {

namespace {
// Every text of the chosen label starts with this prefix, followed by the food name or by nothing.
const QString k_chosen = QStringLiteral("当前食材：");
}

Tfood_choose_form::Tfood_choose_form(TDM1& dm, const QString& foodid, const QString& foodname,
                                     const QString& weight, int unit_mode, QWidget* parent)
    : QDialog(parent)
    , m_foodid(foodid)
    , m_foodname(foodname) {
    setObjectName(QStringLiteral("Tfood_choose_form"));
    setWindowTitle(QStringLiteral("选择基本食材"));

    FoodBrowser::Options options;
    options.price_marker = true;
    options.trim_search = false;
    options.search_label = QStringLiteral("快速选择");
    options.search_hint = QStringLiteral("编码/名称/拼音");
    options.columns = {{QStringLiteral("FOODID"), QStringLiteral("编号"), 80},
                       {QStringLiteral("FOODNAME"), QStringLiteral("名称"), 220},
                       {QStringLiteral("FOODISH"), QStringLiteral("食部(g)"), 70},
                       {QStringLiteral("ENERGY"), QStringLiteral("能量(kCal)"), 90},
                       {QStringLiteral("PROTEIN"), QStringLiteral("蛋白质(g)"), 80},
                       {QStringLiteral("FAT"), QStringLiteral("脂肪(g)"), 70},
                       {QStringLiteral("CARBOHYDRA"), QStringLiteral("碳水化合物(g)"), 110},
                       {QStringLiteral("REMARK"), QStringLiteral("产地"), 90},
                       {QStringLiteral("SPELL"), QStringLiteral("拼音码"), 90}};
    m_browser = new FoodBrowser(dm, options, this);

    m_chosen_label = new QLabel(this);
    m_chosen_label->setObjectName(QStringLiteral("chosen"));
    m_chosen_label->setStyleSheet(QStringLiteral("QLabel { color: #1F5F8B; font-weight: bold; }"));
    m_chosen_label->setMinimumWidth(240);

    static const char* const unit_captions[] = {"重量(克)", "重量(公斤)", "重量(斤)"};
    // Any unit_mode other than 0, 1 or 2 gets the grams caption; for 100 the label is hidden
    // further down anyway.
    m_weight_label =
        new QLabel(QString::fromUtf8(unit_captions[unit_mode >= 0 && unit_mode <= 2 ? unit_mode : 0]), this);
    m_weight = new QComboBox(this);
    m_weight->setObjectName(QStringLiteral("weight"));
    m_weight->setEditable(true);
    m_weight->setInsertPolicy(QComboBox::NoInsert);
    m_weight->addItems({QStringLiteral("0.1"), QStringLiteral("0.2"), QStringLiteral("0.5"),
                        QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10"),
                        QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100"),
                        QStringLiteral("200"), QStringLiteral("500")});
    // Digits and "." only; whether the text is a number is checked on confirming.
    m_weight->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_weight));
    m_weight->setMinimumWidth(100);
    m_weight->setEditText(weight);

    // The label shows the caller's food name only when the passed weight parses and is greater
    // than a default DecimalText. Otherwise only the prefix shows, while m_foodid and m_foodname
    // still hold the passed values, so confirm() would return them.
    const std::optional<DecimalText> given = DecimalText::parse(weight);
    if (given && DecimalText() < *given)
        m_chosen_label->setText(k_chosen + foodname);
    else
        m_chosen_label->setText(k_chosen);
    // For a zero weight, listed() chooses row 0 of every new listing.
    m_first_on_list = given && given->is_zero();
    // This runs after setEditText(weight), so mode 100 always returns the weight "1" whatever the
    // caller passed.
    if (unit_mode == 100) {
        m_weight_label->hide();
        m_weight->hide();
        m_weight->setEditText(QStringLiteral("1"));
    }

    auto* ok = new QPushButton(QStringLiteral("确定(&Y)"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // The default button means Enter also goes through confirm(), which can refuse and keep the
    // dialog open.
    connect(ok, &QPushButton::clicked, this, &Tfood_choose_form::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_chosen_label, 1);
    bottom->addWidget(m_weight_label);
    bottom->addWidget(m_weight);
    bottom->addSpacing(16);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addLayout(bottom);
    resize(1040, 640);

    SearchGrid* grid = m_browser->grid();
    // Only changes made by the user pass through. Moves made by code, such as locate() below, do
    // not, which is why the constructor calls choose() itself after locating.
    connect(grid, &SearchGrid::current_row_changed, this, [this](int row, bool by_user) {
        if (by_user)
            choose(row);
    });
    // Activating a row chooses and confirms in one step; a bad weight still stops it with a
    // message.
    connect(grid, &SearchGrid::row_activated, this, [this](int row) {
        choose(row);
        confirm();
    });
    connect(m_browser, &FoodBrowser::listed, this, &Tfood_choose_form::listed);
    // After a search the current row becomes the choice; with no current row, choose() clears it.
    connect(m_browser, &FoodBrowser::searched, this, [this] { choose(m_browser->grid()->current_row()); });

    if (foodid.isEmpty()) {
        m_browser->select_first_statistics_category();
    } else {
        m_browser->select_first_root();
        // When the preset food is not found, m_foodid keeps the passed number, so confirm() can
        // still return it.
        if (grid->locate(QStringLiteral("FOODID"), foodid)) {
            choose(grid->current_row());
            grid->scrollTo(grid->currentIndex(), QAbstractItemView::PositionAtCenter);
        }
    }
}

// Only for a zero incoming weight and a non-empty list; otherwise a new listing leaves the choice
// as it is.
void Tfood_choose_form::listed() {
    if (m_first_on_list && m_browser->grid()->row_count() > 0)
        choose(0);
}

// An out-of-range row, for example -1 on an empty grid, clears the choice so that confirm()
// refuses.
void Tfood_choose_form::choose(int row) {
    SearchGrid* grid = m_browser->grid();
    if (row < 0 || row >= grid->row_count()) {
        m_foodid.clear();
        m_foodname.clear();
    } else {
        m_foodid = grid->value(QStringLiteral("FOODID"), row).toString();
        m_foodname = grid->value(QStringLiteral("FOODNAME"), row).toString();
    }
    m_chosen_label->setText(k_chosen + m_foodname);
}

// The food is checked before the weight. The validator lets through text such as "1.2.3" or "", so
// DecimalText::parse decides whether the weight is a number.
void Tfood_choose_form::confirm() {
    if (m_foodid.isEmpty()) {
        prompt().message(QStringLiteral("请选择一种食材!"));
        return;
    }
    const QString weight = m_weight->currentText();
    if (!DecimalText::parse(weight)) {
        prompt().message(QStringLiteral("食材重量错误!"));
        return;
    }
    // The weight is stored exactly as typed, not converted to another unit.
    m_result = FoodChoice{m_foodid, m_foodname, weight};
    accept();
}

} // namespace yb
