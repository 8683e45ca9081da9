/*
 * Shows the year's individual records in a modal list and routes its buttons. Both modify and the
 * results view open the individual wizard on the current row's desid, through the replaceable
 * open_wizard and open_results callbacks. The record is re-read from the database each time a row
 * is acted on. Typing in the name field or pressing 查询 reloads the list with the filtered query,
 * and modify and delete reload it afterwards whatever their outcome.
 */
#include "person_list_window.h"

#include "buttons.h"
#include "clock.h"
#include "dm.h"
#include "person_analysis.h"
#include "person_wizard.h"
#include "prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace yb {

// Each column gives its field, its caption and optionally a width; the last one gives none.
TForm12::TForm12(TDM1& dm, AnalysisServices services, bool view_only, QWidget* parent)
    : DiningListWindow(dm, std::move(services), QStringLiteral("TForm12"), QStringLiteral("个人营养分析列表"),
                       {{QStringLiteral("desid"), QStringLiteral("分析编号"), 80},
                        {QStringLiteral("act"), QStringLiteral("分析方法"), 80},
                        {QStringLiteral("name"), QStringLiteral("姓名"), 100},
                        {QStringLiteral("sex"), QStringLiteral("性别"), 50},
                        {QStringLiteral("birth"), QStringLiteral("出生年月"), 100},
                        {QStringLiteral("food_paper_id"), QStringLiteral("食谱编号"), 80},
                        {QStringLiteral("testage"), QStringLiteral("评测年龄"), 80},
                        {QStringLiteral("testdate"), QStringLiteral("评测日期"), 150},
                        {QStringLiteral("sdate"), QStringLiteral("就餐开始日期"), 110},
                        {QStringLiteral("maker"), QStringLiteral("评测人")}},
                       QStringLiteral("察看(&V)"), &AnalysisServices::new_person_record, parent) {
    open_wizard = [this](int desid) {
        IndividualWizardStart s;
        s.desid = desid;
        s.is_new = false;
        (void)open_individual_wizard(m_dm, m_services, s, this);
    };
    // Differs from open_wizard only in results_only; the wizard's return value is dropped in both.
    open_results = [this](int desid) {
        IndividualWizardStart s;
        s.desid = desid;
        s.is_new = false;
        s.results_only = true;
        (void)open_individual_wizard(m_dm, m_services, s, this);
    };

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setMinimumWidth(160);
    auto* search =
        make_button(this, this, QStringLiteral("查询(&L)"), QStringLiteral("search"), &TForm12::search);
    // The base class has already created these buttons; view_only only hides them.
    for (QPushButton* b : {m_add, m_modify, m_delete})
        b->setVisible(!view_only);

    m_top->addSpacing(20);
    m_top->addWidget(new QLabel(QStringLiteral("姓名"), this));
    m_top->addWidget(m_name);
    m_top->addWidget(search);
    // Every keystroke reloads, so the search button only repeats what typing has already done.
    connect(m_name, &QLineEdit::textChanged, this, [this] { reload(false); });
    finish();
}

// A null desid means there is no current row; the record is read fresh, so one deleted since the
// list loaded also gives nothing.
std::optional<PersonRecord> TForm12::current() const {
    const QVariant desid = current_desid();
    if (desid.isNull())
        return std::nullopt;
    Sql sql = m_dm.sql();
    return person_record_by_desid(sql, desid.toInt());
}

ListQuery TForm12::records_query() const {
    return person_records_query(year(), m_name->text());
}

std::optional<DiningListWindow::RecordReport> TForm12::current_report() const {
    const std::optional<PersonRecord> r = current();
    if (!r)
        return std::nullopt;
    return RecordReport{r->desid, person_report_category(*r), person_report_params(*r)};
}

void TForm12::search() {
    reload(false);
}

void TForm12::modify() {
    const std::optional<PersonRecord> r = current();
    if (!r) {
        prompt().message(QStringLiteral("没有个体分析记录可以修改"));
        return;
    }
    // The record is touched with the session's doctor and the clock's time once the wizard
    // returns, whatever was done in it.
    open_wizard(r->desid);
    Sql sql = m_dm.sql();
    // The record may have gone (a concurrent delete); only a kept one is marked.
    if (person_record_by_desid(sql, r->desid) &&
        !touch_person_record(sql, r->desid, m_dm.doctor, clock().now()))
        prompt().message(QStringLiteral("保存失败: ") + sql.error());
    reload(true);
}

void TForm12::remove() {
    const std::optional<PersonRecord> r = current();
    if (!r) {
        prompt().message(QStringLiteral("没有个体分析记录可以删除"));
        return;
    }
    // The \r breaks the prompt line before the number; cancelling returns without reloading.
    if (!prompt().ok_cancel(QStringLiteral("真的确认删除吗  \r编号:") + QString::number(r->desid) +
                                QStringLiteral(" 姓名: ") + r->name,
                            QStringLiteral("警告"), PromptIcon::Warning))
        return;
    Sql sql = m_dm.sql();
    // A failed delete still reloads the list after the message.
    if (!delete_individual_record(sql, r->desid))
        prompt().message(QStringLiteral("错误信息:") + sql.error());
    reload(true);
}

void open_person_list(TDM1& dm, const AnalysisServices& services, bool view_only, QWidget* parent) {
    // The constructor takes services by value, so the window keeps its own copy; exec blocks until
    // the list closes.
    TForm12 w(dm, services, view_only, parent);
    w.exec();
}

} // namespace yb
