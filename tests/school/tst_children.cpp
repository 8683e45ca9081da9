// The children registry: its searches, deleting, the transfer out, the editor's checks and
// saves, the spreadsheet export and import (through the window's buttons and the command line),
// the leavers list and the child picker.
#include "child_editor.h"
#include "child_picker.h"
#include "children_sheet.h"
#include "children_window.h"
#include "clock.h"
#include "ctl_run.h"
#include "dm.h"
#include "ini_file.h"
#include "leavers_window.h"
#include "press.h"
#include "record_grid.h"
#include "scripted_prompt.h"
#include "test_database.h"
#include "xlsx_reader.h"
#include "xlsx_writer.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// The fixed day the fixture's clock reports. The transfer's leave date (2024-09-10) and the
// editor's default entry date for a new child both come out as this day.
const QDate k_today(2024, 9, 10);

// The suite's database, made once; each case starts from the same rows (Fixture::open).
SessionFixture* g_base = nullptr;

// Per-case state. The constructor dereferences g_base, so a Fixture may only be built after
// initTestCase has set it. dm and s are borrowed from the shared session, not owned.
struct Fixture {
    Fixture()
        : dm(g_base->dm)
        , s(g_base->s) {}
    // open() passes set_clock the address of this fixture's clock member. Clearing it here keeps
    // the installed clock from outliving that member.
    ~Fixture() { set_clock(nullptr); }
    TDM1& dm;
    Sql& s;
    // Members are built in declaration order, so the prompt exists before guard takes its address.
    // They are destroyed in reverse order, so guard goes first.
    ScriptedPrompt prompt;
    ScopedPrompt guard{&prompt};
    FixedClock clock{QDateTime(k_today, QTime(9, 0))};
    // QTemporaryDir deletes the directory and every file written into it when the fixture is
    // destroyed.
    QTemporaryDir files;

    // Returns the first column of the first row as text. The cases use it for counts and for rows
    // flattened with concat_ws.
    QString one(const QString& statement) { return s.value(statement).toString(); }

    // Three classes, 小一班 the entry class; four children with families; no leavers, no stored
    // entry date, none of the triggers the cases make.
    bool open() {
        // The clock is installed before anything else, so any code in open or in the case that
        // asks for the time sees 09:00 on k_today.
        set_clock(&clock);
        // An empty indate removes any entry date that an earlier case saved. The editor cases rely
        // on starting from none. A failed write makes open() return false.
        if (!IniFile(dm.config_path).write(QStringLiteral("child"), QStringLiteral("indate"), QString()))
            return false;
        // The triggers are dropped first because a case that failed midway may have left them
        // behind. With tst_keep_children still present, the delete from child_baseinfo below would
        // be refused.
        return test::exec_all(
            s,
            {QStringLiteral("drop trigger if exists tst_keep_children"),
             QStringLiteral("drop trigger if exists tst_refuse_3003"),
             QStringLiteral("delete from child_baseinfo"), QStringLiteral("delete from child_baseinfo_leave"),
             QStringLiteral("delete from class_setup"), QStringLiteral("delete from class_info"),
             QStringLiteral(
                 "insert into class_setup (id, idx, cname, level, F_cname, isfirst) values "
                 "(1, 1, '大一班', '大班', '毕业离园', '否'), (2, 2, '中一班', '中班', '大一班', '否'),"
                 " (3, 3, '小一班', '小班', '中一班', '是')"),
             QStringLiteral(
                 "insert into child_baseinfo (ID, BH, Cname, sex, class_name, birth, birthweight, gest, "
                 "birthkind, feed, mname, fname, mtel, ftel, homeaddr, munit, fmunit, remark, entdate) "
                 "values "
                 "(11, '1001', '张小明', '男', '大一班', '2018-05-04', '3.25', '39', '自然产', '母乳喂养', "
                 "'李梅', '张强', '13800000001', '13900000001', '西湖区文三路1号', '医院', '银行', '过敏', "
                 "'2021-09-01'),"
                 "(12, '1002', '张小红', '女', '中一班', '2019-02-11', '', '', '', '', '王芳', '张伟', "
                 "'13800000002', '', '滨江区江南大道2号', '', '', '', '2022-09-01'),"
                 "(13, '2001', '李雷', '男', '小一班', '2020-12-30', '', '', '', '', '韩梅', '李刚', "
                 "'13600000003', '13700000003', '西湖区天目山路3号', '', '', '', NULL),"
                 "(14, '2002', '王小丽', '女', '小一班', '2021-01-15', '', '', '', '', '赵敏', '王军', "
                 "'', '', '', '', '', '', '2023-09-01')")});
    }

    // Every child as one line, in ID order: what an import must leave as it was.
    QString children() {
        // concat_ws skips NULL arguments, so each nullable column is wrapped in ifnull(…, '-').
        // Without that, a NULL would silently shift the fields after it, and NULL could not be
        // told from an empty string. The SQL literal '\n' separates the children.
        return one(QStringLiteral(
            "select group_concat(concat_ws('|', ID, BH, Cname, sex, class_name, ifnull(birth, '-'), "
            "birthweight, gest, birthkind, feed, mname, fname, mtel, ftel, homeaddr, munit, fmunit, remark, "
            "ifnull(entdate, '-'), ifnull(leavedate, '-'), vaild) order by ID separator '\\n') from "
            "child_baseinfo"));
    }
    // Collects the BH of every grid row and sorts them as strings, so each comparison ignores the
    // order the grid shows. For example, "0901" sorts before "0902".
    QStringList numbers(const RecordGrid* g) {
        QStringList l;
        for (int r = 0; r < g->row_count(); ++r)
            l << g->value(QStringLiteral("BH"), r).toString();
        l.sort();
        return l;
    }
    // The button's object name also serves as the failure text when no such button can be pressed.
    void click(QWidget* w, const char* name) { QVERIFY2(test::press(w, QLatin1String(name)), name); }
    // Only builds a path inside the temporary directory. The file need not exist yet.
    QString file(const QString& name) const { return files.filePath(name); }
    // Reads the child/indate key that the editor uses as the starting entry date of a new child.
    QString indate() {
        return IniFile(dm.config_path).read(QStringLiteral("child"), QStringLiteral("indate"));
    }
};

