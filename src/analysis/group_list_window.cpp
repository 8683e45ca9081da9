/*
 * Provides the list window of weekly group records, built on DiningListWindow. It supplies the
 * columns, the wizard and results callbacks, and modify, remove and upload. Each action re-reads
 * the current record from the database by its desid. Upload exports the week's reports and sends
 * them on a separate QThread. The finished handler, back on the window's thread, cleans up,
 * reports the outcome and reloads. m_exchange is shared by upload, that handler and the
 * destructor; it is non-null only while a transfer runs.
 */
#include "group_list_window.h"

#include "buttons.h"
#include "clock.h"
#include "dm.h"
#include "group_wizard.h"
#include "prompt.h"
#include "service_client.h"
#include "week_report_upload.h"

#include <QApplication>
#include <QPushButton>
#include <QThread>

namespace yb {

Tana_full_list_frm::Tana_full_list_frm(TDM1& dm, AnalysisServices services, QWidget* parent)
    : DiningListWindow(dm, std::move(services), QStringLiteral("Tana_full_list_frm"),
                       QStringLiteral("一周就餐及分析"),
                       {{QStringLiteral("desid"), QString(), 0},
                        {QStringLiteral("sdate"), QStringLiteral("就餐起始日期"), 110},
                        {QStringLiteral("act"), QStringLiteral("分析方法"), 80},
                        {QStringLiteral("testdate"), QStringLiteral("输入日期"), 150},
                        {QStringLiteral("drisid"), QStringLiteral("dris基准"), 130},
                        {QStringLiteral("school_sdate"), QStringLiteral("在园人数依据"), 110},
                        {QStringLiteral("persons"), QStringLiteral("折算人数"), 80},
                        {QStringLiteral("food_paper_id"), QStringLiteral("食谱编号"), 80},
                        {QStringLiteral("maker"), QStringLiteral("操作人"), 90},
                        {QStringLiteral("isupload"), QStringLiteral("上传"), 50},
                        {QStringLiteral("upload_date"), QStringLiteral("上传日期")}},
                       QStringLiteral("察看报告(&V)"), &AnalysisServices::new_group_record, parent) {
    // The wizard returns the chosen menu number, if any. modify treats only a positive number as a
    // saved edit.
    open_wizard = [this](const WeekAndMethod& w) { return open_group_wizard(m_dm, m_services, w, this); };
    open_results = [this](int desid) { show_group_analysis(m_dm, m_services, desid, this); };

    m_upload = make_button(this, this, QStringLiteral("上传报告(&U)"), QStringLiteral("upload"),
                           &Tana_full_list_frm::upload);
    // Only a school of the maker's platform uploads its weekly reports.
    m_upload->setVisible(m_dm.user_type == QStringLiteral("企业"));
    // Added to the record widgets and the bottom row before finish() runs.
    m_record_widgets.append(m_upload);
    m_bottom->addWidget(m_upload);
    finish();
}

Tana_full_list_frm::~Tana_full_list_frm() {
    // A window closed during an upload waits for it (at most its time-outs).
    if (m_exchange) {
        // The thread is deleted directly because the deleteLater in the finished handler will no
        // longer run once the window is destroyed.
        m_exchange->wait();
        delete m_exchange;
    }
}

// Reads the record anew on every call, so it reflects the latest saved state.
std::optional<GroupRecord> Tana_full_list_frm::current() const {
    const QVariant desid = current_desid();
    if (desid.isNull())
        return std::nullopt;
    Sql sql = m_dm.sql();
    return group_record_by_desid(sql, desid.toInt());
}

ListQuery Tana_full_list_frm::records_query() const {
    return group_records_query(year());
}

std::optional<DiningListWindow::RecordReport> Tana_full_list_frm::current_report() const {
    const std::optional<GroupRecord> r = current();
    if (!r)
        return std::nullopt;
    return RecordReport{r->desid, group_report_category(*r), group_report_params(*r)};
}

void Tana_full_list_frm::modify() {
    const std::optional<GroupRecord> r = current();
    if (!r) {
        prompt().message(QStringLiteral("没有可以修改的记录"));
        return;
    }
    const std::optional<int> menu = open_wizard({r->sdate, r->act});
    // The record's maker and time are updated only after a positive menu. The list reloads either
    // way.
    if (menu && *menu > 0) {
        Sql sql = m_dm.sql();
        if (!touch_group_record(sql, r->desid, m_dm.doctor, clock().now()))
            prompt().message(QStringLiteral("保存失败: ") + sql.error());
    }
    reload(true);
}

void Tana_full_list_frm::remove() {
    const std::optional<GroupRecord> r = current();
    if (!r) {
        prompt().message(QStringLiteral("没有可以删除的记录"));
        return;
    }
    if (!prompt().ok_cancel(QStringLiteral("真的确认删除吗  \r日期:") + date_text(r->sdate) +
                                QStringLiteral(" 一周的就餐信息以及分析么? "),
                            QStringLiteral("警告"), PromptIcon::Warning))
        return;
    Sql sql = m_dm.sql();
    if (!delete_group_record(sql, r->desid))
        prompt().message(QStringLiteral("错误信息:") + sql.error());
    reload(true);
}

void Tana_full_list_frm::upload() {
    if (!prompt().ok_cancel(QStringLiteral("确认上传 该星期的所有报告?"), QStringLiteral("提示")))
        return;
    const std::optional<GroupRecord> r = current();
    if (!r) {
        prompt().message(QStringLiteral("没有可以察看的记录"));
        return;
    }
    // Answering OK to "already uploaded, skip?" ends here; Cancel uploads again.
    if (r->isupload == QStringLiteral("是") &&
        prompt().ok_cancel(QStringLiteral("该期报表已经上传 是否不再上传?")))
        return;
    const std::shared_ptr<ServiceClient> client = m_services.service;
    if (!client || !client->configured()) {
        prompt().message(QStringLiteral("本机没有设置服务地址（单机使用），报告没有上传。"));
        return;
    }
    if (!client->online()) {
        prompt().message(QStringLiteral("报告上传失败!"));
        return;
    }
    Sql sql = m_dm.sql();
    const QList<ReportRef> reports = week_reports(sql, *r);
    // Making the PDF files and the exchange (up to two requests of 6 s) run on a thread of their
    // own while the window stays painted, with a busy cursor and the buttons disabled.
    struct Outcome {
        WeekReportFiles files;
        bool ok = false;
    };
    // Shared by the worker and the finished handler. ok stays false when export fails.
    auto outcome = std::make_shared<Outcome>();
    // The worker captures copies only, with no widget access. The shared client pointer keeps the
    // client alive even if the services change meanwhile. Nothing is sent unless the export
    // produced no error.
    m_exchange = QThread::create([outcome, client, reports, record = *r, id = ServiceIdentity::from(m_dm),
                                  folder = m_dm.program_folder + QStringLiteral("export")] {
        outcome->files = export_week_reports(reports, record, folder);
        if (outcome->files.error.isEmpty())
            outcome->ok = upload_info(*client, id, week_report_upload(record, outcome->files)).ok();
    });
    // A disabled window cannot start a second upload, which would overwrite m_exchange while the
    // first still runs.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Because the context is `this`, this handler runs on the window's thread. The thread is
    // deleted with deleteLater since it is the signal's sender.
    connect(m_exchange, &QThread::finished, this, [this, outcome, record = *r] {
        m_exchange->deleteLater();
        m_exchange = nullptr;
        QApplication::restoreOverrideCursor();
        setEnabled(true);
        // The exported files are not kept, whatever happened.
        remove_files(outcome->files.files);
        if (!outcome->files.error.isEmpty())
            prompt().message(outcome->files.error, QStringLiteral("错误"), PromptIcon::Critical);
        else
            finish_upload(record, outcome->files.files, outcome->ok);
        reload(true);
        emit uploaded();
    });
    m_exchange->start();
}

// Failure stops at the message. Only on success is the week marked uploaded with the current time.
void Tana_full_list_frm::finish_upload(const GroupRecord& r, const QStringList&, bool ok) {
    if (!ok) {
        prompt().message(QStringLiteral("报告上传失败!"));
        return;
    }
    prompt().message(QStringLiteral("报告上传成功!"));
    Sql sql = m_dm.sql();
    if (!mark_week_uploaded(sql, r.desid, clock().now()))
        prompt().message(QStringLiteral("保存失败: ") + sql.error());
}

// Modal: exec returns when the window closes, and the destructor then waits for any upload still
// running.
void open_group_list(TDM1& dm, const AnalysisServices& services, QWidget* parent) {
    Tana_full_list_frm w(dm, services, parent);
    w.exec();
}

} // namespace yb
