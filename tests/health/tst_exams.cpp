// Examinations without their windows: adding classes, saving a child's row (numbers, ages,
// refusals, errors), deleting an examination, the spreadsheets both ways with their refusals,
// the summary counts behind the reports, and the command line.
#include "clock.h"
#include "ctl_run.h"
#include "dm.h"
#include "exam_columns.h"
#include "exam_entry.h"
#include "exam_sessions.h"
#include "exam_sheet.h"
#include "exam_summary.h"
#include "growth_evaluation.h"
#include "reference_data.h"
#include "report_engine.h"
#include "test_database.h"
#include "xlsx_reader.h"
#include "xlsx_writer.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// Examination 5's date in init and the fixed clock's day, so new entries, imported rows without a
// date and the ages worked out all fall on it.
const QDate k_exam_day(2024, 9, 10);

// The rows of an examination as one text each, by number: what must stay as it was.
QString exam_rows(Sql& s, int exam = 5) {
    // Snapshot of an examination for before/after comparisons: one '|'-joined line per row, rows
    // in ch_id order and joined by newlines. concat_ws skips NULL arguments, so each nullable
    // field goes through ifnull to '-'; without it a null would shift the later fields and two
    // different rows could read the same.
    return s
        .value(QStringLiteral(
                   "select group_concat(concat_ws('|', id, ch_id, ch_name, ch_clsname, ifnull(ch_birth, "
                   "'-'), ch_sex, "
                   "ifnull(sdate, '-'), ifnull(M, '-'), ifnull(age, '-'), ifnull(H, '-'), ifnull(W, '-'), "
                   "ifnull(H_res, '-'), ifnull(W_res, '-'), ifnull(F_res, '-'), ifnull(b_face, '-'), "
                   "ifnull(checker, '-')) order by ch_id separator '\\n') from phy_exam_person_full where "
                   "ex_Id=:A"),
               {{QStringLiteral("A"), exam}})
        .toString();
}

// A sheet written cell by cell: "#12.5" a number cell, "@2019-06-01" a date cell, "" no cell,
// anything else text.
void write_sheet(const QString& path, const QList<QStringList>& rows) {
    // Row r and column c are zero-based sheet positions, so the first list is the sheet's first
    // row.
    XlsxWriter w(path);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString& v = rows[r][c];
            // An empty string writes no cell at all; an empty list leaves a whole row blank, as
            // the import test that puts the titles on the third row needs.
            if (v.isEmpty())
                continue;
            // The prefix picks the cell type and is cut off: "#98.6" becomes the number 98.6 and
            // "@2018-05-04" an ISO date cell. A date without '@', such as "2019-13-01", stays
            // plain text, which is how the date refusal case gets an unreadable date into the
            // sheet.
            if (v.startsWith(QLatin1Char('#')))
                w.write_number(r, c, v.mid(1).toDouble());
            else if (v.startsWith(QLatin1Char('@')))
                w.write_date(r, c, QDate::fromString(v.mid(1), Qt::ISODate));
            else
                w.write_text(r, c, v);
        }
    }
    // The workbook is only complete once finish succeeds; a failure is reported through QVERIFY
    // here.
    QVERIFY(w.finish());
}

// The seven columns in the order the import's incompleteness message lists them: number, name,
// date of birth, class, sex, height and weight.
const QStringList k_titles{QStringLiteral("学号"),     QStringLiteral("姓名"), QStringLiteral("出生日期"),
                           QStringLiteral("所在班级"), QStringLiteral("性别"), QStringLiteral("身高(cm)"),
                           QStringLiteral("体重(kg)")};

} // namespace

// Every test slot starts from the data init writes, on one database session opened once for the
// whole run.
class TstExams : public QObject {
    Q_OBJECT
private slots:
    // Opens the session and loads the reference data once; init's deletes touch only the class,
    // registry and examination tables.
    void initTestCase();
    void cleanupTestCase() { m_base.reset(); }
    void init();
    // Removes the fixed clock init installs, so no test leaves it in place after it ends.
    void cleanup() { set_clock(nullptr); }

    // Each _data slot feeds its partner slot, which QTest runs once per row, with init and cleanup
    // around every row.
    void adding_classes_never_doubles_a_child();
    void new_numbers_count_as_numbers_data();
    void new_numbers_count_as_numbers();
    void saved_rows_carry_age_and_grades_data();
    void saved_rows_carry_age_and_grades();
    void save_refusals_and_errors_keep_the_entry();
    void deleting_an_examination_takes_its_rows_in_one_step();
    void routine_export_then_import_rerates_and_keeps_findings();
    void import_refusals_change_nothing_data();
    void import_refusals_change_nothing();
    void import_error_rolls_back_every_row();
    void summary_counts_examined_children();
    void command_line();

private:
    Sql& s() { return m_base->s; }
    QString one(const QString& q) { return m_base->one(q); }
    // Paths inside the temporary directory, which is removed with the test object, so the
    // workbooks each test writes never outlive the run.
    QString file(const QString& name) { return m_files.filePath(name); }
    std::unique_ptr<SessionFixture> m_base;
    // Nine in the morning of the examination day, so whatever takes today's date from the clock
    // gets k_exam_day.
    FixedClock m_clock{QDateTime(k_exam_day, QTime(9, 0))};
    QTemporaryDir m_files;
};

void TstExams::initTestCase() {
    m_base = std::make_unique<SessionFixture>(QStringLiteral("exams"));
    QVERIFY(m_base->open_session());
    QString error;
    QVERIFY2(load_reference_data(m_base->db.db(), &error), qPrintable(error));
}

