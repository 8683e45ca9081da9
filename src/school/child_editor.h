#pragma once

#include "children.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace yb {

class RecordGrid;
class TDM1;

/// The child editor "儿童信息": a new child (no row) or the given one.
class ChildEditor : public QDialog {
    Q_OBJECT
public:
    ChildEditor(TDM1& dm, const std::optional<ChildRow>& row, QWidget* parent = nullptr);

    /// The field of that object name (BH, Cname, birth, entdate, leavedate, birthweight, gest,
    /// mname, fname, mtel, ftel, homeaddr).
    QLineEdit* field(const QString& object_name) const;
    QComboBox* sex_field() const { return m_sex; }
    QComboBox* class_field() const { return m_class; }
    QComboBox* birthkind_field() const { return m_birthkind; }
    QComboBox* feed_field() const { return m_feed; }
    QPlainTextEdit* remark_field() const { return m_remark; }

    /// "保存&S": the checks in their order, then the write. A failed write keeps the editor
    /// open with the same child, so that the next save saves him again; a save that passes
    /// closes the editor (accepted).
    void save();
    /// The saved child's ID (0 before a save).
    int saved_id() const { return m_row.id; }

private:
    QLineEdit* add_line(const QString& object_name);

    TDM1& m_dm;
    ChildRow m_row;
    bool m_new;
    QComboBox* m_sex;
    QComboBox* m_class;
    QComboBox* m_birthkind;
    QComboBox* m_feed;
    QPlainTextEdit* m_remark;
};

/// Opens the editor for a new child (mode 0) or for the list's current child (mode 1) and
/// returns the ID of the child saved; nothing when the editor was closed without a save or mode
/// 1 found no current child.
std::optional<int> edit_child(TDM1& dm, int mode, const RecordGrid& list, QWidget* parent = nullptr);

} // namespace yb
