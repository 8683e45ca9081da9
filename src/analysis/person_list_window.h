#pragma once

#include "dining_list_window.h"
#include "person_record.h"

#include <functional>
#include <optional>

class QLineEdit;

namespace yb {

/// The list of individual records "个人营养分析列表": the records entered in a year, newest
/// first, filtered by the child's name, with their reports, the analysis and (in full mode)
/// new/modify/delete.
class TForm12 : public DiningListWindow {
    Q_OBJECT
public:
    /// `view_only`: without "新建", "修改" and "删除".
    TForm12(TDM1& dm, AnalysisServices services, bool view_only, QWidget* parent = nullptr);

    QLineEdit* name_filter() const { return m_name; }
    /// The record of the current row.
    std::optional<PersonRecord> current() const;

    /// Opens the wizard to modify a record. Tests replace it (and `open_results`).
    std::function<void(int desid)> open_wizard;

    void search();
    void modify() override;
    void remove() override;

private:
    ListQuery records_query() const override;
    std::optional<RecordReport> current_report() const override;

    QLineEdit* m_name;
};

/// Opens the record list (modal); `view_only` as TForm12.
void open_person_list(TDM1& dm, const AnalysisServices& services, bool view_only, QWidget* parent);

} // namespace yb
