/*
 * Builds the dining-analysis dialog: a week list with start and end date fields kept in step by a
 * WeekRange, plus a choice of two recording methods. The constructor fills the list from
 * dining_week_choices for the clock's today, selects row 0 and snaps the start date to its week's
 * Monday. run shows the dialog modally and returns choice() only when it is accepted.
 */
#include "week_dialog.h"

#include "clock.h"
#include "date_edit.h"
#include "week_choice.h"
#include "week_range.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace yb {

TForm3::TForm3(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("分析方法/就餐日期范围"));
    m_weeks = new QComboBox(this);
    m_weeks->setObjectName(QStringLiteral("weeks"));
    m_start = make_date_edit(this);
    m_end = make_date_edit(this);
    m_start->setObjectName(QStringLiteral("start"));

    auto* method = new QGroupBox(QStringLiteral("分析方法"), this);
    m_weighing = new QRadioButton(QStringLiteral("称重"), method);
    m_bookkeeping = new QRadioButton(QStringLiteral("记账"), method);
    // Weighing is checked from the start, so choice() always has a method even when the user
    // touches neither button.
    m_weighing->setChecked(true);
    auto* mh = new QHBoxLayout(method);
    mh->addWidget(m_weighing);
    mh->addWidget(m_bookkeeping);
    mh->addStretch(1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("就餐日期"), m_weeks);
    auto* range = new QHBoxLayout;
    range->addWidget(m_start);
    range->addWidget(new QLabel(QStringLiteral("至"), this));
    range->addWidget(m_end);
    range->addStretch(1);
    form->addRow(QStringLiteral("日期范围"), range);

    auto* note = new QLabel(QStringLiteral("说明：日期范围从周一到周五，软件可能会进行适当调整。"), this);
    note->setStyleSheet(QStringLiteral("color: #5A6B7B;"));
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("确定(&Y)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(method);
    layout->addWidget(note);
    layout->addWidget(buttons);
    setMinimumWidth(440);

    // The WeekRange adds the items to the empty list and keeps pointers to the three fields. It is
    // parented to the dialog, so it lives exactly as long as the widgets it drives.
    m_range = new WeekRange(m_weeks, m_start, m_end, dining_week_choices(clock().today()), this);
    // Adding the first item already made row 0 current before the WeekRange connected to the list.
    // So choose(0) applies the choice directly, and that is what enables the date fields for
    // "自定义".
    m_range->choose(0);
    m_range->snap_to_monday(); // "自定义" opens on this week's Monday
}

void TForm3::choose_week(int index) {
    m_range->choose(index);
}

WeekAndMethod TForm3::choice() const {
    // The Monday is recomputed from the start field, so a custom date not yet snapped still gives
    // its week's Monday. The method texts "称重法" and "记账法" differ from the button captions.
    return {m_range->monday(), m_weighing->isChecked() ? QStringLiteral("称重法") : QStringLiteral("记账法")};
}

// The dialog lives on the stack, and its choice is read before it is destroyed on return.
std::optional<WeekAndMethod> TForm3::run(QWidget* parent) {
    TForm3 d(parent);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.choice();
}

} // namespace yb
