/*
 * Holds the examination list dialog, filtered by year and search, and the small dialog that
 * creates an examination. Changing the year, the search field or the text reloads the grid through
 * search. Creating an examination runs NewExamDialog through run_new_exam, reloads, then selects
 * the new one, switching year if needed. The other buttons need a current examination. They open
 * its child list or an entry form, add whole classes in one transaction, or delete it with its
 * child rows.
 */
#include "exam_manager_window.h"

#include "buttons.h"
#include "class_windows.h"
#include "clock.h"
#include "date_edit.h"
#include "dm.h"
#include "exam_form_window.h"
#include "exam_list_window.h"
#include "input_check.h"
#include "prompt.h"
#include "record_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace yb {

namespace {

const QString k_no_exam = QStringLiteral("请先增加一个检查项目");

} // namespace

// ---------------------------------------------------------------------------------------- new

NewExamDialog::NewExamDialog(TDM1& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("new_exam"));
    setWindowTitle(QStringLiteral("新建体检 [身高体重/详细检查]"));
    m_date = make_date_edit(this, clock().today());
    m_date->setObjectName(QStringLiteral("sdate"));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("exam_desc"));
    m_title->setPlaceholderText(QStringLiteral("例如: 2025年秋季入园体检"));
    m_remarks = new QPlainTextEdit(this);
    m_remarks->setObjectName(QStringLiteral("exam_fulldesc"));
    m_remarks->setTabChangesFocus(true);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("体检日期"), m_date);
    form->addRow(QStringLiteral("标题"), m_title);
    form->addRow(QStringLiteral("备注"), m_remarks);
    QPushButton* ok =
        make_button(this, this, QStringLiteral("确定"), QStringLiteral("ok"), &NewExamDialog::confirm);
    QPushButton* cancel =
        make_button(this, this, QStringLiteral("取消"), QStringLiteral("cancel"), &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(button_row({ok, cancel}));
    resize(460, 260);
}

void NewExamDialog::confirm() {
    // Title and remarks are checked against 100 and 500 characters. A failed check leaves the
    // dialog open.
    if (!check_input(m_title, 100, false, QStringLiteral("标题")) ||
        !check_input(m_remarks, 500, true, QStringLiteral("备注")))
        return;
    const ExamCreated r =
        create_exam(m_dm, m_date->date(), m_title->text().trimmed(), m_remarks->toPlainText());
    // On failure the message is shown and the dialog stays open, keeping what was typed for
    // another try.
    if (!r.ok) {
        prompt().message(r.message);
        return;
    }
    // m_created is set before accept, so a cancelled dialog leaves created() empty.
    m_created = r.BH;
    accept();
}

// ---------------------------------------------------------------------------------------- list

