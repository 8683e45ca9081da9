/*
 * Base dialog for the yearly lists of dining records. The constructor builds the year box, the
 * grid, the report box and the buttons, and puts the year and report widgets into two rows, but
 * sets no layout on the window. A derived list appends its widgets to those rows and then must
 * call finish, which adds the stretches and the closing buttons, lays out the window, sets the tab
 * order, connects the signals and loads the chosen year. After that, the current row drives
 * update_buttons, which enables the record widgets and refills the report box from the category
 * that current_report gives.
 */
#include "dining_list_window.h"

#include "buttons.h"
#include "dm.h"
#include "group_wizard_pages.h"
#include "number_delegate.h"
#include "prompt.h"
#include "report_list.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace yb {

void view_dining_report(TDM1& dm, const AnalysisServices& services, const QString& name, int category,
                        const QString& params) {
    Sql sql = dm.sql();
    // A report that is not found (empty id) is reported before a missing print service is.
    const ReportRef ref = find_report(sql, name, category);
    if (ref.id.isEmpty()) {
        prompt().message(QStringLiteral("没有可以察看的报表"));
        return;
    }
    if (!services.print_report) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    // Only the template's file name and the caller's parameter string go to the print service.
    services.print_report(ref.fr3name, params);
}

DiningListWindow::DiningListWindow(TDM1& dm, AnalysisServices services, const QString& object_name,
                                   const QString& title, QList<GridColumn> columns,
                                   const QString& view_caption,
                                   std::function<void(QWidget*)> AnalysisServices::*new_record,
                                   QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_services(std::move(services))
    , m_new_record(new_record) {
    setObjectName(object_name);
    setWindowTitle(title);
    resize(1180, 640);

    m_years = year_box(this);

    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("records"));
    m_grid->setItemDelegate(new NumberDelegate(m_grid));
    m_grid->set_columns(std::move(columns));

    m_reports = new QComboBox(this);
    m_reports->setObjectName(QStringLiteral("reports"));
    m_reports->setMinimumWidth(220);
    m_view =
        make_button(this, this, view_caption, QStringLiteral("view_report"), &DiningListWindow::view_report);
    m_chart = make_button(this, this, QStringLiteral("分析图表(&R)"), QStringLiteral("chart"),
                          &DiningListWindow::show_chart);
    m_add =
        make_button(this, this, QStringLiteral("新建(&N)"), QStringLiteral("add"), &DiningListWindow::add);
    m_modify = make_button(this, this, QStringLiteral("修改(&E)"), QStringLiteral("modify"),
                           &DiningListWindow::modify);
    m_delete = make_button(this, this, QStringLiteral("删除(&D)"), QStringLiteral("remove"),
                           &DiningListWindow::remove);
    m_close = make_button(this, this, QStringLiteral("关闭(&C)"), QStringLiteral("close"), &QDialog::accept);
    // update_buttons enables these five together. Add and close are not in the list, so they stay
    // enabled even when the year has no records.
    m_record_widgets = {m_view, m_chart, m_modify, m_delete, m_reports};

    m_top = new QHBoxLayout;
    m_top->addWidget(new QLabel(QStringLiteral("年度"), this));
    m_top->addWidget(m_years);
    m_bottom = new QHBoxLayout;
    m_bottom->addWidget(new QLabel(QStringLiteral("报表"), this));
    m_bottom->addWidget(m_reports);
    m_bottom->addWidget(m_view);
    m_bottom->addWidget(m_chart);
}

void DiningListWindow::finish() {
    // The stretches come after whatever a derived list appended, which pushes
    // new/modify/delete/close to the right end of the bottom row.
    m_top->addStretch(1);
    m_bottom->addStretch(1);
    for (QPushButton* b : {m_add, m_modify, m_delete, m_close})
        m_bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(m_bottom);

    // The keyboard goes through the rows from top to bottom, left to right, whatever widget a
    // derived list made later.
    QWidget* previous = nullptr;
    // Labels and layout items without a widget (stretches) are skipped; each remaining widget
    // follows the previous one in tab order.
    const auto chain = [&](QWidget* w) {
        if (!w || qobject_cast<QLabel*>(w))
            return;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    };
    for (int i = 0; i < m_top->count(); ++i)
        chain(m_top->itemAt(i)->widget());
    chain(m_grid);
    for (int i = 0; i < m_bottom->count(); ++i)
        chain(m_bottom->itemAt(i)->widget());

    // Signals are connected only here, so a year change before finish loads nothing. A year change
    // reloads from the top instead of keeping the position.
    connect(m_years, &QComboBox::currentIndexChanged, this, [this] { reload(false); });
    connect(m_grid, &RecordGrid::current_row_changed, this, [this] { update_buttons(); });
    // Activating a row opens its results, as the chart button does.
    connect(m_grid, &RecordGrid::row_activated, this, [this] { show_chart(); });
    // The first load; reload also runs update_buttons.
    reload(false);
}

int DiningListWindow::year() const {
    // The year is the item data of the box, not its text.
    return m_years->currentData().toInt();
}

QVariant DiningListWindow::current_desid() const {
    return m_grid->value(QStringLiteral("desid"));
}

void DiningListWindow::reload(bool keep_position) {
    Sql sql = m_dm.sql();
    // keep_position reruns the grid's last query and keeps its position; otherwise the query of
    // the chosen year is loaded afresh.
    if (keep_position)
        (void)m_grid->reload(sql);
    else
        (void)m_grid->load(sql, records_query());
    update_buttons();
}

void DiningListWindow::update_buttons() {
    // While busy() is true the widgets stay disabled even with a current record, but the report
    // box is still refilled.
    const std::optional<RecordReport> r = current_report();
    for (QWidget* w : m_record_widgets)
        w->setEnabled(r.has_value() && !busy());
    // The box is cleared every time, so it stays empty without a current record.
    m_reports->clear();
    if (r) {
        Sql sql = m_dm.sql();
        m_reports->addItems(list_reports(sql, r->category));
    }
}

void DiningListWindow::view_report() {
    const std::optional<RecordReport> r = current_report();
    if (!r) {
        prompt().message(QStringLiteral("没有可以察看的记录"));
        return;
    }
    // The report is looked up by the text chosen in the box, with the record's own category and
    // parameters.
    view_dining_report(m_dm, m_services, m_reports->currentText(), r->category, r->params);
}

void DiningListWindow::show_chart() {
    // Without a current record nothing happens and, unlike view_report, no message is shown.
    if (const std::optional<RecordReport> r = current_report())
        open_results(r->desid);
}

void DiningListWindow::add() {
    // m_new_record points to one of AnalysisServices' std::function members, which the derived
    // list chose in the constructor; this picks that service out of the copy kept in m_services.
    const std::function<void(QWidget*)>& start = m_services.*m_new_record;
    if (!start) {
        prompt().message(QStringLiteral("此功能尚未提供"));
        return;
    }
    start(this);
    // The service returns nothing, so the list reloads, keeping its position, whether or not a
    // record was made.
    reload(true);
}

} // namespace yb
