/*
 * Collects what a new menu needs (a week, a reference row, a description and a copy source) and
 * checks it before closing. WeekRange ties the week combo to the two date fields, and its Monday
 * becomes the menu's start. The reference rows are reloaded from the database on every show and on
 * each click of the school-only box. The copy source starts as the constructor's menu and can be
 * replaced by a template through pick_template. confirm() validates and accepts, after which
 * choice() packs the fields into a NewMenu.
 */
#include "new_menu_dialog.h"

#include "clock.h"
#include "date_edit.h"
#include "dm.h"
#include "input_check.h"
#include "prompt.h"
#include "week_choice.h"
#include "week_range.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace yb {

const QString k_no_reference_row = QStringLiteral(
    "没有可用的DRIs基准: 请先在“学校人数”中录入在校学生人数, 或不勾选“在校学生”而选用年龄标准。");

// m_source starts as the menu to copy and m_source_is_template as false. Without a template
// choice, the copy source is therefore that menu, or 0 for a blank menu.
Tnew_food_paper_info::Tnew_food_paper_info(TDM1& dm, int copy_source, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_copy_source(copy_source)
    , m_source(copy_source) {
    setObjectName(QStringLiteral("Tnew_food_paper_info"));
    setWindowTitle(QStringLiteral("日期选择"));
    const QDate today = clock().today();
    m_weeks = new QComboBox(this);
    m_weeks->setObjectName(QStringLiteral("weeks"));
    m_start = make_date_edit(this, today);
    m_end = make_date_edit(this, today.addDays(5));
    m_start->setObjectName(QStringLiteral("start"));
    m_dris = new QComboBox(this);
    m_dris->setObjectName(QStringLiteral("dris"));
    m_dris->setMinimumWidth(200);
    m_school_only = new QCheckBox(QStringLiteral("在校学生"), this);
    m_school_only->setObjectName(QStringLiteral("school_only"));
    m_school_only->setChecked(true);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(QStringLiteral("例如：秋季第一周食谱"));
    m_source_caption = new QLabel(this);
    m_source_number = new QLabel(this);
    m_source_number->setObjectName(QStringLiteral("source"));
    auto* templates = new QPushButton(QStringLiteral("模板..."), this);
    templates->setObjectName(QStringLiteral("templates"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("计划周"), m_weeks);
    auto* range = new QHBoxLayout;
    range->addWidget(m_start);
    range->addWidget(new QLabel(QStringLiteral("至"), this));
    range->addWidget(m_end);
    range->addStretch(1);
    form->addRow(QStringLiteral("日期"), range);
    auto* dris_row = new QHBoxLayout;
    dris_row->addWidget(m_dris, 1);
    dris_row->addWidget(m_school_only);
    form->addRow(QStringLiteral("DRIs基准"), dris_row);
    m_dris_hint = new QLabel(
        QStringLiteral("尚无在校学生的标准：请先录入学校人数，或不勾选“在校学生”而选用年龄标准。"), this);
    m_dris_hint->setStyleSheet(QStringLiteral("color: #B05A00;"));
    m_dris_hint->setWordWrap(true);
    m_dris_hint->hide();
    form->addRow(QString(), m_dris_hint);
    form->addRow(QStringLiteral("说明"), m_name);
    auto* source_row = new QHBoxLayout;
    source_row->addWidget(m_source_caption);
    source_row->addWidget(m_source_number);
    source_row->addStretch(1);
    source_row->addWidget(templates);
    form->addRow(QString(), source_row);

    auto* buttons = new QDialogButtonBox(this);
    // The OK button uses ActionRole rather than AcceptRole, so it does not close the dialog by
    // itself and confirm() alone decides whether to accept.
    auto* ok = buttons->addButton(QStringLiteral("确定(&Y)"), QDialogButtonBox::ActionRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &Tnew_food_paper_info::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(templates, &QPushButton::clicked, this, &Tnew_food_paper_info::choose_template);
    // clicked fires only on user clicks, not on setChecked, so the first fill happens in
    // showEvent.
    connect(m_school_only, &QCheckBox::clicked, this, &Tnew_food_paper_info::fill_dris);
    m_range = new WeekRange(m_weeks, m_start, m_end, menu_week_choices(today), this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(520);
}

void Tnew_food_paper_info::showEvent(QShowEvent* e) {
    // Runs on every show: the reference rows are reread and the week is chosen again, so database
    // changes made while the dialog was hidden are picked up.
    QDialog::showEvent(e);
    fill_dris();
    choose_week(1); // 下周
    if (m_copy_source > 0) {
        m_source_caption->setText(QStringLiteral("复制来自"));
        m_source_number->setText(QString::number(m_copy_source));
    } else {
        m_source_caption->clear();
        m_source_number->clear();
    }
}

void Tnew_food_paper_info::fill_dris() {
    m_dris->clear();
    Sql sql = m_dm.sql();
    m_dris->addItems(menu_reference_rows(sql, m_school_only->isChecked()));
    // The first row, the newest by the list's order, is preselected.
    if (m_dris->count() > 0)
        m_dris->setCurrentIndex(0);
    // The hint appears only when the school-only filter leaves nothing. With the box unchecked an
    // empty list shows no hint, though confirm still refuses it.
    m_dris_hint->setVisible(m_dris->count() == 0 && m_school_only->isChecked());
    // The hint wraps over two lines: the dialog grows so that none of it is cut off.
    if (layout()) {
        layout()->activate();
        // The height only grows; hiding the hint leaves the dialog at its current size.
        resize(width(), qMax(height(), sizeHint().height()));
    }
}

void Tnew_food_paper_info::choose_week(int index) {
    m_range->choose(index);
}

void Tnew_food_paper_info::choose_template() {
    if (!pick_template) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    // A template number above 0 replaces the copy source. Any other result falls back to the menu
    // given to the constructor, copied as a plain menu.
    const int chosen = pick_template();
    if (chosen > 0) {
        m_source = chosen;
        m_source_is_template = true;
        m_source_caption->setText(QStringLiteral("模板库:"));
        m_source_number->setText(QString::number(chosen));
    } else {
        m_source = m_copy_source;
        m_source_is_template = false;
        m_source_number->setText(m_copy_source > 0 ? QString::number(m_copy_source) : QString());
    }
}

void Tnew_food_paper_info::confirm() {
    // A menu without a reference row can neither be compared nor evaluated.
    if (m_dris->currentText().isEmpty()) {
        prompt().message(k_no_reference_row);
        return;
    }
    if (!check_input(m_name, 40, false, QStringLiteral("说明")))
        return;
    Sql sql = m_dm.sql();
    // An existing menu for the same Monday only warns; choosing OK still goes on to create a
    // second one.
    if (menu_exists_for(sql, m_range->monday()) &&
        !prompt().ok_cancel(QStringLiteral("已经存在此计划日期的食谱,继续吗"), QStringLiteral("警告"),
                            PromptIcon::Warning))
        return;
    accept();
}

// Reads the fields as they stand, so the Monday is the same one confirm checked for duplicates.
NewMenu Tnew_food_paper_info::choice() const {
    NewMenu m;
    m.name = m_name->text();
    m.dris = m_dris->currentText();
    m.monday = m_range->monday();
    m.source_sid = m_source;
    m.source_is_template = m_source_is_template;
    return m;
}

} // namespace yb
