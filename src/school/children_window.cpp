/*
 * Builds the dialog that lists children and acts on them: a search bar, a RecordGrid laid out by
 * child_list_columns, and a row of buttons. Each action takes a fresh Sql from the data module,
 * calls the functions of children.h or children_sheet.h, and then refreshes the grid through
 * reload_at. reload_at keeps the selection near the earlier row and updates the count label. The
 * editor call and the file opening are held in the members run_editor and open_file, set in the
 * constructor. In class_view mode the add, change and delete buttons are hidden and activating a
 * row does nothing.
 */
#include "children_window.h"

#include "busy_cursor.h"
#include "buttons.h"
#include "child_editor.h"
#include "children_sheet.h"
#include "clock.h"
#include "dm.h"
#include "prompt.h"
#include "sheet_files.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace yb {

namespace {

// Shared by remove and transfer when no row is selected.
const QString k_no_row = QStringLiteral("没有选中任何行！");

} // namespace

// ---------------------------------------------------------------------------------------- search

ChildSearchBar::ChildSearchBar(QWidget* parent)
    : QWidget(parent) {
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("search_field"));
    m_field->addItems(child_search_captions());
    // The captions list follows the enum's order, so the enum value doubles as the combo index.
    m_field->setCurrentIndex(int(k_default_child_search));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("search_text"));
    m_text->setClearButtonEnabled(true);
    m_text->setPlaceholderText(QStringLiteral("输入查询内容"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("查询字段"), this));
    layout->addWidget(m_field);
    layout->addWidget(m_text, 1);
    // Both a field change and every keystroke emit changed; the registry connects this to search,
    // so the list is re-queried as the user types.
    connect(m_field, &QComboBox::currentIndexChanged, this, &ChildSearchBar::changed);
    connect(m_text, &QLineEdit::textChanged, this, &ChildSearchBar::changed);
}

ChildSearch ChildSearchBar::field() const {
    // Clamps the index into the enum's range, so -1 (no item chosen) becomes number instead of an
    // out-of-range value.
    return ChildSearch(qBound(0, m_field->currentIndex(), int(ChildSearch::address)));
}

QString ChildSearchBar::text() const {
    return m_text->text();
}

// ---------------------------------------------------------------------------------------- columns

QList<GridColumn> child_list_columns(bool with_reason) {
    QList<GridColumn> c{{QStringLiteral("BH"), QStringLiteral("学号"), 90},
                        {QStringLiteral("Cname"), QStringLiteral("姓名"), 80},
                        {QStringLiteral("class_name"), QStringLiteral("所在班级"), 80},
                        {QStringLiteral("sex"), QStringLiteral("性别"), 46},
                        {QStringLiteral("entdate"), QStringLiteral("入园日期"), 92},
                        {QStringLiteral("leavedate"), QStringLiteral("出园日期"), 92}};
    // The reason column goes right after 出园日期 and is only wanted for lists of children who left.
    if (with_reason)
        c << GridColumn{QStringLiteral("leave_reason"), QStringLiteral("原因"), 76};
    c << QList<GridColumn>{{QStringLiteral("birth"), QStringLiteral("出生年月"), 92},
                           {QStringLiteral("birthkind"), QStringLiteral("生产方式"), 76},
                           {QStringLiteral("birthweight"), QStringLiteral("出生体重"), 70},
                           {QStringLiteral("gest"), QStringLiteral("孕周"), 46},
                           {QStringLiteral("feed"), QStringLiteral("喂养方式"), 76},
                           {QStringLiteral("mname"), QStringLiteral("母亲"), 70},
                           {QStringLiteral("fname"), QStringLiteral("父亲"), 70},
                           {QStringLiteral("mtel"), QStringLiteral("母亲电话"), 110},
                           {QStringLiteral("ftel"), QStringLiteral("父亲电话"), 110},
                           {QStringLiteral("remark"), QStringLiteral("备注"), 150},
                           {QStringLiteral("homeaddr"), QStringLiteral("家庭住址"), 0},
                           {QStringLiteral("munit"), QStringLiteral("母亲单位"), 0},
                           {QStringLiteral("fmunit"), QStringLiteral("父亲单位"), 0}};
    return c;
}

