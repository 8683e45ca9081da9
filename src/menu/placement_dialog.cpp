/*
 * Runs the placement dialog TForm2: a name field and a read-only three-column ingredient table,
 * filled only through buttons that call the injected pickers and prompts. A PlacementDraft member
 * tracks whether the placement changed and whether the dish should be saved to the library.
 * draft() joins those flags with the name and rows as they stand when it is called. Opening an
 * existing placement loads its ingredients, and picking a library dish replaces the name and rows
 * and drops the kept number. confirm validates, may save to the library and accepts; the caller
 * writes the placement itself.
 */
#include "placement_dialog.h"

#include "decimal_text.h"
#include "dish_library.h"
#include "dm.h"
#include "prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace yb {

namespace {
// This message is shown both for an empty table and for a delete with no row selected.
const QString k_need_ingredients = QStringLiteral("请增加一个或者多个食材成分!");
}

TForm2::TForm2(TDM1& dm, const MenuServices& services, const PlacementTarget& target, int current_bh,
               const QString& name, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_services(services)
    , m_target(target) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("食物及原材料构成"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("ingredients"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("重量 (g)")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place, so every weight change goes through change_weight and its
    // check.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->setColumnWidth(0, 90);
    m_table->setColumnWidth(2, 90);

    // Creates a button owned by the dialog, connects clicked to the given member slot and returns
    // the button for layout.
    auto button = [this](const QString& caption, const char* object, void (TForm2::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(object));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("食物名称"), this));
    top->addWidget(m_name, 1);
    top->addWidget(button(QStringLiteral("餐品库(&L)"), "library", &TForm2::pick_from_library));
    auto* side = new QVBoxLayout;
    side->addWidget(button(QStringLiteral("增加食材(&A)"), "add", &TForm2::add_ingredient));
    side->addWidget(button(QStringLiteral("删除食材(&D)"), "delete", &TForm2::delete_ingredient));
    side->addWidget(button(QStringLiteral("变更重量(&C)"), "weight", &TForm2::change_weight));
    side->addStretch(1);
    auto* ok = button(QStringLiteral("确定(&Y)"), "ok", &TForm2::confirm);
    ok->setDefault(true);
    side->addWidget(ok);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_table, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    resize(560, 400);

    // Any negative current_bh means a new placement: no kept number, an empty name and an empty
    // table.
    m_draft.is_change = current_bh >= 0;
    m_draft.current_bh = current_bh;
    if (m_draft.is_change) {
        m_draft.kept_bh = current_bh;
        // Remembered so that a typed name counts as a change only if it differs from the loaded
        // one.
        m_loaded_name = name;
        m_name->setText(name);
        Sql sql = m_dm.sql();
        set_ingredients(placement_ingredients(sql, m_target.sid, current_bh));
    }
    // textEdited fires for typing but not for setText, so loading a name here or from the library
    // does not mark the draft changed. Typing the original name back does not clear flags that
    // were already set.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != m_loaded_name)
            m_draft.changed = m_draft.save_to_library = true;
    });
}

// Clears the table before appending, so the list fully replaces the previous rows.
void TForm2::set_ingredients(const QList<Ingredient>& list) {
    m_table->setRowCount(0);
    for (const Ingredient& i : list)
        append(i);
}

void TForm2::append(const Ingredient& i) {
    const int r = m_table->rowCount();
    m_table->insertRow(r);
    m_table->setItem(r, 0, new QTableWidgetItem(i.fbh));
    m_table->setItem(r, 1, new QTableWidgetItem(i.ffn));
    auto* w = new QTableWidgetItem(i.w);
    w->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_table->setItem(r, 2, w);
}

// Reads each row's three cells as text; append creates all three items for every row.
QList<Ingredient> TForm2::ingredients() const {
    QList<Ingredient> out;
    for (int r = 0; r < m_table->rowCount(); ++r)
        out.append({m_table->item(r, 0)->text(), m_table->item(r, 1)->text(), m_table->item(r, 2)->text()});
    return out;
}

// The flags come from m_draft, while the name and ingredients are taken from the widgets at the
// moment of the call.
PlacementDraft TForm2::draft() const {
    PlacementDraft d = m_draft;
    d.name = m_name->text();
    d.ingredients = ingredients();
    return d;
}

