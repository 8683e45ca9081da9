// Group dining records: opening a week (attendance from the headcount), person-days, the weighing
// rows built from a menu (and rebuilt from another), the rollback of a failed build, deleting one
// week, and yumbrelctl's "group build".
#include "clock.h"
#include "ctl_run.h"
#include "dining_fixture.h"
#include "group_fixture.h"
#include "group_record.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace yb;
using yb::test::k_monday;

namespace {

struct Fixture : test::DiningFixture {
    Fixture()
        : DiningFixture(QStringLiteral("grouprec"), &test::add_group_school) {}

    // "sat cat fbh avg am tta lefts" of every weighing row of the week, ordered.
    QStringList rows(const QDate& monday = k_monday) {
        return lines(QStringLiteral("select sat, cat, fbh, avg, am, tta, lefts from "
                                    "food_day_used_and_left where sdate=:A order by sat, od, fbh"),
                     {{QStringLiteral("A"), monday}});
    }
    bool absent(int age, int sat, const QString& column, int n) {
        return s.run(QStringLiteral("update food_age_attend set %1=:A where sdate=:B and age=:C and sat=:D")
                         .arg(column),
                     {{QStringLiteral("A"), n},
                      {QStringLiteral("B"), k_monday},
                      {QStringLiteral("C"), age},
                      {QStringLiteral("D"), sat}});
    }
};

} // namespace

class TstGroupRecord : public QObject {
    Q_OBJECT
private slots:
    void init() { set_clock(&m_clock); }
    void cleanup() { set_clock(nullptr); }

    void opens_with_attendance_and_person_days() {
        Fixture f;
        QVERIFY(f.open());
        const GroupRecordOpening o = open_group_record(f.dm, k_monday, QStringLiteral("称重法"));
        QVERIFY2(o.record, qPrintable(o.message));
        QVERIFY(o.created);
        QCOMPARE(o.record->drisid, QStringLiteral("2024-08-26"));
        QCOMPARE(f.one(QStringLiteral("select count(*) from food_age_attend")), QStringLiteral("20"));
        QCOMPARE(f.one(QStringLiteral("select group_concat(distinct concat(age, ':', full) order by age) "
                                      "from food_age_attend")),
                 QStringLiteral("3:20,4:30,5:25,6:25"));
        QCOMPARE(f.one(QStringLiteral("select concat(maker, '|', isupload, '|', isok, '|', act, '|', "
                                      "school_sdate) from food_all_ana")),
                 QStringLiteral("王医生|0|0|称重法|2024-08-26"));
        QVERIFY(group_record_exists(f.s, k_monday));
        QVERIFY(!group_record_exists(f.s, k_monday.addDays(7)));

        // No absence: five days of every expected child.
        QVERIFY(update_group_persons(f.s, k_monday));
        QCOMPARE(shortest_decimal(f.one(QStringLiteral("select persons from food_all_ana"))),
                 QStringLiteral("500"));
        // Ten lunch absences in the week at a lunch share of 40 %: 500 − 4.
        QVERIFY(f.absent(3, 1, QStringLiteral("n1"), 6));
        QVERIFY(f.absent(5, 3, QStringLiteral("n1"), 4));
        QVERIFY(update_group_persons(f.s, k_monday));
        QCOMPARE(shortest_decimal(f.one(QStringLiteral("select persons from food_all_ana"))),
                 QStringLiteral("496"));

        // Opening the week again takes the record as it is, whatever method is asked.
        const GroupRecordOpening again = open_group_record(f.dm, k_monday, QStringLiteral("记账法"));
        QVERIFY(again.record && !again.created);
        QCOMPARE(again.record->act, QStringLiteral("称重法"));
        QCOMPARE(f.one(QStringLiteral("select count(*) from food_age_attend")), QStringLiteral("20"));

        // Without any headcount up to the Monday nothing is created.
        const GroupRecordOpening early =
            open_group_record(f.dm, QDate(2024, 8, 19), QStringLiteral("称重法"));
        QVERIFY(!early.record);
        QCOMPARE(early.message,
                 QStringLiteral("请先点击[ 基础信息]->[学校人数] 输入 满足分析的在校人数 记录 ."));
    }

