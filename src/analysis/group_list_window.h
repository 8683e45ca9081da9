#pragma once

#include "analysis_services.h"
#include "dining_week.h"
#include "group_record.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QPushButton;
class QThread;

namespace yb {

class RecordGrid;
class TDM1;

/// The list of group records "一周就餐及分析": the records of a year, newest first, with their
/// reports, the analysis, new/modify/delete and the weekly report upload.
class Tana_full_list_frm : public QDialog {
    Q_OBJECT
public:
    Tana_full_list_frm(TDM1& dm, AnalysisServices services, QWidget* parent = nullptr);
    ~Tana_full_list_frm() override;

    RecordGrid* grid() const { return m_grid; }
    QComboBox* years() const { return m_years; }
    QComboBox* reports() const { return m_reports; }
    /// The record of the current row.
    std::optional<GroupRecord> current() const;

    /// Opens the wizard in entry mode and returns the record's menu when it closed (nothing when
    /// it could not be opened); opens the results of a record. Tests replace them.
    std::function<std::optional<int>(const WeekAndMethod&)> open_wizard;
    std::function<void(int desid)> open_results;

    void view_report();
    void show_chart();
    void add();
    void modify();
    void remove();
    /// "上传报告(&U)". The exchange runs on a thread of its own; `uploaded` is emitted when the
    /// upload has ended (whatever its outcome).
    void upload();

signals:
    void uploaded();

private:
    void reload(bool keep_position);
    void update_buttons();
    void finish_upload(const GroupRecord& r, const QStringList& files, bool ok);

    TDM1& m_dm;
    AnalysisServices m_services;
    QComboBox* m_years;
    RecordGrid* m_grid;
    QComboBox* m_reports;
    QPushButton* m_view;
    QPushButton* m_chart;
    QPushButton* m_upload;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_delete;
    QThread* m_exchange = nullptr;
};

/// Opens the record list (modal).
void open_group_list(TDM1& dm, const AnalysisServices& services, QWidget* parent);

} // namespace yb
