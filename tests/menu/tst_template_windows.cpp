// The template list in both modes, pressed as a user would; the menu list's "导出"; the main
// window's command and its report of the menu task's end.
#include "command_handlers.h"
#include "dm.h"
#include "mainform.h"
#include "menu_file.h"
#include "menu_file_dialog.h"
#include "menu_list_window.h"
#include "press.h"
#include "record_grid.h"
#include "scripted_prompt.h"
#include "template_list_window.h"
#include "test_database.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// Each test builds its own Fixture, and with it a fresh temporary directory for exported and
// imported files.
struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("templatewin")) {}

    // Templates 1 and 2 with summaries (1 from the platform, whose own energy differs from its
    // summary's), 3 without one; menu 5 to export; an orphan ingredient row of template 2.
    bool open() {
        // Template 1's own engk of 1500 differs from its summary's 1200.5, so the grid shows which
        // one it lists. Template 3 has no summary row and is never listed. The
        // public_food_cookbook_b row of template 2, BH 40, has no matching placement row, and the
        // management window purges it.
        return open_session() && dir.isValid() &&
               test::exec_all(
                   s,
                   {QStringLiteral(
                        "insert into public_food_cookbook_main (sid, name, sdate, remarks, engk, "
                        "engstand) values (1, '秋季一', '2024-03-04', '三餐 秋季', 1500, 90), (2, "
                        "'春季', '2024-03-11', '两餐 春季', 1100, 100), (3, '无汇总', NULL, '三餐', "
                        "NULL, 100)"),
                    QStringLiteral(
                        "insert into public_food_cookbook_dris (sid, ENGK) values (1, 1200.5), (2, "
                        "1100)"),
                    QStringLiteral("insert into public_food_cookbook_b (sid, BH, FBH, W) values (2, 40, "
                                   "'011111', 5)"),
                    QStringLiteral("insert into food_cookbook_main (sid, name, sdate) values (5, '本周', "
                                   "'2024-09-02')"),
                    QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values (5, 1, "
                                   "'午餐', '米饭', 1)"),
                    QStringLiteral(
                        "insert into food_cookbook_b (sid, BH, FBH, FFN, W) values (5, 1, '011111', "
                        "'稻米', 80)")});
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // When the file cannot be opened this returns an empty array, so a comparison against a
    // missing file sees no bytes.
    QByteArray content(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// This returns the grid's sid values as text, in row order, for comparing against expected lists.
QStringList listed(const RecordGrid* g) {
    QStringList out;
    for (int r = 0; r < g->row_count(); ++r)
        out << g->value(QStringLiteral("sid"), r).toString();
    return out;
}

// The grid's text under a caption in row `row`.
QString shown(const RecordGrid* g, const QString& caption, int row) {
    // Only visible columns with a matching header count. If none matches, the returned marker text
    // names the caption, so a failed QCOMPARE shows what was missing.
    const QAbstractItemModel* m = g->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption && !g->isColumnHidden(c))
            return m->index(row, c).data().toString();
    return QStringLiteral("(no column %1)").arg(caption);
}

// Chinese text arrives the way an input method commits it.
void type(QLineEdit* e, const QString& text) {
    // The filter gets its text as a committed input-method string rather than as key presses.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(e, &commit);
}

// Every row whose sid matches is selected in turn. With unique sids, that is the single matching
// row.
void select_sid(RecordGrid* g, int sid) {
    for (int r = 0; r < g->row_count(); ++r)
        if (g->value(QStringLiteral("sid"), r).toInt() == sid)
            g->select_row(r);
}

} // namespace

class TstTemplateWindows : public QObject {
    Q_OBJECT
private slots:
    void management_lists_filters_prints_and_deletes();
    void import_button();
    void selection_returns_the_chosen_number();
    void menu_list_export_button();
    void main_window_command_and_menu_task();
};