    void builds_weighing_rows_from_menus() {
        Fixture f;
        QVERIFY(f.open());
        const GroupRecordOpening o = open_group_record(f.dm, k_monday, QStringLiteral("称重法"));
        QVERIFY(o.record);
        QVERIFY(f.absent(3, 1, QStringLiteral("n1"), 6)); // 94 at Monday lunch
        QVERIFY(f.absent(4, 1, QStringLiteral("m0"), 3)); // 97 at Monday's morning snack
        WriteResult w = generate_day_foods(f.s, 1, o.record->desid, k_monday);
        QVERIFY2(w.ok, qPrintable(w.message));
        // Pork of two lunch dishes is one row of 40 g; 12.3456 g × 97 / 500 kept to 4 decimals.
        const QStringList planned{
            QStringLiteral("1 早点 011111 12.3456 97 2.395 0"), QStringLiteral("1 午餐 011111 50 94 9.4 0"),
            QStringLiteral("1 午餐 022222 40 94 7.52 0"),       QStringLiteral("1 午餐 033333 20 94 3.76 0"),
            QStringLiteral("1 午餐 044444 40 94 7.52 0"),       QStringLiteral("2 午餐 011111 60 100 12 0"),
            QStringLiteral("2 午餐 022222 25 100 5 0")};
        QCOMPARE(f.rows(), planned);
        QCOMPARE(f.one(QStringLiteral("select concat(food_paper_id, '|', drisid) from food_all_ana")),
                 QStringLiteral("1|标准A"));

        // Corrected amounts; going back to the menu and forward again restores every planned
        // amount and keeps what was left over.
        QVERIFY(save_weighing(f.s, k_monday, QStringLiteral("午餐"), QStringLiteral("022222"), 1,
                              QStringLiteral("8"), QStringLiteral("1.5")));
        QVERIFY(save_weighing(f.s, k_monday, QStringLiteral("午餐"), QStringLiteral("011111"), 1,
                              QStringLiteral("10"), QStringLiteral("0.4")));
        QVERIFY(generate_day_foods(f.s, 1, o.record->desid, k_monday).ok);
        QStringList expected = planned;
        expected[1] = QStringLiteral("1 午餐 011111 50 94 9.4 0.4");
        expected[2] = QStringLiteral("1 午餐 022222 40 94 7.52 1.5");
        QCOMPARE(f.rows(), expected);

        // Another menu: foods it does not serve in their meal go; Monday's rice at lunch stays (the
        // menu serves rice at lunch on Tuesday) with what was left over.
        QVERIFY(generate_day_foods(f.s, 2, o.record->desid, k_monday).ok);
        QCOMPARE(f.rows(), (QStringList{QStringLiteral("1 午餐 011111 50 94 9.4 0.4"),
                                        QStringLiteral("2 午餐 011111 55 100 11 0")}));
        QCOMPARE(f.one(QStringLiteral("select food_paper_id from food_all_ana")), QStringLiteral("2"));

        // A failed build changes nothing and says "2" and the database's text.
        QVERIFY(f.s.run(QStringLiteral("rename table food_age_attend to food_age_attend_away")));
        w = generate_day_foods(f.s, 1, o.record->desid, k_monday);
        QVERIFY(f.s.run(QStringLiteral("rename table food_age_attend_away to food_age_attend")));
        QVERIFY(!w.ok);
        QVERIFY2(w.message.startsWith(QLatin1Char('2')) && w.message.size() > 1, qPrintable(w.message));
        QCOMPARE(f.one(QStringLiteral("select food_paper_id from food_all_ana")), QStringLiteral("2"));
        QCOMPARE(f.rows().size(), 2);
        const WriteResult missing = generate_day_foods(f.s, 99, o.record->desid, k_monday);
        QVERIFY(!missing.ok && missing.message.startsWith(QLatin1Char('2')));
    }

    void deletes_only_its_week() {
        Fixture f;
        QVERIFY(f.open());
        const auto first = open_group_record(f.dm, k_monday, QStringLiteral("称重法")).record;
        const auto second = open_group_record(f.dm, k_monday.addDays(7), QStringLiteral("记账法")).record;
        QVERIFY(first && second);
        QVERIFY(generate_day_foods(f.s, 1, first->desid, k_monday).ok);
        QVERIFY(add_bookkeeping(f.s, *second, QStringLiteral("011111"), QStringLiteral("稻米"),
                                QStringLiteral("20")));
        QVERIFY(delete_group_record(f.s, first->desid));
        QCOMPARE(f.one(QStringLiteral("select group_concat(desid) from food_all_ana")),
                 QString::number(second->desid));
        QCOMPARE(f.one(QStringLiteral("select count(*) from food_age_attend")), QStringLiteral("20"));
        QCOMPARE(f.one(QStringLiteral("select count(*) from food_day_used_and_left")), QStringLiteral("0"));
        QCOMPARE(f.one(QStringLiteral("select count(*) from food_day_used_and_left_v1")),
                 QStringLiteral("1"));
        // A bookkeeping record keeps the headcount as its standard.
        QCOMPARE(f.one(QStringLiteral("select drisid from food_all_ana")), QStringLiteral("2024-08-26"));
    }

    void yumbrelctl_builds_a_week() {
        Fixture f;
        QVERIFY(f.open());
        const QString home = f.db.make_home();
        // A headcount dated on the Monday itself is not enough.
        test::CtlRun r = test::run_ctl(home, {QStringLiteral("group"), QStringLiteral("build"),
                                              QStringLiteral("2024-08-26"), QStringLiteral("称重法")});
        QCOMPARE(r.exit_code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("请先点击[ 基础信息]->[学校人数]")), qPrintable(r.err));

        r = test::run_ctl(home,
                          {QStringLiteral("group"), QStringLiteral("build"), QStringLiteral("2024-09-02"),
                           QStringLiteral("称重法"), QStringLiteral("--menu"), QStringLiteral("1")});
        QVERIFY2(r.exit_code == 0, qPrintable(r.err));
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 8);
        const QJsonObject record = QJsonDocument::fromJson(lines[0].toUtf8()).object();
        QCOMPARE(record.value(QStringLiteral("food_paper_id")).toVariant().toString(), QStringLiteral("1"));
        QCOMPARE(shortest_decimal(record.value(QStringLiteral("persons")).toVariant().toString()),
                 QStringLiteral("500"));
        QCOMPARE(lines[1], QStringLiteral("1\t早点\t2\t011111\t12.3456\t100\t2.4691\t0"));
        QCOMPARE(lines[3], QStringLiteral("1\t午餐\t3\t022222\t40\t100\t8\t0"));

        // The week exists now: opened again, not refused.
        r = test::run_ctl(home, {QStringLiteral("group"), QStringLiteral("build"),
                                 QStringLiteral("2024-09-02"), QStringLiteral("称重法")});
        QCOMPARE(r.exit_code, 0);
        QCOMPARE(f.one(QStringLiteral("select count(*) from food_all_ana")), QStringLiteral("1"));
    }

private:
    FixedClock m_clock{QDateTime(QDate(2024, 9, 6), QTime(10, 0))};
};

QTEST_GUILESS_MAIN(TstGroupRecord)
#include "tst_group_record.moc"
