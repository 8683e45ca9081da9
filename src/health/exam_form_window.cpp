/*
 * Builds and runs the modal detail dialog for one child's row in an examination: a header with the
 * child's data, a routine tab with the measurements, hearing and the growth ratings, and a
 * findings tab. Every measurement and finding widget takes its column name as object name, so
 * fill() and entry() move values between ExamEntry::values and the widgets by findChild. Leaving
 * certain measurement fields rates the child and shows WHO z-scores, and dates_changed() keeps the
 * age line and the head field in step. save() runs the field checks and save_exam_entry(), and
 * open_exam_entry() loads or starts the entry and returns the saved id.
 */
#include "exam_form_window.h"

#include "buttons.h"
#include "children.h"
#include "clock.h"
#include "date_edit.h"
#include "dm.h"
#include "exam_columns.h"
#include "exam_grades_view.h"
#include "growth_chart_window.h"
#include "input_check.h"
#include "measurement.h"
#include "prompt.h"
#include "who_reference.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace yb {

namespace {

// Fields whose leaving rates the child unless nothing was measured yet, and those whose leaving
// always does.
const char* const k_rate_unless_empty[] = {"H", "W", "lefteye", "righteye"};
// The names are looked up with measurement() while the routine tab is built, so each must be a
// column of exam_measurements().
const char* const k_rate_always[] = {"T", "a_hem"};

// A date typed as yyyy-MM-dd, with a calendar to pick from.
void make_date_field(QLineEdit* e) {
    e->setPlaceholderText(QStringLiteral("yyyy-MM-dd"));
    QAction* pick =
        e->addAction(QIcon::fromTheme(QStringLiteral("x-office-calendar")), QLineEdit::TrailingPosition);
    pick->setText(QStringLiteral("…"));
    pick->setToolTip(QStringLiteral("从日历中选择"));
    // A locked child (read-only field) cannot have the birth date changed through the calendar
    // either.
    QObject::connect(pick, &QAction::triggered, e, [e] {
        if (e->isReadOnly())
            return;
        // The menu lives on the stack and exec() blocks, so the calendar and its holder, both
        // parented to the menu, go away when the lambda returns.
        QMenu menu(e);
        auto* calendar = new QCalendarWidget(&menu);
        calendar->setGridVisible(true);
        // The calendar opens on the typed date when it parses, otherwise on the date four years
        // before today.
        calendar->setSelectedDate(parse_child_date(e->text()).value_or(clock().today().addYears(-4)));
        auto* holder = new QWidgetAction(&menu);
        holder->setDefaultWidget(calendar);
        menu.addAction(holder);
        // The capture of the menu by reference is bound to the menu's lifetime through the context
        // object, and clicks only arrive while exec() runs.
        QObject::connect(calendar, &QCalendarWidget::clicked, &menu, [e, &menu](const QDate& d) {
            e->setText(date_text(d));
            menu.close();
        });
        // Pops up just below the field's left edge.
        menu.exec(e->mapToGlobal(QPoint(0, e->height())));
    });
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

Tchild_phexam_form::Tchild_phexam_form(TDM1& dm, const ExamEntry& entry, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_entry(entry) {
    setObjectName(QStringLiteral("exam_form"));
    setWindowTitle(QStringLiteral("身体检查详情"));
    // pick and show_chart are only called when the user acts, so tests can replace them after
    // construction.
    pick = [this](const QString& number, const QString& name) {
        return pick_child(m_dm, number, name, this);
    };
    show_chart = [this](const QString& ch_id) { open_growth_chart(m_dm, ch_id, this); };

    build_header();
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pages"));
    m_tabs->addTab(build_routine_tab(), QStringLiteral("常规检查"));
    m_tabs->addTab(build_findings_tab(), QStringLiteral("详细检查"));

    QPushButton* ok =
        make_button(this, this, QStringLiteral("确定&Y"), QStringLiteral("save"), &Tchild_phexam_form::save);
    QPushButton* close =
        make_button(this, this, QStringLiteral("关闭&C"), QStringLiteral("close"), &QDialog::reject);
    // Enter moves between the fields (and opens the picker in 学号); only a click saves.
    for (QPushButton* b : {ok, close})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_header_widget);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(960, 700);

    // fill() must come last: it looks up every field widget and the grades view by name, and those
    // lookups return null before both tabs exist.
    fill(m_entry);
}

void Tchild_phexam_form::build_header() {
    auto* box = new QGroupBox(QStringLiteral("儿童信息"), this);
    m_header_widget = box;
    m_number = new QLineEdit(box);
    m_number->setObjectName(QStringLiteral("ch_id"));
    m_number->setMaxLength(20);
    m_number->setPlaceholderText(QStringLiteral("输入学号后回车选择儿童"));
    m_name = new QLineEdit(box);
    m_name->setObjectName(QStringLiteral("ch_name"));
    m_birth = new QLineEdit(box);
    m_birth->setObjectName(QStringLiteral("ch_birth"));
    make_date_field(m_birth);
    m_sex = new QComboBox(box);
    m_sex->setObjectName(QStringLiteral("ch_sex"));
    // The empty first item is the fallback when a stored or picked sex matches neither item.
    m_sex->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    m_class = new QComboBox(box);
    m_class->setObjectName(QStringLiteral("ch_clsname"));
    m_class->setEditable(true);
    {
        // The Sql handle is kept only for filling the class list.
        Sql sql = m_dm.sql();
        fill_class_names(m_class, sql);
    }
    m_date = make_date_edit(box);
    m_date->setObjectName(QStringLiteral("sdate"));
    m_age = new QLabel(box);
    m_age->setObjectName(QStringLiteral("age_line"));
    m_age->setStyleSheet(QStringLiteral("font-weight: bold; color: #2E5E8C;"));
    m_res = new QComboBox(box);
    m_res->setObjectName(QStringLiteral("res"));
    m_res->setEditable(true);
    m_res->addItems(exam_summaries());
    m_res->lineEdit()->setMaxLength(20);
    m_memo = new QLineEdit(box);
    m_memo->setObjectName(QStringLiteral("memo"));

    auto* g = new QGridLayout(box);
    g->setHorizontalSpacing(10);
    g->addWidget(caption(QStringLiteral("学号"), box), 0, 0);
    g->addWidget(m_number, 0, 1);
    g->addWidget(caption(QStringLiteral("姓名(*)"), box), 0, 2);
    g->addWidget(m_name, 0, 3);
    g->addWidget(caption(QStringLiteral("性别(*)"), box), 0, 4);
    g->addWidget(m_sex, 0, 5);
    g->addWidget(caption(QStringLiteral("出生年月(*)"), box), 1, 0);
    g->addWidget(m_birth, 1, 1);
    g->addWidget(caption(QStringLiteral("班级"), box), 1, 2);
    g->addWidget(m_class, 1, 3);
    g->addWidget(caption(QStringLiteral("检查日期"), box), 1, 4);
    g->addWidget(m_date, 1, 5);
    g->addWidget(caption(QStringLiteral("体检年龄:"), box), 2, 0);
    g->addWidget(m_age, 2, 1);
    g->addWidget(caption(QStringLiteral("健康小结"), box), 2, 2);
    g->addWidget(m_res, 2, 3);
    g->addWidget(caption(QStringLiteral("备注"), box), 2, 4);
    g->addWidget(m_memo, 2, 5);
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);

    connect(m_number, &QLineEdit::returnPressed, this, &Tchild_phexam_form::number_entered);
    connect(m_birth, &QLineEdit::textChanged, this, &Tchild_phexam_form::dates_changed);
    connect(m_date, &QDateEdit::dateChanged, this, &Tchild_phexam_form::dates_changed);
}

QWidget* Tchild_phexam_form::build_routine_tab() {
    auto* page = new QWidget(this);
    auto* values = new QGroupBox(QStringLiteral("测量数据"), page);
    auto* g = new QGridLayout(values);
    g->setVerticalSpacing(8);
    const QList<ExamMeasurement>& ms = exam_measurements();
    const auto* validator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), page);
    for (int i = 0; i < ms.size(); ++i) {
        const ExamMeasurement& m = ms[i];
        auto* e = new QLineEdit(values);
        e->setObjectName(m.field);
        e->setMaxLength(10);
        e->setValidator(validator);
        e->setMaximumWidth(110);
        // Six rows per column group of three grid columns (caption, field, unit). With the eleven
        // measurements, i = 0..5 go to columns 0-2 and i = 6..10 to columns 3-5, rows 0-4, which
        // leaves row 5, columns 3-4 free for hearing.
        const int row = i % 6, col = (i / 6) * 3;
        g->addWidget(caption(m.label, values), row, col);
        g->addWidget(e, row, col + 1);
        g->addWidget(new QLabel(m.unit, values), row, col + 2);
        // Enter goes on to the next field, as on paper.
        connect(e, &QLineEdit::returnPressed, e, [e] {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(e, &tab);
        });
    }
    // first() needs a non-empty findings list, and it relies on 听力 being listed first.
    const ExamFinding& hear = exam_findings().first(); // 听力 belongs to the routine check
    auto* hearing = new QComboBox(values);
    hearing->setObjectName(hear.field);
    hearing->setEditable(true);
    hearing->addItems(hear.values);
    hearing->lineEdit()->setMaxLength(50);
    g->addWidget(caption(hear.label, values), 5, 3);
    g->addWidget(hearing, 5, 4);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(5, 1);
    g->setRowStretch(6, 1);

    for (const char* f : k_rate_unless_empty)
        connect(measurement(QLatin1String(f)), &QLineEdit::editingFinished, this,
                &Tchild_phexam_form::rate_unless_empty);
    for (const char* f : k_rate_always)
        connect(measurement(QLatin1String(f)), &QLineEdit::editingFinished, this, &Tchild_phexam_form::rate);

    // Found again later by the object name "grades" in show_grades(), show_zscores() and
    // dates_changed().
    auto* grades = new ExamGradesView(QStringLiteral("WHO体格发育标准评价"), page);
    grades->setObjectName(QStringLiteral("grades"));
    m_note = new QLabel(page);
    m_note->setObjectName(QStringLiteral("rating_note"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: #A0522D;"));
    QPushButton* chart = make_button(page, QStringLiteral("生长曲线"), QStringLiteral("growth_chart"));
    chart->setAutoDefault(false);
    // The chart is opened for the number as typed, whether or not a child was picked.
    connect(chart, &QPushButton::clicked, this, [this] {
        const QString id = m_number->text().trimmed();
        if (id.isEmpty()) {
            prompt().message(QStringLiteral("请先输入学号"));
            return;
        }
        show_chart(id);
    });
    auto* right = new QVBoxLayout;
    right->addWidget(grades);
    right->addWidget(m_note);
    right->addStretch(1);
    auto* chart_row = new QHBoxLayout;
    chart_row->addStretch(1);
    chart_row->addWidget(chart);
    right->addLayout(chart_row);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(values, 3);
    layout->addLayout(right, 2);
    return page;
}

QWidget* Tchild_phexam_form::build_findings_tab() {
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(8);
    const QList<ExamFinding>& findings = exam_findings();
    // Starting at 1 skips 听力, so the findings are numbered from n = 0 below.
    for (int i = 1; i < findings.size(); ++i) { // 听力 is on the routine tab
        const ExamFinding& f = findings[i];
        auto* c = new QComboBox(page);
        c->setObjectName(f.field);
        c->setEditable(true);
        QStringList items = f.values;
        // Every finding on this tab can record 未检; hearing does not get this extra item.
        if (!items.contains(QStringLiteral("未检")))
            items.prepend(QStringLiteral("未检"));
        c->addItems(items);
        c->lineEdit()->setMaxLength(50);
        c->setMinimumWidth(130);
        // Seven rows per column pair. For example, n = 0..6 go to columns 0-1, n = 7..13 to
        // columns 2-3 and n = 14..20 to columns 4-5.
        const int n = i - 1, row = n % 7, col = (n / 7) * 2;
        g->addWidget(caption(f.label, page), row, col);
        g->addWidget(c, row, col + 1);
    }
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    g->setRowStretch(7, 1);
    return page;
}

// Null when no line edit has that name; every caller dereferences the result.
QLineEdit* Tchild_phexam_form::measurement(const QString& field) const {
    return findChild<QLineEdit*>(field);
}

void Tchild_phexam_form::fill(const ExamEntry& e) {
    m_number->setText(e.ch_id);
    m_name->setText(e.ch_name);
    m_birth->setText(e.ch_birth.isValid() ? date_text(e.ch_birth) : QString());
    m_sex->setCurrentText(e.ch_sex);
    // A non-editable combo keeps its selection when the text is not an item, so a sex other than 男
    // or 女 is reset to the blank item.
    if (m_sex->currentText() != e.ch_sex)
        m_sex->setCurrentIndex(0);
    m_class->setCurrentText(e.ch_clsname);
    // A row without a date gets today's date.
    m_date->setDate(e.sdate.isValid() ? e.sdate : clock().today());
    m_res->setCurrentText(e.res);
    m_memo->setText(e.memo);
    for (const ExamMeasurement& m : exam_measurements())
        measurement(m.field)->setText(e.values.value(m.field));
    for (const ExamFinding& f : exam_findings())
        findChild<QComboBox*>(f.field)->setCurrentText(e.values.value(f.field));
    // A stored row is locked and shows its stored results without rating again. A new child starts
    // with an empty results panel.
    if (e.id != 0) {
        lock_child(true);
        show_grades(e.grades, QString());
        show_zscores();
    }
    // This runs last so that the age line and the head field reflect the values just filled.
    dates_changed();
}

// Starting from m_entry carries over id, exam and grades. Each measurement and finding column is
// then overwritten with what the form shows.
ExamEntry Tchild_phexam_form::entry() const {
    ExamEntry e = m_entry;
    e.ch_id = m_number->text().trimmed();
    e.ch_name = m_name->text().trimmed();
    // An unparseable birth date becomes an invalid QDate.
    e.ch_birth = parse_child_date(m_birth->text()).value_or(QDate());
    e.ch_sex = m_sex->currentText();
    e.ch_clsname = m_class->currentText().trimmed();
    e.sdate = m_date->date();
    e.res = m_res->currentText().trimmed();
    e.memo = m_memo->text();
    for (const ExamMeasurement& m : exam_measurements())
        e.values.insert(m.field, measurement(m.field)->text().trimmed());
    for (const ExamFinding& f : exam_findings())
        e.values.insert(f.field, findChild<QComboBox*>(f.field)->currentText().trimmed());
    return e;
}

void Tchild_phexam_form::number_entered() {
    // Only a new child can be picked, and a number of fewer than two characters does not open the
    // picker.
    if (m_entry.id != 0 || m_number->text().trimmed().size() <= 1)
        return;
    const std::optional<PickedChild> child = pick(m_number->text().trimmed(), m_name->text().trimmed());
    if (!child) {
        // With no child picked, the fields are unlocked so that the child can be typed in by hand.
        lock_child(false);
        return;
    }
    m_number->setText(child->BH);
    m_name->setText(child->Cname);
    m_birth->setText(child->birth.isValid() ? date_text(child->birth) : QString());
    m_sex->setCurrentText(child->sex);
    if (m_sex->currentText() != child->sex)
        m_sex->setCurrentIndex(0);
    m_class->setCurrentText(child->class_name);
    lock_child(true);
    dates_changed();
    // Focus goes on to the first measurement, ready to type.
    measurement(QStringLiteral("H"))->setFocus();
}

void Tchild_phexam_form::lock_child(bool locked) {
    for (QLineEdit* e : {m_number, m_name, m_birth}) {
        e->setReadOnly(locked);
        e->setStyleSheet(locked ? QStringLiteral("background: #EEF2F5;") : QString());
    }
    // The combos have no read-only mode, so they are disabled instead.
    m_sex->setEnabled(!locked);
    m_class->setEnabled(!locked);
}

void Tchild_phexam_form::dates_changed() {
    const QDate birth = parse_child_date(m_birth->text()).value_or(QDate());
    const QDate date = m_date->date();
    // A birth date after the examination date counts as unknown: the age line stays empty and the
    // head field stays enabled.
    const bool known = birth.isValid() && date.isValid() && birth <= date;
    // For example, 40 months give "3 岁 4 月", and 40 >= 37 disables the head field. Up to 36 months
    // (3 years 0 months) keeps it open.
    const int months = known ? months_of_age(birth, date) : 0;
    m_age->setText(known ? QString::number(months / 12) + QStringLiteral(" 岁 ") +
                               QString::number(months % 12) + QStringLiteral(" 月")
                         : QString());
    // The head is measured only in the first three years.
    const bool head = !known || months < 37;
    measurement(QStringLiteral("T"))->setEnabled(head);
    if (auto* grades = findChild<ExamGradesView*>(QStringLiteral("grades")))
        grades->set_head_open(head);
}

// Rating is skipped only while 身高, 体重 and the a_hem field are all empty, so leaving an eye field
// on a blank form does not rate it.
void Tchild_phexam_form::rate_unless_empty() {
    const auto empty = [this](const char* f) {
        return measurement(QLatin1String(f))->text().trimmed().isEmpty();
    };
    if (empty("H") && empty("W") && empty("a_hem"))
        return;
    rate();
}

// The whole form, through entry(), feeds the rating. Results are shown even when the rating fails,
// and its message becomes the note.
void Tchild_phexam_form::rate() {
    Sql sql = m_dm.sql();
    const GrowthGrades g = evaluate_growth(sql, growth_input(entry()));
    show_grades(g, g.ok ? QString() : g.message);
    show_zscores();
}

void Tchild_phexam_form::show_grades(const GrowthGrades& g, const QString& note) {
    findChild<ExamGradesView*>(QStringLiteral("grades"))->set_grades(g);
    m_note->setText(note);
}

// The raw height and weight texts are passed on, together with sex and the dates as the form holds
// them.
void Tchild_phexam_form::show_zscores() {
    const ExamEntry e = entry();
    Sql sql = m_dm.sql();
    findChild<ExamGradesView*>(QStringLiteral("grades"))
        ->set_zscores(who_zscores(sql, e.ch_sex, e.ch_birth, e.sdate, e.values.value(QStringLiteral("H")),
                                  e.values.value(QStringLiteral("W"))));
}

// The header fields are checked before the measurements, and the first failure stops the save.
void Tchild_phexam_form::save() {
    if (!check_input(m_name, 10, false, QStringLiteral("姓名")) ||
        !check_input(m_class, 10, true, QStringLiteral("班级")) ||
        !check_input(m_memo, 300, true, QStringLiteral("备注"))) {
        return;
    }
    for (const auto& [field, label] : {std::pair{"H", "身高"}, std::pair{"W", "体重"}}) {
        QLineEdit* e = measurement(QLatin1String(field));
        if (!check_input(e, 10, false, QString::fromUtf8(label))) {
            // The measurements are on the routine tab, so it is brought forward for the field to
            // be seen and focused.
            m_tabs->setCurrentIndex(0);
            e->setFocus();
            return;
        }
    }
    ExamEntry e = entry();
    Sql sql = m_dm.sql();
    const ExamSaveResult r = save_exam_entry(sql, e, m_dm.doctor);
    // On a refusal or error the copy `e` is dropped, and m_entry and the widgets keep what was
    // typed.
    if (!r.ok()) {
        prompt().message(r.message);
        return;
    }
    m_entry = e;
    // m_saved is set before accept(), so saved_id() is known once exec() returns.
    m_saved = e.id;
    accept();
}

std::optional<int> open_exam_entry(TDM1& dm, std::optional<int> id, int exam, const QDate& date,
                                   const QString& ch_id, QWidget* parent) {
    // A new entry is always built first and is replaced by the stored row when one is asked for.
    ExamEntry e = new_exam_entry(exam, date);
    if (id) {
        Sql sql = dm.sql();
        const std::optional<ExamEntry> stored = load_exam_entry(sql, *id);
        if (!stored) {
            // A missing row with no SQL error means the row was deleted; otherwise the server's
            // error is shown.
            prompt().message(sql.ok() ? QStringLiteral("该儿童的体检记录已不存在")
                                      : QStringLiteral("错误提示信息：") + sql.error());
            return std::nullopt;
        }
        e = *stored;
    } else {
        e.ch_id = ch_id;
    }
    Tchild_phexam_form form(dm, e, parent);
    form.exec();
    // Empty when the dialog was closed with 关闭 or without a successful save.
    return form.saved_id();
}

} // namespace yb
