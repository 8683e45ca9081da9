#pragma once

#include <QDialog>

#include <functional>

class QLabel;

namespace yb {

class TDM1;

/// The growth summary "体格发育简评" of one child's examination row: the child, the measurements
/// with their grades and WHO z-scores, and the findings that matter; "报告&R" prints the
/// summary report for a boy or a girl.
class Twho_report : public QDialog {
    Q_OBJECT
public:
    Twho_report(TDM1& dm, int id, int ex_id, QWidget* parent = nullptr);

    /// Whether the row was found.
    bool loaded() const { return m_loaded; }
    /// The value shown beside a caption ("儿童姓名", "身高", …); nullptr for none.
    QLabel* field(const QString& caption) const;

    /// "报告&R".
    void report();

    /// Prints a report with the first print function. Tests replace it.
    std::function<void(const QString& file, const QString& params)> print;

private:
    TDM1& m_dm;
    int m_ex_id;
    bool m_loaded = false;
    QString m_ch_id;
    QString m_sex;
};

/// Opens the growth summary of the row `id` of the examination `ex_id` (modal).
void open_exam_brief(TDM1& dm, int id, int ex_id, QWidget* parent = nullptr);

} // namespace yb
