#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace yb {

class RecordGrid;
class TDM1;

/// "学期设置": the yearly promotion with the date of the last one, the force box and the classes
/// with their successors to check before promoting.
class TermPage : public QWidget {
    Q_OBJECT
public:
    explicit TermPage(TDM1& dm, QWidget* parent = nullptr);

    QLabel* last_date_label() const { return m_last; }
    QCheckBox* force_box() const { return m_force; }
    QPushButton* promote_button() const { return m_promote; }
    RecordGrid* classes_grid() const { return m_classes; }

    /// Shows the last promotion date and the classes.
    void load();
    /// "升级处理": the once-a-year rule (unless forced), the question, the promotion.
    void promote();

protected:
    // The classes may have changed on the class tab since the window opened.
    void showEvent(QShowEvent* e) override;

private:
    TDM1& m_dm;
    QLabel* m_last;
    QCheckBox* m_force;
    QPushButton* m_promote;
    RecordGrid* m_classes;
};

} // namespace yb
