// Classes: the editor's presets and duplicate checks, renaming and deleting, and the picker.
#include "class_windows.h"
#include "dm.h"
#include "press.h"
#include "record_grid.h"
#include "scripted_prompt.h"
#include "test_database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace yb;
using yb::test::SessionFixture;

namespace {

struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("classes")) {}
    ScriptedPrompt prompt;
    ScopedPrompt guard{&prompt};

    // Classes 1, 2 and 4; 中一班 moves up to 大一班, whose children are on the register.
    bool open() {
        if (!open_session())
            return false;
        // The numbers 1, 2 and 4 leave 3 free. The tests below expect the new-class editor to
        // preset 3, and still 3 once 5 is taken, so the preset is the lowest free number, not one
        // past the highest.
        return test::exec_all(
            s, {QStringLiteral(
                    "insert into class_setup (id, idx, cname, level, F_cname, isfirst) values "
                    "(1, 1, '大一班', '大班', '毕业离园', '否'), (2, 2, '大二班', '大班', '毕业离园', '否'),"
                    " (3, 4, '中一班', '中班', '大一班', '是')"),
                QStringLiteral(
                    "insert into child_baseinfo (BH, Cname, class_name) values ('001', '小明', '大一班')")});
    }
    // Hands the editor a stored row, so it opens as an edit of that class rather than as a new
    // one.
    std::optional<ClassRow> row(int id) { return load_class(s, id); }
};

} // namespace

class TstClasses : public QObject {
    Q_OBJECT
private slots:
    void new_class_presets_and_checks();
    void edited_class_checks_and_rename();
    void delete_asks_first();
    void picker_filters_and_checks();
};

void TstClasses::new_class_presets_and_checks() {
    Fixture f;
    QVERIFY(f.open());
    // std::nullopt opens the editor for a new class.
    ClassEditor e(f.dm, std::nullopt);
    QCOMPARE(e.number_field()->currentText(), QStringLiteral("3"));
    QCOMPARE(e.level_field()->currentText(), QStringLiteral("托班"));
    QStringList successors;
    for (int i = 0; i < e.successor_field()->count(); ++i)
        successors << e.successor_field()->itemText(i);
    // The successors are the classes in number order (1, 2, 4), with graduation last; index 0
    // selects the first class.
    QCOMPARE(successors, (QStringList{"大一班", "大二班", "中一班", "毕业离园"}));
    QCOMPARE(e.successor_field()->currentIndex(), 0);

    // Expectations are consumed in order, so each save below must raise exactly the message queued
    // just before it.
    f.prompt.expect_message(QStringLiteral("名称  不能为空白"));
    e.save();
    // A number in use, then a name in use: refused, the editor stays open.
    e.name_field()->setText(QStringLiteral("小一班"));
    // Number 2 belongs to 大二班, so the name is free but the number is not.
    e.number_field()->setCurrentText(QStringLiteral("2"));
    f.prompt.expect_message(QStringLiteral("准备建立的班级已经存在了"));
    e.save();
    // Number 5 is free here, but the name is taken, so the name check alone must refuse it.
    e.name_field()->setText(QStringLiteral("中一班"));
    e.number_field()->setCurrentText(QStringLiteral("5"));
    f.prompt.expect_message(QStringLiteral("准备建立的班级已经存在了"));
    e.save();
    // A result of 0 means none of the refused saves accepted the dialog.
    QCOMPARE(e.result(), 0);

    e.name_field()->setText(QStringLiteral("小一班"));
    e.level_field()->setCurrentText(QStringLiteral("小班"));
    e.successor_field()->setCurrentText(QStringLiteral("中一班"));
    e.first_field()->setChecked(true);
    // No message is queued, so any prompt here would leave an unmet or unexpected entry that
    // verify reports.
    e.save();
    QCOMPARE(e.result(), int(QDialog::Accepted));
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    // The number is still 5, set above. The trailing '是否' is isfirst '是' and isvirtal '否'.
    // maintech adds nothing, so it must be stored as an empty string, because concat with a null
    // would give null.
    QCOMPARE(f.one(QStringLiteral(
                 "select concat(idx, level, F_cname, isfirst, isvirtal, maintech) from class_setup "
                 "where cname='小一班'")),
             QStringLiteral("5小班中一班是否"));
    // The number presets 3 again, although 5 is now in use.
    ClassEditor next(f.dm, std::nullopt);
    QCOMPARE(next.number_field()->currentText(), QStringLiteral("3"));
}

