/*
 * Shows when the classes were last promoted and how each class maps to its successor, and runs the
 * yearly promotion. load() fills the date label and the grid from the database and runs again each
 * time the tab is shown. promote() first checks the refusal rule, then asks for confirmation, then
 * promotes and, on success, reloads the page.
 */
#include "term_page.h"

#include "buttons.h"
#include "clock.h"
#include "dm.h"
#include "promotion.h"
#include "prompt.h"
#include "record_grid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace yb {

TermPage::TermPage(TDM1& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("term_page"));
    m_last = new QLabel(QStringLiteral("---"), this);
    m_last->setObjectName(QStringLiteral("last_date"));
    m_last->setStyleSheet(QStringLiteral("font-weight: bold; color: #2E7D6B;"));
    // The click runs promote().
    m_promote =
        make_button(this, this, QStringLiteral("升级处理"), QStringLiteral("promote"), &TermPage::promote);
    m_promote->setMinimumWidth(120);
    m_force = new QCheckBox(QStringLiteral("强制升级【 忽略次数限制】"), this);
    m_force->setObjectName(QStringLiteral("force"));

    auto* hint = new QLabel(QStringLiteral("建议在毕业儿童离园后，点击此按钮，完成班级的升级。 "
                                           "点按钮之前，请再次核对升级的班级是否设置正确。"),
                            this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #B03A2E;"));

    // The classes as the promotion will move them, for the check the hint asks for.
    m_classes = new RecordGrid(this);
    m_classes->setObjectName(QStringLiteral("classes"));
    m_classes->set_columns({{QStringLiteral("idx"), QStringLiteral("编号"), 60},
                            {QStringLiteral("cname"), QStringLiteral("班级"), 130},
                            {QStringLiteral("F_cname"), QStringLiteral("升级后"), 130},
                            {QStringLiteral("n"), QStringLiteral("在班人数"), 80}});

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("最近操作时间"), this));
    row->addWidget(m_last);
    row->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_promote);
    actions->addWidget(m_force);
    actions->addStretch(1);
    auto* box = new QGroupBox(QStringLiteral("学年升级"), this);
    auto* bl = new QVBoxLayout(box);
    bl->addLayout(row);
    bl->addLayout(actions);
    bl->addWidget(hint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(new QLabel(QStringLiteral("班级升级对照"), this));
    layout->addWidget(m_classes, 1);
}

void TermPage::load() {
    Sql sql = m_dm.sql();
    // The date is optional, so a school with no earlier promotion still gets a label. In the grid
    // query the left join keeps classes without children, and count(b.ID) gives 0 for them;
    // grouping by c.id as well gives one grid row per class_setup row. The query's result is
    // ignored because errors are logged.
    m_last->setText(promotion_date_text(last_promotion_date(sql)));
    (void)m_classes->load(
        sql, QStringLiteral("select c.idx, c.cname, c.F_cname, count(b.ID) n from class_setup c "
                            "left join child_baseinfo b on b.class_name=c.cname "
                            "group by c.id, c.idx, c.cname, c.F_cname order by c.idx")); // logged
}

void TermPage::showEvent(QShowEvent* e) {
    load();
    QWidget::showEvent(e);
}

void TermPage::promote() {
    Sql sql = m_dm.sql();
    // The date is read fresh rather than taken from the label, so a promotion made since the last
    // load() is counted.
    const std::optional<QDate> last = last_promotion_date(sql);
    const QDate today = clock().today();
    // An empty refusal means the promotion may go ahead; any text is shown and stops it before the
    // question is asked.
    const QString refusal = promotion_refusal(last, today, m_force->isChecked());
    if (!refusal.isEmpty()) {
        prompt().message(refusal);
        return;
    }
    // Cancel leaves the database untouched.
    if (!prompt().ok_cancel(promotion_question(last), QStringLiteral("提示"), PromptIcon::Warning))
        return;
    // The same `today` that passed the check is the one handed to the promotion.
    const PromotionResult r = promote_classes(sql, today);
    switch (r.outcome) {
    case PromotionResult::Outcome::done:
        // Only a completed promotion reloads, since only then do the date and the successor grid
        // change; refused and failed runs leave the page as it was.
        load();
        prompt().message(QStringLiteral("学年开始处理成功!"));
        break;
    case PromotionResult::Outcome::refused:
        prompt().message(r.message);
        break;
    case PromotionResult::Outcome::failed:
        // A failure shows two dialogs in a row: the detailed message first, then the general
        // failure notice.
        prompt().message(r.message);
        prompt().message(QStringLiteral("学年开始处理失败"));
        break;
    }
}

} // namespace yb