// Three classes, five children in the registry, two examinations without rows.
void TstExams::init() {
    // Installed again for each test because cleanup removes it after every one.
    set_clock(&m_clock);
    // The session's doctor; rows saved or imported here are expected to carry 王医生 as their
    // checker.
    m_base->dm.doctor = QStringLiteral("王医生");
    // The triggers are dropped first because a test that stops at a failed check never reaches its
    // own drop, and a trigger left behind would refuse the next test's rows. Examination rows are
    // deleted before the examinations, then three classes, five registered children and
    // examinations 5 and 6 with no rows are seeded.
    QVERIFY(test::exec_all(
        s(), {QStringLiteral("drop trigger if exists tst_refuse_row"),
              QStringLiteral("drop trigger if exists tst_refuse_update"),
              QStringLiteral("drop trigger if exists tst_keep_exam"),
              QStringLiteral("delete from phy_exam_person_full"), QStringLiteral("delete from phy_exam"),
              QStringLiteral("delete from child_baseinfo"), QStringLiteral("delete from class_setup"),
              QStringLiteral(
                  "insert into class_setup (id, idx, cname, level, F_cname, isfirst) values "
                  "(1, 1, '大一班', '大班', '毕业离园', '否'), (2, 2, '中一班', '中班', '大一班', '否'),"
                  " (3, 3, '小一班', '小班', '中一班', '是')"),
              QStringLiteral("insert into child_baseinfo (BH, Cname, sex, class_name, birth) values "
                             "('1001', '张小明', '男', '大一班', '2018-05-04'), "
                             "('1002', '张小红', '女', '中一班', '2019-02-11'), "
                             "('2001', '李雷', '男', '中一班', '2019-12-30'), "
                             "('2002', '王小丽', '女', '小一班', '2021-01-15'), "
                             "('2003', '赵小刚', '男', '小一班', '2021-06-01')"),
              QStringLiteral(
                  "insert into phy_exam (BH, sdate, exam_desc) values (5, '2024-09-10', '2024年秋季体检'), "
                  "(6, '2024-03-01', '2024年春季体检')")}));
}

// The count returned is the rows added: 1002 and 2001 the first time, none the second, since both
// already have a row in examination 5.
void TstExams::adding_classes_never_doubles_a_child() {
    QCOMPARE(add_class_to_exam(s(), 5, k_exam_day, QStringLiteral("中一班")), 2);
    QCOMPARE(add_class_to_exam(s(), 5, k_exam_day, QStringLiteral("中一班")), 0);
    // A child who moved to another class keeps his row; the insert does not fail on him.
    QVERIFY(s().run(QStringLiteral("update child_baseinfo set class_name='大一班' where BH='2001'")));
    // After the move 大一班 holds 1001 and 2001, but only 1001 is new; 2001 keeps his row and its old
    // class 中一班, as the list below shows.
    QCOMPARE(add_class_to_exam(s(), 5, k_exam_day, QStringLiteral("大一班")), 1);
    QCOMPARE(
        one(QStringLiteral("select group_concat(concat(ch_id, ':', ch_clsname, ':', sdate, ':', ch_birth, "
                           "':', ch_sex, ':', ch_name) order by ch_id) from phy_exam_person_full")),
        QStringLiteral(
            "1001:大一班:2024-09-10:2018-05-04:男:张小明,1002:中一班:2024-09-10:2019-02-11:女:张小红,"
            "2001:中一班:2024-09-10:2019-12-30:男:李雷"));
    // The other examination is a world of its own; a class name with a quote is a value.
    QCOMPARE(add_class_to_exam(s(), 6, QDate(2024, 3, 1), QStringLiteral("中一班")), 1);
    // The quotes are matched literally as a class name, so no class is found and nothing is added.
    QCOMPARE(add_class_to_exam(s(), 6, QDate(2024, 3, 1), QStringLiteral("x' or '1'='1")), 0);
    // Only the one 中一班 child added to examination 6 is there; the quoted name added nothing.
    QCOMPARE(exam_row_count(s(), 6), 1);
}

// The new number is one more than the largest ch_id of examination 5 that reads as a whole number.
void TstExams::new_numbers_count_as_numbers_data() {
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first child") << QStringList{} << "1";
    // As numbers 10 beats 9 and gives 11; compared as text "9" would be the largest.
    QTest::newRow("10 after 9") << QStringList{"9", "10"} << "11";
    // "abc" and "7a" are no numbers and are skipped, leaving 2 and giving 3.
    QTest::newRow("text numbers left aside") << QStringList{"abc", "2", "7a"} << "3";
    // "007" counts as 7, so 8 without leading zeros.
    QTest::newRow("leading zeros") << QStringList{"007"} << "8";
    // 2021001 beats 15 and gives 2021002.
    QTest::newRow("registry numbers") << QStringList{"2021001", "15"} << "2021002";
}

// The listed numbers become rows of examination 5 with distinct names, then an entry with no
// number is saved.
void TstExams::new_numbers_count_as_numbers() {
    QFETCH(QStringList, numbers);
    QFETCH(QString, expected);
    for (int i = 0; i < numbers.size(); ++i)
        QVERIFY(s().run(
            QStringLiteral("insert into phy_exam_person_full (ex_Id, ch_id, ch_name) values (5, :A, :B)"),
            {{QStringLiteral("A"), numbers[i]}, {QStringLiteral("B"), QStringLiteral("儿童%1").arg(i)}}));
    // Another examination's greater numbers do not count.
    QVERIFY(
        s().run(QStringLiteral("insert into phy_exam_person_full (ex_Id, ch_id) values (6, '99999999')")));
    // ch_id is left empty, so save_exam_entry must give the number; the checks below read it back
    // from the entry as well as from the table.
    ExamEntry e = new_exam_entry(5, k_exam_day);
    e.ch_name = QStringLiteral("新同学");
    e.ch_sex = QStringLiteral("女");
    e.ch_birth = QDate(2020, 5, 1);
    e.values[QStringLiteral("H")] = QStringLiteral("105");
    e.values[QStringLiteral("W")] = QStringLiteral("17");
    const ExamSaveResult r = save_exam_entry(s(), e, QStringLiteral("王医生"));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(e.ch_id, expected);
    QCOMPARE(one(QStringLiteral("select ch_id from phy_exam_person_full where ch_name='新同学'")), expected);
}