// A sheet written cell by cell: "#123" a number cell, "@2019-06-01" a date cell, "~" a framed
// empty cell, "" no cell, anything else text.
void write_sheet(const QString& path, const QList<QStringList>& rows, int first_row = 0, int first_col = 0) {
    // Row and column indexes are zero-based. first_row and first_col shift the whole block, so
    // first_col = 1 puts each row's first value in column B.
    XlsxWriter w(path);
    CellStyle framed;
    framed.border = true;
    // One bordered style is registered once and shared by every "~" cell.
    const int style = w.style(framed);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString& v = rows[r][c];
            const int row = first_row + r, col = first_col + c;
            // An empty string writes nothing at all. "~", by contrast, yields a styled cell with
            // no value, which the import still counts as a row.
            if (v.isEmpty())
                continue;
            if (v == QStringLiteral("~"))
                w.write_blank(row, col, style);
            else if (v.startsWith(QLatin1Char('#')))
                w.write_number(row, col, v.mid(1).toDouble());
            else if (v.startsWith(QLatin1Char('@')))
                w.write_date(row, col, QDate::fromString(v.mid(1), Qt::ISODate));
            else
                w.write_text(row, col, v);
        }
    }
    // finish() writes the workbook. A failure marks the case as failed and leaves this helper.
    QVERIFY(w.finish());
}

// Types text into a field one character at a time, as a user (or an input method) does.
void type(QLineEdit* e, const QString& text) {
    // Each insert is a separate change to the field, so a search wired to text changes runs once
    // per character. The search cases depend on this.
    for (const QChar c : text)
        e->insert(QString(c));
}

// The four columns an import requires. The refusal data blanks them by index 0..3 and names the
// missing one in the expected message.
const QStringList k_captions{QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("所在班级"),
                             QStringLiteral("性别")};

} // namespace

// QtTest calls initTestCase before the first case and cleanupTestCase after the last. Every case
// builds its own Fixture on top of the session made here.
class TstChildren : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // One SessionFixture serves the whole suite. g_base is set only after open_session
        // succeeds, because a failing QVERIFY leaves the slot before the assignment.
        m_base = std::make_unique<SessionFixture>(QStringLiteral("children"));
        QVERIFY(m_base->open_session());
        g_base = m_base.get();
    }
    void cleanupTestCase() {
        // g_base is cleared before the session is freed, so it never points at a destroyed
        // fixture.
        g_base = nullptr;
        m_base.reset();
    }
    void registry_columns_and_searches();
    void delete_asks_for_the_selected_children();
    void transfer_moves_the_child_in_one_step();
    void leavers_by_year();
    void editor_checks_in_order();
    void editor_keeps_a_refused_child_and_saves_him_again();
    void editor_changes_an_existing_child();
    void registry_buttons_open_the_editor();
    void export_then_import_gives_every_child_back();
    // The data function for the next slot. QtTest runs import_refusals_change_nothing once for
    // each row added here.
    void import_refusals_change_nothing_data();
    void import_refusals_change_nothing();
    void import_updates_only_the_sheet_columns();
    void import_error_rolls_back_every_row();
    void command_line_export_and_import();
    void picker_filters_and_returns_the_child();

private:
    std::unique_ptr<SessionFixture> m_base;
};

void TstChildren::registry_columns_and_searches() {
    Fixture f;
    QVERIFY(f.open());
    // With vaild = 0, 2002 is missing from the opening list (1001, 1002, 2001). Yet the class
    // search and the empty search below both return it, so only the initial list leaves it out.
    QVERIFY(f.s.run(QStringLiteral("update child_baseinfo set vaild=0 where BH='2002'")));
    ChildRegistry w(f.dm, ChildRegistry::Mode::manage);
    w.show();
    RecordGrid* g = w.grid();
    QCOMPARE(f.numbers(g), (QStringList{"1001", "1002", "2001"}));
    QStringList shown, hidden;
    // Walks visual positions and maps each to its logical column, so shown is in on-screen order
    // rather than model order.
    for (int v = 0; v < g->model()->columnCount(); ++v) {
        const int logical = g->horizontalHeader()->logicalIndex(v);
        const QString caption = g->model()->headerData(logical, Qt::Horizontal).toString();
        // Only hidden columns named 家庭住址 or ending in 单位 are collected. Other hidden columns, such
        // as ID, do not affect the hidden list.
        if (!g->isColumnHidden(logical))
            shown << caption;
        else if (caption == QStringLiteral("家庭住址") || caption.endsWith(QStringLiteral("单位")))
            hidden << caption;
    }
    QCOMPARE(shown,
             (QStringList{"学号", "姓名", "所在班级", "性别", "入园日期", "出园日期", "出生年月", "生产方式",
                          "出生体重", "孕周", "喂养方式", "母亲", "父亲", "母亲电话", "父亲电话", "备注"}));
    QCOMPARE(hidden, (QStringList{"家庭住址", "母亲单位", "父亲单位"}));
    // The class field is the default search field. The export case relies on this when it types a
    // class name that does not exist.
    QCOMPARE(w.search_bar()->field_choice()->currentText(), QStringLiteral("所在班级"));

    // Typing searches at every keystroke; names and numbers from the start, the others anywhere.
    const struct {
        const char* field;
        const char* text;
        QStringList expected;
    } cases[] = {
        {"学号", "100", {"1001", "1002"}},
        {"学号", "001", {}},
        {"姓名", "张", {"1001", "1002"}},
        {"姓名", "小", {}},
        {"所在班级", "一班", {"1001", "1002", "2001", "2002"}},
        {"所在班级", "小", {"2001", "2002"}},
        {"父母姓名", "韩", {"2001"}},
        {"父母姓名", "张", {"1001", "1002"}},
        {"联系电话", "137", {"2001"}},
        {"家庭地址", "西湖", {"1001", "2001"}},
        {"家庭地址", "'%", {}},
    };
    QLineEdit* text = w.search_bar()->text_field();
    for (const auto& c : cases) {
        // The text is cleared before the field is switched, so each case types into an empty box
        // and its result reflects only its own text.
        text->clear();
        w.search_bar()->field_choice()->setCurrentText(QString::fromUtf8(c.field));
        type(text, QString::fromUtf8(c.text));
        QCOMPARE(f.numbers(g), c.expected);
    }
    // An empty text lists every child; so does "查询&F".
    text->clear();
    // The empty search lists 4 rows, including 2002, which vaild = 0 dropped from the opening
    // list.
    f.click(&w, "search");
    QCOMPARE(g->row_count(), 4);

    // The class view has no commands that change a child; a double click opens nothing.
    ChildRegistry view(f.dm, ChildRegistry::Mode::class_view);
    view.show();
    for (const char* name : {"add", "modify", "delete"})
        QVERIFY(!view.findChild<QPushButton*>(QLatin1String(name))->isVisible());
    for (const char* name : {"transfer", "export", "import", "close"})
        QVERIFY(view.findChild<QPushButton*>(QLatin1String(name))->isVisible());
    int edits = 0;
    // run_editor is replaced by a counter, so no dialog can open. An empty optional means nothing
    // was saved.
    view.run_editor = [&](int) {
        ++edits;
        return std::optional<int>();
    };
    // Emitting row_activated stands in for a double click on row 0.
    emit view.grid()->row_activated(0);
    QCOMPARE(edits, 0);
}