// ---------------------------------------------------------------------------------------- registry

ChildRegistry::ChildRegistry(TDM1& dm, Mode mode, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_mode(mode) {
    setObjectName(QStringLiteral("child_registry"));
    setWindowTitle(QStringLiteral("在校学生管理"));
    // add passes 0 and uses a returned value as the new child's id; modify passes 1 and only
    // checks whether something came back. Nothing returned means nothing to reload.
    run_editor = [this](int m) { return edit_child(m_dm, m, *m_grid, this); };
    open_file = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    m_search = new ChildSearchBar(this);
    QPushButton* find =
        make_button(this, this, QStringLiteral("查询&F"), QStringLiteral("search"), &ChildRegistry::search);
    connect(m_search, &ChildSearchBar::changed, this, &ChildRegistry::search);

    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("children"));
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->set_columns(child_list_columns(false));
    // Opening a row by activation is limited to manage mode; modify also checks the mode itself.
    if (m_mode == Mode::manage)
        connect(m_grid, &RecordGrid::row_activated, this, &ChildRegistry::modify);

    auto* buttons = new QHBoxLayout;
    // Enter in the search text searches; no other button takes it.
    auto add_button = [&](const QString& text, const char* name, auto slot) {
        QPushButton* b = make_button(this, this, text, QLatin1String(name), slot);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* add_b = add_button(QStringLiteral("儿童入园&I"), "add", &ChildRegistry::add);
    QPushButton* modify_b = add_button(QStringLiteral("变更信息&C"), "modify", &ChildRegistry::modify);
    QPushButton* delete_b = add_button(QStringLiteral("信息作废&D"), "delete", &ChildRegistry::remove);
    add_button(QStringLiteral("转出&O"), "transfer", &ChildRegistry::transfer);
    add_button(QStringLiteral("导出&0"), "export", &ChildRegistry::export_sheet);
    add_button(QStringLiteral("导入&1"), "import", &ChildRegistry::import_sheet);
    buttons->addStretch(1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setStyleSheet(QStringLiteral("color: #5A6B7B;"));
    buttons->addWidget(m_count);
    add_button(QStringLiteral("关闭&C"), "close", &QDialog::accept);
    if (m_mode == Mode::class_view) {
        add_b->hide();
        modify_b->hide();
        delete_b->hide();
    }

    auto* top = new QHBoxLayout;
    top->addWidget(m_search, 1);
    top->addWidget(find);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(1180, 640);

    Sql sql = m_dm.sql();
    (void)m_grid->load(sql, registry_query()); // logged
    update_count();
}

void ChildRegistry::update_count() {
    m_count->setText(QStringLiteral("共 %1 名儿童").arg(m_grid->row_count()));
}

void ChildRegistry::search() {
    Sql sql = m_dm.sql();
    (void)m_grid->load(sql, registry_search_query(m_search->field(), m_search->text())); // logged
    update_count();
}

// Clears the selection before and after reloading, then selects the old index clamped to the last
// row. For example, with 10 rows, row 9 current and one row deleted, row 8 is selected.
void ChildRegistry::reload_at(int row) {
    Sql sql = m_dm.sql();
    m_grid->clearSelection();
    (void)m_grid->reload(sql); // logged
    m_grid->clearSelection();
    m_grid->select_row(qMin(row, m_grid->row_count() - 1));
    update_count();
}

// A linear scan by ID; if the child is not in the grid, the selection is left as it is.
void ChildRegistry::select_child(int id) {
    for (int r = 0; r < m_grid->row_count(); ++r) {
        if (m_grid->value(QStringLiteral("ID"), r).toInt() == id) {
            m_grid->clearSelection();
            m_grid->select_row(r);
            return;
        }
    }
}

void ChildRegistry::add() {
    const std::optional<int> id = run_editor(0);
    if (!id)
        return;
    // Reloads first so the new child is present, then selects it by id, because its position in
    // the list is not known in advance.
    reload_at(m_grid->current_row());
    select_child(*id);
}

void ChildRegistry::modify() {
    if (m_mode != Mode::manage || m_grid->current_row() < 0)
        return;
    // The row is taken before the editor runs so the reload returns to the child that was edited.
    const int row = m_grid->current_row();
    if (run_editor(1))
        reload_at(row);
}

void ChildRegistry::remove() {
    QList<int> rows;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty()) {
        prompt().message(k_no_row);
        return;
    }
    // Sorting puts the names in the question in grid order. The ids are prepended, so
    // delete_children receives them from the last row to the first.
    std::sort(rows.begin(), rows.end());
    QStringList names;
    QList<int> ids;
    for (const int r : std::as_const(rows)) {
        names << m_grid->value(QStringLiteral("Cname"), r).toString();
        ids.prepend(m_grid->value(QStringLiteral("ID"), r).toInt()); // from the last to the first
    }
    if (!prompt().yes_no(delete_children_question(names), QStringLiteral("提示"), PromptIcon::Question))
        return;
    // The grid is reloaded even when deletion fails, so it reflects the table again;
    // delete_children deletes none of the rows on error.
    const int current = m_grid->current_row();
    Sql sql = m_dm.sql();
    if (!delete_children(sql, ids))
        prompt().message(QStringLiteral("发生错误:") + sql.error());
    reload_at(current);
}

void ChildRegistry::transfer() {
    const int row = m_grid->current_row();
    if (row < 0) {
        prompt().message(k_no_row);
        return;
    }
    const QString name = m_grid->value(QStringLiteral("Cname")).toString();
    if (!prompt().ok_cancel(transfer_question(name), QStringLiteral("警告"), PromptIcon::Warning))
        return;
    Sql sql = m_dm.sql();
    // The leave date is today's date from the application's clock.
    if (!transfer_child(sql, m_grid->value(QStringLiteral("ID")).toInt(), clock().today())) {
        prompt().message(QStringLiteral("发生错误:") + sql.error());
        reload_at(row);
        return;
    }
    prompt().message(QStringLiteral("信息已经处理!!!"));
    reload_at(row);
}

void ChildRegistry::export_sheet() {
    // Exports the rows the grid currently shows, not a fresh query. An empty grid is refused
    // before any path is asked.
    if (m_grid->row_count() == 0) {
        prompt().message(QStringLiteral("没有数据可以导出"));
        return;
    }
    const std::optional<QString> path = ask_xlsx_export_path();
    if (!path)
        return;
    QList<QSqlRecord> children;
    for (int r = 0; r < m_grid->row_count(); ++r)
        children << m_grid->record(r);
    ChildExportResult result;
    {
        // The scope restores the cursor before any message box appears.
        BusyCursor busy;
        result = export_children(children, *path);
    }
    if (!result.ok) {
        prompt().message(QStringLiteral("导出失败: ") + result.error);
        return;
    }
    if (ask_open_export())
        open_file(*path);
}

void ChildRegistry::import_sheet() {
    const std::optional<QString> path = ask_xlsx_import_path();
    if (!path)
        return;
    ChildImportResult result;
    {
        // The Sql lives only for the import, inside the busy-cursor scope.
        BusyCursor busy;
        Sql sql = m_dm.sql();
        result = import_children_file(sql, *path);
    }
    prompt().message(result.message);
    if (result.ok)
        reload_at(qMax(0, m_grid->current_row()));
}

// Shows the registry modally; it is destroyed when exec returns.
void open_child_registry(TDM1& dm, ChildRegistry::Mode mode, QWidget* parent) {
    ChildRegistry w(dm, mode, parent);
    w.exec();
}

} // namespace yb
