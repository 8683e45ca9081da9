/*
 * Provides the class setup page, its add and edit dialog and a multi-select class picker, all over
 * class_setup through the classes.h helpers. ClassSetupPage lists the classes and passes
 * ClassEditor either no row (add) or a freshly loaded ClassRow (modify), running it through the
 * replaceable run_editor. The grid reloads after every editor run, whatever the result.
 * ClassEditor::save checks the name, then uniqueness against the original name and number, then
 * writes. ClassPicker lists classes with check boxes and a level filter and reports only the
 * visible checked names; pick_classes runs it modally.
 */
#include "class_windows.h"

#include "dm.h"
#include "input_check.h"
#include "prompt.h"
#include "record_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace yb {

// ---------------------------------------------------------------------------------------- editor

ClassEditor::ClassEditor(TDM1& dm, const std::optional<ClassRow>& row, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("class_editor"));
    setWindowTitle(QStringLiteral("班级信息"));
    m_number = new QComboBox(this);
    m_number->setObjectName(QStringLiteral("idx"));
    // Item n sits at index n-1 and carries n as its data, which save reads back, so the index and
    // number must keep that offset.
    for (int n = 1; n <= 100; ++n)
        m_number->addItem(QString::number(n), n);
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("level"));
    // A free-text level is also stored in full; ClassPicker's filter offers only the five fixed
    // levels, so such a class shows only under "全部".
    m_level->setEditable(true); // free text is accepted besides the five levels
    m_level->addItems(class_levels());
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("cname"));
    m_successor = new QComboBox(this);
    m_successor->setObjectName(QStringLiteral("F_cname"));
    m_first = new QCheckBox(QStringLiteral("入园班"), this);
    m_first->setObjectName(QStringLiteral("isfirst"));

    Sql sql = m_dm.sql();
    m_successor->addItems(class_names(sql));
    // The graduating entry is appended after the class names, so a new class defaults to the first
    // class by idx order, not to graduating.
    m_successor->addItem(k_graduating);
    if (row) {
        m_id = row->id;
        // The identity is kept as loaded, so save can tell the class's own row from a clash even
        // after the name or number is edited.
        m_original = ClassIdentity{row->cname, row->idx};
        // Converts the stored number to an index clamped to the 100 items; idx 7 gives index 6,
        // idx 0 shows 1 and idx 150 shows 100.
        m_number->setCurrentIndex(qBound(0, row->idx - 1, 99));
        m_level->setCurrentText(row->level);
        m_name->setText(row->cname);
        // Without this, findText would return -1 below and the combo would show no successor at
        // all.
        if (m_successor->findText(row->f_cname) < 0)
            m_successor->addItem(row->f_cname); // a successor that is no class any more stays visible
        m_successor->setCurrentIndex(m_successor->findText(row->f_cname));
        m_first->setChecked(row->isfirst);
    } else {
        // With numbers 1, 2 and 4 in use the free number is 3, so index 2 is chosen; with all 100
        // taken it falls back to 1.
        m_number->setCurrentIndex(smallest_free_class_number(sql) - 1);
        m_level->setCurrentIndex(0);
        m_successor->setCurrentIndex(0);
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("编号"), m_number);
    form->addRow(QStringLiteral("分类"), m_level);
    form->addRow(QStringLiteral("名称"), m_name);
    form->addRow(QStringLiteral("升级后"), m_successor);
    form->addRow(QString(), m_first);
    auto* buttons = new QDialogButtonBox(this);
    auto* save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("save"));
    save->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(save, &QPushButton::clicked, this, &ClassEditor::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

// Only the name is checked here; the number, level and successor come from combos and are taken as
// they stand.
void ClassEditor::save() {
    if (!check_input(m_name, 50, false, QStringLiteral("名称")))
        return;
    ClassRow row;
    row.id = m_id;
    row.idx = m_number->currentData().toInt();
    row.cname = m_name->text();
    row.level = m_level->currentText();
    row.f_cname = m_successor->currentText();
    row.isfirst = m_first->isChecked();
    Sql sql = m_dm.sql();
    // A clash keeps the editor open so the user can change the name or number and save again.
    const SaveResult unique = check_class_unique(sql, row, m_original);
    if (!unique.ok) {
        prompt().message(unique.message);
        return;
    }
    const SaveResult written = write_class(sql, row);
    // A failed write closes the editor rejected after the message; the page's edit still reloads
    // the grid either way.
    if (!written.ok) {
        prompt().message(written.message);
        reject();
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------------------- setup tab

ClassSetupPage::ClassSetupPage(TDM1& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("class_page"));
    // Set before reload() runs at the end of the constructor, so the page is usable as soon as it
    // is built.
    run_editor = [](ClassEditor& e) { e.exec(); };
    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("classes"));
    m_grid->set_columns({{QStringLiteral("idx"), QStringLiteral("编号"), 70},
                         {QStringLiteral("cname"), QStringLiteral("名称"), 160},
                         {QStringLiteral("level"), QStringLiteral("年级"), 100},
                         {QStringLiteral("isfirst"), QStringLiteral("入园班"), 80},
                         {QStringLiteral("F_cname"), QStringLiteral("升级后"), 160}});
    // The successor column takes the remaining width.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid, &RecordGrid::row_activated, this, &ClassSetupPage::modify);

    auto* buttons = new QVBoxLayout;
    auto add_button = [&](const QString& text, const char* name, void (ClassSetupPage::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(100);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    add_button(QStringLiteral("增加"), "add", &ClassSetupPage::add);
    add_button(QStringLiteral("修改"), "modify", &ClassSetupPage::modify);
    add_button(QStringLiteral("删除"), "delete", &ClassSetupPage::remove);
    buttons->addStretch(1);

    auto* hint = new QLabel(QStringLiteral("**请从大班开始增加班级**"), this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setStyleSheet(QStringLiteral("color: #B03A2E; font-weight: bold;"));
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(hint);
    // The grid loads in the constructor, so the page shows the classes without any further call.
    reload();
}

void ClassSetupPage::reload() {
    Sql sql = m_dm.sql();
    (void)m_grid->load(sql, class_list_query()); // logged
}

// Used as a guard by modify and remove; shows a message and returns false when no row is selected.
bool ClassSetupPage::has_class() {
    if (m_grid->current_row() >= 0)
        return true;
    prompt().message(QStringLiteral("请先建立一个班级"));
    return false;
}

void ClassSetupPage::edit(const std::optional<ClassRow>& row) {
    // Read before the editor runs because the reload below refills the grid and resets its
    // selection.
    const int current = m_grid->current_row();
    ClassEditor editor(m_dm, row, this);
    run_editor(editor);
    Sql sql = m_dm.sql();
    // The reload runs even after a cancel, so changes made elsewhere also show; if it fails, the
    // selection is left as the reload left it.
    if (!m_grid->reload(sql))
        return;
    // An edited class keeps its row position, assuming the ordering by idx did not move it.
    if (row) {
        m_grid->select_row(current);
        return;
    }
    // The name is read from the editor after it closed; a cancelled add can therefore select an
    // existing class of that name.
    const QString name = editor.name_field()->text();
    // The loop does not stop at the first match, so when several rows share the name the last one
    // ends up selected.
    for (int r = 0; r < m_grid->row_count(); ++r)
        if (m_grid->value(QStringLiteral("cname"), r).toString() == name)
            m_grid->select_row(r);
}

void ClassSetupPage::add() {
    edit(std::nullopt);
}

void ClassSetupPage::modify() {
    if (!has_class())
        return;
    Sql sql = m_dm.sql();
    // The row is fetched again by id instead of taken from the grid, so the editor starts from the
    // stored values.
    const std::optional<ClassRow> row = load_class(sql, m_grid->value(QStringLiteral("id")).toInt());
    if (!row) {
        // The class vanished since the grid loaded; a reload drops it and no editor opens.
        reload();
        return;
    }
    edit(row);
}

void ClassSetupPage::remove() {
    if (!has_class())
        return;
    if (!prompt().ok_cancel(class_delete_question(m_grid->value(QStringLiteral("cname")).toString()),
                            QStringLiteral("提示"), PromptIcon::Question))
        return;
    Sql sql = m_dm.sql();
    // The grid reloads whether or not the delete succeeded, so a failed delete still shows the
    // class.
    if (!delete_class(sql, m_grid->value(QStringLiteral("id")).toInt()))
        prompt().message(QStringLiteral("发生错误！"));
    (void)m_grid->reload(sql); // logged
}

// ---------------------------------------------------------------------------------------- picker

ClassPicker::ClassPicker(TDM1& dm, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("class_picker"));
    setWindowTitle(QStringLiteral("选择班级"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("classes"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("班级"), QStringLiteral("年级")});
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->resizeSection(1, 90);
    Sql sql = dm.sql();
    // Classes are listed in id order, not class-number order, each starting unchecked.
    for (const ClassLevel& c : classes_with_levels(sql)) {
        auto* item = new QTreeWidgetItem(m_list, {c.name, c.level});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("level_filter"));
    m_filter->addItem(QStringLiteral("全部"));
    m_filter->addItems(class_levels());
    m_all = new QCheckBox(QStringLiteral("全部"), this);
    m_all->setObjectName(QStringLiteral("all"));
    connect(m_filter, &QComboBox::currentTextChanged, this, &ClassPicker::filter);
    connect(m_all, &QCheckBox::toggled, this, &ClassPicker::check_all);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("年级"), this));
    top->addWidget(m_filter, 1);
    top->addWidget(m_all);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("确定&Y"), QDialogButtonBox::ActionRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("取消&C"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &ClassPicker::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(340, 420);
}

// Hiding, not removing, keeps every item's check state, so switching back to "全部" restores earlier
// checks.
void ClassPicker::filter(const QString& level) {
    const bool all = level == QStringLiteral("全部");
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        item->setHidden(!all && item->text(1) != level);
    }
}

// Only visible items change, so "全部" checks the classes of the filtered level alone.
void ClassPicker::check_all(bool on) {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (!item->isHidden())
            item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
}

// A checked item hidden by the filter is left out; the result follows what the user can see.
QStringList ClassPicker::checked_names() const {
    QStringList names;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (!item->isHidden() && item->checkState(0) == Qt::Checked)
            names << item->text(0);
    }
    return names;
}

// Refuses an empty choice, so an accepted picker always yields at least one name.
void ClassPicker::confirm() {
    if (checked_names().isEmpty()) {
        prompt().message(QStringLiteral("请选择最少一个班级"));
        return;
    }
    accept();
}

// names may be null when only the count matters; on cancel it is set to an empty list and 0 is
// returned.
int pick_classes(TDM1& dm, QStringList* names, QWidget* parent) {
    ClassPicker picker(dm, parent);
    const bool ok = picker.exec() == QDialog::Accepted;
    const QStringList chosen = ok ? picker.checked_names() : QStringList();
    if (names)
        *names = chosen;
    return int(chosen.size());
}

} // namespace yb
