#pragma once

#include "dining_list_window.h"
#include "dining_week.h"
#include "group_record.h"

#include <functional>
#include <optional>

class QThread;

namespace yb {

/// The list of group records "一周就餐及分析": the records of a year, newest first, with their
/// reports, the analysis, new/modify/delete and the weekly report upload.
class Tana_full_list_frm : public DiningListWindow {
    Q_OBJECT
public:
    Tana_full_list_frm(TDM1& dm, AnalysisServices services, QWidget* parent = nullptr);
    ~Tana_full_list_frm() override;

    /// The record of the current row.
    std::optional<GroupRecord> current() const;

    /// Opens the wizard in entry mode and returns the record's menu when it closed (nothing when
    /// it could not be opened). Tests replace it (and `open_results`).
    std::function<std::optional<int>(const WeekAndMethod&)> open_wizard;

    void modify() override;
    void remove() override;
    /// "上传报告(&U)". The exchange runs on a thread of its own; `uploaded` is emitted when the
    /// upload has ended (whatever its outcome).
    void upload();

signals:
    void uploaded();

private:
    ListQuery records_query() const override;
    std::optional<RecordReport> current_report() const override;
    bool busy() const override { return m_exchange != nullptr; }
    void finish_upload(const GroupRecord& r, const QStringList& files, bool ok);

    QPushButton* m_upload;
    QThread* m_exchange = nullptr;
};

/// Opens the record list (modal).
void open_group_list(TDM1& dm, const AnalysisServices& services, QWidget* parent);

} // namespace yb