void TstTemplateWindows::management_lists_filters_prints_and_deletes() {
    Fixture f;
    QVERIFY(f.open());
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    QStringList printed;
    MenuServices services;
    // Each print request is recorded as the report file and its parameters joined by a space.
    services.print_report = [&](const QString& file, const QString& params) {
        printed << file + QLatin1Char(' ') + params;
    };
    Tfood_paper_lists w(f.dm, services, Tfood_paper_lists::Mode::Manage);
    w.show();
    // Showing the window in management mode removed template 2's orphan ingredient row.
    QCOMPARE(f.one(QStringLiteral("select count(*) from public_food_cookbook_b")),
             QStringLiteral("0")); // purged
    QVERIFY(w.findChild<QPushButton*>(QStringLiteral("ok"))->isHidden());
    // Template 3, which has no summary, is left out.
    QCOMPARE(listed(w.grid()), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    // The energy column shows the summary's 1200.5, not the template's own 1500.
    QCOMPARE(shown(w.grid(), QStringLiteral("能量(KCal)"), 0), QStringLiteral("1200.5"));
    QCOMPARE(shown(w.grid(), QStringLiteral("食谱标签"), 0), QStringLiteral("三餐 秋季"));

    type(w.tag_filter(), QStringLiteral("秋季"));
    // Only template 1's tag "三餐 秋季" contains 秋季; template 2's is "两餐 春季".
    QCOMPARE(listed(w.grid()), QStringList{QStringLiteral("1")});
    QVERIFY(test::press(&w, QStringLiteral("detail")));
    // The report receives food_paper_id and sdate, each followed by "~~".
    QCOMPARE(printed, QStringList{QStringLiteral("食谱模板.fw6 food_paper_id=1~~sdate=2024-03-04~~")});

    w.tag_filter()->clear();
    select_sid(w.grid(), 2);
    p.expect_ok_cancel(QStringLiteral("真的确认删除吗  \n"), false);
    QVERIFY(test::press(&w, QStringLiteral("delete")));
    // Cancelling keeps template 2, and clearing the filter brought both rows back.
    QCOMPARE(listed(w.grid()).size(), 2);
    p.expect_ok_cancel(QStringLiteral("真的确认删除吗  \n"), true);
    QVERIFY(test::press(&w, QStringLiteral("delete")));
    QCOMPARE(listed(w.grid()), QStringList{QStringLiteral("1")});
    // Confirming deleted template 2 from both the main table and the summary table.
    QCOMPARE(f.one(QStringLiteral("select count(*) from public_food_cookbook_main where sid=2")),
             QStringLiteral("0"));
    QCOMPARE(f.one(QStringLiteral("select count(*) from public_food_cookbook_dris where sid=2")),
             QStringLiteral("0"));

    type(w.tag_filter(), QStringLiteral("冬季"));
    QCOMPARE(w.grid()->row_count(), 0);
    // With no rows shown, delete stops at this message, and detail prints nothing.
    p.expect_message(QStringLiteral("没有食谱,请先建立!!1"));
    QVERIFY(test::press(&w, QStringLiteral("delete")));
    QCOMPARE(printed.size(), 1);
    QVERIFY(test::press(&w, QStringLiteral("detail"))); // nothing to print
    QCOMPARE(printed.size(), 1);
    // Without a menu task the platform refresh is not provided yet; the button stays usable.
    p.expect_message(QStringLiteral("此功能尚未提供"));
    QVERIFY(test::press(&w, QStringLiteral("refresh")));
    QVERIFY(w.findChild<QPushButton*>(QStringLiteral("refresh"))->isEnabled());
    QVERIFY2(p.verify(), p.report().constData());
}

void TstTemplateWindows::import_button() {
    Fixture f;
    QVERIFY(f.open());
    // Menu 5 has no summary at this point, so week.cu carries none. summed.cu is exported after
    // its summary row is added.
    QVERIFY(export_menu_file(f.s, 5, f.path(QStringLiteral("week.cu")), menu_file_password(f.dm)).ok);
    QVERIFY(f.s.run(QStringLiteral("insert into food_cookbook_dris (sid, ENGK) values (5, 980)")));
    QVERIFY(export_menu_file(f.s, 5, f.path(QStringLiteral("summed.cu")), menu_file_password(f.dm)).ok);
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    Tfood_paper_lists w(f.dm, {}, Tfood_paper_lists::Mode::Manage);
    w.show();
    // Cancelling the file dialog and giving a blank name both do nothing and show no prompt.
    p.expect_open_file(std::nullopt);
    QVERIFY(test::press(&w, QStringLiteral("import")));
    p.expect_open_file(QStringLiteral("  "));
    QVERIFY(test::press(&w, QStringLiteral("import")));
    p.expect_open_file(f.path(QStringLiteral("none"))).expect_message(QStringLiteral("文件不存在"));
    QVERIFY(test::press(&w, QStringLiteral("import")));
    // The failed attempts stored nothing; the three fixture templates remain.
    QCOMPARE(f.one(QStringLiteral("select count(*) from public_food_cookbook_main")), QStringLiteral("3"));

    // Stored but not listed: that menu had no summary.
    p.expect_open_file(f.path(QStringLiteral("week"))).expect_message(QStringLiteral("导入成功  "));
    QVERIFY(test::press(&w, QStringLiteral("import")));
    QCOMPARE(f.one(QStringLiteral("select count(*) from public_food_cookbook_a where sid=500000")),
             QStringLiteral("1"));
    QCOMPARE(listed(w.grid()).size(), 2);
    p.expect_open_file(f.path(QStringLiteral("summed"))).expect_message(QStringLiteral("导入成功  "));
    QVERIFY(test::press(&w, QStringLiteral("import")));
    // The second import gets the next number, 500001. It has a summary, so it is listed and
    // becomes the current row.
    QCOMPARE(w.grid()->value(QStringLiteral("sid")).toInt(), 500001); // listed and current
    QCOMPARE(p.titles().last(), QStringLiteral("提示"));
    QVERIFY2(p.verify(), p.report().constData());
}

void TstTemplateWindows::selection_returns_the_chosen_number() {
    Fixture f;
    QVERIFY(f.open());
    {
        // Select mode hides the delete and import buttons, and ok returns the chosen sid.
        Tfood_paper_lists w(f.dm, {}, Tfood_paper_lists::Mode::Select);
        w.show();
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("delete"))->isHidden());
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("import"))->isHidden());
        select_sid(w.grid(), 2);
        QVERIFY(test::press(&w, QStringLiteral("ok")));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.chosen(), 2);
    }
    {
        Tfood_paper_lists w(f.dm, {}, Tfood_paper_lists::Mode::Select);
        w.show();
        QVERIFY(test::press(&w, QStringLiteral("close")));
        // Closing without ok leaves chosen() at 0.
        QCOMPARE(w.chosen(), 0);
    }
}