void TstChildren::delete_asks_for_the_selected_children() {
    Fixture f;
    QVERIFY(f.open());
    ChildRegistry w(f.dm, ChildRegistry::Mode::manage);
    w.show();
    RecordGrid* g = w.grid();
    // With no row selected, delete only shows its message. The count of 4 checked later shows
    // nothing was removed.
    g->clearSelection();
    f.prompt.expect_message(QStringLiteral("没有选中任何行！"));
    f.click(&w, "delete");

    // Rows 1 and 3 chosen (the last one first, as a user may click them).
    g->select_row(3);
    // Control-click on row 1 adds to row 3 instead of replacing it. In ID order these rows are 张小红
    // (1002) and 王小丽 (2002). The question lists them in row order even though row 3 was chosen
    // first.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      g->visualRect(g->model()->index(1, 1)).center());
    const QString question =
        QStringLiteral("确定要删除以下记录吗？\r\n\r\n1. 张小红\r\n2. 王小丽\r\n\r\n共 2 条儿童记录吗?");
    // Answering no must delete nothing, so the count stays 4 before the second attempt.
    f.prompt.expect_yes_no(question, false);
    f.click(&w, "delete");
    QCOMPARE(f.one(QStringLiteral("select count(*) from child_baseinfo")), QStringLiteral("4"));
    f.prompt.expect_yes_no(question, true);
    f.click(&w, "delete");
    // verify checks that every scripted answer was used and no unexpected prompt appeared. report
    // holds the details.
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    QCOMPARE(f.one(QStringLiteral("select group_concat(BH order by BH) from child_baseinfo")),
             QStringLiteral("1001,2001"));
    // After deleting, 1001 and 2001 remain. The grid keeps one row selected with row 1 (2001)
    // current.
    QCOMPARE(g->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(g->current_row(), 1);
}

void TstChildren::transfer_moves_the_child_in_one_step() {
    Fixture f;
    QVERIFY(f.open());
    ChildRegistry w(f.dm, ChildRegistry::Mode::manage);
    w.show();
    w.grid()->select_row(0);
    const QString question = QStringLiteral(
        "继续 [ 张小明 ] 转退园处理吗？ 确认后该孩子信息从正常班级中 移动到 到离园儿童信息库中。");
    // Cancelling the question must leave the leavers table empty.
    f.prompt.expect_ok_cancel(question, false);
    f.click(&w, "transfer");
    QCOMPARE(f.one(QStringLiteral("select count(*) from child_baseinfo_leave")), QStringLiteral("0"));

    // A delete the database refuses: the copy goes back too, the child stays once.
    QVERIFY(
        f.s.run(QStringLiteral("create trigger tst_keep_children before delete on child_baseinfo for each "
                               "row signal sqlstate '45000' set message_text = 'kept by the test'")));
    f.prompt.expect_ok_cancel(question, true);
    f.prompt.expect_message(QStringLiteral("发生错误:kept by the test"));
    f.click(&w, "transfer");
    QCOMPARE(f.one(QStringLiteral("select count(*) from child_baseinfo_leave")), QStringLiteral("0"));
    QCOMPARE(f.one(QStringLiteral("select count(*) from child_baseinfo where BH='1001'")),
             QStringLiteral("1"));
    // Dropping the trigger lets the third attempt succeed.
    QVERIFY(f.s.run(QStringLiteral("drop trigger tst_keep_children")));

    f.prompt.expect_ok_cancel(question, true);
    f.prompt.expect_message(QStringLiteral("信息已经处理!!!"));
    f.click(&w, "transfer");
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    // The leaver row keeps ID 11 and the columns copied from the child, including munit and
    // remark. leavedate is the clock's day, and leave_reason is 转退园.
    QCOMPARE(f.one(QStringLiteral("select concat_ws('|', ID, BH, Cname, class_name, birth, munit, remark, "
                                  "entdate, leavedate, leave_reason) from child_baseinfo_leave")),
             QStringLiteral("11|1001|张小明|大一班|2018-05-04|医院|过敏|2021-09-01|2024-09-10|转退园"));
    QCOMPARE(f.one(QStringLiteral("select count(*) from child_baseinfo where BH='1001'")),
             QStringLiteral("0"));
    // The registry reloads after a successful transfer and now shows 3 rows.
    QCOMPARE(w.grid()->row_count(), 3);
}

void TstChildren::leavers_by_year() {
    Fixture f;
    QVERIFY(f.open());
    // Five leavers. 0701 has a NULL leave date, and 0601 left in 2014, the earliest year.
    QVERIFY(f.s.run(QStringLiteral(
        "insert into child_baseinfo_leave (ID, BH, Cname, class_name, mname, leavedate, leave_reason) values "
        "(1, '0901', '甲', '大一班', '孙丽', '2024-01-01', '毕业离园'), (2, '0902', '乙', '大一班', '周红', "
        "'2024-12-31', '转退园'), (3, '0801', '丙', '大二班', '孙燕', '2023-12-31', '毕业离园'), "
        "(4, '0701', '丁', '大二班', '孙平', NULL, '转退园'), (5, '0601', '戊', '大二班', '', '2014-06-30', "
        "'毕业离园')")));
    LeaversWindow w(f.dm);
    w.show();
    QComboBox* year = w.year_choice();
    // The choices run from 2024 down to 2014, which makes 11 items. Years with no leaver in
    // between, such as 2015 to 2022, are still offered.
    QCOMPARE(year->count(), 11);
    QCOMPARE(year->itemText(0), QStringLiteral("2024"));
    QCOMPARE(year->itemText(10), QStringLiteral("2014"));
    // The first year, 2024, is selected at start. Both 2024-01-01 and 2024-12-31 fall in it, so
    // the year includes both of its end days.
    QCOMPARE(f.numbers(w.grid()), (QStringList{"0901", "0902"}));
    QString reason;
    // Looks up the 原因 column by its caption, then checks that row 0 shows a reason.
    for (int c = 0; c < w.grid()->model()->columnCount(); ++c)
        if (w.grid()->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("原因"))
            reason = w.grid()->model()->index(0, c).data().toString();
    QVERIFY(!reason.isEmpty());

    year->setCurrentText(QStringLiteral("2023"));
    // 2023-12-31 belongs to 2023, not to 2024.
    QCOMPARE(f.numbers(w.grid()), (QStringList{"0801"}));
    year->setCurrentText(QStringLiteral("2014"));
    QCOMPARE(f.numbers(w.grid()), (QStringList{"0601"}));
    // The search applies on "查询"; the leaver without a leave date is in no year.
    year->setCurrentText(QStringLiteral("2024"));
    w.search_bar()->field_choice()->setCurrentText(QStringLiteral("父母姓名"));
    w.search_bar()->text_field()->setText(QStringLiteral("孙"));
    f.click(&w, "search");
    // Of the two 2024 leavers, only 0901's mother (孙丽) matches 孙. 0902's mother is 周红.
    QCOMPARE(f.numbers(w.grid()), (QStringList{"0901"}));
    // Every year in turn: the leaver with a NULL leave date never appears.
    for (int i = 0; i < year->count(); ++i) {
        year->setCurrentIndex(i);
        QVERIFY(!f.numbers(w.grid()).contains(QStringLiteral("0701")));
    }
}

void TstChildren::editor_checks_in_order() {
    Fixture f;
    QVERIFY(f.open());
    // open() cleared the entry date, so the editor below starts with none stored.
    QVERIFY(f.indate().isEmpty());
    ChildEditor e(f.dm, std::nullopt);
    e.show();
    // A new child: the entry date was missing and is today now, boy, the entry class first.
    QCOMPARE(f.indate(), QStringLiteral("2024-09-10"));
    QCOMPARE(e.field(QStringLiteral("entdate"))->text(), QStringLiteral("2024-09-10"));
    QCOMPARE(e.sex_field()->currentText(), QStringLiteral("男"));
    QCOMPARE(e.class_field()->currentText(), QStringLiteral("小一班"));
    // All three classes from class_setup are offered.
    QCOMPARE(e.class_field()->count(), 3);

    // Each step fills what the check before asked for and meets the next check.
    const struct {
        const char* field;
        const char* value;
        const char* message;
    } steps[] = {
        {nullptr, nullptr, "编号  不能为空白"},
        {"BH", "3001", "姓名  不能为空白"},
        {"Cname", "新同学", "生日必须输入"},
        {"birth", "2024-09-11", "生日错误"},
        {"birth", "2024-02-30", "生日错误"},
        {"birth", "2024-09-10", nullptr},
        {"leavedate", "2025-13-01", "填写出园日期错误"},
        {"leavedate", "", nullptr},
        {"entdate", "九月", "入园日期错误"},
        {"entdate", "2024/9/2", nullptr},
        {"mname", "一二三四五六七八九十一", "母亲  输入超过最大长度:20"},
        {"mname", "一二三四五六七八九十", nullptr},
        {"mtel", "123456789012345678901", "母亲电话  输入超过最大长度:20"},
        {"mtel", "13800000009", nullptr},
    };
    // A step with no message only fills a field. The next step's save then reaches the following
    // check.
    for (const auto& s : steps) {
        if (s.field)
            e.field(QString::fromLatin1(s.field))->setText(QString::fromUtf8(s.value));
        if (!s.message)
            continue;
        f.prompt.expect_message(QString::fromUtf8(s.message));
        f.click(&e, "save");
        // A result of 0 means the dialog was not accepted, so it stays open for the next step.
        QCOMPARE(e.result(), 0);
    }
    // 151 characters of U+4E00 count as 302, which is over the limit of 300. Five characters then
    // fit.
    e.remark_field()->setPlainText(QString(151, QChar(0x4E00)));
    f.prompt.expect_message(QStringLiteral("备注  输入超过最大长度:300"));
    f.click(&e, "save");
    e.remark_field()->setPlainText(QStringLiteral("午睡需陪伴"));
    e.feed_field()->setCurrentText(QStringLiteral("混合喂养"));
    f.click(&e, "save");
    QCOMPARE(e.result(), int(QDialog::Accepted));
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    // The ID comes from saved_id. The empty leave date is stored as NULL (shown as '-'), and vaild
    // is 1.
    QCOMPARE(
        f.one(QStringLiteral("select concat_ws('|', ID, Cname, sex, class_name, birth, entdate, "
                             "ifnull(leavedate, '-'), mname, mtel, feed, remark, vaild) from child_baseinfo "
                             "where BH='3001'")),
        QString::number(e.saved_id()) +
            QStringLiteral("|新同学|男|小一班|2024-09-10|2024-09-02|-|一二三四五六七八九十|13800000009|"
                           "混合喂养|午睡需陪伴|1"));
    // The next new child starts with this child's entry date.
    QCOMPARE(f.indate(), QStringLiteral("2024-09-02"));
    // This editor is never shown, yet its field already holds 2024-09-02. The saved entry date is
    // therefore read when the editor is built.
    ChildEditor next(f.dm, std::nullopt);
    QCOMPARE(next.field(QStringLiteral("entdate"))->text(), QStringLiteral("2024-09-02"));
    // An entry date in config.ini that is no date: today.
    QVERIFY(IniFile(f.dm.config_path)
                .write(QStringLiteral("child"), QStringLiteral("indate"), QStringLiteral("x")));
    ChildEditor third(f.dm, std::nullopt);
    QCOMPARE(third.field(QStringLiteral("entdate"))->text(), QStringLiteral("2024-09-10"));
}

void TstChildren::editor_keeps_a_refused_child_and_saves_him_again() {
    Fixture f;
    QVERIFY(f.open());
    ChildEditor e(f.dm, std::nullopt);
    e.show();
    // The number, name and birth are filled so every check before the insert passes. The only
    // prompt is then the database's refusal of the duplicate BH.
    e.field(QStringLiteral("BH"))->setText(QStringLiteral("1001"));
    e.field(QStringLiteral("Cname"))->setText(QStringLiteral("重号"));
    e.field(QStringLiteral("birth"))->setText(QStringLiteral("2020-01-01"));
    f.click(&e, "save");
    QCOMPARE(f.prompt.shown().size(), 1);
    // The message wraps the database's error text in brackets after the prefix.
    QVERIFY2(
        f.prompt.shown().constFirst().startsWith(QStringLiteral("请避免编号重复  详细信息:[Duplicate entry")),
        qPrintable(f.prompt.shown().constFirst()));
    QVERIFY(f.prompt.shown().constFirst().endsWith(QLatin1Char(']')));
    // reset clears the recorded prompts, so the second save starts with none.
    f.prompt.reset();
    QCOMPARE(e.result(), 0);
    // A refused save leaves saved_id at 0, so the next save inserts again rather than updating.
    QCOMPARE(e.saved_id(), 0);
    // The same editor, a free number: one new child, not an update of another one.
    e.field(QStringLiteral("BH"))->setText(QStringLiteral("3002"));
    f.click(&e, "save");
    QCOMPARE(e.result(), int(QDialog::Accepted));
    // Five rows: one new child was added, and 1001 still carries its old name.
    QCOMPARE(f.one(QStringLiteral("select count(*) from child_baseinfo")), QStringLiteral("5"));
    QCOMPARE(f.one(QStringLiteral("select Cname from child_baseinfo where BH='1001'")),
             QStringLiteral("张小明"));
    QCOMPARE(f.one(QStringLiteral("select ID from child_baseinfo where BH='3002'")),
             QString::number(e.saved_id()));
}

void TstChildren::editor_changes_an_existing_child() {
    Fixture f;
    QVERIFY(f.open());
    Sql sql = f.dm.sql();
    // Passing a loaded child, rather than nullopt, opens the editor on existing data. The number
    // then cannot be changed.
    ChildEditor e(f.dm, load_child(sql, 11));
    e.show();
    QVERIFY(e.field(QStringLiteral("BH"))->isReadOnly());
    QCOMPARE(e.field(QStringLiteral("birth"))->text(), QStringLiteral("2018-05-04"));
    QCOMPARE(e.birthkind_field()->currentText(), QStringLiteral("自然产"));
    QCOMPARE(e.class_field()->currentText(), QStringLiteral("大一班"));
    e.class_field()->setCurrentText(QStringLiteral("中一班"));
    // "2025-7-1" is accepted and stored as 2025-07-01.
    e.field(QStringLiteral("leavedate"))->setText(QStringLiteral("2025-7-1"));
    f.click(&e, "save");
    QCOMPARE(e.result(), int(QDialog::Accepted));
    // The employers, which only the import fills, stay; so does the stored entry date.
    QCOMPARE(
        f.one(QStringLiteral("select concat_ws('|', ID, BH, class_name, leavedate, munit, fmunit, entdate) "
                             "from child_baseinfo where ID=11")),
        QStringLiteral("11|1001|中一班|2025-07-01|医院|银行|2021-09-01"));
    // Saving an existing child leaves the stored entry date empty, unlike the new child saved in
    // editor_checks_in_order.
    QVERIFY(f.indate().isEmpty());
}

void TstChildren::registry_buttons_open_the_editor() {
    Fixture f;
    QVERIFY(f.open());
    ChildRegistry w(f.dm, ChildRegistry::Mode::manage);
    w.show();
    QList<int> modes;
    // The editor saves a new child with ID 20 in mode 0 and changes the current one in mode 1.
    w.run_editor = [&](int mode) -> std::optional<int> {
        modes << mode;
        if (mode == 0) {
            if (!f.s.run(QStringLiteral("insert into child_baseinfo (ID, BH, Cname, sex, class_name) values "
                                        "(20, '3003', '新来', '女', '小一班')")))
                return std::nullopt;
            return 20;
        }
        return w.grid()->value(QStringLiteral("ID")).toInt();
    };
    f.click(&w, "add");
    // After an add, the registry reloads (now 5 rows) and moves to the returned ID, so the current
    // row shows 3003.
    QCOMPARE(w.grid()->row_count(), 5);
    QCOMPARE(w.grid()->value(QStringLiteral("BH")).toString(), QStringLiteral("3003"));
    w.grid()->select_row(1);
    f.click(&w, "modify");
    // After modify, the current row stays at 1.
    QCOMPARE(w.grid()->current_row(), 1);
    // In manage mode a double click opens the editor in mode 1, unlike the class view.
    emit w.grid()->row_activated(2);
    QCOMPARE(modes, (QList<int>{0, 1, 1}));
}

void TstChildren::export_then_import_gives_every_child_back() {
    Fixture f;
    QVERIFY(f.open());
    const QString before = f.children();
    ChildRegistry w(f.dm, ChildRegistry::Mode::manage);
    w.show();
    QStringList opened;
    // open_file is replaced so the test records the path instead of launching a program.
    w.open_file = [&](const QString& p) { opened << p; };

    // Nothing to export in an empty list.
    type(w.search_bar()->text_field(), QStringLiteral("没有这个班"));
    f.prompt.expect_message(QStringLiteral("没有数据可以导出"));
    f.click(&w, "export");
    w.search_bar()->text_field()->clear();

    // The path is given without an extension. The export appends ".xlsx", as the path recorded by
    // open_file shows.
    const QString file = f.file(QStringLiteral("儿童"));
    f.prompt.expect_save_file(file);
    f.prompt.expect_ok_cancel(QStringLiteral("是否立即打开 excel 文件 ？"), true);
    f.click(&w, "export");
    QCOMPARE(opened, QStringList{file + QStringLiteral(".xlsx")});
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    // titles() records the title of each prompt shown. The last one comes after the file is
    // written.
    QCOMPARE(f.prompt.titles().last(), QStringLiteral("导出完成"));

    // The sheet: nineteen captions in layout order, dates as date cells, an empty date empty.
    const SheetReadResult sheet = read_first_sheet(file + QStringLiteral(".xlsx"));
    QVERIFY2(sheet.ok, qPrintable(sheet.message));
    QStringList captions;
    for (const auto& [col, cell] : sheet.sheet.row(0))
        captions << cell.display();
    QCOMPARE(captions, (QStringList{"学号", "姓名", "所在班级", "性别", "入园日期", "出园日期", "出生年月",
                                    "生产方式", "出生体重", "孕周", "喂养方式", "母亲", "父亲", "母亲电话",
                                    "父亲电话", "家庭住址", "母亲单位", "父亲单位", "备注"}));
    // last_used_row is zero-based. The header is row 0 and the four children are rows 1 to 4, in
    // ID order.
    QCOMPARE(sheet.sheet.last_used_row(), 4);
    // Row 1 is 张小明 and column 6 is 出生年月. The number in column 0 is written as text, not as a
    // number.
    QVERIFY(sheet.sheet.cell(1, 6)->kind == SheetCell::Kind::date);
    QCOMPARE(sheet.sheet.display(1, 6), QStringLiteral("2018-05-04"));
    QVERIFY(sheet.sheet.cell(1, 0)->kind == SheetCell::Kind::text);
    QVERIFY(sheet.sheet.cell(3, 4)->kind == SheetCell::Kind::empty); // 李雷 has no entry date

    f.prompt.expect_open_file(file + QStringLiteral(".xlsx"));
    f.prompt.expect_message(QStringLiteral("导入完成！"));
    f.click(&w, "import");
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    // Every column, including ID, vaild and the NULL dates, must come back exactly as it was
    // before the export.
    QCOMPARE(f.children(), before);
    QCOMPARE(w.grid()->row_count(), 4);
}

void TstChildren::import_refusals_change_nothing_data() {
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("message");
    // head holds the four required captions plus 出生年月. good is one valid row for it, with the
    // birth as a date cell.
    const QStringList head = k_captions + QStringList{QStringLiteral("出生年月")};
    const QStringList good{QStringLiteral("3001"), QStringLiteral("甲"), QStringLiteral("小一班"),
                           QStringLiteral("男"), QStringLiteral("@2020-01-01")};
    // with returns a copy of good with one cell replaced, so each refusal differs from the valid
    // row in one place only.
    auto with = [&](int col, const QString& v) {
        QStringList r = good;
        r[col] = v;
        return r;
    };
    const QString incomplete = QStringLiteral("数据不完整 或(学号、姓名、性别、班级)四个必录入项有遗漏, "
                                              "或文件尾部存在空白行(需删除)。\r\n\r\n检查EXCEL文件第");
    // Each required caption is renamed 其他 in turn. When index 2 is missing, the message names 班级
    // rather than the caption 所在班级.
    for (int missing = 0; missing < 4; ++missing) {
        QStringList h = head;
        h[missing] = QStringLiteral("其他");
        const QString name = missing == 2 ? QStringLiteral("班级") : k_captions[missing];
        QTest::addRow("no %d", missing)
            << QList<QStringList>{h, good} << name + QStringLiteral(" 没有找到，请完善 excel 后再导入");
    }
    // A sheet with no cells reports 学号, the first required caption.
    QTest::newRow("empty sheet") << QList<QStringList>{} << "学号 没有找到，请完善 excel 后再导入";
    // Rows are counted from 1 in the sheet. The header is row 1 and good is row 2, so the framed
    // empty row is reported as row 3.
    QTest::newRow("formatted rows at the end")
        << QList<QStringList>{head, good, {"~", "~", "~", "~", "~"}, {"~", "~"}} << incomplete + "3行";
    // An empty value writes no cell, so row 3 has no sex and is reported as incomplete.
    QTest::newRow("no sex") << QList<QStringList>{head, good, with(3, {})} << incomplete + "3行";
    // second is row 4, with a text date that does not exist. The valid rows 2 and 3 before it must
    // not be imported either.
    QStringList second = with(0, "3002");
    second[4] = QStringLiteral("2020-02-30");
    QTest::newRow("bad date") << QList<QStringList>{head, good, with(0, "3003"), second}
                              << "检查EXCEL文件第4行: 出生年月 [2020-02-30] 不是有效日期";
    // A number cell in the date column is refused and shown as its number.
    QTest::newRow("number as date") << QList<QStringList>{head, with(4, "#43831")}
                                    << "检查EXCEL文件第2行: 出生年月 [43831] 不是有效日期";
    QTest::newRow("sex") << QList<QStringList>{head, with(3, "M")}
                         << "检查EXCEL文件第2行: 性别 [M] 应为 男 或 女";
    QTest::newRow("letters in number") << QList<QStringList>{head, with(0, "30a1")}
                                       << "检查EXCEL文件第2行: 学号 [30a1] 只能是数字, 最多10位";
    // A number cell is shown with all 11 digits, which is one over the limit of 10.
    QTest::newRow("eleven digits") << QList<QStringList>{head, with(0, "#12345678901")}
                                   << "检查EXCEL文件第2行: 学号 [12345678901] 只能是数字, 最多10位";
    // 101 CJK characters count as 202, which exceeds the limit of 200.
    QTest::newRow("long name") << QList<QStringList>{head, with(1, QString(101, QChar(0x4E00)))}
                               << "检查EXCEL文件第2行: 姓名 [" + QString(101, QChar(0x4E00)) +
                                      "] 超过最大长度:200";
    // Row 3 repeats row 2's 3001 with another name. The message names both rows.
    QTest::newRow("number twice") << QList<QStringList>{head, good, with(1, "乙")}
                                  << "检查EXCEL文件第3行: 学号 [3001] 学号与第2行重复";
}

void TstChildren::import_refusals_change_nothing() {
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, message);
    Fixture f;
    QVERIFY(f.open());
    const QString before = f.children();
    const QString file = f.file(QStringLiteral("refused.xlsx"));
    write_sheet(file, rows);
    Sql sql = f.dm.sql();
    // Calls the import directly, with no window and no prompts. The message is compared to the
    // data row's text.
    const ChildImportResult r = import_children_file(sql, file);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, message);
    // Unchanged rows show that nothing was written for a refused file.
    QCOMPARE(f.children(), before);
}

