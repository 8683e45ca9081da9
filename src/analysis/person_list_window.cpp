#include "person_list_window.h"

#include "buttons.h"
#include "clock.h"
#include "dm.h"
#include "number_delegate.h"
#include "person_analysis.h"
#include "person_wizard.h"
#include "prompt.h"
#include "record_grid.h"
#include "report_list.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace yb {

TForm12::TForm12(TDM1& dm, AnalysisServices services, bool view_only, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_services(std::move(services)) {
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(QStringLiteral("个人营养分析列表"));
    resize(1180, 640);
    open_wizard = [this](int desid) {
        IndividualWizardStart s;
        s.desid = desid;
        s.is_new = false;
        (void)open_individual_wizard(m_dm, m_services, s, this);
    };
    open_results = [this](int desid) {
        IndividualWizardStart s;
        s.desid = desid;
        s.is_new = false;
        s.results_only = true;
        (void)open_individual_wizard(m_dm, m_services, s, this);
    };

    m_years = new QComboBox(this);
    m_years->setObjectName(QStringLiteral("years"));
    const int year = clock().today().year();
    for (int y = year; y >= year - 10; --y)
        m_years->addItem(QString::number(y), y);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setMinimumWidth(160);
    auto* search =
        make_button(this, this, QStringLiteral("查询(&L)"), QStringLiteral("search"), &TForm12::search);

    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("records"));
    m_grid->setItemDelegate(new NumberDelegate(m_grid));
    m_grid->set_columns({{QStringLiteral("desid"), QStringLiteral("分析编号"), 80},
                         {QStringLiteral("act"), QStringLiteral("分析方法"), 80},
                         {QStringLiteral("name"), QStringLiteral("姓名"), 100},
                         {QStringLiteral("sex"), QStringLiteral("性别"), 50},
                         {QStringLiteral("birth"), QStringLiteral("出生年月"), 100},
                         {QStringLiteral("food_paper_id"), QStringLiteral("食谱编号"), 80},
                         {QStringLiteral("testage"), QStringLiteral("评测年龄"), 80},
                         {QStringLiteral("testdate"), QStringLiteral("评测日期"), 150},
                         {QStringLiteral("sdate"), QStringLiteral("就餐开始日期"), 110},
                         {QStringLiteral("maker"), QStringLiteral("评测人")}});

    m_reports = new QComboBox(this);
    m_reports->setObjectName(QStringLiteral("reports"));
    m_reports->setMinimumWidth(220);
    m_view = make_button(this, this, QStringLiteral("察看(&V)"), QStringLiteral("view_report"),
                         &TForm12::view_report);
    m_chart = make_button(this, this, QStringLiteral("分析图表(&R)"), QStringLiteral("chart"),
                          &TForm12::show_chart);
    m_add = make_button(this, this, QStringLiteral("新建(&N)"), QStringLiteral("add"), &TForm12::add);
    m_modify =
        make_button(this, this, QStringLiteral("修改(&E)"), QStringLiteral("modify"), &TForm12::modify);
    m_delete =
        make_button(this, this, QStringLiteral("删除(&D)"), QStringLiteral("remove"), &TForm12::remove);
    auto* close =
        make_button(this, this, QStringLiteral("关闭(&C)"), QStringLiteral("close"), &QDialog::accept);
    for (QPushButton* b : {m_add, m_modify, m_delete})
        b->setVisible(!view_only);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("年度"), this));
    top->addWidget(m_years);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("姓名"), this));
    top->addWidget(m_name);
    top->addWidget(search);
    top->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("报表"), this));
    bottom->addWidget(m_reports);
    bottom->addWidget(m_view);
    bottom->addWidget(m_chart);
    bottom->addStretch(1);
    for (QPushButton* b : {m_add, m_modify, m_delete, close})
        bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    connect(m_years, &QComboBox::currentIndexChanged, this, [this] { reload(false); });
    connect(m_name, &QLineEdit::textChanged, this, [this] { reload(false); });
    connect(m_grid, &RecordGrid::current_row_changed, this, [this] { update_buttons(); });
    connect(m_grid, &RecordGrid::row_activated, this, [this] { show_chart(); });
    reload(false);
}

std::optional<PersonRecord> TForm12::current() const {
    const QVariant desid = m_grid->value(QStringLiteral("desid"));
    if (desid.isNull())
        return std::nullopt;
    Sql sql = m_dm.sql();
    return person_record_by_desid(sql, desid.toInt());
}

void TForm12::reload(bool keep_position) {
    Sql sql = m_dm.sql();
    if (keep_position)
        (void)m_grid->reload(sql);
    else
        (void)m_grid->load(sql, person_records_query(m_years->currentData().toInt(), m_name->text()));
    update_buttons();
}

void TForm12::search() {
    reload(false);
}

void TForm12::update_buttons() {
    const std::optional<PersonRecord> r = current();
    for (QWidget* w :
         {static_cast<QWidget*>(m_view), static_cast<QWidget*>(m_chart), static_cast<QWidget*>(m_modify),
          static_cast<QWidget*>(m_delete), static_cast<QWidget*>(m_reports)})
        w->setEnabled(r.has_value());
    m_reports->clear();
    if (r) {
        Sql sql = m_dm.sql();
        m_reports->addItems(list_reports(sql, person_report_category(*r)));
    }
}

void TForm12::view_report() {
    const std::optional<PersonRecord> r = current();
    if (!r) {
        prompt().message(QStringLiteral("没有可以察看的记录"));
        return;
    }
    Sql sql = m_dm.sql();
    const ReportRef ref = find_report(sql, m_reports->currentText(), person_report_category(*r));
    if (ref.id.isEmpty()) {
        prompt().message(QStringLiteral("没有可以察看的报表"));
        return;
    }
    if (!m_services.print_report) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    m_services.print_report(ref.fr3name, person_report_params(*r));
}

void TForm12::show_chart() {
    if (const std::optional<PersonRecord> r = current())
        open_results(r->desid);
}

void TForm12::add() {
    if (!m_services.new_person_record) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    m_services.new_person_record(this);
    reload(true);
}

void TForm12::modify() {
    const std::optional<PersonRecord> r = current();
    if (!r) {
        prompt().message(QStringLiteral("没有个体分析记录可以修改"));
        return;
    }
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
    if (!prompt().ok_cancel(QStringLiteral("真的确认删除吗  \r编号:") + QString::number(r->desid) +
                                QStringLiteral(" 姓名: ") + r->name,
                            QStringLiteral("警告"), PromptIcon::Warning))
        return;
    Sql sql = m_dm.sql();
    if (!delete_individual_record(sql, r->desid))
        prompt().message(QStringLiteral("错误信息:") + sql.error());
    reload(true);
}

void open_person_list(TDM1& dm, const AnalysisServices& services, bool view_only, QWidget* parent) {
    TForm12 w(dm, services, view_only, parent);
    w.exec();
}

} // namespace yb