Tchild_phexam_main::Tchild_phexam_main(TDM1& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("exam_manager"));
    setWindowTitle(QStringLiteral("体检管理"));
    run_new_exam = [this]() -> std::optional<int> {
        NewExamDialog d(m_dm, this);
        d.exec();
        return d.created();
    };
    show_list = [this](int BH) { open_exam_list(m_dm, BH, this); };
    show_entry = [this](int BH, const QDate& date) {
        open_exam_entry(m_dm, std::nullopt, BH, date, QString(), this);
    };
    choose_classes = [this] {
        QStringList names;
        pick_classes(m_dm, &names, this);
        return names;
    };

    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("year"));
    // The years run from five after this year down to ten before it, and the current year is
    // selected.
    const int this_year = clock().today().year();
    for (int y : exam_years(this_year))
        m_year->addItem(QString::number(y), y);
    m_year->setCurrentIndex(m_year->findData(this_year));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("search_field"));
    m_field->addItems(exam_search_captions());
    // Both combos get their starting index before the signals below are connected, so construction
    // loads the grid only once, at the final search().
    m_field->setCurrentIndex(int(k_default_exam_search));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("search_text"));
    m_text->setClearButtonEnabled(true);
    m_text->setPlaceholderText(QStringLiteral("输入开头的文字"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("年度"), this));
    top->addWidget(m_year);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("查询"), this));
    top->addWidget(m_field);
    top->addWidget(m_text, 1);
    connect(m_year, &QComboBox::currentIndexChanged, this, &Tchild_phexam_main::search);
    connect(m_field, &QComboBox::currentIndexChanged, this, &Tchild_phexam_main::search);
    // Every keystroke reloads the grid, so the search is live.
    connect(m_text, &QLineEdit::textChanged, this, &Tchild_phexam_main::search);

    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("exams"));
    m_grid->set_columns({{QStringLiteral("BH"), QStringLiteral("体检编号"), 90},
                         {QStringLiteral("sdate"), QStringLiteral("计划日期"), 110},
                         {QStringLiteral("exam_desc"), QStringLiteral("标题"), 300},
                         {QStringLiteral("exam_fulldesc"), QStringLiteral("备注"), -1}});
    connect(m_grid, &RecordGrid::row_activated, this, &Tchild_phexam_main::open_list);

    auto* buttons = new QHBoxLayout;
    auto add_button = [&](const QString& caption, const char* name, auto slot) {
        QPushButton* b = make_button(this, this, caption, QLatin1String(name), slot);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    add_button(QStringLiteral("新建体检&N"), "new_exam", &Tchild_phexam_main::add);
    add_button(QStringLiteral("体检明细&I"), "exam_list", &Tchild_phexam_main::open_list);
    add_button(QStringLiteral("个体录入&P"), "add_child", &Tchild_phexam_main::add_child);
    add_button(QStringLiteral("整班录入&F"), "add_classes", &Tchild_phexam_main::add_classes);
    add_button(QStringLiteral("删除体检&D"), "delete_exam", &Tchild_phexam_main::remove);
    buttons->addStretch(1);
    add_button(QStringLiteral("关闭&C"), "close", &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(900, 520);
    search();
}

void Tchild_phexam_main::search() {
    Sql sql = m_dm.sql();
    const int year = m_year->currentData().toInt();
    // The index is clamped to the range of ExamSearch up to title before the cast.
    const ExamSearch field = ExamSearch(qBound(0, m_field->currentIndex(), int(ExamSearch::title)));
    (void)m_grid->load(sql, exam_list_query(year, field, m_text->text())); // logged
}

int Tchild_phexam_main::current_exam() const {
    // Without a current row the result is 0, which callers avoid through has_exam.
    return m_grid->current_row() < 0 ? 0 : m_grid->value(QStringLiteral("BH")).toInt();
}

bool Tchild_phexam_main::has_exam() {
    if (m_grid->current_row() >= 0)
        return true;
    prompt().message(k_no_exam);
    return false;
}

void Tchild_phexam_main::select_exam(int BH) {
    Sql sql = m_dm.sql();
    const std::optional<ExamSession> e = load_exam(sql, BH);
    // The year switches only when the examination's year is in the combo and isn't already shown.
    // An examination outside those years isn't found, and the selection stays as it was.
    if (e && e->sdate.isValid() && m_year->findData(e->sdate.year()) >= 0 &&
        m_year->currentData().toInt() != e->sdate.year()) {
        // Clearing the text first keeps the search from hiding the examination. Both the clear and
        // the year change reload through their signals.
        m_text->clear();
        m_year->setCurrentIndex(m_year->findData(e->sdate.year())); // reloads
    }
    // If no row has this number, nothing new is selected.
    for (int r = 0; r < m_grid->row_count(); ++r)
        if (m_grid->value(QStringLiteral("BH"), r).toInt() == BH)
            m_grid->select_row(r);
}

void Tchild_phexam_main::add() {
    const std::optional<int> BH = run_new_exam();
    // The reload also runs after a cancel. A new examination is then selected, and its year shown
    // if it differs.
    search();
    if (BH)
        select_exam(*BH);
}

void Tchild_phexam_main::open_list() {
    if (!has_exam())
        return;
    show_list(current_exam());
}

void Tchild_phexam_main::add_child() {
    if (!has_exam())
        return;
    // The entry form gets the examination's planned date from the grid.
    show_entry(current_exam(), m_grid->value(QStringLiteral("sdate")).toDate());
}

void Tchild_phexam_main::add_classes() {
    if (!has_exam())
        return;
    const int BH = current_exam();
    const QDate date = m_grid->value(QStringLiteral("sdate")).toDate();
    const QStringList classes = choose_classes();
    if (classes.isEmpty())
        return;
    Sql sql = m_dm.sql();
    {
        Transaction t(sql);
        bool ok = t.ok();
        // Once one class fails, ok stays false and the remaining classes aren't tried.
        for (const QString& c : classes)
            ok = ok && add_class_to_exam(sql, BH, date, c) >= 0;
        // On any failure the message is shown and the function returns without commit or opening
        // the list.
        if (!ok || !t.commit()) {
            prompt().message(QStringLiteral("错误提示信息：") + sql.error());
            return;
        }
    }
    // After a commit the child list opens so the added rows can be filled in.
    show_list(BH);
}

void Tchild_phexam_main::remove() {
    if (!has_exam())
        return;
    const int BH = current_exam();
    // The position is kept so the row that moves into it is selected after the reload. After
    // deleting the last row, the new last row is selected.
    const int row = m_grid->current_row();
    if (!prompt().ok_cancel(exam_delete_question(BH, m_grid->value(QStringLiteral("exam_desc")).toString()),
                            QStringLiteral("警告"), PromptIcon::Warning))
        return;
    Sql sql = m_dm.sql();
    if (!remove_exam(sql, BH))
        prompt().message(QStringLiteral("错误提示信息：") + sql.error());
    search();
    m_grid->select_row(qMin(row, m_grid->row_count() - 1));
}

void open_exam_manager(TDM1& dm, QWidget* parent) {
    Tchild_phexam_main w(dm, parent);
    w.exec();
}

} // namespace yb