// Days back from the examination day, the whole months of age they make, and the age text stored
// with them.
void TstExams::saved_rows_carry_age_and_grades_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("age");
    // 345 days is 11 months; under a year the text holds months only.
    QTest::newRow("11 months") << 345 << 11 << "11月";
    // 380 days is 12 months, written as 1岁0月.
    QTest::newRow("12 months") << 380 << 12 << "1岁0月";
    // 1530 days is 50 months: 50 / 12 = 4 years and 50 % 12 = 2 months, so 4岁2月.
    QTest::newRow("50 months") << 1530 << 50 << "4岁2月";
}

void TstExams::saved_rows_carry_age_and_grades() {
    QFETCH(int, days);
    QFETCH(int, months);
    QFETCH(QString, age);
    // Only height, weight, haemoglobin and face are given; the eye, heart and result columns must
    // come out with their defaults (正常, 未检, 正常, 健康).
    ExamEntry e = new_exam_entry(5, k_exam_day);
    e.ch_id = QStringLiteral("3001");
    e.ch_name = QStringLiteral("刘一");
    e.ch_sex = QStringLiteral("男");
    e.ch_clsname = QStringLiteral("小一班");
    e.ch_birth = k_exam_day.addDays(-days);
    e.values[QStringLiteral("H")] = QStringLiteral("80.5");
    e.values[QStringLiteral("W")] = QStringLiteral("10.2");
    e.values[QStringLiteral("a_hem")] = QStringLiteral("112");
    e.values[QStringLiteral("b_face")] = QStringLiteral("苍白");
    // A single and a double quote in the note must be stored exactly as typed.
    e.memo = QStringLiteral("复查'视力\"");
    const ExamSaveResult r = save_exam_entry(s(), e, QStringLiteral("王医生"));
    QVERIFY2(r.ok(), qPrintable(r.message));
    // The stored grades are compared with evaluate_growth on the same input, not with fixed texts,
    // so only the save's use of the grading is checked here.
    const GrowthGrades g = evaluate_growth(s(), growth_input(e));
    QCOMPARE(one(QStringLiteral(
                 "select concat_ws('|', M, age, H, W, a_hem, b_face, c_eye, c_eye_2, c_hearts, res, memo, "
                 "checker, H_res, W_res, hw_res, F_res, T_res, a_h_low, w_w_low, a_hem_res, e_e_low, "
                 "ex_Id, sdate) from phy_exam_person_full where ch_id='3001'")),
             QStringList({QString::number(months),
                          age,
                          "80.5",
                          "10.2",
                          "112",
                          "苍白",
                          "正常",
                          "未检",
                          "正常",
                          "健康",
                          "复查'视力\"",
                          "王医生",
                          g.H_res,
                          g.W_res,
                          g.hw_res,
                          g.F_res,
                          g.T_res,
                          g.a_h_low,
                          g.w_w_low,
                          g.a_hem_res,
                          g.e_e_low,
                          "5",
                          "2024-09-10"})
                 .join(QLatin1Char('|')));
    // Haemoglobin 112 rates 正常 at each of the three ages.
    QCOMPARE(g.a_hem_res, QStringLiteral("正常"));

    // Saving the row again updates it in place.
    e.values[QStringLiteral("H")] = QStringLiteral("0");
    // The entry keeps what the first save gave it, so this second save with height 0 updates that
    // row: one row, height 0 rated 未捡, and the second doctor as checker.
    QVERIFY(save_exam_entry(s(), e, QStringLiteral("李医生")).ok());
    QCOMPARE(one(QStringLiteral("select concat_ws('|', count(*), min(H), min(H_res), min(checker)) from "
                                "phy_exam_person_full")),
             QStringLiteral("1|0|未捡|李医生"));
}

