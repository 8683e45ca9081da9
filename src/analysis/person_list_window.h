#pragma once

#include "analysis_services.h"
#include "person_record.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace yb {

class RecordGrid;
class TDM1;

/// The list of individual records "个人营养分析列表": the records entered in a year, newest
/// first, filtered by the child's name, with their reports, the analysis and (in full mode)
/// new/modify/delete.
class TForm12 : public QDialog {
    Q_OBJECT
public:
    /// `view_only`: without "新建", "修改" and "删除".
    TForm12(TDM1& dm, AnalysisServices services, bool view_only, QWidget* parent = nullptr);

    RecordGrid* grid() const { return m_grid; }
    QComboBox* years() const { return m_years; }
    QLineEdit* name_filter() const { return m_name; }
    QComboBox* reports() const { return m_reports; }
    /// The record of the current row.
    std::optional<PersonRecord> current() const;

    /// Opens the wizard to modify a record, and a record's results. Tests replace them.
    std::function<void(int desid)> open_wizard;
    std::function<void(int desid)> open_results;

    void search();
    void view_report();
    void show_chart();
    void add();
    void modify();
    void remove();

private:
    void reload(bool keep_position);
    void update_buttons();

    TDM1& m_dm;
    AnalysisServices m_services;
    QComboBox* m_years;
    QLineEdit* m_name;
    RecordGrid* m_grid;
    QComboBox* m_reports;
    QPushButton* m_view;
    QPushButton* m_chart;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_delete;
};

/// Opens the record list (modal); `view_only` as TForm12.
void open_person_list(TDM1& dm, const AnalysisServices& services, bool view_only, QWidget* parent);

} // namespace yb