void TstChildren::import_updates_only_the_sheet_columns() {
    Fixture f;
    QVERIFY(f.open());
    const QString file = f.file(QStringLiteral("partial.xlsx"));
    // Captions at B3 below framed empty cells; the number and telephones typed as numbers; a date
    // cell and a text date; a column the import does not know.
    write_sheet(
        file,
        {{QStringLiteral("~"), QStringLiteral("~")},
         {},
         {QStringLiteral("姓名"), QStringLiteral("学号"), QStringLiteral("所在班级"), QStringLiteral("性别"),
          QStringLiteral("母亲电话"), QStringLiteral("出生年月"), QStringLiteral("爱好")},
         {QStringLiteral("张小明明"), QStringLiteral("#1001"), QStringLiteral("中一班"),
          QStringLiteral(" 男 "), QStringLiteral("#13800138000"), QStringLiteral("@2018-05-05"),
          QStringLiteral("画画")},
         {QStringLiteral("新同学"), QStringLiteral("#3001"), QStringLiteral("小一班"), QStringLiteral("女"),
          QString(), QStringLiteral("2021/3/9")}},
        0, 1);
    // 1001 in the sheet matches the existing child 11, so it counts as updated. 3001 is new.
    Sql sql = f.dm.sql();
    const ChildImportResult r = import_children_file(sql, file);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.rows, 2);
    QCOMPARE(r.added, 1);
    QCOMPARE(r.updated, 1);
    // The existing child keeps his ID and every column the sheet lacks.
    QCOMPARE(
        f.one(
            QStringLiteral("select concat_ws('|', ID, BH, Cname, class_name, sex, mtel, birth, fname, ftel, "
                           "homeaddr, munit, entdate, birthweight) from child_baseinfo where BH='1001'")),
        QStringLiteral("11|1001|张小明明|中一班|男|13800138000|2018-05-05|张强|13900000001|西湖区文三路1号|"
                       "医院|2021-09-01|3.25"));
    // A column missing from the sheet stays NULL for a new child (entdate shows '-'), the missing
    // telephone is stored empty, and vaild is 1.
    QCOMPARE(f.one(QStringLiteral(
                 "select concat_ws('|', Cname, class_name, sex, mtel, birth, ifnull(entdate, '-'), "
                 "vaild) from child_baseinfo where BH='3001'")),
             QStringLiteral("新同学|小一班|女||2021-03-09|-|1"));
    QCOMPARE(f.one(QStringLiteral("select count(*) from child_baseinfo")), QStringLiteral("5"));
}

