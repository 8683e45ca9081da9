/*
 * Shows every child row of one examination in a grid with four WHO z-score columns added, and runs
 * the buttons that act on the current row. The constructor loads the examination, sets replaceable
 * callbacks for forms, printing, opening files and charts, builds the widgets and calls load once.
 * load refetches all rows, works out z-scores for each row, filters both parallel lists by the
 * search, and hands them to ExamRowsModel. Each action checks for a current row, does its work,
 * then calls load or reload so the grid and header stay current.
 */
#include "exam_list_window.h"

#include "busy_cursor.h"
#include "buttons.h"
#include "clock.h"
#include "dm.h"
#include "exam_brief_window.h"
#include "exam_entry.h"
#include "exam_form_window.h"
#include "exam_grades_view.h"
#include "exam_sheet.h"
#include "growth_chart_window.h"
#include "prompt.h"
#include "report_engine.h"
#include "report_params.h"
#include "report_preview.h"
#include "sheet_files.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace yb {

namespace {

const QString k_no_exam_row = QStringLiteral("请先增加一个检查项目");
const QString k_no_child_row = QStringLiteral("请先增加一个儿童检查数据");

// Titles of the four score columns, in the same order as the ZScore pointers built in
// ExamRowsModel::data.
const char* const k_score_titles[] = {"WAZ(年龄别体重)", "HAZ(年龄别身高)", "WHZ(身高别体重)",
                                      "BAZ(年龄别BMI)"};

} // namespace

// ---------------------------------------------------------------------------------------- model

void ExamRowsModel::set_rows(QList<QSqlRecord> rows, QList<ZScores> scores) {
    // The reset brackets both swaps, so views never see rows and scores of different lengths.
    // Callers must pass the two lists with one score per row at the same index.
    beginResetModel();
    m_rows = std::move(rows);
    m_scores = std::move(scores);
    endResetModel();
}

int ExamRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ExamRowsModel::columnCount(const QModelIndex& parent) const {
    // The exam columns come first. The k_score_columns z-scores follow, so a column index at or
    // past exam_columns().size() is a score.
    return parent.isValid() ? 0 : int(exam_columns().size()) + k_score_columns;
}

QVariant ExamRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int n = int(exam_columns().size());
    if (index.column() >= n) {
        // Column n maps to waz, n+1 to haz, n+2 to whz and n+3 to baz, matching k_score_titles.
        const ZScores& z = m_scores[index.row()];
        const ZScore* s[] = {&z.waz, &z.haz, &z.whz, &z.baz};
        const ZScore& score = *s[index.column() - n];
        if (role == Qt::DisplayRole)
            return score.value ? score.text : QString();
        if (role == Qt::ToolTipRole)
            return score.value ? QVariant() : QVariant(score.reason);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    const ExamColumn& col = exam_columns()[size_t(index.column())];
    const QVariant v = m_rows[index.row()].value(QLatin1String(col.field));
    if (role == Qt::DisplayRole) {
        if (col.kind == ExamColumn::Kind::date)
            return v.isNull() ? QString() : date_text(v.toDate());
        return v.toString();
    }
    // Only result columns are coloured, from the cell's text through grade_colour.
    if (role == Qt::ForegroundRole && col.result)
        return grade_colour(v.toString());
    if (role == Qt::TextAlignmentRole)
        return int((col.kind == ExamColumn::Kind::number ? Qt::AlignRight : Qt::AlignHCenter) |
                   Qt::AlignVCenter);
    return {};
}

QVariant ExamRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int n = int(exam_columns().size());
    if (section < n)
        return QString::fromUtf8(exam_columns()[size_t(section)].title);
    if (section < n + k_score_columns)
        return QString::fromUtf8(k_score_titles[section - n]);
    // Any section past the score columns gets no title.
    return {};
}

// ---------------------------------------------------------------------------------------- window