// 张小明 is already in examination 5 as 1001, born 2018-05-04; each case below clashes with him or
// breaks a rule.
void TstExams::save_refusals_and_errors_keep_the_entry() {
    QVERIFY(s().run(
        QStringLiteral("insert into phy_exam_person_full (ex_Id, ch_id, ch_name, ch_birth, ch_sex) values "
                       "(5, '1001', '张小明', '2018-05-04', '男')")));
    // Every refusal below must leave the rows exactly as this snapshot.
    const QString before = exam_rows(s());
    ExamEntry base = new_exam_entry(5, k_exam_day);
    base.ch_name = QStringLiteral("张小明");
    base.ch_sex = QStringLiteral("男");
    base.ch_birth = QDate(2018, 5, 4);
    base.values[QStringLiteral("H")] = QStringLiteral("120");
    base.values[QStringLiteral("W")] = QStringLiteral("22");
    // The cases run in order: a missing or new number with the same name and birth clashes as a
    // person, 1001 with another birth clashes as a number, then a missing sex, then a birth after
    // the examination day.
    const struct {
        const char* number;
        const char* sex;
        QDate birth;
        const char* message;
    } cases[] = {
        {"", "男", QDate(2018, 5, 4), "本次体检存在 姓名和出生日期相同的儿童, 输入错误."},
        {"1005", "男", QDate(2018, 5, 4), "本次体检存在 姓名和出生日期相同的儿童, 输入错误."},
        {"1001", "男", QDate(2018, 5, 5), "本次体检存在  学生编号相同 输入错误."},
        {"1006", "", QDate(2018, 5, 5), "性别必须为 男 或 女"},
        {"1006", "女", QDate(2025, 1, 1), "出生日期不能晚于检查日期"},
    };
    for (const auto& c : cases) {
        ExamEntry e = base;
        e.ch_id = QString::fromUtf8(c.number);
        e.ch_sex = QString::fromUtf8(c.sex);
        e.ch_birth = c.birth;
        const ExamSaveResult r = save_exam_entry(s(), e, QStringLiteral("王医生"));
        // A refusal leaves the entry unsaved (id 0) and its number as given; the first case proves
        // no number is handed out even when none was typed.
        QCOMPARE(r.outcome, ExamSaveResult::Outcome::refused);
        QCOMPARE(r.message, QString::fromUtf8(c.message));
        QCOMPARE(e.id, 0);
        QCOMPARE(e.ch_id, QString::fromUtf8(c.number));
    }
    QCOMPARE(exam_rows(s()), before);

    // A database error: the server's text, the entry as it was (no number given to it).
    QVERIFY(s().run(
        QStringLiteral("create trigger tst_refuse_row before insert on phy_exam_person_full for each row "
                       "signal sqlstate '45000' set message_text = 'disk full'")));
    // A new name passes every check, so the insert reaches the server and the trigger refuses it.
    ExamEntry e = base;
    e.ch_name = QStringLiteral("新同学");
    const ExamSaveResult r = save_exam_entry(s(), e, QStringLiteral("王医生"));
    // failed, not refused: the message carries the server's text after the fixed prefix.
    QCOMPARE(r.outcome, ExamSaveResult::Outcome::failed);
    QVERIFY2(r.message.startsWith(QStringLiteral("错误提示信息：")) &&
                 r.message.contains(QStringLiteral("disk full")),
             qPrintable(r.message));
    QCOMPARE(e.id, 0);
    // The entry had no number, and the failed insert must not leave it the number the save would
    // have given.
    QCOMPARE(e.ch_id, QString());
    QCOMPARE(exam_rows(s()), before);
}

void TstExams::deleting_an_examination_takes_its_rows_in_one_step() {
    QCOMPARE(add_class_to_exam(s(), 5, k_exam_day, QStringLiteral("中一班")), 2);
    QCOMPARE(add_class_to_exam(s(), 6, QDate(2024, 3, 1), QStringLiteral("中一班")), 2);
    // Number and title are put into the warning about the rows that go with the examination.
    QCOMPARE(exam_delete_question(5, QStringLiteral("2024年秋季体检")),
             QStringLiteral(
                 "确认删除体检  \r编号:5 标题: 2024年秋季体检\r提示: 已经录入人员体检信息  也将删除！！！ "
                 "是否继续删除？"));
    // The examination's row refused: its children's rows stay too.
    QVERIFY(s().run(QStringLiteral("create trigger tst_keep_exam before delete on phy_exam for each row "
                                   "signal sqlstate '45000' set message_text = 'kept'")));
    // The examination's own delete fails, and its two rows are still there, so rows and
    // examination go together or not at all.
    QVERIFY(!remove_exam(s(), 5));
    QCOMPARE(exam_row_count(s(), 5), 2);
    QVERIFY(s().run(QStringLiteral("drop trigger tst_keep_exam")));
    QVERIFY(remove_exam(s(), 5));
    QCOMPARE(one(QStringLiteral("select count(*) from phy_exam where BH=5")), QStringLiteral("0"));
    QCOMPARE(exam_row_count(s(), 5), 0);
    // Examination 6's rows of the same class are untouched.
    QCOMPARE(exam_row_count(s(), 6), 2);
}

