// The examination windows as a user works them, by their buttons: the examination list with its
// commands that need an examination, a whole class's entry and deleting an examination; the
// new-examination dialog; the detail form's head field by age, its live rating, the child picker
// and a failed save that keeps what was typed; the child list's commands.
#include "clock.h"
#include "dm.h"
#include "exam_entry.h"
#include "exam_form_window.h"
#include "exam_grades_view.h"
#include "exam_list_window.h"
#include "exam_manager_window.h"
#include "exam_sessions.h"
#include "growth_evaluation.h"
#include "press.h"
#include "record_grid.h"
#include "reference_data.h"
#include "scripted_prompt.h"
#include "test_database.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

using namespace yb;
using yb::test::SessionFixture;

namespace {

const QDate k_exam_day(2024, 9, 10);

void click(QWidget* w, const char* name) {
    QVERIFY2(test::press(w, QLatin1String(name)), name);
}

QLineEdit* field(QWidget* w, const char* name) {
    return w->findChild<QLineEdit*>(QLatin1String(name));
}

// Types into a field and leaves it with Enter, as a user moves on to the next one.
void type(QWidget* w, const char* name, const QString& text) {
    QLineEdit* e = field(w, name);
    QVERIFY2(e, name);
    e->setFocus();
    e->clear();
    // Typed key by key where the test's keyboard has the keys.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(e, text);
    else
        e->insert(text);
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

class TstExamWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_base.reset(); }
    void init();
    void cleanup() { set_clock(nullptr); }

    void manager_commands_and_deleting_an_examination();
    void new_examination_dialog();
    void head_field_follows_the_age_data();
    void head_field_follows_the_age();
    void live_rating_and_the_child_picker();
    void failed_save_keeps_the_form();
    void child_list_commands();

private:
    Sql& s() { return m_base->s; }
    QString one(const QString& q) { return m_base->one(q); }
    std::unique_ptr<SessionFixture> m_base;
    FixedClock m_clock{QDateTime(k_exam_day, QTime(9, 0))};
};

void TstExamWindows::initTestCase() {
    m_base = std::make_unique<SessionFixture>(QStringLiteral("examwin"));
    QVERIFY(m_base->open_session());
    QString error;
    QVERIFY2(load_reference_data(m_base->db.db(), &error), qPrintable(error));
}

// Two classes with three children, the autumn examination (5) with the middle class in it, and
// a spring one (6) without rows.
void TstExamWindows::init() {
    set_clock(&m_clock);
    m_base->dm.doctor = QStringLiteral("王医生");
    QVERIFY(test::exec_all(
        s(),
        {QStringLiteral("drop trigger if exists tst_refuse_row"),
         QStringLiteral("delete from phy_exam_person_full"), QStringLiteral("delete from phy_exam"),
         QStringLiteral("delete from child_baseinfo"), QStringLiteral("delete from class_setup"),
         QStringLiteral("insert into class_setup (id, idx, cname, level, F_cname, isfirst) values "
                        "(1, 1, '中一班', '中班', '大一班', '否'), (2, 2, '小一班', '小班', '中一班', '是')"),
         QStringLiteral("insert into child_baseinfo (BH, Cname, sex, class_name, birth) values "
                        "('1002', '张小红', '女', '中一班', '2019-02-11'), "
                        "('2001', '李雷', '男', '中一班', '2019-12-30'), "
                        "('2002', '王小丽', '女', '小一班', '2021-01-15')"),
         QStringLiteral("insert into phy_exam (BH, sdate, exam_desc) values (5, '2024-09-10', "
                        "'2024年秋季体检'), (6, '2024-03-01', '2024年春季体检')")}));
    QCOMPARE(add_class_to_exam(s(), 5, k_exam_day, QStringLiteral("中一班")), 2);
}