Tchild_phexam_list::Tchild_phexam_list(TDM1& dm, int exam, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("exam_list"));
    setWindowTitle(QStringLiteral("身体检查"));
    {
        Sql sql = m_dm.sql();
        // If the examination can't be loaded, the session keeps the requested number with empty
        // fields, so the header still shows the number.
        m_exam = load_exam(sql, exam).value_or(ExamSession{exam, {}, {}, {}, {}});
    }
    // Each callback captures this and reads m_exam when it is called, so it sees the session
    // loaded above.
    open_entry = [this](int id) {
        return open_exam_entry(m_dm, id, m_exam.BH, m_exam.sdate, QString(), this).has_value();
    };
    open_brief = [this](int id) { open_exam_brief(m_dm, id, m_exam.BH, this); };
    print = [](const QString& file, const QString& params) {
        printreport_v2(report_template_path(file), params);
    };
    open_file = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    show_chart = [this](const QString& ch_id) { open_growth_chart(m_dm, ch_id, this); };

    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setStyleSheet(QStringLiteral("font-weight: bold; color: #2E5E8C; padding: 2px 0;"));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("search_field"));
    m_field->addItems(exam_row_search_captions());
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("search_text"));
    m_text->setClearButtonEnabled(true);
    m_text->setPlaceholderText(QStringLiteral("输入查询内容后回车"));
    // The field is wide enough for the whole placeholder plus 48 pixels for the clear button and
    // margins.
    m_text->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(m_text->placeholderText()) + 48);
    connect(m_text, &QLineEdit::returnPressed, this, &Tchild_phexam_list::search);

    auto* top = new QHBoxLayout;
    top->addWidget(m_header, 1);
    top->addWidget(new QLabel(QStringLiteral("查询"), this));
    top->addWidget(m_field);
    top->addWidget(m_text);
    QPushButton* find = make_button(this, this, QStringLiteral("查询&Q"), QStringLiteral("search"),
                                    &Tchild_phexam_list::search);
    top->addWidget(find);

    m_model = new ExamRowsModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("children"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 10);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setStyleSheet(QStringLiteral(
        "QTableView { gridline-color: #D6DEE6; selection-background-color: #CFE8DD;"
        " selection-color: black; alternate-background-color: #F6F9FB; }"
        "QHeaderView::section { background: #E8EFF5; border: none;"
        " border-right: 1px solid #C9D3DD; border-bottom: 1px solid #C9D3DD; padding: 4px; }"));
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &Tchild_phexam_list::modify);

    auto* buttons = new QGridLayout;
    int n = 0;
    // Buttons fill a grid six to a row: n=6 goes to row 1, column 0. The eleven buttons take two
    // rows.
    auto add = [&](const QString& caption, const char* name, auto slot) {
        QPushButton* b = make_button(this, this, caption, QLatin1String(name), slot);
        // With auto-default off, Enter in the search text only runs the search through
        // returnPressed. Without it, Enter would also press a focused button.
        b->setAutoDefault(false);
        buttons->addWidget(b, n / 6, n % 6);
        ++n;
    };
    add(QStringLiteral("修改&E"), "modify", &Tchild_phexam_list::modify);
    add(QStringLiteral("个体体格评价&O"), "brief", &Tchild_phexam_list::brief);
    add(QStringLiteral("生长曲线"), "growth_chart", &Tchild_phexam_list::growth_chart);
    add(QStringLiteral("删除&D"), "delete", &Tchild_phexam_list::remove);
    add(QStringLiteral("删除班级&R"), "delete_class", &Tchild_phexam_list::remove_class);
    add(QStringLiteral("健康评价(班级)&A"), "report_classes", &Tchild_phexam_list::print_classes);
    add(QStringLiteral("健康检查(年龄段)&B"), "report_ages", &Tchild_phexam_list::print_ages);
    add(QStringLiteral("常规检查表格导出&S"), "export_routine", &Tchild_phexam_list::export_routine);
    add(QStringLiteral("全面体检表格导出&F"), "export_full", &Tchild_phexam_list::export_full);
    add(QStringLiteral("体检结果导入&I"), "import", &Tchild_phexam_list::import_sheet);
    add(QStringLiteral("关闭&C"), "close", &QDialog::accept);
    find->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(1280, 720);

    // The model holds its columns before any widths are set. columnCount doesn't depend on the
    // rows, so the widths fit even an empty list.
    load(0, 0);
    // Width for the identifying columns; the rest fit their titles.
    QHeaderView* h = m_grid->horizontalHeader();
    h->setMinimumSectionSize(44);
    // Each column gets its title's width plus 20 pixels, with at least 56. A title 100 pixels wide
    // gives 120.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c,
                               qMax(h->fontMetrics().horizontalAdvance(
                                        m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                                        20,
                                    56));
    m_grid->setColumnWidth(0, 90);
    m_grid->setColumnWidth(1, 80);
    for (int c : {2, 4})
        m_grid->setColumnWidth(c, 96);
    m_grid->setColumnWidth(48, 160);
}