void TForm2::pick_from_library() {
    // Without a pick_dish service the user only sees a notice and nothing changes.
    if (!m_services.pick_dish) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    const std::optional<DishChoice> dish = m_services.pick_dish(this);
    if (!dish)
        return;
    m_draft.kept_bh.reset(); // a dish of the library gets a new placement number
    m_name->setText(dish->name);
    m_loaded_name = dish->name;
    Sql sql = m_dm.sql();
    set_ingredients(dish_ingredients(sql, dish->bh));
    // A library dish counts as a change but is not saved back to the library it came from. Later
    // edits set save_to_library again.
    m_draft.changed = true;
    m_draft.save_to_library = false;
}

void TForm2::add_ingredient() {
    if (!m_services.pick_food) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    const std::optional<FoodChoice> f =
        m_services.pick_food(this, QString(), QString(), QStringLiteral("1"), 0);
    if (!f)
        return;
    for (int r = 0; r < m_table->rowCount(); ++r)
        if (m_table->item(r, 0)->text() == f->foodid) {
            // One row per food: the write keeps one weight per food, so a second row would be lost.
            prompt().message(duplicate_food_message(f->foodname, QStringLiteral("变更重量")));
            m_table->selectRow(r);
            return;
        }
    // The picker's weight is stored unchecked; weight_value turns a non-number into 0 when it is
    // written.
    append({f->foodid, f->foodname, f->weight});
    m_draft.changed = m_draft.save_to_library = true;
}

void TForm2::delete_ingredient() {
    const int r = m_table->currentRow();
    if (r < 0) {
        prompt().message(k_need_ingredients);
        return;
    }
    if (!prompt().ok_cancel(QStringLiteral("确认删除当前的记录"), QStringLiteral("确认删除当前的记录")))
        return;
    // For a placement that keeps its number, the ingredient row is deleted in the database at
    // once, before OK. For a new placement or a picked library dish, the row only leaves the
    // table. If the delete fails, the row stays in the table.
    if (m_draft.is_change && m_draft.kept_bh) {
        Sql sql = m_dm.sql();
        if (!delete_placement_ingredient(sql, m_target.sid, *m_draft.kept_bh, m_table->item(r, 0)->text())) {
            prompt().message(QStringLiteral("错误信息:") + sql.error());
            return;
        }
    }
    m_table->removeRow(r);
    m_draft.changed = true;
}

void TForm2::change_weight() {
    if (m_table->rowCount() == 0) {
        prompt().message(k_need_ingredients);
        return;
    }
    const int r = m_table->currentRow();
    if (r < 0) {
        prompt().message(QStringLiteral("请选择食材"));
        return;
    }
    const QString old = m_table->item(r, 2)->text();
    const std::optional<QString> typed = prompt().input(
        QStringLiteral("食材重量变更"),
        QStringLiteral("请输入新的重量(g), 原有重量为  ") + old + QStringLiteral("  (g)"), old);
    if (!typed)
        return;
    const auto value = DecimalText::parse(*typed);
    // Rejects text that does not parse and any value that is not greater than a
    // default-constructed DecimalText.
    if (!value || !(DecimalText() < *value)) {
        prompt().message(QStringLiteral("输入的重量有误,应为一个正的数值"));
        return;
    }
    // The table stores the normalised shortest form, not the text as typed.
    m_table->item(r, 2)->setText(value->shortest());
    m_draft.changed = m_draft.save_to_library = true;
}

void TForm2::confirm() {
    // The emptiness check does not trim, so a name made only of spaces passes.
    if (m_name->text().isEmpty()) {
        prompt().message(QStringLiteral("请输入或者选择一个食物库的食物名称!"));
        return;
    }
    if (m_table->rowCount() == 0) {
        prompt().message(k_need_ingredients);
        return;
    }
    // The library save uses the table's current rows. Saved, Declined and even Failed all end in
    // accept(), so the placement is still written. A failure only shows its message first.
    if (m_draft.save_to_library) {
        QString error;
        const LibrarySave saved = save_dish_to_library(
            m_dm, m_name->text(), ingredients(),
            [] {
                return prompt().yes_no(
                    QStringLiteral("食物库 存在同名的食物名称 , 是否替换原有食物材料清单?"),
                    QStringLiteral("提示"));
            },
            &error);
        if (saved == LibrarySave::Failed)
            prompt().message(error);
    }
    accept();
}

} // namespace yb