void TstExamWindows::manager_commands_and_deleting_an_examination() {
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    Tchild_phexam_main w(m_base->dm);
    QList<int> lists;
    QList<std::pair<int, QDate>> entries;
    QStringList classes;
    w.show_list = [&](int BH) { lists << BH; };
    w.show_entry = [&](int BH, const QDate& d) { entries << std::pair{BH, d}; };
    w.choose_classes = [&] { return classes; };

    // This year's examinations, the title search preselected; a year without any.
    QCOMPARE(w.year_choice()->currentText(), QStringLiteral("2024"));
    QCOMPARE(w.year_choice()->count(), 16);
    QCOMPARE(w.year_choice()->itemText(0), QStringLiteral("2029"));
    QCOMPARE(w.grid()->row_count(), 2);
    w.search_text()->setText(QStringLiteral("2024年秋"));
    QCOMPARE(w.grid()->row_count(), 1);
    // A wildcard typed is a character like any other.
    w.search_text()->insert(QStringLiteral("%"));
    QCOMPARE(w.grid()->row_count(), 0);
    w.search_text()->clear();
    w.year_choice()->setCurrentText(QStringLiteral("2023"));
    QCOMPARE(w.grid()->row_count(), 0);
    for (const char* b : {"exam_list", "add_child", "add_classes", "delete_exam"}) {
        p.expect_message(QStringLiteral("请先增加一个检查项目"));
        click(&w, b);
    }
    QVERIFY2(p.verify(), p.report().constData());
    QVERIFY(lists.isEmpty() && entries.isEmpty());

    // 整班录入 adds the chosen classes to the current examination, then opens its list.
    w.select_exam(5);
    classes = {QStringLiteral("中一班"), QStringLiteral("小一班")};
    click(&w, "add_classes");
    QCOMPARE(lists, QList<int>{5});
    QCOMPARE(exam_row_count(s(), 5), 3);
    click(&w, "add_child");
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].first, 5);
    QCOMPARE(entries[0].second, k_exam_day);

    // 删除体检: asked first (Cancel keeps everything), then the examination and its rows go.
    const QString question = exam_delete_question(5, QStringLiteral("2024年秋季体检"));
    p.expect_ok_cancel(question, false);
    click(&w, "delete_exam");
    QCOMPARE(exam_row_count(s(), 5), 3);
    p.expect_ok_cancel(question, true);
    click(&w, "delete_exam");
    QVERIFY2(p.verify(), p.report().constData());
    QCOMPARE(p.titles().last(), QStringLiteral("警告"));
    QCOMPARE(one(QStringLiteral("select count(*) from phy_exam where BH=5")), QStringLiteral("0"));
    QCOMPARE(exam_row_count(s(), 5), 0);
    QCOMPARE(w.grid()->row_count(), 1);
}

void TstExamWindows::new_examination_dialog() {
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    NewExamDialog d(m_base->dm);
    QCOMPARE(d.windowTitle(), QStringLiteral("新建体检 [身高体重/详细检查]"));
    QCOMPARE(d.date_field()->date(), k_exam_day);
    p.expect_message(check_text(QString(), 100, false, QStringLiteral("标题")));
    click(&d, "ok");
    QVERIFY(!d.created());
    QVERIFY(d.isVisible());

    d.title_field()->setText(QStringLiteral("2024年冬季复查"));
    d.remarks_field()->setPlainText(QStringLiteral("视力异常儿童"));
    click(&d, "ok");
    QVERIFY2(p.verify(), p.report().constData());
    QVERIFY(d.created());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(one(QStringLiteral("select concat_ws('|', sdate, exam_desc, exam_fulldesc) from phy_exam "
                                "where BH=%1")
                     .arg(*d.created())),
             QStringLiteral("2024-09-10|2024年冬季复查|视力异常儿童"));
    QVERIFY(*d.created() > 0);
}

void TstExamWindows::head_field_follows_the_age_data() {
    QTest::addColumn<int>("months");
    QTest::addColumn<bool>("open");
    QTest::newRow("36 months") << 36 << true;
    QTest::newRow("37 months") << 37 << false;
}

// The head is measured to 36 months: the field and its grade open, at 37 both closed and the grade
// "超出范围"; the age line follows the date of birth.
void TstExamWindows::head_field_follows_the_age() {
    QFETCH(int, months);
    QFETCH(bool, open);
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    Tchild_phexam_form w(m_base->dm, new_exam_entry(5, k_exam_day));
    w.show();
    // The first day of that month of age.
    QDate birth = k_exam_day.addMonths(-months);
    while (months_of_age(birth, k_exam_day) < months)
        birth = birth.addDays(-1);
    while (months_of_age(birth.addDays(1), k_exam_day) >= months)
        birth = birth.addDays(1);
    QCOMPARE(months_of_age(birth, k_exam_day), months);
    type(&w, "ch_birth", date_text(birth));
    QCOMPARE(field(&w, "T")->isEnabled(), open);
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("age_line"))->text(),
             QStringLiteral("%1 岁 %2 月").arg(months / 12).arg(months % 12));
    w.findChild<QComboBox*>(QStringLiteral("ch_sex"))->setCurrentText(QStringLiteral("女"));
    if (open)
        type(&w, "T", QStringLiteral("47.5"));
    type(&w, "H", QStringLiteral("95"));
    type(&w, "W", QStringLiteral("14"));
    const QString head =
        w.findChild<ExamGradesView*>(QStringLiteral("grades"))->grade(QStringLiteral("T_res"))->text();
    if (open)
        QVERIFY2(!head.isEmpty() && head != QStringLiteral("超出范围"), qPrintable(head));
    else
        QCOMPARE(head, QStringLiteral("超出范围"));
}