// Three rows whose grades are the placeholder X, so the import's fresh grading can be seen, with
// findings the routine sheet has no column for.
void TstExams::routine_export_then_import_rerates_and_keeps_findings() {
    QVERIFY(s().run(QStringLiteral("insert into phy_exam_person_full (ex_Id, ch_id, ch_name, ch_clsname, "
                                   "ch_birth, ch_sex, sdate, H, W, T, "
                                   "lefteye, righteye, a_sh, a_hem, b_face, c_lung, memo, H_res, W_res, "
                                   "hw_res, F_res, a_h_low, checker) values "
                                   "(5, '1001', '张小明', '大一班', '2018-05-04', '男', '2024-09-10', "
                                   "'121.30', '23.5', '', '5.0', '4.9', '', '',"
                                   " '苍白', '湿性罗音', '复查', 'X', 'X', 'X', 'X', 'X', '王医生'),"
                                   "(5, '1002', '张小红', '中一班', '2019-02-11', '女', '2024-09-12', '108', "
                                   "'17', '', '', '', '约60', '105',"
                                   " '红润', '正常', '', 'X', 'X', 'X', 'X', 'X', '王医生'),"
                                   "(5, '2002', '王小丽', '小一班', '2021-01-15', '女', '2024-09-10', 'abc', "
                                   "'14.2', '49.5', '', '', '', '', "
                                   "'未检', '未检', '', 'X', 'X', 'X', 'X', 'X', '王医生')")));
    const QString path = file(QStringLiteral("routine.xlsx"));
    // Only examination 5's rows, written with the routine column set.
    const ExamExportResult out = export_exam_rows(fetch_exam_rows(s(), 5), k_routine_exam_columns, path);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.rows, 3);

    // The sheet: the 27 titles (肥胖评价 for the weight-for-height grade), dates and numbers as
    // such, a measurement typed as text kept as text, nothing beyond column 26.
    const SheetReadResult read = read_first_sheet(path);
    QVERIFY2(read.ok, qPrintable(read.message));
    const SheetData& sheet = read.sheet;
    QStringList titles;
    for (const auto& [col, cell] : sheet.row(0))
        titles << cell.display();
    // 27 titles, columns 0 to 26; the grade at index 24 is titled 肥胖评价.
    QCOMPARE(titles.size(), 27);
    QCOMPARE(titles[24], QStringLiteral("肥胖评价"));
    QCOMPARE(titles.mid(0, 8),
             (QStringList{"学号", "姓名", "出生日期", "所在班级", "检查日期", "小结", "性别", "身高(cm)"}));
    // Column 2 is the date of birth and column 4 the examination date, both date cells.
    QCOMPARE(sheet.cell(1, 2)->kind, SheetCell::Kind::date);
    QCOMPARE(sheet.cell(1, 4)->display(), QStringLiteral("2024-09-10"));
    // The stored '121.30' is written as the number 121.3.
    QCOMPARE(sheet.cell(1, 7)->kind, SheetCell::Kind::number);
    QCOMPARE(sheet.cell(1, 7)->display(), QStringLiteral("121.3"));
    // '约60' cannot be a number, so it stays text, as does 'abc' in the height column of the third
    // row.
    QCOMPARE(sheet.cell(2, 15)->kind, SheetCell::Kind::text);
    QCOMPARE(sheet.cell(2, 15)->display(), QStringLiteral("约60"));
    QCOMPARE(sheet.cell(3, 7)->display(), QStringLiteral("abc"));
    // The child's number is written as text, not as a number cell.
    QCOMPARE(sheet.cell(1, 0)->kind, SheetCell::Kind::text);

    const QString ids =
        one(QStringLiteral("select group_concat(id order by ch_id) from phy_exam_person_full"));
    // Importing the same sheet twice matches every row by number both times: 3 updated, none
    // added, so a repeat import changes nothing more.
    for (int pass = 0; pass < 2; ++pass) {
        const ExamImportResult r = import_exam_file(s(), 5, path);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.message, QStringLiteral("导入完成！"));
        QCOMPARE(std::tuple(r.rows, r.added, r.updated), std::tuple(3, 0, 3));
    }
    // One row per number, the same rows, every grade worked out again, the findings the routine
    // sheet lacks kept.
    QCOMPARE(one(QStringLiteral("select group_concat(id order by ch_id) from phy_exam_person_full")), ids);
    QSqlQuery q = s().query(QStringLiteral("select * from phy_exam_person_full order by ch_id"));
    QVERIFY(s().ok());
    int n = 0;
    while (q.next()) {
        ++n;
        auto v = [&q](const char* f) { return q.value(QLatin1String(f)).toString(); };
        // Each row's grades must equal a fresh grading of its own stored values, so none of the X
        // placeholders survive.
        const GrowthGrades g =
            evaluate_growth(s(), GrowthInput{v("ch_sex"), v("H"), v("W"), v("T"), v("a_hem"), v("lefteye"),
                                             v("righteye"), q.value(QStringLiteral("ch_birth")).toDate(),
                                             q.value(QStringLiteral("sdate")).toDate()});
        QCOMPARE(QStringList({v("H_res"), v("W_res"), v("hw_res"), v("F_res"), v("a_h_low")}),
                 QStringList({g.H_res, g.W_res, g.hw_res, g.F_res, g.a_h_low}));
        QVERIFY(v("H_res") != QStringLiteral("X"));
        QCOMPARE(v("checker"), QStringLiteral("王医生"));
        // Month count and age text are worked out again from birth and examination date.
        const int months = months_of_age(q.value(QStringLiteral("ch_birth")).toDate(),
                                         q.value(QStringLiteral("sdate")).toDate());
        QCOMPARE(v("M"), QString::number(months));
        QCOMPARE(v("age"), age_text(months));
    }
    QCOMPARE(n, 3);
    // Height reads 121.3 after passing through the sheet's number cell; a_sh, b_face, c_lung and
    // 1002's own examination date 2024-09-12 are kept.
    QCOMPARE(one(QStringLiteral("select group_concat(concat_ws('|', ch_id, H, a_sh, b_face, c_lung, sdate) "
                                "order by ch_id separator ';') from phy_exam_person_full")),
             QStringLiteral("1001|121.3||苍白|湿性罗音|2024-09-10;1002|108|约60|红润|正常|2024-09-12;"
                            "2002|abc||未检|未检|2024-09-10"));
    // A height that is no number is rated 未捡.
    QCOMPARE(one(QStringLiteral("select H_res from phy_exam_person_full where ch_id='2002'")),
             QStringLiteral("未捡"));

    // A sheet of our own: a new child without a date of birth takes the registry's, one not
    // examined yet takes the examination's date, "NULL" empties a cell.
    write_sheet(file(QStringLiteral("new.xlsx")),
                {{"学号", "姓名", "所在班级", "性别", "身高(cm)", "体重(kg)", "头围(cm)", "备注"},
                 {"#2003", "赵小刚", "小一班", "男", "#98.6", "#15", "#49.1", "NULL"},
                 {"1001", "张小明", "大一班", "男", "122", "23.9", "", "复测"}});
    // 2003 has no row and is added; 1001 is matched and updated.
    const ExamImportResult r = import_exam_file(s(), 5, file(QStringLiteral("new.xlsx")));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(std::tuple(r.rows, r.added, r.updated), std::tuple(2, 1, 1));
    // 2003 takes the registry's birth 2021-06-01 and the examination day; 2021-06-01 to 2024-09-10
    // is 3 years and 3 months, so M is 39. "NULL" leaves memo null, and the defaults 正常 and 健康 are
    // filled in.
    QCOMPARE(one(QStringLiteral(
                 "select concat_ws('|', ch_birth, sdate, H, W, T, ifnull(memo, 'null'), c_eye, res, M) "
                 "from phy_exam_person_full where ch_id='2003'")),
             QStringLiteral("2021-06-01|2024-09-10|98.6|15|49.1|null|正常|健康|39"));
    // Height and note come from the sheet; the empty head circumference cell was not written, and
    // face and date keep the stored values.
    QCOMPARE(one(QStringLiteral("select concat_ws('|', H, memo, b_face, sdate) from phy_exam_person_full "
                                "where ch_id='1001'")),
             QStringLiteral("122|复测|苍白|2024-09-10"));
}

