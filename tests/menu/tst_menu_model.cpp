// Menus: week choices, creation and copies, deletion and clean-up.
#include "dm.h"
#include "menu_model.h"
#include "placement.h"
#include "schema.h"
#include "test_database.h"
#include "week_choice.h"

#include <QTest>

using namespace yb;
using yb::test::TestDatabase;

namespace {

// Builds one string for the whole choice list, each entry as caption=MM-dd separated by spaces. A
// choice without a valid Monday, such as 自定义, leaves nothing after the '=', so the dialog's full
// order and dates can be checked in a single comparison.
QString mondays(const QList<WeekChoice>& choices) {
    QStringList out;
    for (const WeekChoice& c : choices)
        out << c.caption + QLatin1Char('=') +
                   (c.monday.isValid() ? c.monday.toString(QStringLiteral("MM-dd")) : QString());
    return out.join(QLatin1Char(' '));
}

// Reads the first value of a query as text and turns SQL NULL into the literal "NULL". This keeps
// a missing value apart from an empty string, while a count such as count(*) still comes back as
// "0".
QString one(Sql& s, const QString& statement) {
    const QVariant v = s.value(statement);
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

} // namespace

// Runs without a GUI, since the main macro at the end is QTEST_GUILESS_MAIN; every test that
// touches the database builds its own named TestDatabase.
class TstMenuModel : public QObject {
    Q_OBJECT
private slots:
    void this_week_data();
    void this_week();
    void month_weeks_data();
    void month_weeks();
    void dining_dialog_weeks();
    void create_copy_and_delete();
    void failed_creation_leaves_nothing();
    void purge_removes_orphans_only();
    void placement_numbers_never_repeat_in_a_menu();
    void repeated_placement_numbers_are_repaired();
};

// Each row maps today to the expected Monday of 本周. 2024-09-01 is a Sunday and expects 09-02, one
// day ahead. 2024-10-02 is a Wednesday and expects 09-30, two days back across the month boundary.
void TstMenuModel::this_week_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("monday");
    QTest::newRow("sunday belongs to the next week") << QDate(2024, 9, 1) << QDate(2024, 9, 2);
    QTest::newRow("saturday") << QDate(2024, 9, 7) << QDate(2024, 9, 2);
    QTest::newRow("monday") << QDate(2024, 9, 2) << QDate(2024, 9, 2);
    QTest::newRow("wednesday across a month") << QDate(2024, 10, 2) << QDate(2024, 9, 30);
}

// The list always has 13 entries. Entries 0 to 2 are consecutive Mondays 7 days apart, and entry 3
// is 自定义 with an invalid date; the captions of entries 1 and 2 are not checked here.
void TstMenuModel::this_week() {
    QFETCH(QDate, today);
    QFETCH(QDate, monday);
    const QList<WeekChoice> c = menu_week_choices(today);
    QCOMPARE(c.size(), 13);
    QCOMPARE(c[0].caption, QStringLiteral("本周"));
    QCOMPARE(c[0].monday, monday);
    QCOMPARE(c[1].monday, monday.addDays(7));
    QCOMPARE(c[2].monday, monday.addDays(14));
    QCOMPARE(c[3].caption, QStringLiteral("自定义"));
    QVERIFY(!c[3].monday.isValid());
}

// For this month, the expected first week starts on the first Monday on or after the 1st:
// 2024-10-01 is a Tuesday and gives 10-07. For next month, a 1st on Wednesday to Friday gives the
// Monday before it (2024-11-01, a Friday, gives 10-28). A 1st on Saturday or Sunday gives the
// Monday after it (2024-06-01 gives 06-03).
void TstMenuModel::month_weeks_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("this_month_first");
    QTest::addColumn<QDate>("next_month_first");
    // This month starts on Monday / Tuesday; next month on Wednesday / Saturday / Sunday / Friday.
    QTest::newRow("month starting on a monday, next on a tuesday")
        << QDate(2024, 7, 15) << QDate(2024, 7, 1) << QDate(2024, 7, 29);
    QTest::newRow("month starting on a tuesday, next on a friday")
        << QDate(2024, 10, 20) << QDate(2024, 10, 7) << QDate(2024, 10, 28);
    QTest::newRow("next month starting on a wednesday")
        << QDate(2024, 4, 10) << QDate(2024, 4, 1) << QDate(2024, 4, 29);
    QTest::newRow("next month starting on a saturday")
        << QDate(2024, 5, 10) << QDate(2024, 5, 6) << QDate(2024, 6, 3);
    QTest::newRow("next month starting on a sunday")
        << QDate(2024, 8, 10) << QDate(2024, 8, 5) << QDate(2024, 9, 2);
}