void TstExamWindows::live_rating_and_the_child_picker() {
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    Tchild_phexam_form w(m_base->dm, new_exam_entry(5, k_exam_day));
    QStringList asked;
    std::optional<PickedChild> answer;
    w.pick = [&](const QString& number, const QString& name) {
        asked << number + QLatin1Char('/') + name;
        return answer;
    };
    w.show();
    ExamGradesView* grades = w.findChild<ExamGradesView*>(QStringLiteral("grades"));

    // One character is not a search; cancelling leaves the fields open.
    type(&w, "ch_id", QStringLiteral("2"));
    QVERIFY(asked.isEmpty());
    type(&w, "ch_id", QStringLiteral("20"));
    QCOMPARE(asked, QStringList{QStringLiteral("20/")});
    QVERIFY(!field(&w, "ch_name")->isReadOnly());
    answer = PickedChild{QStringLiteral("2002"), QStringLiteral("王小丽"), QDate(2021, 1, 15),
                         QStringLiteral("女"), QStringLiteral("小一班")};
    type(&w, "ch_id", QStringLiteral("200"));
    QCOMPARE(field(&w, "ch_id")->text(), QStringLiteral("2002"));
    QCOMPARE(field(&w, "ch_name")->text(), QStringLiteral("王小丽"));
    QCOMPARE(field(&w, "ch_birth")->text(), QStringLiteral("2021-01-15"));
    QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("ch_sex"))->currentText(), QStringLiteral("女"));
    QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("ch_clsname"))->currentText(), QStringLiteral("小一班"));
    for (const char* f : {"ch_id", "ch_name", "ch_birth"})
        QVERIFY2(field(&w, f)->isReadOnly(), f);
    QVERIFY(!w.findChild<QComboBox*>(QStringLiteral("ch_sex"))->isEnabled());
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("age_line"))->text(), QStringLiteral("3 岁 7 月"));

    // Leaving an eye with nothing measured rates nothing; leaving the height rates everything.
    type(&w, "lefteye", QStringLiteral("5.0"));
    QVERIFY(grades->grade(QStringLiteral("H_res"))->text().isEmpty());
    // Only digits and a point get in.
    type(&w, "H", QStringLiteral("9a7-.5"));
    QCOMPARE(field(&w, "H")->text(), QStringLiteral("97.5"));
    type(&w, "W", QStringLiteral("14.2"));
    type(&w, "a_hem", QStringLiteral("102"));
    const GrowthGrades g = evaluate_growth(s(), growth_input(w.entry()));
    QVERIFY(g.ok);
    for (const auto& [f, v] : {std::pair{"H_res", g.H_res}, std::pair{"W_res", g.W_res},
                               std::pair{"F_res", g.F_res}, std::pair{"a_hem_res", g.a_hem_res}})
        QCOMPARE(grades->grade(QLatin1String(f))->text(), v);
    QCOMPARE(g.a_hem_res, QStringLiteral("轻度"));
    QVERIFY(!grades->zscore(QStringLiteral("haz"))->text().isEmpty());
    QVERIFY2(p.verify(), p.report().constData());
}