// keep_id names the child to reselect by row id. keep_row is the fallback position when that id is
// 0 or no longer shown.
void Tchild_phexam_list::load(int keep_id, int keep_row) {
    Sql sql = m_dm.sql();
    m_all = fetch_exam_rows(sql, m_exam.BH);
    if (!sql.ok())
        prompt().message(QStringLiteral("错误提示信息：") + sql.error());
    // Z-scores are worked out for every fetched row, not only the shown ones, so m_all_scores[i]
    // always belongs to m_all[i].
    const std::shared_ptr<const WhoReference> who = who_reference(sql);
    m_all_scores.clear();
    for (const QSqlRecord& r : std::as_const(m_all)) {
        auto text = [&r](const char* f) { return r.value(QLatin1String(f)).toString(); };
        m_all_scores << who_zscores(*who, text("ch_sex"), r.value(QStringLiteral("ch_birth")).toDate(),
                                    r.value(QStringLiteral("sdate")).toDate(), text("H"), text("W"));
    }
    // The search as it stands.
    const QString field = exam_row_search_field(ExamRowSearch(qBound(0, m_field->currentIndex(), 3)));
    // The combo index is clamped to 0..3 before it becomes an ExamRowSearch, so an index of -1
    // maps to 0.
    const QString needle = m_text->text().trimmed();
    QList<QSqlRecord> shown;
    QList<ZScores> scores;
    // Rows and their scores are filtered together so the model gets matching lists.
    for (int i = 0; i < m_all.size(); ++i) {
        if (!exam_row_matches(m_all[i].value(field).toString(), needle))
            continue;
        shown << m_all[i];
        scores << m_all_scores[i];
    }
    m_model->set_rows(shown, scores);
    int row = -1;
    // When the same id appears on several rows, the last match wins.
    for (int r = 0; keep_id > 0 && r < m_model->rowCount(); ++r)
        if (m_model->record(r).value(QStringLiteral("id")).toInt() == keep_id)
            row = r;
    if (row < 0)
        row = qMin(keep_row, m_model->rowCount() - 1);
    select_row(row);
    update_header();
}

void Tchild_phexam_list::update_header() {
    // The middle arg fills %2 and %3 in one call. For examination 12 with 30 of 45 rows shown, the
    // header ends "显示 30 / 共 45 名儿童".
    m_header->setText(QStringLiteral("体检编号 %1  %2  %3    显示 %4 / 共 %5 名儿童")
                          .arg(m_exam.BH)
                          .arg(m_exam.sdate.isValid() ? date_text(m_exam.sdate) : QString(), m_exam.exam_desc)
                          .arg(m_model->rowCount())
                          .arg(m_all.size()));
}

