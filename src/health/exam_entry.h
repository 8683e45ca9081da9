#pragma once

#include "growth_evaluation.h"
#include "sql.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace yb {

/// A measurement of the detail form: its column, label and unit.
struct ExamMeasurement {
    QString field;
    QString label;
    QString unit;
};
/// The measurements in the order of the form: 身高, 体重, 头围, 坐高, 胸围, 牙齿, 龋齿, 血色素,
/// 脐脂, 左眼视力, 右眼视力.
const QList<ExamMeasurement>& exam_measurements();

/// A finding of the detail form: its column, label, the values offered and the value a new
/// child starts with (the lists accept free text too).
struct ExamFinding {
    QString field;
    QString label;
    QStringList values;
    QString initial;
};
/// Every finding with its values and default, 听力 first.
const QList<ExamFinding>& exam_findings();
/// The summaries offered for 健康小结, 健康 first (the default).
const QStringList& exam_summaries();

/// One child's row of an examination as the detail form edits it.
struct ExamEntry {
    int id = 0;   ///< 0: a child not yet in the examination
    int exam = 0; ///< the examination's BH
    QString ch_id;
    QString ch_name;
    QString ch_clsname;
    QString ch_sex;
    QDate ch_birth;
    QDate sdate;
    QString res;
    QString memo;
    QMap<QString, QString> values; ///< measurements and findings by column
    GrowthGrades grades;           ///< the stored results
};

/// The row `id`; nothing when it is gone.
std::optional<ExamEntry> load_exam_entry(Sql& sql, int id);
/// A new child's row with the findings' defaults.
ExamEntry new_exam_entry(int exam, const QDate& date);

/// What the ratings are given for an entry.
GrowthInput growth_input(const ExamEntry& e);

/// The number a child without one gets: the examination's greatest plain-digit number + 1,
/// compared as numbers ("10" after "9"), or "1" for the first child. Empty on error.
QString next_child_number(Sql& sql, int exam);

struct ExamSaveResult {
    enum class Outcome { saved, refused, failed };
    Outcome outcome = Outcome::failed;
    QString message; ///< the refusal, the rating's reason or "错误提示信息：" + the server's text
    bool ok() const { return outcome == Outcome::saved; }
};

/// Saves the detail form after its field checks: for a new child the duplicate checks (the same
/// name and date of birth under another number, or the same number), the number when none was
/// given, the ratings (a child that cannot be rated is refused with the reason), then every
/// column with `checker`. On success `e` holds the row's id, number and results; on failure it is
/// unchanged, so that the form keeps what was typed.
ExamSaveResult save_exam_entry(Sql& sql, ExamEntry& e, const QString& checker);

/// Deletes one child's row.
[[nodiscard]] bool delete_exam_row(Sql& sql, int id);
/// Deletes every row of the class in the examination; the number of rows deleted, -1 on error.
[[nodiscard]] int delete_exam_class(Sql& sql, int exam, const QString& class_name);
/// The questions asked before a child's row and a class's rows are deleted.
QString exam_row_delete_question(const QString& name);
QString exam_class_delete_question(const QString& class_name);

} // namespace yb
