#pragma once

#include "analysis_services.h"
#include "record_grid.h"
#include "sql.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QPushButton;

namespace yb {

class TDM1;

/// Previews the report `name` of `category` for a dining record with its parameter string: what
/// "察看" does in the record lists and on the wizards' results page, with the same messages.
void view_dining_report(TDM1& dm, const AnalysisServices& services, const QString& name, int category,
                        const QString& params);

/// What the list of group records and the list of individual records share: the year choice,
/// the grid of the records of a year, the report choice of the current record with "察看" and
/// "分析图表", and new/modify/delete/close. A derived list adds its own widgets to the two rows
/// and then calls `finish()`.
class DiningListWindow : public QDialog {
    Q_OBJECT
public:
    RecordGrid* grid() const { return m_grid; }
    QComboBox* years() const { return m_years; }
    QComboBox* reports() const { return m_reports; }

    /// Opens the results of a record. Tests replace it.
    std::function<void(int desid)> open_results;

    void view_report();
    void show_chart();
    void add();
    virtual void modify() = 0;
    virtual void remove() = 0;

protected:
    /// What the lists need of the current record.
    struct RecordReport {
        int desid = 0;
        int category = 0;
        QString params;
    };

    /// `new_record`: the service that starts a new record ("新建").
    DiningListWindow(TDM1& dm, AnalysisServices services, const QString& object_name, const QString& title,
                     QList<GridColumn> columns, const QString& view_caption,
                     std::function<void(QWidget*)> AnalysisServices::*new_record, QWidget* parent);

    /// The query of the records shown (the chosen year in `year()`).
    virtual ListQuery records_query() const = 0;
    /// The current record's report category and parameters; nothing without a current record.
    virtual std::optional<RecordReport> current_report() const = 0;
    /// While busy, the buttons of the current record stay disabled.
    virtual bool busy() const { return false; }

    int year() const;
    /// The current row's record number (null without a current row).
    QVariant current_desid() const;
    /// Adds the stretches and the closing buttons, lays the window out and loads the records.
    void finish();
    void reload(bool keep_position);
    void update_buttons();

    TDM1& m_dm;
    AnalysisServices m_services;
    QComboBox* m_years;
    RecordGrid* m_grid;
    QComboBox* m_reports;
    QPushButton* m_view;
    QPushButton* m_chart;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_delete;
    QPushButton* m_close;
    /// The top row (year) and the bottom row (reports); a derived list appends its own widgets
    /// before `finish()`.
    QHBoxLayout* m_top;
    QHBoxLayout* m_bottom;
    /// Enabled only with a current record (and not busy).
    QList<QWidget*> m_record_widgets;

private:
    std::function<void(QWidget*)> AnalysisServices::*m_new_record;
};

} // namespace yb