int Tchild_phexam_list::current_row() const {
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void Tchild_phexam_list::select_row(int row) {
    // A position out of range clears the current index instead of selecting.
    if (row < 0 || row >= m_model->rowCount()) {
        m_grid->setCurrentIndex({});
        return;
    }
    m_grid->setCurrentIndex(m_model->index(row, 0));
    m_grid->selectRow(row);
}

QString Tchild_phexam_list::value(const char* field, int row) const {
    // A row of -1 means the current row. With no current row the result is an empty string.
    const int r = row < 0 ? current_row() : row;
    return r < 0 ? QString() : m_model->record(r).value(QLatin1String(field)).toString();
}

bool Tchild_phexam_list::has_row(const QString& message) {
    if (current_row() >= 0)
        return true;
    prompt().message(message);
    return false;
}

void Tchild_phexam_list::search() {
    // After a search the same child stays current if it still matches. Otherwise the first row
    // becomes current.
    load(value("id").toInt(), 0);
}

void Tchild_phexam_list::reload() {
    // Reload keeps the current child, or failing that its position, because the search text is
    // left unchanged.
    load(value("id").toInt(), qMax(0, current_row()));
}

void Tchild_phexam_list::modify() {
    if (!has_row(k_no_exam_row))
        return;
    // The list reloads only when the form reports it saved.
    if (open_entry(value("id").toInt()))
        reload();
}

void Tchild_phexam_list::brief() {
    if (!has_row(k_no_child_row))
        return;
    // The summary needs both height and weight taken. Either one missing stops it with a message.
    if (!measurement_taken(value("H")) || !measurement_taken(value("W"))) {
        prompt().message(QStringLiteral("请先输入体检的 基本检查数据"));
        return;
    }
    open_brief(value("id").toInt());
}

void Tchild_phexam_list::remove() {
    if (!has_row(k_no_child_row))
        return;
    if (!prompt().ok_cancel(exam_row_delete_question(value("ch_name")), QStringLiteral("警告"),
                            PromptIcon::Warning))
        return;
    // The position is saved before the delete, so after reloading the next child takes the deleted
    // one's place. If the last row was deleted, the new last row is chosen.
    const int row = current_row();
    Sql sql = m_dm.sql();
    if (!delete_exam_row(sql, value("id").toInt()))
        prompt().message(QStringLiteral("错误提示信息：") + sql.error());
    load(0, row);
}

void Tchild_phexam_list::remove_class() {
    if (!has_row(k_no_exam_row))
        return;
    const QString cls = value("ch_clsname");
    if (cls.isEmpty()) {
        prompt().message(QStringLiteral("您选择的测试记录 儿童没有班级!"));
        return;
    }
    if (!prompt().ok_cancel(exam_class_delete_question(cls), QStringLiteral("警告"), PromptIcon::Warning))
        return;
    const int row = current_row();
    Sql sql = m_dm.sql();
    // A negative count signals failure. Zero deleted rows isn't an error.
    if (delete_exam_class(sql, m_exam.BH, cls) < 0)
        prompt().message(QStringLiteral("错误提示信息：") + sql.error());
    load(0, row);
}

void Tchild_phexam_list::print_classes() {
    if (!has_row(k_no_child_row))
        return;
    // Both reports take only the examination number. The current row matters only as a check that
    // the list isn't empty.
    print(QStringLiteral("儿童健康检查分析表.fw6"),
          make_report_params({{QStringLiteral("ch_id"), QString::number(m_exam.BH)}}));
}

void Tchild_phexam_list::print_ages() {
    if (!has_row(k_no_child_row))
        return;
    print(QStringLiteral("年龄分段体检报告.fw6"),
          make_report_params({{QStringLiteral("ch_id"), QString::number(m_exam.BH)}}));
}

void Tchild_phexam_list::export_routine() {
    // The routine sheet writes only the first k_routine_exam_columns exam columns. The full sheet
    // writes all of them. Neither writes the z-score columns.
    export_sheet(k_routine_exam_columns);
}

void Tchild_phexam_list::export_full() {
    export_sheet(int(exam_columns().size()));
}

void Tchild_phexam_list::export_sheet(int columns) {
    if (m_model->rowCount() == 0) {
        prompt().message(QStringLiteral("没有数据可以导出"));
        return;
    }
    const std::optional<QString> path = ask_xlsx_export_path();
    if (!path)
        return;
    ExamExportResult r;
    {
        BusyCursor busy;
        // Only the rows the search shows are exported, because the records come from the model and
        // not from m_all. The busy cursor's scope ends here, so it is restored before any message
        // box.
        r = export_exam_rows(m_model->records(), columns, *path);
    }
    if (!r.ok) {
        prompt().message(QStringLiteral("导出失败: ") + r.error);
        return;
    }
    if (ask_open_export())
        open_file(*path);
}

void Tchild_phexam_list::import_sheet() {
    const std::optional<QString> path = ask_xlsx_import_path();
    if (!path)
        return;
    ExamImportResult r;
    {
        BusyCursor busy;
        Sql sql = m_dm.sql();
        r = import_exam_file(sql, m_exam.BH, *path);
    }
    // The import's message is shown whether or not it succeeded. Only a success reloads.
    prompt().message(r.message);
    if (r.ok)
        reload();
}

void Tchild_phexam_list::growth_chart() {
    if (!has_row(k_no_child_row))
        return;
    // The chart is keyed by the child number ch_id, not by the row id used by the other actions.
    show_chart(value("ch_id"));
}

void open_exam_list(TDM1& dm, int exam, QWidget* parent) {
    // The dialog lives on the stack and exec blocks until it closes, so its callbacks can't
    // outlive it.
    Tchild_phexam_list w(dm, exam, parent);
    w.exec();
}

} // namespace yb
