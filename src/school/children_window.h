#pragma once

#include "children.h"
#include "record_grid.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace yb {

class TDM1;

/// The search of the children lists: a field choice (所在班级 preselected) and a text.
class ChildSearchBar : public QWidget {
    Q_OBJECT
public:
    explicit ChildSearchBar(QWidget* parent = nullptr);

    QComboBox* field_choice() const { return m_field; }
    QLineEdit* text_field() const { return m_text; }
    ChildSearch field() const;
    QString text() const;

signals:
    /// The field choice or the text changed.
    void changed();

private:
    QComboBox* m_field;
    QLineEdit* m_text;
};

/// The registry "在校学生管理": the children now at school, with their editor, deleting,
/// transfer out and the spreadsheet export and import. The class view shows the same list
/// without the commands that change a child.
class ChildRegistry : public QDialog {
    Q_OBJECT
public:
    enum class Mode { manage, class_view };

    ChildRegistry(TDM1& dm, Mode mode, QWidget* parent = nullptr);

    RecordGrid* grid() const { return m_grid; }
    ChildSearchBar* search_bar() const { return m_search; }

    /// Reloads with the search condition ("查询&F", and every change of the search).
    void search();
    /// "儿童入园&I" / "变更信息&C" (and a double click in management mode).
    void add();
    void modify();
    /// "信息作废&D": deletes the selected children after asking.
    void remove();
    /// "转出&O": moves the current child to the leavers after asking.
    void transfer();
    /// "导出&0" / "导入&1".
    void export_sheet();
    void import_sheet();

    /// Runs the child editor (mode 0 new, 1 the current child) and returns the saved child's
    /// ID; tests replace it.
    std::function<std::optional<int>(int mode)> run_editor;
    /// Opens an exported file with the desktop's program for spreadsheets; tests replace it.
    std::function<void(const QString& path)> open_file;

private:
    void reload_at(int row);
    void select_child(int id);
    void update_count();

    TDM1& m_dm;
    Mode m_mode;
    ChildSearchBar* m_search;
    RecordGrid* m_grid;
    QLabel* m_count;
};

/// The grid columns of a child list: the registry's sixteen captions (plus 原因 after 出园日期
/// for the leavers), address and employers hidden.
QList<GridColumn> child_list_columns(bool with_reason);

/// The `school_child` / `view_school_class` commands: the registry, modal.
void open_child_registry(TDM1& dm, ChildRegistry::Mode mode, QWidget* parent = nullptr);

} // namespace yb
