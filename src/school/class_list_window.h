#pragma once

#include "class_list.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace yb {

class RecordGrid;
class TDM1;

/// The teacher editor "班级设置": a class's head teacher, assistant and remark.
class ClassTeacherEditor : public QDialog {
    Q_OBJECT
public:
    ClassTeacherEditor(TDM1& dm, const ClassTeachers& row, QWidget* parent = nullptr);

    QLineEdit* name_field() const { return m_name; }
    QLineEdit* maintech_field() const { return m_maintech; }
    QLineEdit* othertech_field() const { return m_othertech; }
    QPlainTextEdit* remark_field() const { return m_remark; }

    /// "保存": the field checks, then the write; the editor closes after a write.
    void save();

private:
    TDM1& m_dm;
    int m_id;
    QLineEdit* m_name;
    QLineEdit* m_maintech;
    QLineEdit* m_othertech;
    QPlainTextEdit* m_remark;
};

/// The roster "学生列表" of one class, read-only.
class ClassRoster : public QDialog {
    Q_OBJECT
public:
    ClassRoster(TDM1& dm, const QString& cname, QWidget* parent = nullptr);
    RecordGrid* grid() const { return m_grid; }

private:
    RecordGrid* m_grid;
};

/// The class list "班级一览": the classes with their teachers, each class's roster and the
/// teacher editor.
class ClassListWindow : public QDialog {
    Q_OBJECT
public:
    explicit ClassListWindow(TDM1& dm, QWidget* parent = nullptr);

    RecordGrid* grid() const { return m_grid; }

    /// "学生列表": the current class's roster.
    void show_roster();
    /// "班级基本设置" or a double click: the teacher editor for the current class.
    void edit_teachers();

    /// Run the roster and the editor; tests replace them.
    std::function<void(ClassRoster&)> run_roster;
    std::function<void(ClassTeacherEditor&)> run_editor;

private:
    TDM1& m_dm;
    RecordGrid* m_grid;
};

/// The `class_periord` command: the class list, modal.
void open_class_list(TDM1& dm, QWidget* parent = nullptr);

} // namespace yb