void TstChildren::import_error_rolls_back_every_row() {
    Fixture f;
    QVERIFY(f.open());
    const QString before = f.children();
    // The trigger refuses only BH 3003. In the sheet below, that is row 4 (header 1, 1001 2, 3002
    // 3). The update of 1001 and the insert of 3002 before it must be undone too.
    QVERIFY(
        f.s.run(QStringLiteral("create trigger tst_refuse_3003 before insert on child_baseinfo for each row "
                               "begin if new.BH = '3003' then signal sqlstate '45000' set message_text = "
                               "'refused by the test'; end if; end")));
    const QString file = f.file(QStringLiteral("third.xlsx"));
    write_sheet(
        file,
        {k_captions,
         {QStringLiteral("1001"), QStringLiteral("改名"), QStringLiteral("大一班"), QStringLiteral("男")},
         {QStringLiteral("3002"), QStringLiteral("乙"), QStringLiteral("小一班"), QStringLiteral("女")},
         {QStringLiteral("3003"), QStringLiteral("丙"), QStringLiteral("小一班"), QStringLiteral("女")},
         {QStringLiteral("3004"), QStringLiteral("丁"), QStringLiteral("小一班"), QStringLiteral("男")}});
    ChildRegistry w(f.dm, ChildRegistry::Mode::manage);
    w.show();
    f.prompt.expect_open_file(file);
    f.prompt.expect_message(QStringLiteral(
        "导入失败, 已全部撤销, 没有导入任何数据。\r\n\r\nEXCEL文件第4行: refused by the test"));
    f.click(&w, "import");
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    QCOMPARE(f.children(), before);

    // Files that are no workbook: the reason, nothing changed.
    const QString text = f.file(QStringLiteral("名单.xlsx"));
    {
        QFile t(text);
        QVERIFY(t.open(QIODevice::WriteOnly));
        // CSV text under an .xlsx name: the reader refuses it because it is not a workbook.
        t.write("学号,姓名\n");
    }
    f.prompt.expect_open_file(text);
    f.prompt.expect_message(QStringLiteral("无法读取该 excel 文件: 不是 Excel (.xlsx) 格式的文件"));
    f.click(&w, "import");
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    QCOMPARE(f.children(), before);
}

