/*
 * Runs a dialog showing the dish keywords on a fixed grid of k_boxes check boxes. show_keywords()
 * reloads the list from the database and ticks the keywords found in the incoming text. The
 * right-click menu adds or deletes a keyword in the database and then reloads. confirm() joins the
 * texts of the visible ticked boxes.
 */
#include "keyword_chooser.h"

#include "buttons.h"
#include "dish_library.h"
#include "dm.h"
#include "prompt.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace yb {

TEATCAT::TEATCAT(TDM1& dm, const QString& text, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_text(text) {
    setObjectName(QStringLiteral("TEATCAT"));
    setWindowTitle(QStringLiteral("餐品分类"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("keywords"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setStyleSheet(QStringLiteral("QFrame#keywords { background: #F7FAFC; }"));
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(4);
    // Box i goes to row i % 16 and column i / 16. For example, i = 16 is row 0 of column 1, and 48
    // boxes fill three columns of 16.
    for (int i = 0; i < k_boxes; ++i) {
        auto* box = new QCheckBox(panel);
        box->setObjectName(QStringLiteral("keyword%1").arg(i + 1));
        box->setMinimumWidth(150);
        // Hidden boxes keep their place: the three columns keep their shape however few keywords there are.
        QSizePolicy policy = box->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        box->setSizePolicy(policy);
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        box->setToolTip(QStringLiteral("右键：增加关键词 / 删除关键词"));
        // The box index is captured so that the menu knows which keyword to delete.
        connect(box, &QWidget::customContextMenuRequested, this,
                [this, box, i](const QPoint& p) { context_menu(i, box->mapToGlobal(p)); });
        grid->addWidget(box, i % 16, i / 16);
        m_boxes.append(box);
    }
    // Also on the panel itself, so that a first keyword can be added to an empty list.
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    panel->setToolTip(QStringLiteral("右键：增加关键词 / 删除关键词"));
    // The index -1 marks the panel, which disables the delete entry.
    connect(panel, &QWidget::customContextMenuRequested, this,
            [this, panel](const QPoint& p) { context_menu(-1, panel->mapToGlobal(p)); });

    QHBoxLayout* buttons = button_row(
        {make_button(this, this, QStringLiteral("确定&Y"), QStringLiteral("ok"), &TEATCAT::confirm),
         make_button(this, this, QStringLiteral("取消&C"), QStringLiteral("cancel"), &QDialog::reject)});
    // How to add keywords: the right-click menu cannot be seen.
    auto* hint =
        new QLabel(QStringLiteral("提示：在关键词上（或空白处）点击鼠标右键，可以增加或删除关键词"), this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setStyleSheet(QStringLiteral("QLabel { color: #55677A; }"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    show_keywords();
}

void TEATCAT::show_keywords() {
    // Keywords beyond the k_boxes-th are not shown.
    Sql sql = m_dm.sql();
    const QStringList keywords = list_dish_keywords(sql);
    const QStringList ticked = dish_keywords(m_text);
    for (int i = 0; i < k_boxes; ++i) {
        QCheckBox* box = m_boxes[i];
        // Boxes past the last keyword are cleared, unticked and hidden, and confirm() skips hidden
        // boxes.
        const bool used = i < keywords.size();
        box->setText(used ? keywords[i] : QString());
        box->setChecked(used && ticked.contains(keywords[i]));
        box->setVisible(used);
    }
}

void TEATCAT::context_menu(int index, const QPoint& global) {
    QMenu menu(this);
    QAction* add = menu.addAction(QStringLiteral("增加关键词"));
    QAction* remove = menu.addAction(QStringLiteral("删除关键词"));
    remove->setEnabled(index >= 0);
    QAction* chosen = menu.exec(global);
    // A menu closed without a choice returns null, and nothing happens.
    if (chosen == add)
        add_keyword();
    else if (chosen == remove)
        delete_keyword(index);
}

void TEATCAT::add_keyword() {
    const std::optional<QString> text = prompt().input(
        QStringLiteral("餐品分类"), QStringLiteral("请输入一个餐品分类的关键词，不要与现有的重复"));
    // A blank keyword would only add an empty box.
    if (!text || text->trimmed().isEmpty())
        return;
    Sql sql = m_dm.sql();
    // The text is stored as typed; only a blank one is refused. Success or failure, the boxes are
    // reloaded afterwards.
    if (!add_dish_keyword(sql, *text))
        prompt().message(sql.error());
    show_keywords();
}

void TEATCAT::delete_keyword(int index) {
    // An out-of-range index or a hidden box has no keyword to delete.
    if (index < 0 || index >= k_boxes || m_boxes[index]->isHidden())
        return;
    const QString keyword = m_boxes[index]->text();
    if (!prompt().ok_cancel(QStringLiteral("确定去掉当前餐品[") + keyword + QStringLiteral("]分类吗?"),
                            QStringLiteral("提示 现有的食物的 关键词不会影响 ")))
        return;
    Sql sql = m_dm.sql();
    if (!delete_dish_keyword(sql, keyword))
        prompt().message(sql.error());
    show_keywords();
}

void TEATCAT::confirm() {
    QStringList ticked;
    for (QCheckBox* box : m_boxes)
        if (!box->isHidden() && box->isChecked())
            ticked << box->text();
    // With nothing ticked the result is an empty string, which still differs from the empty
    // optional of a cancel.
    m_result = ticked.join(QLatin1Char(','));
    accept();
}

} // namespace yb