// Entries 4 to 8 are this month's five weeks, 7 days apart, so entry 8 falls 28 days after entry
// 4. Entries 9 to 12 are next month's four weeks, so entry 12 falls 21 days after entry 9.
void TstMenuModel::month_weeks() {
    QFETCH(QDate, today);
    QFETCH(QDate, this_month_first);
    QFETCH(QDate, next_month_first);
    const QList<WeekChoice> c = menu_week_choices(today);
    QCOMPARE(c[4].caption, QStringLiteral("本月第一周"));
    QCOMPARE(c[4].monday, this_month_first);
    QCOMPARE(c[8].caption, QStringLiteral("本月第五周"));
    QCOMPARE(c[8].monday, this_month_first.addDays(28));
    QCOMPARE(c[9].caption, QStringLiteral("下月第一周"));
    QCOMPARE(c[9].monday, next_month_first);
    QCOMPARE(c[12].caption, QStringLiteral("下月第四周"));
    QCOMPARE(c[12].monday, next_month_first.addDays(21));
}

// For Wednesday 2024-09-11 the dialog lists 自定义 first, then four weeks of the previous month
// starting 08-05, then 本周, 下周 and 下下周, then this month's five weeks from 09-02. Here 本月第二周 and 本周
// share 09-09.
void TstMenuModel::dining_dialog_weeks() {
    const QList<WeekChoice> c = dining_week_choices(QDate(2024, 9, 11));
    QCOMPARE(mondays(c),
             QStringLiteral(
                 "自定义= 上月一周=08-05 上月二周=08-12 上月三周=08-19 上月四周=08-26 本周=09-09 下周=09-16 "
                 "下下周=09-23 本月第一周=09-02 本月第二周=09-09 本月第三周=09-16 本月第四周=09-23 "
                 "本月第五周=09-30"));
}

