#pragma once

#include "child_picker.h"
#include "exam_entry.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace yb {

class TDM1;

/// The detail form "身体检查详情" of one child in an examination: the child's data, the
/// measurements with the growth ratings worked out as they are typed (tab 常规检查) and the
/// findings (tab 详细检查).
class Tchild_phexam_form : public QDialog {
    Q_OBJECT
public:
    /// A new child (no `entry.id`) or the child's stored row.
    Tchild_phexam_form(TDM1& dm, const ExamEntry& entry, QWidget* parent = nullptr);

    /// "确定&Y": checks, saves and closes; a refusal or error keeps the form as typed.
    void save();
    /// Rates the measurements as they stand and shows the results and z-scores.
    void rate();
    /// What the form holds now.
    ExamEntry entry() const;
    /// The row once it was saved.
    const std::optional<int>& saved_id() const { return m_saved; }
    QTabWidget* tabs() const { return m_tabs; }

    /// The child picker (Enter in 学号); tests replace it.
    std::function<std::optional<PickedChild>(const QString& number, const QString& name)> pick;
    /// Opens the growth chart of a child number; tests replace it.
    std::function<void(const QString& ch_id)> show_chart;

private:
    void build_header();
    QWidget* build_routine_tab();
    QWidget* build_findings_tab();
    void fill(const ExamEntry& e);
    void number_entered();
    void lock_child(bool locked);
    void dates_changed();
    void rate_unless_empty();
    void show_grades(const GrowthGrades& g, const QString& note);
    void show_zscores();
    QLineEdit* measurement(const QString& field) const;

    TDM1& m_dm;
    ExamEntry m_entry;
    std::optional<int> m_saved;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_birth = nullptr;
    QComboBox* m_sex = nullptr;
    QComboBox* m_class = nullptr;
    QDateEdit* m_date = nullptr;
    QLabel* m_age = nullptr;
    QComboBox* m_res = nullptr;
    QLineEdit* m_memo = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_note = nullptr;
    QWidget* m_header_widget = nullptr;
};

/// Opens the detail form: for the stored row `id`, or empty for a new child of the examination
/// `exam` with its date `date` (and the number `ch_id` filled in when given). Returns the saved
/// row's id, nothing when the form was closed without saving.
std::optional<int> open_exam_entry(TDM1& dm, std::optional<int> id, int exam, const QDate& date,
                                   const QString& ch_id, QWidget* parent);

} // namespace yb
