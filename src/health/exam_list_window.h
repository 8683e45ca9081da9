#pragma once

#include "exam_columns.h"
#include "exam_sessions.h"
#include "who_reference.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QSqlRecord>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace yb {

class TDM1;

/// The rows of an examination's child list: the 49 columns of exam_columns() and, after them,
/// the four WHO z-scores worked out from each row (shown, never stored or exported).
class ExamRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void set_rows(QList<QSqlRecord> rows, QList<ZScores> scores);
    const QSqlRecord& record(int row) const { return m_rows[row]; }
    const QList<QSqlRecord>& records() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static constexpr int k_score_columns = 4;

private:
    QList<QSqlRecord> m_rows;
    QList<ZScores> m_scores;
};

/// The child list "身体检查" of one examination: search, the detail form, the growth summary,
/// deleting a child or a class, the class and age-group reports, the spreadsheets and the growth
/// chart.
class Tchild_phexam_list : public QDialog {
    Q_OBJECT
public:
    Tchild_phexam_list(TDM1& dm, int exam, QWidget* parent = nullptr);

    QTableView* grid() const { return m_grid; }
    ExamRowsModel* rows() const { return m_model; }
    int exam() const { return m_exam.BH; }
    /// The current row of the grid, -1 without one.
    int current_row() const;
    void select_row(int row);

    /// "查询&Q" (and Enter in the search text).
    void search();
    /// Reloads the rows, keeping the search and the current child (or position).
    void reload();

    void modify();
    void brief();
    void remove();
    void remove_class();
    void print_classes();
    void print_ages();
    void export_routine();
    void export_full();
    void import_sheet();
    void growth_chart();

    /// The detail form of a row; returns whether it saved. Tests replace it.
    std::function<bool(int id)> open_entry;
    /// The growth summary "体格发育简评" of a row. Tests replace it.
    std::function<void(int id)> open_brief;
    /// Prints a report with the second print function. Tests replace it.
    std::function<void(const QString& file, const QString& params)> print;
    /// Opens an exported file with the desktop's program for spreadsheets. Tests replace it.
    std::function<void(const QString& path)> open_file;
    /// Opens the growth chart of a child number. Tests replace it.
    std::function<void(const QString& ch_id)> show_chart;

private:
    void load(int keep_id, int keep_row);
    void export_sheet(int columns);
    bool has_row(const QString& message);
    QString value(const char* field, int row = -1) const;
    void update_header();

    TDM1& m_dm;
    ExamSession m_exam;
    QComboBox* m_field;
    QLineEdit* m_text;
    QTableView* m_grid;
    ExamRowsModel* m_model;
    QLabel* m_header;
    QList<QSqlRecord> m_all;
    QList<ZScores> m_all_scores;
};

/// Opens the child list of the examination `exam` (modal).
void open_exam_list(TDM1& dm, int exam, QWidget* parent = nullptr);

} // namespace yb