// Seeds the school settings and a public template with sid 500000 holding one placement (BH 77).
// Menus are then created from the settings, from the template, and as a copy, and finally deleted.
void TstMenuModel::create_copy_and_delete() {
    TestDatabase t(QStringLiteral("menus"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    TDM1 dm(t.make_home());
    QString m;
    QVERIFY(dm.open_session(&m, {false, false}));
    dm.doctor = QStringLiteral("王医生");
    Sql s = t.sql();
    QVERIFY(test::exec_all(
        s,
        {QStringLiteral(
             "insert into school_config (foodkind, fr23, fr3, m1, m0, n1, n0, d1, d0, m1rate, m0rate, n1rate,"
             " n0rate, d1rate, d0rate, engstand) values ('三餐[早午晚]二点[早午]', 50, 30, '1', '1', '1', "
             "'1',"
             " '1', '0', 22.5, 7.5, 37.5, 2.5, 30, 0, 80)"),
         QStringLiteral("insert into public_food_cookbook_main (sid, name, foodkind, engstand, m1, n1) "
                        "values (500000, '模板', '二餐', 90, 1, 1)"),
         QStringLiteral("insert into public_food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY, SDATE) values "
                        "(500000, 77, '午餐', '红烧肉', 3, '2020-01-06')"),
         QStringLiteral("insert into public_food_cookbook_b (sid, BH, FBH, FFN, W) values (500000, 77, "
                        "'081101', '猪肉', 40)")}));

    // From the school settings.
    const int first =
        create_menu(dm, {QStringLiteral("第一周"), QStringLiteral("2024-09-01"), QDate(2024, 9, 2)}, &m);
    QCOMPARE(first, 1); // the counter starts at 1
    // The second field of the new menu lands in DRIS, and both sdate and enddate take the Monday.
    // isused and isok start as 否, and maker is dm.doctor. foodkind, fr23/fr3, the six rates, the
    // six flags and engstand are copied from school_config; d0='0' is why the flags read 111110.
    QCOMPARE(
        one(s,
            QStringLiteral(
                "select "
                "concat(name,'|',DRIS,'|',sdate,'|',enddate,'|',isused,isok,'|',maker,'|',foodkind,'|',"
                "fr23,fr3,'|',m1rate,m0rate,n1rate,n0rate,d1rate,d0rate,'|',m1,m0,n1,n0,d1,d0,'|',engstand)"
                " from food_cookbook_main where sid=1")),
        QStringLiteral("第一周|2024-09-01|2024-09-02|2024-09-02|否否|王医生|三餐[早午晚]二点[早午]|5030|"
                       "22.507.5037.502.5030.000.00|111110|80"));
    // The school's decimal shares stay as they are: rounded, 22.5/7.5/37.5/2.5/30 would add up to 102.
    QCOMPARE(one(s, QStringLiteral("select m1rate+m0rate+n1rate+n0rate+d1rate+d0rate from food_cookbook_main "
                                   "where sid=1")),
             QStringLiteral("100.00"));
    // The Monday just given to the first menu now counts as taken.
    QVERIFY(menu_exists_for(s, QDate(2024, 9, 2)));

    // From a template: its placements keep their numbers and get the new Monday.
    NewMenu from_template{QStringLiteral("模板周"), QStringLiteral("2024-09-01"), QDate(2024, 9, 9), 500000,
                          true};
    // The fourth field names the source, here template 500000, and true marks it as a template.
    // foodkind and engstand come from the template (二餐, 90), not from the school settings. WEEKDAY
    // 3 stays, while SDATE moves from 2020-01-06 to the new Monday.
    const int second = create_menu(dm, from_template, &m);
    QCOMPARE(second, 2);
    QCOMPARE(
        one(s, QStringLiteral("select concat(BH,CAT,CNAME,WEEKDAY,SDATE) from food_cookbook_a where sid=2")),
        QStringLiteral("77午餐红烧肉32024-09-09"));
    QCOMPARE(one(s, QStringLiteral("select concat(foodkind,engstand) from food_cookbook_main where sid=2")),
             QStringLiteral("二餐90"));

    // A copy of a menu keeps the BH values; deleting one menu leaves the other intact.
    const int third =
        create_menu(dm, {QStringLiteral("复制"), QStringLiteral("x"), QDate(2024, 9, 16), 2, false}, &m);
    // Source 2 with false copies menu 2, the one just made from the template, into sid 3.
    QCOMPARE(third, 3);
    // Both menus now hold ingredient rows under BH 77, so the copy reused the number rather than
    // renumbering.
    QCOMPARE(one(s, QStringLiteral("select group_concat(sid order by sid) from food_cookbook_b where BH=77")),
             QStringLiteral("2,3"));
    // Adds a dris row for menu 2, so the deletion below has to clear food_cookbook_dris as well.
    QVERIFY(s.run(QStringLiteral("insert into food_cookbook_dris (sid, ENGK) values (2, 1000)")));
    // Removes every row of sid 2 from the main, dris, a and b tables; all of menu 3's rows stay.
    QVERIFY(delete_menu(s, 2));
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_cookbook_main where sid=2")),
             QStringLiteral("0"));
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_cookbook_dris")), QStringLiteral("0"));
    QCOMPARE(one(s, QStringLiteral("select group_concat(sid) from food_cookbook_a")), QStringLiteral("3"));
    QCOMPARE(one(s, QStringLiteral("select group_concat(sid) from food_cookbook_b")), QStringLiteral("3"));
    QVERIFY(delete_menu(s, 42)); // nothing there: nothing happens
    // Deleting the template also empties its rows in public_food_cookbook_b.
    QVERIFY(delete_template(s, 500000));
    QCOMPARE(one(s, QStringLiteral("select count(*) from public_food_cookbook_b")), QStringLiteral("0"));
}

// In both failure cases create_menu returns 0 and food_cookbook_main stays empty, so a half-made
// menu row never survives.
void TstMenuModel::failed_creation_leaves_nothing() {
    TestDatabase t(QStringLiteral("menufail"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    TDM1 dm(t.make_home());
    QString m;
    QVERIFY(dm.open_session(&m, {false, false}));
    Sql s = t.sql();
    // A school_config row with only an id, so every other setting is the column default.
    QVERIFY(s.run(QStringLiteral("insert into school_config (id) values (1)")));
    // A description longer than the column is refused by the database: nothing of it stays.
    QCOMPARE(create_menu(dm, {QString(200, QLatin1Char('x')), QStringLiteral("d"), QDate(2024, 9, 2)}, &m),
             0);
    // The database error reaches the caller in the message, behind the 发生错误: prefix.
    QVERIFY2(m.startsWith(QStringLiteral("发生错误:")), qPrintable(m));
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_cookbook_main")), QStringLiteral("0"));
    // A copy source that does not exist.
    QCOMPARE(create_menu(dm, {QStringLiteral("y"), QStringLiteral("d"), QDate(2024, 9, 2), 99, false}, &m),
             0);
    // The copy source 99 has no rows; the main row written for the new menu must not remain after
    // that failure.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_cookbook_main")), QStringLiteral("0"));
}

// An orphan is an ingredient row whose (sid, BH) has no placement row. In menu 1, (1,6) and (2,5)
// are orphans and go, while (1,5) stays. In the template, (9,8) goes and (9,5) stays.
void TstMenuModel::purge_removes_orphans_only() {
    TestDatabase t(QStringLiteral("purge"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(test::exec_all(
        s,
        {QStringLiteral(
             "insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values (1, 5, '早餐', 'a', 1)"),
         QStringLiteral("insert into food_cookbook_b (sid, BH, FBH, W) values (1, 5, '1', 1), (1, 6, '1', "
                        "1), (2, 5, '1', 1)"),
         QStringLiteral("insert into public_food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values (9, 5, "
                        "'早餐', 'a', 1)"),
         QStringLiteral(
             "insert into public_food_cookbook_b (sid, BH, FBH, W) values (9, 5, '1', 1), (9, 8, '1', 1)")}));
    // Both purges report success even though they delete rows.
    QVERIFY(purge_orphan_menu_dishes(s));
    QVERIFY(purge_orphan_template_dishes(s));
    QCOMPARE(one(s, QStringLiteral("select group_concat(concat(sid,':',BH)) from food_cookbook_b")),
             QStringLiteral("1:5"));
    QCOMPARE(one(s, QStringLiteral("select group_concat(concat(sid,':',BH)) from public_food_cookbook_b")),
             QStringLiteral("9:5"));
}

void TstMenuModel::placement_numbers_never_repeat_in_a_menu() {
    TestDatabase t(QStringLiteral("placenum"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    TDM1 dm(t.make_home());
    QString m;
    QVERIFY(dm.open_session(&m, {false, false}));
    Sql s = t.sql();
    QVERIFY(test::exec_all(s, {QStringLiteral("insert into food_nutr (FOODID, FOODNAME, ENERGY) values "
                                              "('011201', '面粉', 350)"),
                               QStringLiteral("insert into food_cookbook_main (sid, name, sdate) values "
                                              "(1, 'w', '2024-09-02')")}));
    // Both targets point at menu 1 on the same day and differ only in the meal, so both placements
    // draw from one numbering.
    const PlacementTarget snack{1, QStringLiteral("早点"), 1, QDate(2024, 9, 2)};
    const PlacementTarget supper{1, QStringLiteral("晚餐"), 1, QDate(2024, 9, 2)};
    QStringList messages;
    PlacementDraft d;
    d.name = QStringLiteral("饼干");
    // Each ingredient is given as food id, food name and weight as text; the weight here is 20.
    d.ingredients = {{QStringLiteral("011201"), QStringLiteral("面粉"), QStringLiteral("20")}};
    QVERIFY(write_placement(dm, snack, d, &messages));
    // Reads the number given to the snack, which is the highest in the menu at this point.
    const int first = s.value(QStringLiteral("select BH from food_cookbook_a where CAT='早点'")).toInt();
    // Every ingredient of the highest placement deleted: its number stays taken.
    QVERIFY(delete_placement_ingredient(s, 1, first, QStringLiteral("011201")));
    d.name = QStringLiteral("面条");
    // Reusing the draft under a new name writes the same 20 g of flour again, this time at supper.
    QVERIFY(write_placement(dm, supper, d, &messages));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    const int second = s.value(QStringLiteral("select BH from food_cookbook_a where CAT='晚餐'")).toInt();
    // The supper must get a higher number even though the snack's last ingredient is gone. Reusing
    // the snack's number would attach the flour to both meals, and the view would then sum it
    // twice, not once to 70.0.
    QVERIFY(second > first);
    // 20 g of flour counted once, at supper.
    QCOMPARE(
        s.value(QStringLiteral("select group_concat(concat(cat, ':', round(en, 1))) from food_cookbook_view "
                               "where sid=1"))
            .toString(),
        QStringLiteral("晚餐:70.0"));
    // Deleting the supper dish leaves the snack.
    QString error;
    // Deletes by menu, number and meal; on failure the reason comes back in error.
    QVERIFY2(delete_placement(dm, 1, second, QStringLiteral("晚餐"), &error), qPrintable(error));
    QCOMPARE(
        s.value(QStringLiteral("select group_concat(CNAME) from food_cookbook_a where sid=1")).toString(),
        QStringLiteral("饼干"));
    // The database refuses a number twice in one menu.
    QVERIFY(!s.run(QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values "
                                  "(1, :A, '午餐', 'x', 2)"),
                   {{QStringLiteral("A"), first}}));
}

void TstMenuModel::repeated_placement_numbers_are_repaired() {
    // A database of the first release with a number used twice in one menu: the upgrade gives
    // the second placement a number of its own and the ingredients it showed, and adds the key.
    TestDatabase t(QStringLiteral("placefix"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    // Dropping the unique key lets BH 5 appear twice, as in an old database. Setting schema_rev to
    // 3 makes apply_schema run the later upgrade steps.
    QVERIFY(test::exec_all(
        s, {QStringLiteral("alter table food_cookbook_a drop key ux_cookbook_a_bh"),
            QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values "
                           "(1, 5, '早点', '饼干', 1), (1, 5, '晚餐', '面条', 1), (1, 3, '午餐', '米饭', 1)"),
            QStringLiteral(
                "insert into food_cookbook_b (sid, BH, FBH, FFN, W) values (1, 5, '011201', '面粉', 20), "
                "(1, 3, '011101', '米', 50)"),
            QStringLiteral("update app_db_version set schema_rev=3")}));
    QString error;
    QVERIFY2(apply_schema(t.db(), &error), qPrintable(error));
    // The 早点 row keeps 5, and 晚餐 moves to 6, one above the menu's highest number. 午餐 at 3 is
    // untouched.
    QCOMPARE(s.value(QStringLiteral("select group_concat(concat(CAT, BH) order by CAT) from food_cookbook_a"))
                 .toString(),
             QStringLiteral("午餐3,早点5,晚餐6"));
    // The flour row is copied under 6, so both meals still show 20 g. W reads back with four
    // decimals, which is the column's scale.
    QCOMPARE(
        s.value(QStringLiteral("select group_concat(concat(BH, FFN, W) order by BH) from food_cookbook_b"))
            .toString(),
        QStringLiteral("3米50.0000,5面粉20.0000,6面粉20.0000"));
    // The unique key exists again after the upgrade, so a repeated number is refused from now on.
    QVERIFY(s.value(QStringLiteral("select count(*) from information_schema.STATISTICS where TABLE_SCHEMA="
                                   "DATABASE() and INDEX_NAME='ux_cookbook_a_bh'"))
                .toInt() > 0);
}

// Creates a QCoreApplication rather than a QApplication, since none of these tests uses widgets.
QTEST_GUILESS_MAIN(TstMenuModel)
#include "tst_menu_model.moc"
