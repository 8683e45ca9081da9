#pragma once

#include "exam_sessions.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace yb {

class RecordGrid;
class TDM1;

/// The dialog "新建体检 [身高体重/详细检查]": date, title and remarks of a new examination.
class NewExamDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewExamDialog(TDM1& dm, QWidget* parent = nullptr);

    QDateEdit* date_field() const { return m_date; }
    QLineEdit* title_field() const { return m_title; }
    QPlainTextEdit* remarks_field() const { return m_remarks; }
    /// "确定": checks the title and appends the examination; a database error is shown and the
    /// dialog stays open with what was typed.
    void confirm();
    /// The new examination's number once it was made.
    const std::optional<int>& created() const { return m_created; }

private:
    TDM1& m_dm;
    QDateEdit* m_date;
    QLineEdit* m_title;
    QPlainTextEdit* m_remarks;
    std::optional<int> m_created;
};

/// The examination list "体检管理": the examinations of a year with a search, creating and
/// deleting them, and the ways into a child's entry, a whole class's entry and the child list.
class Tchild_phexam_main : public QDialog {
    Q_OBJECT
public:
    explicit Tchild_phexam_main(TDM1& dm, QWidget* parent = nullptr);

    RecordGrid* grid() const { return m_grid; }
    QComboBox* year_choice() const { return m_year; }
    QComboBox* search_field() const { return m_field; }
    QLineEdit* search_text() const { return m_text; }

    /// Reloads with the year and the search (every change of them).
    void search();
    void add();
    void open_list();
    void add_child();
    void add_classes();
    void remove();
    /// Shows the examination `BH` (switching to its year) as the current row.
    void select_exam(int BH);

    /// Runs the new-examination dialog; returns the new examination. Tests replace it.
    std::function<std::optional<int>()> run_new_exam;
    /// Opens the child list of an examination. Tests replace it.
    std::function<void(int BH)> show_list;
    /// Opens an empty detail form for an examination and its date. Tests replace it.
    std::function<void(int BH, const QDate& date)> show_entry;
    /// Lets the user pick classes; empty when cancelled. Tests replace it.
    std::function<QStringList()> choose_classes;

private:
    bool has_exam();
    int current_exam() const;

    TDM1& m_dm;
    QComboBox* m_year;
    QComboBox* m_field;
    QLineEdit* m_text;
    RecordGrid* m_grid;
};

/// The `exam_manager` command: the examination list, modal.
void open_exam_manager(TDM1& dm, QWidget* parent = nullptr);

} // namespace yb