void TstExams::import_refusals_change_nothing_data() {
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("message");
    // Every incomplete-row message is "第 N" followed by this text, N counting data rows below the
    // title row.
    const QString incomplete =
        QStringLiteral(" 行 excel 表格 数据 不完整，检查 学号，姓名，班级 性别 身高 体重  7项 必须填写!");
    QTest::newRow("no sex column") << QList<QStringList>{{"学号", "姓名", "所在班级", "身高(cm)", "体重(kg)"},
                                                         {"1001", "张小明", "大一班", "120", "22"}}
                                   << "性别 列没有找到，请完善 excel 后再导入";
    // With only these titles the number, sex and weight columns are all missing; the number column
    // is reported, as it is checked first.
    QTest::newRow("number first") << QList<QStringList>{{"姓名", "所在班级", "身高(cm)"}}
                                  << "学号 列没有找到，请完善 excel 后再导入";
    QTest::newRow("no weight column") << QList<QStringList>{{"学号", "姓名", "所在班级", "性别", "身高(cm)"}}
                                      << "体重 列没有找到，请完善 excel 后再导入";
    QTest::newRow("weight missing in row 2")
        << QList<QStringList>{k_titles,
                              {"1001", "张小明", "@2018-05-04", "大一班", "男", "120", "22"},
                              {"1002", "张小红", "@2019-02-11", "中一班", "女", "108", ""}}
        << QStringLiteral("第 2") + incomplete;
    // Two blank rows before the titles: the titles are found on the third sheet row and the data
    // row below is still row 1. Its empty class makes it incomplete.
    QTest::newRow("rows counted from the title row")
        << QList<QStringList>{{}, {}, k_titles, {"1001", "张小明", "", "", "男", "120", "22"}}
        << QStringLiteral("第 1") + incomplete;
    QTest::newRow("sex") << QList<QStringList>{k_titles, {"1001", "张小明", "", "大一班", "M", "120", "22"}}
                         << "第 1 行 性别 [M] 无法识别";
    QTest::newRow("date") << QList<QStringList>{k_titles,
                                                {"1001", "张小明", "@2018-05-04", "大一班", "男", "120",
                                                 "22"},
                                                {"1002", "张小红", "2019-13-01", "中一班", "女", "108", "17"}}
                          << "第 2 行 出生日期 [2019-13-01] 无法识别";
    // "#1001" is a number cell but matches the text 1001 of the first row as a duplicate.
    QTest::newRow("number twice") << QList<QStringList>{k_titles,
                                                        {"1001", "张小明", "", "大一班", "男", "120", "22"},
                                                        {"#1001", "张晓明", "", "大一班", "男", "121", "23"}}
                                  << "第 2 行 学号 [1001] 重复";
    // "120.123456789" is 13 characters, over the 10 allowed for the height.
    QTest::newRow("too long") << QList<QStringList>{k_titles,
                                                    {"1001", "张小明", "", "大一班", "男", "120.123456789",
                                                     "22"}}
                              << "第 1 行 身高(cm) [120.123456789] 超过最大长度:10";
    QTest::newRow("born after the examination")
        << QList<QStringList>{k_titles,
                              {"1001", "张小明", "", "大一班", "男", "120", "22"},
                              {"1002", "张小红", "@2025-02-11", "中一班", "女", "108", "17"}}
        << "第 2 行 出生日期不能晚于检查日期";
    // 9999 has no date in the sheet and is not in the registry, so no birth can be found.
    QTest::newRow("no date of birth anywhere")
        << QList<QStringList>{k_titles, {"9999", "钱多多", "", "大一班", "男", "120", "22"}}
        << "第 1 行 学号 [9999] 没有出生日期, 登记中也没有找到";
}

void TstExams::import_refusals_change_nothing() {
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, message);
    // The examination gets a row (1001) first, so "changes nothing" is tested against real data,
    // not an empty table.
    QCOMPARE(add_class_to_exam(s(), 5, k_exam_day, QStringLiteral("大一班")), 1);
    const QString before = exam_rows(s());
    const QString path = file(QStringLiteral("refused.xlsx"));
    write_sheet(path, rows);
    const ExamImportResult r = import_exam_file(s(), 5, path);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, message);
    QCOMPARE(exam_rows(s()), before);
}

// 1002 exists and is updated, 3001 is inserted, 3002 is refused by the trigger; all three are
// undone and the message names row 3.
void TstExams::import_error_rolls_back_every_row() {
    QCOMPARE(add_class_to_exam(s(), 5, k_exam_day, QStringLiteral("中一班")), 2);
    const QString before = exam_rows(s());
    // The server refuses the third row: the two before it are undone too.
    QVERIFY(s().run(
        QStringLiteral("create trigger tst_refuse_row before insert on phy_exam_person_full for each row "
                       "begin if new.ch_name = '坏' then signal sqlstate '45000' set message_text = "
                       "'refused row'; end if; end")));
    const QString path = file(QStringLiteral("bad_row.xlsx"));
    write_sheet(path, {k_titles,
                       {"1002", "张小红", "", "中一班", "女", "108", "17"},
                       {"3001", "新一", "@2020-01-01", "中一班", "男", "110", "18"},
                       {"3002", "坏", "@2020-01-01", "中一班", "男", "110", "18"}});
    const ExamImportResult r = import_exam_file(s(), 5, path);
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(QStringLiteral("导入失败, 已全部撤销, 没有导入任何数据。")) &&
                 r.message.contains(QStringLiteral("第 3 行")) &&
                 r.message.contains(QStringLiteral("refused row")),
             qPrintable(r.message));
    QCOMPARE(exam_rows(s()), before);

    // Files that are no workbook change nothing either.
    QFile xls(file(QStringLiteral("old.xls")));
    QVERIFY(xls.open(QIODevice::WriteOnly));
    // A file with a header that is no xlsx workbook, and then a path that does not exist; both
    // must fail with the same readable message.
    xls.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\0'));
    xls.close();
    for (const QString& p : {file(QStringLiteral("old.xls")), file(QStringLiteral("missing.xlsx"))}) {
        const ExamImportResult bad = import_exam_file(s(), 5, p);
        QVERIFY(!bad.ok);
        QVERIFY2(bad.message.startsWith(QStringLiteral("无法读取该 excel 文件: ")), qPrintable(bad.message));
    }
    QCOMPARE(exam_rows(s()), before);
}