void TstClasses::edited_class_checks_and_rename() {
    Fixture f;
    QVERIFY(f.open());
    {
        // Taking 大二班's number: the lookup also finds the class itself, which must not let it pass.
        ClassEditor e(f.dm, f.row(1));
        QCOMPARE(e.name_field()->text(), QStringLiteral("大一班"));
        QCOMPARE(e.successor_field()->currentText(), QStringLiteral("毕业离园"));
        // Number 2 is held by 大二班, a different id from the class being edited.
        e.number_field()->setCurrentText(QStringLiteral("2"));
        f.prompt.expect_message(QStringLiteral("修改后的班级已经存在了"));
        e.save();
        // The class keeps its own number but takes 大二班's name.
        e.number_field()->setCurrentText(QStringLiteral("1"));
        e.name_field()->setText(QStringLiteral("大二班"));
        f.prompt.expect_message(QStringLiteral("修改后的班级已经存在了"));
        e.save();
        QCOMPARE(e.result(), 0);
    }
    {
        // Keeping its own name and number passes; so does a new name.
        ClassEditor e(f.dm, f.row(1));
        e.name_field()->setText(QStringLiteral("大三班"));
        // Number 3 is unused, since the classes hold 1, 2 and 4.
        e.number_field()->setCurrentText(QStringLiteral("3"));
        e.save();
        QCOMPARE(e.result(), int(QDialog::Accepted));
    }
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    QCOMPARE(f.one(QStringLiteral("select concat(idx, cname) from class_setup where id=1")),
             QStringLiteral("3大三班"));
    // The children and the class that moves up to it keep the old name.
    QCOMPARE(f.one(QStringLiteral("select class_name from child_baseinfo")), QStringLiteral("大一班"));
    QCOMPARE(f.one(QStringLiteral("select F_cname from class_setup where id=3")), QStringLiteral("大一班"));
    {
        // A successor that is no class any more still shows.
        ClassEditor e(f.dm, f.row(3));
        QCOMPARE(e.successor_field()->currentText(), QStringLiteral("大一班"));
        QVERIFY(e.first_field()->isChecked());
    }
}

void TstClasses::delete_asks_first() {
    Fixture f;
    QVERIFY(f.open());
    ClassSetupPage page(f.dm);
    QCOMPARE(page.grid()->row_count(), 3);
    // Row 2 is 中一班, the class named in the question below.
    page.grid()->select_row(2);
    const QString question =
        QStringLiteral("确认删除 中一班当前的班级 ? (强烈建议不要删除,除非是在测试阶段).");
    // Passing false answers Cancel, so the first press must leave all three rows.
    f.prompt.expect_ok_cancel(question, false);
    QVERIFY(test::press(&page, QStringLiteral("delete")));
    QCOMPARE(f.one(QStringLiteral("select count(*) from class_setup")), QStringLiteral("3"));
    f.prompt.expect_ok_cancel(question, true);
    QVERIFY(test::press(&page, QStringLiteral("delete")));
    // Only 中一班 is gone, and the other two keep their number order.
    QCOMPARE(f.one(QStringLiteral("select group_concat(cname order by idx) from class_setup")),
             QStringLiteral("大一班,大二班"));
    QVERIFY(f.prompt.titles().contains(QStringLiteral("提示")));

    // With the table emptied and the page reloaded, both modify and delete must stop at the same
    // message instead of acting on a stale row.
    QVERIFY(f.s.run(QStringLiteral("delete from class_setup")));
    page.reload();
    f.prompt.expect_message(QStringLiteral("请先建立一个班级"))
        .expect_message(QStringLiteral("请先建立一个班级"));
    QVERIFY(test::press(&page, QStringLiteral("modify")));
    QVERIFY(test::press(&page, QStringLiteral("delete")));
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
}

void TstClasses::picker_filters_and_checks() {
    Fixture f;
    QVERIFY(f.open());
    ClassPicker p(f.dm);
    QTreeWidget* list = p.list();
    // Column 1 of each item holds the level, so item 2 is 中一班.
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("中班"));

    // Pressing ok with nothing checked shows the message and leaves the dialog open (result 0).
    f.prompt.expect_message(QStringLiteral("请选择最少一个班级"));
    QVERIFY(test::press(&p, QStringLiteral("ok")));
    QCOMPARE(p.result(), 0);

    // Filtering to 大班 hides 中一班 rather than removing it.
    p.level_filter()->setCurrentText(QStringLiteral("大班"));
    QVERIFY(list->topLevelItem(2)->isHidden());
    // Check-all reaches only the visible items, so the hidden 中一班 stays unchecked.
    p.all_box()->setChecked(true);
    QCOMPARE(p.checked_names(), (QStringList{"大一班", "大二班"}));
    // Clearing the filter shows 中一班 again without checking it.
    p.level_filter()->setCurrentText(QStringLiteral("全部"));
    QCOMPARE(p.checked_names(), (QStringList{"大一班", "大二班"}));
    // Unchecking the box clears every item, including any that were checked before.
    p.all_box()->setChecked(false);
    QVERIFY(p.checked_names().isEmpty());
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    QVERIFY(test::press(&p, QStringLiteral("ok")));
    QCOMPARE(p.result(), int(QDialog::Accepted));
    QCOMPARE(p.checked_names(), QStringList{QStringLiteral("中一班")});
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
}

QTEST_MAIN(TstClasses)
#include "tst_classes.moc"