void TstTemplateWindows::menu_list_export_button() {
    Fixture f;
    QVERIFY(f.open());
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    MenuServices services;
    // The list's export button goes through the real file dialog, bound to this fixture's data
    // module.
    services.export_menu_file = [&f](QWidget* parent, int sid) {
        export_menu_file_dialog(f.dm, parent, sid);
    };
    Tfood_paper_list list(f.dm, services, Tfood_paper_list::Mode::View);
    list.from_field()->setDate(QDate(2024, 1, 1));
    list.to_field()->setDate(QDate(2024, 12, 31));
    // list() fills the grid directly, without pressing "query".
    list.list();
    list.show();
    const QString file = f.path(QStringLiteral("week.cu"));

    p.expect_save_file(std::nullopt);
    QVERIFY(test::press(&list, QStringLiteral("export")));
    p.expect_save_file(QStringLiteral(" "));
    QVERIFY(test::press(&list, QStringLiteral("export")));
    // Cancelling and a blank name both left the directory empty.
    QVERIFY(QDir(f.dir.path()).isEmpty());
    // The name "week" gets ".cu" appended, and the message shows the full path.
    p.expect_save_file(f.path(QStringLiteral("week"))).expect_message(QStringLiteral("导出成功: ") + file);
    QVERIFY(test::press(&list, QStringLiteral("export")));
    const QByteArray first = f.content(QStringLiteral("week.cu"));
    // The written file decrypts with the data module's password and contains the placement's dish
    // name.
    QVERIFY(
        read_menu_file(file, menu_file_password(f.dm)).text.contains(QStringLiteral("\"CNAME\":\"米饭\"")));
    // The file exists, so the dialog asks before overwriting. Cancelling leaves its bytes
    // unchanged.
    p.expect_save_file(file).expect_ok_cancel(QStringLiteral("文件名已存在，是否覆盖   "), false);
    QVERIFY(test::press(&list, QStringLiteral("export")));
    QCOMPARE(f.content(QStringLiteral("week.cu")), first);
    // "week" without its suffix still resolves to the existing week.cu, so the overwrite question
    // comes here as well.
    p.expect_save_file(f.path(QStringLiteral("week")))
        .expect_ok_cancel(QStringLiteral("文件名已存在，是否覆盖   "), true)
        .expect_message(QStringLiteral("导出成功: ") + file);
    QVERIFY(test::press(&list, QStringLiteral("export")));
    QVERIFY(f.content(QStringLiteral("week.cu")) != first); // a new encryption header
    const QString missing = f.path(QStringLiteral("none/x.cu"));
    // The folder "none" does not exist, so the file cannot be created and the failure message
    // quotes the path.
    p.expect_save_file(missing).expect_message(
        QStringLiteral("导出失败: 无法创建文件 %1 (文件夹不存在或没有写入权限)").arg(missing));
    QVERIFY(test::press(&list, QStringLiteral("export")));
    // The last three prompts are the overwrite question, the success message and the failure
    // message, so the third from the end is the question.
    QCOMPARE(p.titles().at(p.titles().size() - 3), QStringLiteral("提示")); // the overwrite question
    QVERIFY2(p.verify(), p.report().constData());
}