// The rows hold results as stored; the summary reads those columns and grades nothing itself.
void TstExams::summary_counts_examined_children() {
    // Rows with their results as stored: C is not examined (no height) and counts nowhere;
    // 兴趣班 is no class of the school any more and comes after the school's classes.
    QVERIFY(s().run(QStringLiteral(
        "insert into phy_exam_person_full (ex_Id, ch_id, ch_name, ch_clsname, ch_sex, M, H, W, a_h_low, "
        "w_w_low, "
        "F_res, a_hem_res, e_e_low, a_caries) values "
        "(5, '1', 'A', '中一班', '男', 50, '105', '17', '是', '-', '轻度消瘦', '正常', '正常', '2'),"
        "(5, '2', 'B', '中一班', '女', 55, '110.5', '21', '-', '-', '超重', '轻度', '/', '0'),"
        "(5, '3', 'C', '中一班', '男', 52, '', '18', '是', '是', '/', '中度', '异常', '3'),"
        "(5, '4', 'D', '大一班', '女', 66, '118', '0.00004', '-', '是', '/', '正常', '异常', ''),"
        "(5, '5', 'E', '大一班', '男', 70, '120', '25', '-', '是', '中度肥胖', '重度', '异常', 'abc'),"
        "(5, '6', 'F', '兴趣班', '男', 62, '116', '20', '-', '-', '重度消瘦', '正常', '正常', '1'),"
        "(5, '7', 'G', '', '女', 40, ' 99 ', '15', '-', '-', '肥胖', '未检', '正常', ''),"
        "(6, '1', 'A', '中一班', '男', 44, '100', '16', '是', '是', '重度消瘦', '重度', '异常', '5')")));
    // Counts after examined, as the command line's header names them: stunting, underweight,
    // wasting, overweight, obese, anaemia, eyesight, caries.
    const ExamSummary by_class = exam_summary(s(), 5, ExamSummaryBy::class_name);
    QVERIFY2(by_class.ok, qPrintable(by_class.error));
    auto text = [](const ExamSummary& sm) {
        QStringList lines;
        for (const ExamSummaryLine& l : sm.lines) {
            QStringList cells{l.group, l.sex, QString::number(l.examined)};
            for (int n : l.counts)
                cells << QString::number(n);
            lines << cells.join(QLatin1Char(' '));
        }
        return lines;
    };
    // 大一班 counts only E: D, with its weight of 0.00004, is shown as not examined. 中一班 counts A and
    // B: A stunted and wasted, B overweight and anaemic, A's caries '2' counted and B's '0' not.
    // G's empty class becomes (无班级), and its ' 99 ' height still counts. Examination 6's row
    // counts nowhere.
    QCOMPARE(text(by_class), (QStringList{"大一班  1 0 1 0 0 1 1 1 0", "中一班  2 1 0 1 1 0 1 0 1",
                                          "(无班级)  1 0 0 0 0 1 0 0 0", "兴趣班  1 0 0 1 0 0 0 0 1",
                                          "合计  5 1 1 2 1 2 2 1 2"}));
    const ExamSummary by_age = exam_summary(s(), 5, ExamSummaryBy::age);
    // Age groups are whole years of M: G 40 is 3岁, A 50 and B 55 are 4岁, D 66, E 70 and F 62 are
    // 5岁. C (4岁, 男) is not examined, and D's group still gets a line of zeros.
    QCOMPARE(text(by_age), (QStringList{"3岁 女 1 0 0 0 0 1 0 0 0", "4岁 男 1 1 0 1 0 0 0 0 1",
                                        "4岁 女 1 0 0 0 1 0 1 0 0", "5岁 男 2 0 1 1 0 1 1 1 1",
                                        "5岁 女 0 0 0 0 0 0 0 0 0", "合计  5 1 1 2 1 2 2 1 2"}));

    // The class report prints the same counts, each with its share.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The counts above are already checked; only the printed reports are skipped.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString folder = QDir(qEnvironmentVariable("YB_SOURCE_DIR")).filePath(QStringLiteral("templates"));
    configure_report_engine(m_base->db.settings(), folder + QLatin1Char('/'));
    // The reports show shares of the examined children: 中一班 lists 3 children, 2 examined, 1
    // stunted is 50.0%; the total lists 7 children with 5 examined, so 1 is 20.0%. Parentheses and
    // points are escaped for the regular expressions.
    for (const auto& [name, expected] :
         {std::pair{"儿童健康检查分析表.fw6",
                    QStringList{"中一班 3 2 1 \\(50\\.0%\\) 0 \\(0\\.0%\\) 1 \\(50\\.0%\\)",
                                "合计 7 5 1 \\(20\\.0%\\) 1 \\(20\\.0%\\) 2 \\(40\\.0%\\)"}},
          std::pair{"年龄分段体检报告.fw6", QStringList{"5岁 男 2 2 0 \\(0\\.0%\\) 1 \\(50\\.0%\\)"}}}) {
        const QString pdf = file(QStringLiteral("report.pdf"));
        QString error;
        QVERIFY2(exportreport(report_template_path(QString::fromUtf8(name)), QStringLiteral("ch_id=5~~"), 0,
                              pdf, &error),
                 qPrintable(error));
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                            QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        // simplified collapses the layout's runs of spaces and line breaks to single spaces, so
        // the patterns can use single spaces.
        const QString pdf_text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        for (const QString& e : expected)
            QVERIFY2(pdf_text.contains(QRegularExpression(e)),
                     qPrintable(e + QStringLiteral(" not in:\n") + pdf_text));
    }
}