void TstChildren::command_line_export_and_import() {
    Fixture f;
    QVERIFY(f.open());
    const QString before = f.children();
    const QString file = f.file(QStringLiteral("ctl.xlsx"));
    // run_ctl runs the command-line tool against the same home as dm. Export prints only the row
    // count.
    test::CtlRun r = test::run_ctl(f.dm.home, {QStringLiteral("children"), QStringLiteral("export"), file});
    QCOMPARE(r.exit_code, 0);
    QCOMPARE(r.out, QStringLiteral("rows: 4\n"));
    r = test::run_ctl(f.dm.home, {QStringLiteral("children"), QStringLiteral("import"), file});
    QCOMPARE(r.exit_code, 0);
    // Importing the file just exported updates all 4 children, adds none, and changes no value.
    QCOMPARE(r.out, QStringLiteral("rows: 4\nnew: 0\nupdated: 4\n"));
    QCOMPARE(f.children(), before);

    // The data row has no sex cell under 性别, so row 2 is incomplete.
    write_sheet(file, {k_captions, {QStringLiteral("3001"), QStringLiteral("甲"), QStringLiteral("小一班")}});
    r = test::run_ctl(f.dm.home, {QStringLiteral("children"), QStringLiteral("import"), file});
    // On refusal, the tool exits with 1, prints nothing to stdout, and writes the message plus a
    // newline to stderr.
    QCOMPARE(r.exit_code, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("数据不完整 或(学号、姓名、性别、班级)四个必录入项有遗漏, "
                                   "或文件尾部存在空白行(需删除)。\r\n\r\n检查EXCEL文件第2行\n"));
    QCOMPARE(f.children(), before);
}

