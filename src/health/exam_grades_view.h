#pragma once

#include "growth_evaluation.h"
#include "who_reference.h"

#include <QGroupBox>

class QLabel;

namespace yb {

/// The nine growth results of one examination, each with its label and, where WHO gives one, the
/// z-score beside it (HAZ by the height grade, WAZ by the weight grade, WHZ by weight for height,
/// BAZ by the nutritional status). Grades far from the middle are drawn in warning colours.
class ExamGradesView : public QGroupBox {
    Q_OBJECT
public:
    explicit ExamGradesView(const QString& title, QWidget* parent = nullptr);

    void set_grades(const GrowthGrades& g);
    void set_zscores(const ZScores& z);
    /// Opens or closes the head-circumference line (the head is measured to 36 months).
    void set_head_open(bool open);

    /// The label of a result (by its column: "H_res", "a_h_low", …) and of a z-score ("waz",
    /// "haz", "whz", "baz").
    QLabel* grade(const QString& field) const;
    QLabel* zscore(const QString& key) const;

private:
    QLabel* m_head_caption = nullptr;
};

/// The colour a result is drawn in: red for a grade or finding that needs attention, orange for
/// one to watch, green otherwise.
QColor grade_colour(const QString& result);

} // namespace yb