void TstExams::command_line() {
    const QString home = m_base->dm.home;
    // Exit code, standard output and standard error are checked for each command.
    test::CtlRun r = test::run_ctl(home, {QStringLiteral("exam"), QStringLiteral("add-class"),
                                          QStringLiteral("5"), QStringLiteral("中一班")});
    QCOMPARE(r.exit_code, 0);
    QCOMPARE(r.out, QStringLiteral("added: 2\n"));
    r = test::run_ctl(home, {QStringLiteral("exam"), QStringLiteral("add-class"), QStringLiteral("77"),
                             QStringLiteral("中一班")});
    // An unknown examination number gives exit code 1 and the message on standard error.
    QCOMPARE(r.exit_code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("没有编号为 77 的体检"));

    const QString full = file(QStringLiteral("full.xlsx"));
    r = test::run_ctl(home, {QStringLiteral("exam"), QStringLiteral("export"), QStringLiteral("5"), full,
                             QStringLiteral("--full")});
    QCOMPARE(r.exit_code, 0);
    QCOMPARE(r.out, QStringLiteral("rows: 2\n"));
    const SheetReadResult read = read_first_sheet(full);
    QVERIFY(read.ok);
    // The full export has 49 columns, the note last at index 48.
    QCOMPARE(read.sheet.row(0).size(), size_t(49));
    QCOMPARE(read.sheet.display(0, 48), QStringLiteral("备注"));
    r = test::run_ctl(home, {QStringLiteral("exam"), QStringLiteral("export"), QStringLiteral("6"),
                             file(QStringLiteral("none.xlsx"))});
    // Examination 6 has no rows, so the export fails and writes no file.
    QCOMPARE(r.exit_code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("没有数据可以导出"));
    QVERIFY(!QFile::exists(file(QStringLiteral("none.xlsx"))));

    // The rows have no measurements yet: the import refuses them and changes nothing.
    const QString before = exam_rows(s());
    // The full sheet's rows have no height or weight, so row 1 is incomplete and nothing is
    // imported.
    r = test::run_ctl(home, {QStringLiteral("exam"), QStringLiteral("import"), QStringLiteral("5"), full});
    QCOMPARE(r.exit_code, 1);
    QCOMPARE(r.err.trimmed(),
             QStringLiteral("第 1 行 excel 表格 数据 不完整，检查 学号，姓名，班级 性别 身高 体重  "
                            "7项 必须填写!"));
    QCOMPARE(exam_rows(s()), before);
    write_sheet(file(QStringLiteral("in.xlsx")), {k_titles,
                                                  {"1002", "张小红", "", "中一班", "女", "#108", "#17"},
                                                  {"2002", "王小丽", "", "小一班", "女", "#92", "#13.5"}});
    // 1002 has a row and is updated; 2002 has none and is added.
    r = test::run_ctl(home, {QStringLiteral("exam"), QStringLiteral("import"), QStringLiteral("5"),
                             file(QStringLiteral("in.xlsx"))});
    QVERIFY2(r.exit_code == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("rows: 2\nnew: 1\nupdated: 1\n"));

    // The summary: the report's counts, tab-separated, a line per group and the total last.
    const QString counts =
        QStringLiteral("examined\tstunting\tunderweight\twasting\toverweight\tobese\tanaemia\t"
                       "eyesight\tcaries\n");
    // The expected output is built from exam_summary itself, so the command must print the same
    // lines: the class form has one group column, the age form adds the sex.
    for (const auto& [by, head] : {std::pair{ExamSummaryBy::class_name, QStringLiteral("class\t")},
                                   std::pair{ExamSummaryBy::age, QStringLiteral("age\tsex\t")}}) {
        QString expected = head + counts;
        const ExamSummary sm = exam_summary(s(), 5, by);
        for (const ExamSummaryLine& l : sm.lines) {
            QStringList cells{l.group};
            if (by == ExamSummaryBy::age)
                cells << l.sex;
            cells << QString::number(l.examined);
            for (int n : l.counts)
                cells << QString::number(n);
            expected += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
        r = test::run_ctl(home, {QStringLiteral("exam"), QStringLiteral("summary"), QStringLiteral("5"),
                                 QStringLiteral("--by"),
                                 by == ExamSummaryBy::age ? QStringLiteral("age") : QStringLiteral("class")});
        QCOMPARE(r.exit_code, 0);
        QCOMPARE(r.out, expected);
    }
    // 2001 has a row but no measurements: his age group shows him as not examined.
    QVERIFY2(r.out.contains(QStringLiteral("\n3岁\t女\t1\t")) &&
                 r.out.contains(QStringLiteral("\n4岁\t男\t0\t")) &&
                 r.out.contains(QStringLiteral("\n5岁\t女\t1\t")) &&
                 r.out.contains(QStringLiteral("\n合计\t\t2\t")),
             qPrintable(r.out));
    r = test::run_ctl(home, {QStringLiteral("exam"), QStringLiteral("summary"), QStringLiteral("5"),
                             QStringLiteral("--by"), QStringLiteral("week")});
    // An unknown grouping gives exit code 2, kept apart from the 1 of a failed command.
    QCOMPARE(r.exit_code, 2);
}

QTEST_MAIN(TstExams)
#include "tst_exams.moc"