void TstTemplateWindows::main_window_command_and_menu_task() {
    Fixture f;
    QVERIFY(f.open());
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    // The main window is built with no parent.
    Tmainform main(f.dm, nullptr);
    install_command_handlers(main, f.dm);
    QList<int> tasks;
    // Every menu task the main window starts is recorded by its tag.
    main.menu_task = [&](int tag) { tasks << tag; };

    bool seen = false;
    // trigger() below blocks while the template list runs modally, so this timer fires inside that
    // window's event loop. Both checks and the closing click are made there.
    QTimer::singleShot(0, this, [&] {
        auto* w = qobject_cast<Tfood_paper_lists*>(QApplication::activeModalWidget());
        // If no modal template list is active, seen stays false and the test fails at
        // QVERIFY(seen).
        if (!w)
            return;
        seen = !w->findChild<QPushButton*>(QStringLiteral("import"))->isHidden(); // management mode
        auto* refresh = w->findChild<QPushButton*>(QStringLiteral("refresh"));
        QTest::mouseClick(refresh, Qt::LeftButton);
        // After a click, refresh stays disabled until the menu task reports its end.
        const bool waiting = !refresh->isEnabled();
        // The refresh stored a template meanwhile; the end of the task shows it.
        (void)f.s.run(QStringLiteral("insert into public_food_cookbook_main (sid, name) values (9, '平台')"));
        (void)f.s.run(QStringLiteral("insert into public_food_cookbook_dris (sid) values (9)"));
        // The finish signal re-enables refresh and relists, so the grid shows template 9, which
        // has a summary row.
        emit main.menu_task_finished();
        seen = seen && waiting && refresh->isEnabled() && listed(w->grid()).contains(QStringLiteral("9"));
        // Closing the list returns control to the trigger() call.
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    });
    // Never left hanging on a modal window that the step above did not find.
    QTimer::singleShot(20000, this, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    main.action(QStringLiteral("Action2"))->trigger();
    QVERIFY(seen);
    // The one refresh click started a single task, with tag 1.
    QCOMPARE(tasks, QList<int>{1});
}

QTEST_MAIN(TstTemplateWindows)
#include "tst_template_windows.moc"
