#pragma once

#include "sql.h"

#include <QList>
#include <QString>

#include <array>

namespace yb {

/// How the summary of an examination is grouped: by class, or by whole year of age and sex.
enum class ExamSummaryBy { class_name, age };

/// One line of the summary: the children examined (height and weight taken) and how many of them
/// show each finding.
struct ExamSummaryLine {
    QString group; ///< the class (or "(无班级)"), the age ("3岁"), or "合计"
    QString sex;   ///< by age: 男 or 女; empty otherwise and on the total line
    int examined = 0;
    /// stunting, underweight, wasting, overweight, obese, anaemia, eyesight, caries
    std::array<int, 8> counts{};
};

/// The column names of the summary's counts, in the order of ExamSummaryLine::counts.
const std::array<const char*, 8>& exam_summary_keys();

struct ExamSummary {
    bool ok = false;
    QString error;
    QList<ExamSummaryLine> lines; ///< the groups in order, then the total line "合计"
};

/// The counts the class and age-group reports print: one line per class having rows in the
/// examination (in class order, classes no longer set up after them by name), or per whole year
/// of age and sex; then the total. Counted over the children examined.
ExamSummary exam_summary(Sql& sql, int exam, ExamSummaryBy by);

/// The statement behind exam_summary (the report templates count with the same conditions):
/// grouped rows with the columns grp, sex, examined and the eight counts, the total last.
QString exam_summary_statement(ExamSummaryBy by);

/// The condition, on a row of phy_exam_person_full, that height and weight were taken.
QString exam_examined_condition();

} // namespace yb