void TstExamWindows::failed_save_keeps_the_form() {
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    Tchild_phexam_form w(m_base->dm, new_exam_entry(5, k_exam_day));
    w.show();
    // The checks in order: name, then height.
    p.expect_message(check_text(QString(), 10, false, QStringLiteral("姓名")));
    click(&w, "save");
    type(&w, "ch_name", QStringLiteral("新同学"));
    type(&w, "ch_birth", QStringLiteral("2020-05-01"));
    w.findChild<QComboBox*>(QStringLiteral("ch_sex"))->setCurrentText(QStringLiteral("男"));
    p.expect_message(check_text(QString(), 10, false, QStringLiteral("身高")));
    click(&w, "save");
    QVERIFY2(p.verify(), p.report().constData());
    type(&w, "H", QStringLiteral("106.5"));
    type(&w, "W", QStringLiteral("17.2"));
    w.findChild<QComboBox*>(QStringLiteral("b_face"))->setCurrentText(QStringLiteral("苍白"));

    // The server refuses the row: its text is shown, the form stays with everything typed.
    QVERIFY(s().run(
        QStringLiteral("create trigger tst_refuse_row before insert on phy_exam_person_full for each row "
                       "signal sqlstate '45000' set message_text = 'disk full'")));
    p.expect_message(QStringLiteral("错误提示信息：disk full"));
    click(&w, "save");
    QVERIFY2(p.verify(), p.report().constData());
    QVERIFY(w.isVisible());
    QVERIFY(!w.saved_id());
    QCOMPARE(field(&w, "ch_id")->text(), QString());
    QCOMPARE(field(&w, "H")->text(), QStringLiteral("106.5"));
    QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("b_face"))->currentText(), QStringLiteral("苍白"));
    QCOMPARE(exam_row_count(s(), 5), 2);

    // Once the server takes it again the same form saves and closes.
    QVERIFY(s().run(QStringLiteral("drop trigger tst_refuse_row")));
    click(&w, "save");
    QVERIFY2(p.verify(), p.report().constData());
    QVERIFY(w.saved_id());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(one(QStringLiteral("select concat_ws('|', ch_id, ch_name, H, W, b_face, checker, age) from "
                                "phy_exam_person_full where id=%1")
                     .arg(*w.saved_id())),
             QStringLiteral("2002|新同学|106.5|17.2|苍白|王医生|4岁4月"));
}

void TstExamWindows::child_list_commands() {
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    QVERIFY(add_class_to_exam(s(), 5, k_exam_day, QStringLiteral("小一班")) == 1);
    QVERIFY(s().run(QStringLiteral("update phy_exam_person_full set H='110', W='18' where ch_id='1002'")));
    Tchild_phexam_list w(m_base->dm, 5);
    QStringList printed;
    QList<int> briefs;
    w.print = [&](const QString& file, const QString& params) {
        printed << file + QLatin1Char(' ') + params;
    };
    w.open_brief = [&](int id) { briefs << id; };
    w.show();
    QCOMPARE(w.rows()->rowCount(), 3);
    QCOMPARE(w.rows()->columnCount(), 53);
    QCOMPARE(w.rows()->headerData(24, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("身高别体重"));

    // The summary needs height and weight.
    w.select_row(1); // 2001, not measured
    p.expect_message(QStringLiteral("请先输入体检的 基本检查数据"));
    click(&w, "brief");
    w.select_row(0);
    click(&w, "brief");
    QCOMPARE(briefs.size(), 1);

    // The class and age-group reports carry the examination's number.
    click(&w, "report_classes");
    click(&w, "report_ages");
    QCOMPARE(printed, QStringList({QStringLiteral("儿童健康检查分析表.fw6 ch_id=5~~"),
                                   QStringLiteral("年龄分段体检报告.fw6 ch_id=5~~")}));

    // The search on the class contains the text, compared in upper case.
    w.findChild<QLineEdit*>(QStringLiteral("search_text"))->setText(QStringLiteral("小一"));
    click(&w, "search");
    QCOMPARE(w.rows()->rowCount(), 1);
    w.findChild<QLineEdit*>(QStringLiteral("search_text"))->clear();
    click(&w, "search");

    // 删除班级: asked first, then the whole class of this examination goes.
    w.select_row(1);
    p.expect_ok_cancel(QStringLiteral("确认删除整个班级体检记录  中一班班的全体记录?"), true);
    click(&w, "delete_class");
    QCOMPARE(w.rows()->rowCount(), 1);
    QCOMPARE(w.current_row(), 0);
    QCOMPARE(exam_row_count(s(), 5), 1);

    // 删除 of the last child; then nothing is left to export or print.
    p.expect_ok_cancel(QStringLiteral("确认删除体检记录  \r姓名:王小丽?"), true);
    click(&w, "delete");
    QCOMPARE(w.rows()->rowCount(), 0);
    p.expect_message(QStringLiteral("没有数据可以导出"));
    click(&w, "export_routine");
    p.expect_message(QStringLiteral("请先增加一个儿童检查数据"));
    click(&w, "report_classes");
    p.expect_message(QStringLiteral("请先增加一个检查项目"));
    click(&w, "modify");
    QVERIFY2(p.verify(), p.report().constData());
    QCOMPARE(printed.size(), 2);
}

QTEST_MAIN(TstExamWindows)
#include "tst_exam_windows.moc"