void TstChildren::picker_filters_and_returns_the_child() {
    Fixture f;
    QVERIFY(f.open());
    // The first argument fills the number filter. "00" occurs inside all four numbers (for
    // example, 1001), so the picker's number filter matches anywhere, unlike the registry's.
    ChildPicker p(f.dm, QStringLiteral("00"), QString());
    p.show();
    QCOMPARE(p.class_filter()->itemText(0), QString());
    // The four items are one empty entry for all classes plus the three classes.
    QCOMPARE(p.class_filter()->count(), 4);
    QCOMPARE(f.numbers(p.grid()), (QStringList{"1001", "1002", "2001", "2002"}));
    p.class_filter()->setCurrentText(QStringLiteral("小一班"));
    QCOMPARE(f.numbers(p.grid()), (QStringList{"2001", "2002"}));
    p.number_filter()->setText(QStringLiteral("02"));
    // Within 小一班, only 2002 contains "02".
    QCOMPARE(f.numbers(p.grid()), (QStringList{"2002"}));
    // Typing a name searches the whole school again.
    type(p.name_filter(), QStringLiteral("小"));
    QCOMPARE(p.class_filter()->currentIndex(), 0);
    // The number filter "02" still applies. 张小明 (1001) contains 小 but not "02", so only 1002 and
    // 2002 remain.
    QCOMPARE(f.numbers(p.grid()), (QStringList{"1002", "2002"}));
    QStringList shown;
    for (int c = 0; c < p.grid()->model()->columnCount(); ++c)
        if (!p.grid()->isColumnHidden(c))
            shown << p.grid()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(shown.size(), 6);

    // The row holding 2002 is looked up, because the grid order is not asserted.
    for (int r = 0; r < p.grid()->row_count(); ++r)
        if (p.grid()->value(QStringLiteral("BH"), r).toString() == QStringLiteral("2002"))
            p.grid()->select_row(r);
    f.click(&p, "ok");
    QCOMPARE(p.result(), int(QDialog::Accepted));
    QVERIFY(p.picked());
    QCOMPARE(p.picked()->BH, QStringLiteral("2002"));
    QCOMPARE(p.picked()->Cname, QStringLiteral("王小丽"));
    QCOMPARE(p.picked()->birth, QDate(2021, 1, 15));
    QCOMPARE(p.picked()->sex, QStringLiteral("女"));
    QCOMPARE(p.picked()->class_name, QStringLiteral("小一班"));

    // Enter in a filter confirms the current child too; an empty list confirms nothing.
    ChildPicker q(f.dm, QString(), QStringLiteral("李"));
    q.show();
    QTest::keyClick(q.name_filter(), Qt::Key_Return);
    QCOMPARE(q.result(), int(QDialog::Accepted));
    QCOMPARE(q.picked()->BH, QStringLiteral("2001"));
    // "999" occurs in no number, so the list is empty. ok shows its message and the dialog stays
    // open until cancel.
    ChildPicker none(f.dm, QStringLiteral("999"), QString());
    none.show();
    f.prompt.expect_message(QStringLiteral("请选择一个学生"));
    f.click(&none, "ok");
    QCOMPARE(none.result(), 0);
    f.click(&none, "cancel");
    QVERIFY(!none.picked());
}

// QTEST_MAIN creates the application object and runs the slots. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstChildren)
#include "tst_children.moc"
