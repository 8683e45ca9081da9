#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;

namespace yb {

class RecordGrid;
class TDM1;

/// The child chosen in the picker.
struct PickedChild {
    QString BH;
    QString Cname;
    QDate birth;
    QString sex;
    QString class_name;
};

/// The child picker "选择学生": filters for class, number and name; every change reloads.
class ChildPicker : public QDialog {
    Q_OBJECT
public:
    ChildPicker(TDM1& dm, const QString& number, const QString& name, QWidget* parent = nullptr);

    QComboBox* class_filter() const { return m_class; }
    QLineEdit* number_filter() const { return m_number; }
    QLineEdit* name_filter() const { return m_name; }
    RecordGrid* grid() const { return m_grid; }

    /// "确定&Y", a double click or Enter: closes with the current child.
    void confirm();
    /// The chosen child once the picker was confirmed.
    const std::optional<PickedChild>& picked() const { return m_picked; }

private:
    void reload();

    TDM1& m_dm;
    QComboBox* m_class;
    QLineEdit* m_number;
    QLineEdit* m_name;
    RecordGrid* m_grid;
    std::optional<PickedChild> m_picked;
};

/// Lets the user pick a child, the filters prefilled with `number` and `name`; nothing when
/// cancelled.
std::optional<PickedChild> pick_child(TDM1& dm, const QString& number, const QString& name,
                                      QWidget* parent = nullptr);

} // namespace yb
