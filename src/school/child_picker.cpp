/*
 * Modal picker that lists active children through child_picker_query, filtered by a class combo
 * and by number and name edits. Any filter change calls reload(), which reruns the query into the
 * RecordGrid. confirm(), reached from OK or from activating a row, copies five columns of the
 * current row into m_picked and accepts. pick_child runs the dialog and returns that pick.
 */
#include "child_picker.h"

#include "buttons.h"
#include "children.h"
#include "dm.h"
#include "input_check.h"
#include "prompt.h"
#include "record_grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace yb {

ChildPicker::ChildPicker(TDM1& dm, const QString& number, const QString& name, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("child_picker"));
    setWindowTitle(QStringLiteral("选择学生"));
    m_class = new QComboBox(this);
    m_class->setObjectName(QStringLiteral("class_name"));
    m_class->setMinimumWidth(110);
    Sql sql = m_dm.sql();
    fill_class_names(m_class, sql);
    // The number and name filters start prefilled from the caller.
    m_number = new QLineEdit(number, this);
    m_number->setObjectName(QStringLiteral("BH"));
    m_name = new QLineEdit(name, this);
    m_name->setObjectName(QStringLiteral("Cname"));

    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("children"));
    m_grid->set_columns({{QStringLiteral("BH"), QStringLiteral("学号"), 90},
                         {QStringLiteral("Cname"), QStringLiteral("姓名"), 90},
                         {QStringLiteral("class_name"), QStringLiteral("所在班级"), 90},
                         {QStringLiteral("sex"), QStringLiteral("性别"), 50},
                         {QStringLiteral("entdate"), QStringLiteral("入园日期"), 96},
                         {QStringLiteral("birth"), QStringLiteral("出生年月"), 96}});
    // Activating a row confirms it, the same as OK.
    connect(m_grid, &RecordGrid::row_activated, this, &ChildPicker::confirm);

    QPushButton* cancel =
        make_button(this, this, QStringLiteral("取消&C"), QStringLiteral("cancel"), &QDialog::reject);
    // With autoDefault off, Cancel does not become the default button when focused, so Enter keeps
    // going to OK.
    cancel->setAutoDefault(false);
    QHBoxLayout* buttons = button_row(
        {make_button(this, this, QStringLiteral("确定&Y"), QStringLiteral("ok"), &ChildPicker::confirm),
         cancel});

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("班级"), this));
    filters->addWidget(m_class);
    filters->addWidget(new QLabel(QStringLiteral("编号"), this));
    filters->addWidget(m_number, 1);
    filters->addWidget(new QLabel(QStringLiteral("姓名"), this));
    filters->addWidget(m_name, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(620, 460);

    connect(m_class, &QComboBox::currentIndexChanged, this, &ChildPicker::reload);
    connect(m_number, &QLineEdit::textChanged, this, &ChildPicker::reload);
    // Typing a name searches the whole school: the class choice goes back to empty first.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        // Index 0 is the choice this handler treats as no class, so there is nothing to reset.
        if (m_class->currentIndex() == 0)
            return;
        {
            // Blocking signals stops currentIndexChanged from reloading with the old name; the
            // reload below then runs once with the class cleared.
            const QSignalBlocker quiet(m_class);
            m_class->setCurrentIndex(0);
        }
        reload();
    });
    // textChanged fires for typed and programmatic changes alike, so the grid follows every change
    // of the name.
    connect(m_name, &QLineEdit::textChanged, this, &ChildPicker::reload);
    // First load uses the prefilled filters.
    reload();
}

void ChildPicker::reload() {
    Sql sql = m_dm.sql();
    (void)m_grid->load(
        sql, child_picker_query(m_class->currentText(), m_number->text(), m_name->text())); // logged
}

void ChildPicker::confirm() {
    // Without a current row the picker shows a message and stays open.
    if (m_grid->current_row() < 0) {
        prompt().message(QStringLiteral("请选择一个学生"));
        return;
    }
    PickedChild c;
    c.BH = m_grid->value(QStringLiteral("BH")).toString();
    c.Cname = m_grid->value(QStringLiteral("Cname")).toString();
    // Read as a QDate directly from the grid's value.
    c.birth = m_grid->value(QStringLiteral("birth")).toDate();
    c.sex = m_grid->value(QStringLiteral("sex")).toString();
    c.class_name = m_grid->value(QStringLiteral("class_name")).toString();
    m_picked = c;
    accept();
}

std::optional<PickedChild> pick_child(TDM1& dm, const QString& number, const QString& name, QWidget* parent) {
    ChildPicker picker(dm, number, name, parent);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.picked();
}

} // namespace yb
