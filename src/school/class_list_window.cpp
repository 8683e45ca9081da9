/*
 * Holds the class list dialog, a read-only roster of one class's children and an editor for a
 * class's teachers and remark. The list window is the hub: show_roster builds a ClassRoster from
 * the current row's cname, and edit_teachers reloads the row by id into a ClassTeacherEditor. Both
 * dialogs run through the replaceable run_roster and run_editor members, which default to exec().
 * After an accepted edit the list reloads and reselects the same row position. open_class_list
 * runs the whole list modally.
 */
#include "class_list_window.h"

#include "buttons.h"
#include "children_window.h"
#include "dm.h"
#include "input_check.h"
#include "prompt.h"
#include "record_grid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace yb {

// ---------------------------------------------------------------------------------------- editor

ClassTeacherEditor::ClassTeacherEditor(TDM1& dm, const ClassTeachers& row, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_id(row.id) {
    setObjectName(QStringLiteral("class_teachers"));
    setWindowTitle(QStringLiteral("班级设置"));
    m_name = new QLineEdit(row.cname, this);
    m_name->setObjectName(QStringLiteral("cname"));
    // The name cannot be changed here, yet save still checks it and writes it back unchanged with
    // the teachers.
    m_name->setReadOnly(true);
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: #EEF2F5; color: #5A6B7B; }"));
    m_maintech = new QLineEdit(row.maintech, this);
    m_maintech->setObjectName(QStringLiteral("maintech"));
    m_othertech = new QLineEdit(row.othertech, this);
    m_othertech->setObjectName(QStringLiteral("othertech"));
    m_remark = new QPlainTextEdit(row.remark, this);
    m_remark->setObjectName(QStringLiteral("remark"));
    m_remark->setFixedHeight(90);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("名称"), m_name);
    form->addRow(QStringLiteral("班主任"), m_maintech);
    form->addRow(QStringLiteral("辅导员"), m_othertech);
    form->addRow(QStringLiteral("备注"), m_remark);
    QHBoxLayout* buttons = button_row(
        {make_button(this, this, QStringLiteral("保存"), QStringLiteral("save"), &ClassTeacherEditor::save),
         make_button(this, this, QStringLiteral("取消"), QStringLiteral("cancel"), &QDialog::reject)});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

void ClassTeacherEditor::save() {
    // The checks short-circuit left to right, so only the first failing field is reported and
    // nothing is written until all four pass.
    if (!check_input(m_name, 100, false, QStringLiteral("班机名称")) ||
        !check_input(m_maintech, 20, false, QStringLiteral("班主任")) ||
        !check_input(m_othertech, 20, true, QStringLiteral("辅导员")) ||
        !check_input(m_remark, 500, true, QStringLiteral("备注")))
        return;
    Sql sql = m_dm.sql();
    // On a failed write the editor stays open with its input, so the user can retry or cancel;
    // only a successful write accepts.
    if (!write_class_teachers(
            sql, {m_id, m_name->text(), m_maintech->text(), m_othertech->text(), m_remark->toPlainText()})) {
        prompt().message(QStringLiteral("保存失败: ") + sql.error());
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------------------- roster

ClassRoster::ClassRoster(TDM1& dm, const QString& cname, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("class_roster"));
    setWindowTitle(QStringLiteral("学生列表"));
    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("children"));
    // The registry's columns without the class and the leave date.
    QList<GridColumn> columns = child_list_columns(false);
    // Every child in a roster has the same class and none has left, so those two columns would
    // repeat one value or stay empty.
    columns.removeIf([](const GridColumn& c) {
        return c.field == QStringLiteral("class_name") || c.field == QStringLiteral("leavedate");
    });
    m_grid->set_columns(columns);
    Sql sql = dm.sql();
    (void)m_grid->load(sql, class_roster_query(cname)); // logged
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(button_row(
        {make_button(this, this, QStringLiteral("关闭"), QStringLiteral("close"), &QDialog::accept)}));
    resize(1100, 520);
}

// ---------------------------------------------------------------------------------------- list

ClassListWindow::ClassListWindow(TDM1& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("class_list"));
    setWindowTitle(QStringLiteral("班级一览"));
    // Defaults are set before any button exists, so every entry point has a runner; tests swap in
    // one that does not block.
    run_roster = [](ClassRoster& r) { r.exec(); };
    run_editor = [](ClassTeacherEditor& e) { e.exec(); };
    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("classes"));
    m_grid->set_columns({{QStringLiteral("idx"), QStringLiteral("编号"), 60},
                         {QStringLiteral("cname"), QStringLiteral("名称"), 140},
                         {QStringLiteral("level"), QStringLiteral("年级"), 90},
                         {QStringLiteral("F_cname"), QStringLiteral("生源"), 140},
                         {QStringLiteral("maintech"), QStringLiteral("班主任"), 120}});
    // A double click takes the same path as the "班级基本设置" button, including its silent return when
    // no row is current.
    connect(m_grid, &RecordGrid::row_activated, this, &ClassListWindow::edit_teachers);

    auto* buttons = new QVBoxLayout;
    auto add_button = [&](const QString& text, const char* name, auto slot) {
        QPushButton* b = make_button(this, this, text, QLatin1String(name), slot);
        b->setMinimumWidth(110);
        // Without this, a focused button would become the dialog's default and Enter would press
        // it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    add_button(QStringLiteral("学生列表"), "roster", &ClassListWindow::show_roster);
    add_button(QStringLiteral("班级基本设置"), "teachers", &ClassListWindow::edit_teachers);
    buttons->addStretch(1);
    add_button(QStringLiteral("关闭"), "close", &QDialog::accept);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(720, 440);

    // The grid loads last, after its columns and the buttons are in place.
    Sql sql = m_dm.sql();
    (void)m_grid->load(sql, class_overview_query()); // logged
}

void ClassListWindow::show_roster() {
    // A negative current row means the grid is empty or nothing is selected, so there is no class
    // name to build a roster from.
    if (m_grid->current_row() < 0) {
        prompt().message(QStringLiteral("请先在系统设置中建立班级,并在学生管理中录入学生!"));
        return;
    }
    ClassRoster roster(m_dm, m_grid->value(QStringLiteral("cname")).toString(), this);
    run_roster(roster);
}

void ClassListWindow::edit_teachers() {
    if (m_grid->current_row() < 0)
        return;
    // The position is kept, not the id, because the reload below refills the grid and the same
    // index is reselected afterwards.
    const int row = m_grid->current_row();
    Sql sql = m_dm.sql();
    const std::optional<ClassTeachers> t =
        load_class_teachers(sql, m_grid->value(QStringLiteral("id")).toInt());
    // The class may have been deleted since the grid loaded; reloading drops the stale row instead
    // of opening an editor for it.
    if (!t) {
        (void)m_grid->reload(sql); // logged
        return;
    }
    ClassTeacherEditor editor(m_dm, *t, this);
    run_editor(editor);
    // A cancelled editor leaves the grid as it was; only a saved change triggers the reload.
    if (editor.result() == QDialog::Accepted) {
        (void)m_grid->reload(sql); // logged
        m_grid->select_row(row);
    }
}

// The window lives on the stack, so it is destroyed when exec() returns.
void open_class_list(TDM1& dm, QWidget* parent) {
    ClassListWindow w(dm, parent);
    w.exec();
}

} // namespace yb
