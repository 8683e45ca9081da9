#pragma once

#include "classes.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace yb {

class RecordGrid;
class TDM1;

/// The class editor "班级信息": a new class (no row) or the given one.
class ClassEditor : public QDialog {
    Q_OBJECT
public:
    ClassEditor(TDM1& dm, const std::optional<ClassRow>& row, QWidget* parent = nullptr);

    QComboBox* number_field() const { return m_number; }
    QComboBox* level_field() const { return m_level; }
    QLineEdit* name_field() const { return m_name; }
    QComboBox* successor_field() const { return m_successor; }
    QCheckBox* first_field() const { return m_first; }

    /// "保存": the name check and the duplicate check keep the editor open; after that the
    /// class is written and the editor closes (accepted when the write succeeded).
    void save();

private:
    TDM1& m_dm;
    int m_id = 0;
    std::optional<ClassIdentity> m_original;
    QComboBox* m_number;
    QComboBox* m_level;
    QLineEdit* m_name;
    QComboBox* m_successor;
    QCheckBox* m_first;
};

/// "班级设置": the classes in class order with add, edit and delete.
class ClassSetupPage : public QWidget {
    Q_OBJECT
public:
    explicit ClassSetupPage(TDM1& dm, QWidget* parent = nullptr);

    RecordGrid* grid() const { return m_grid; }
    void reload();

    void add();
    void modify();
    void remove();

    /// Runs the editor; tests replace it.
    std::function<void(ClassEditor&)> run_editor;

private:
    void edit(const std::optional<ClassRow>& row);
    bool has_class();

    TDM1& m_dm;
    RecordGrid* m_grid;
};

/// The class picker "选择班级": check boxes per class, a level filter and "全部".
class ClassPicker : public QDialog {
    Q_OBJECT
public:
    explicit ClassPicker(TDM1& dm, QWidget* parent = nullptr);

    QTreeWidget* list() const { return m_list; }
    QComboBox* level_filter() const { return m_filter; }
    QCheckBox* all_box() const { return m_all; }

    /// The checked classes among those listed, in list order.
    QStringList checked_names() const;
    /// "确定&Y": at least one checked class ("请选择最少一个班级").
    void confirm();

private:
    void filter(const QString& level);
    void check_all(bool on);

    QTreeWidget* m_list;
    QComboBox* m_filter;
    QCheckBox* m_all;
};

/// Lets the user pick classes; fills `names` and returns their number, 0 when cancelled.
int pick_classes(TDM1& dm, QStringList* names, QWidget* parent = nullptr);

} // namespace yb
