// Individual dining records and their analysis: the child page's checks, making the record, the
// weighing rows built from a menu for one child (and rebuilt), deleting one record, the intake
// against the child's reference row, and yumbrelctl's "person build" and "analysis person".
#include "clock.h"
#include "ctl_run.h"
#include "dining_fixture.h"
#include "group_analysis.h"
#include "person_analysis.h"
#include "person_fixture.h"
#include "person_record.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace yb;
using yb::test::k_monday;

namespace {

// Every test in this file builds its own fixture, set up with the "personrec" name and
// add_person_school, so no record, attendance row or weighing row carries over from one test to
// the next.
struct Fixture : test::DiningFixture {
    Fixture()
        : DiningFixture(QStringLiteral("personrec"), &test::add_person_school) {}
    // A boy of 4 recorded in the week of k_monday.
    PersonDraft draft(const QString& method, int menu = 0) {
        // Desid 0 asks ensure_individual_record for a new record, and the number it makes is
        // written back into the draft. A menu of 0 means no menu: as shown further down, building
        // from menu 0 removes all weighing rows.
        return PersonDraft{0, method,
                           ChildData{QStringLiteral("小明"), QDate(2020, 3, 1), QStringLiteral("男")},
                           k_monday, menu};
    }
    // "sat cat fbh avg am tta lefts" of the record's weighing rows, ordered.
    QStringList rows(int desid) {
        // The expected lists depend on this order: first by day (sat), then by od, then by food
        // code (fbh).
        return lines(QStringLiteral("select sat, cat, fbh, avg, am, tta, lefts from"
                                    " food_person_used_and_left where desID=:A order by sat, od, fbh"),
                     {{QStringLiteral("A"), desid}});
    }
    // Sets one meal flag to 1 for one day of one record and returns whether the update ran. The
    // column name is pasted into the SQL, not bound, so only the record's meal columns (m1, m0,
    // n1, n0, d1, d0) may be passed.
    bool absent(int desid, int sat, const QString& column) {
        return s.run(
            QStringLiteral("update food_person_attend set %1=1 where desid=:A and sat=:B").arg(column),
            {{QStringLiteral("A"), desid}, {QStringLiteral("B"), sat}});
    }
    // Gives three different results: the analysis lines joined by newlines; the analysis message
    // when it ran but is not ok; or "no record" when nothing came back. Tests compare the whole
    // string in the error case.
    QString lines_of(int desid) {
        const auto a = run_individual_analysis(s, desid, yb::clock().today());
        if (!a || !a->ok())
            return a ? a->message : QStringLiteral("no record");
        return analysis_lines(a->intake, *a->standard, a->judgement).join(QLatin1Char('\n'));
    }
};

} // namespace

// The tests run against a fixed clock of 2024-09-06 10:00, so ages, testage and testdate give the
// same results on every run.
class TstPersonRecord : public QObject {
    Q_OBJECT
private slots:
    // The clock is installed before each test and removed after it, so nothing outside the test
    // still points at m_clock.
    void init() { set_clock(&m_clock); }
    void cleanup() { set_clock(nullptr); }

    // The rows are placed just around the 1 to 18 age bounds, with today fixed at 2024-09-06. A
    // birth on 2023-09-06 turns 1 today and passes, while 2023-09-07 is still 0. A birth on
    // 2005-09-06 turns 19 today and fails, while 2005-09-07 is still 18. A name of five characters
    // passes and one of six fails.
    void child_page_checks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QString>("message");
        const QString age = QStringLiteral("请注意年龄 范围  应该在 1 - 18 岁");
        // Today is 2024-09-06.
        QTest::newRow("age 0") << QStringLiteral("小明") << QDate(2023, 9, 7) << age;
        QTest::newRow("age 1") << QStringLiteral("小明") << QDate(2023, 9, 6) << QString();
        QTest::newRow("age 18, 19 tomorrow") << QStringLiteral("小明") << QDate(2005, 9, 7) << QString();
        QTest::newRow("age 19") << QStringLiteral("小明") << QDate(2005, 9, 6) << age;
        QTest::newRow("born today") << QStringLiteral("小明") << QDate(2024, 9, 6) << age;
        QTest::newRow("5 characters") << QStringLiteral("欧阳小明明") << QDate(2020, 1, 1) << QString();
        QTest::newRow("6 characters") << QStringLiteral("欧阳小明明明") << QDate(2020, 1, 1)
                                      << QStringLiteral("姓名  输入超过最大长度:10");
        QTest::newRow("no name") << QString() << QDate(2020, 1, 1) << QStringLiteral("姓名  不能为空白");
    }
    void child_page_checks() {
        QFETCH(QString, name);
        QFETCH(QDate, birth);
        QFETCH(QString, message);
        // child_check returns an empty string when the data passes, or else one message, which
        // must match exactly. Sex stays fixed, so only the name and birth date vary.
        QCOMPARE(child_check(ChildData{name, birth, QStringLiteral("男")}, yb::clock().today()), message);
    }

    void makes_the_record_once() {
        Fixture f;
        QVERIFY(f.open());
        PersonDraft d = f.draft(QStringLiteral("称重法"), 1);
        // On success the desid is returned and also stored in d.desid. When it fails, the reason
        // is left in dm.last_error, which the assertion prints.
        const auto desid = ensure_individual_record(f.dm, d);
        QVERIFY2(desid, qPrintable(f.dm.last_error));
        QCOMPARE(d.desid, *desid);
        // The values are checked one by one. testage is 4 for a birth on 2020-03-01 measured on
        // 2024-09-06. sdate is k_monday, the week's Monday (2024-09-02). testdate comes from the
        // fixed clock. drisid 41 fits the row rule age × 10 + sex offset used below (4 × 10 + 1
        // for a boy).
        QCOMPARE(f.one(QStringLiteral("select concat(act, '|', name, '|', sex, '|', birth, '|', testage, '|',"
                                      " drisid, '|', sdate, '|', food_paper_id, '|', maker, '|', testdate)"
                                      " from food_person_ana")),
                 QStringLiteral("称重法|小明|男|2020-03-01|4|41|2024-09-02|1|王医生|2024-09-06 10:00:00"));
        // Each day row concatenates full with the sum of the six meal flags, so "1:10" means full
        // is 1 and no meal is absent. There must be exactly five rows, one per weekday (sat 1 to
        // 5).
        QCOMPARE(
            f.one(QStringLiteral("select group_concat(concat(sat, ':', full, m1+m0+n1+n0+d1+d0) order by sat)"
                                 " from food_person_attend")),
            QStringLiteral("1:10,2:10,3:10,4:10,5:10"));
        // Again with its number: nothing added.
        QCOMPARE(ensure_individual_record(f.dm, d), desid);
        // Calling again with d.desid already set must not add a second record or a second set of
        // five attendance rows.
        QCOMPARE(f.one(QStringLiteral("select count(*) from food_person_attend")), QStringLiteral("5"));
        QCOMPARE(f.one(QStringLiteral("select count(*) from food_person_ana")), QStringLiteral("1"));
        // A child without a row of its age and sex in the default edition has no reference row.
        PersonDraft girl = f.draft(QStringLiteral("记账法"));
        // With an empty sex no reference row matches. In MySQL, concat returns NULL if any part is
        // NULL, so getting "[]" shows that drisid is stored as an empty string, not as NULL.
        girl.child.sex = QString();
        const auto other = ensure_individual_record(f.dm, girl);
        QVERIFY(other && *other != *desid);
        QCOMPARE(f.one(QStringLiteral("select concat('[', drisid, ']') from food_person_ana where desid=%1")
                           .arg(*other)),
                 QStringLiteral("[]"));
    }

    void builds_and_rebuilds_the_weighing_rows() {
        Fixture f;
        QVERIFY(f.open());
        PersonDraft d = f.draft(QStringLiteral("称重法"), 1);
        const int desid = ensure_individual_record(f.dm, d).value_or(0);
        QVERIFY(desid > 0);
        // Tuesday's lunch is marked absent before the build, which is why Tuesday's planned rows
        // below have tta 0 while avg stays at the menu amount.
        QVERIFY(f.absent(desid, 2, QStringLiteral("n1"))); // no lunch on Tuesday
        QVERIFY(generate_person_foods(f.s, 1, desid).ok);
        // Pork of two Monday dishes once; Tuesday's lunch served nothing to the absent child.
        const QStringList planned{QStringLiteral("1 早点 011111 12.3456 1 0.0247 0"),
                                  QStringLiteral("1 午餐 011111 50 1 0.1 0"),
                                  QStringLiteral("1 午餐 022222 40 1 0.08 0"),
                                  QStringLiteral("1 午餐 033333 20 1 0.04 0"),
                                  QStringLiteral("1 午餐 044444 40 1 0.08 0"),
                                  QStringLiteral("2 午餐 011111 60 1 0 0"),
                                  QStringLiteral("2 午餐 022222 25 1 0 0")};
        // In these rows tta is avg / 500, rounded to four places. For example, 12.3456 / 500 =
        // 0.0246912, stored as 0.0247, and 50 / 500 = 0.1.
        QCOMPARE(f.rows(desid), planned);

        // Entered amounts survive a rebuild: tta back to the menu amount, lefts kept but never above
        // it, 0 on a day now marked absent.
        QVERIFY(save_person_weighing(f.s, desid, QStringLiteral("午餐"), QStringLiteral("011111"), 1,
                                     QStringLiteral("0.2"), QStringLiteral("0.05")));
        // The arguments are record, meal, food code, day, then tta and lefts as text. Each save
        // deliberately moves tta away from the menu amount so the rebuild can be seen to restore
        // it.
        QVERIFY(save_person_weighing(f.s, desid, QStringLiteral("午餐"), QStringLiteral("022222"), 1,
                                     QStringLiteral("0.2"), QStringLiteral("0.15")));
        QVERIFY(save_person_weighing(f.s, desid, QStringLiteral("早点"), QStringLiteral("011111"), 1,
                                     QStringLiteral("0.03"), QStringLiteral("0.01")));
        // Monday's m0 is marked absent only after breakfast leftovers of 0.01 were saved. The
        // rebuilt breakfast row then shows tta 0 and lefts 0, which shows that m0 covers the
        // breakfast rows.
        QVERIFY(f.absent(desid, 1, QStringLiteral("m0")));
        QVERIFY(generate_person_foods(f.s, 1, desid).ok);
        // Worked through row by row: the lunch rice keeps its lefts of 0.05 because that is under
        // the menu tta of 0.1. Food 022222 had lefts of 0.15 entered, which is above its tta of
        // 0.08, so it is cut down to 0.08.
        QStringList expected = planned;
        expected[0] = QStringLiteral("1 早点 011111 12.3456 1 0 0");
        expected[1] = QStringLiteral("1 午餐 011111 50 1 0.1 0.05");
        expected[2] = QStringLiteral("1 午餐 022222 40 1 0.08 0.08");
        QCOMPARE(f.rows(desid), expected);
        QCOMPARE(f.one(QStringLiteral("select food_paper_id from food_person_ana")), QStringLiteral("1"));

        // Another menu: foods it does not serve in their meal go; the record's menu is not changed here.
        QVERIFY(generate_person_foods(f.s, 2, desid).ok);
        // Only Monday's lunch rice (011111) is served at lunch by menu 2 as well, so it stays with
        // its leftovers. Tuesday's rice at 55 has tta 0 because Tuesday's lunch is still marked
        // absent.
        QCOMPARE(f.rows(desid), (QStringList{QStringLiteral("1 午餐 011111 50 1 0.1 0.05"),
                                             QStringLiteral("2 午餐 011111 55 1 0 0")}));
        QCOMPARE(f.one(QStringLiteral("select food_paper_id from food_person_ana")), QStringLiteral("1"));

        // A failed build changes nothing and says "2" and the database's text.
        QVERIFY(f.s.run(QStringLiteral("rename table food_person_attend to food_person_attend_away")));
        // Renaming the attendance table makes the build fail. The table is renamed back before any
        // assertion, so an early QVERIFY return cannot leave the database broken.
        const WriteResult w = generate_person_foods(f.s, 1, desid);
        QVERIFY(f.s.run(QStringLiteral("rename table food_person_attend_away to food_person_attend")));
        QVERIFY(!w.ok);
        QVERIFY2(w.message.startsWith(QLatin1Char('2')) && w.message.size() > 1, qPrintable(w.message));
        // The two rows from the menu 2 build are still there after the failure.
        QCOMPARE(f.rows(desid).size(), 2);
        // Menu 99 is also reported as a failure with the "2" prefix.
        QVERIFY(generate_person_foods(f.s, 99, desid).message.startsWith(QLatin1Char('2')));

        // Without a menu (bookkeeping) the weighing rows go.
        QVERIFY(generate_person_foods(f.s, 0, desid).ok);
        // Building with menu 0 must not fail and must leave the record without any weighing rows.
        QVERIFY(f.rows(desid).isEmpty());
    }

    void deletes_only_its_record() {
        Fixture f;
        QVERIFY(f.open());
        PersonDraft a = f.draft(QStringLiteral("称重法"), 1), b = f.draft(QStringLiteral("记账法"));
        const int first = ensure_individual_record(f.dm, a).value_or(0);
        const int second = ensure_individual_record(f.dm, b).value_or(0);
        QVERIFY(first > 0 && second > 0);
        // Only the first record gets weighing rows. Both records get a bookkeeping row, so the
        // delete can be checked in every table.
        QVERIFY(generate_person_foods(f.s, 1, first).ok);
        QVERIFY(add_person_bookkeeping(f.s, first, QStringLiteral("011111"), QStringLiteral("稻米"),
                                       QStringLiteral("1")));
        QVERIFY(add_person_bookkeeping(f.s, second, QStringLiteral("011111"), QStringLiteral("稻米"),
                                       QStringLiteral("1")));
        // Deleting by desid must leave exactly the second record's number in each table.
        // group_concat(distinct …) collapses its rows into that one number.
        QVERIFY(delete_individual_record(f.s, first));
        const QString left = QString::number(second);
        for (const char* t : {"select group_concat(distinct desid) from food_person_ana",
                              "select group_concat(distinct desid) from food_person_attend",
                              "select group_concat(distinct desID) from food_person_used_and_left_v1"})
            QCOMPARE(f.one(QLatin1String(t)), left);
        // The weighing table must be empty, because only the deleted record had rows there.
        QCOMPARE(f.one(QStringLiteral("select count(*) from food_person_used_and_left")),
                 QStringLiteral("0"));
    }

    void analyses_against_the_childs_row() {
        Fixture f;
        QVERIFY(f.open());
        PersonDraft d = f.draft(QStringLiteral("记账法"));
        const int desid = ensure_individual_record(f.dm, d).value_or(0);
        QVERIFY(desid > 0);
        // A week of rice: 1 斤 = 500 g, 350 kcal, 8 g protein, 1 g fat, 77 g carbohydrate per 100 g.
        QVERIFY(add_person_bookkeeping(f.s, desid, QStringLiteral("011111"), QStringLiteral("稻米"),
                                       QStringLiteral("1")));
        // Worked numbers: 1 斤 of rice is 500 g, so 1750 kcal over 5 person-days gives 350 kcal per
        // day, and 40 g of protein over 5 days gives 8 g. Energy 1260.00 is 90 % of row 41's 1400.
        // The energy bar is 350 / 1260 = 27.78 %. A carbohydrate intake of 77 g with a bar of
        // 122.22 points to a standard of 63.00.
        QString out = f.lines_of(desid);
        // Full attendance: 5 person-days. Standard row 41 scaled to 90 %, 2 decimals (0.75 → 0.68).
        for (const char* line :
             {"realtt\t5", "intake\teng\t350.0000", "intake\tPR\t8.0000", "intake\tVA\t0.0000",
              "standard\teng\t1260.00", "standard\tvb1\t0.68", "standard\tva\t299.70", "standard\tse\t0.00",
              // Every nutrient with a standard gets its bar, intake 0 too; selenium (standard 0) none.
              "bar\t能量\t27.78\tred", "bar\t碳水化合物\t122.22\tgreen", "bar\t钙\t0.00\tred",
              "text\t 主要营养素供给不合理", "text\t1  .蛋白质 供给不合理.", "text\t12  .硒 供给不合理."})
            QVERIFY2(out.contains(QString::fromUtf8(line)), line);
        QVERIFY(!out.contains(QStringLiteral("bar\t硒")));
        // Counting "\nbar\t" works because the output always starts with the realtt line, so no
        // bar line can be first. Twelve bars means the one nutrient with a standard of 0 is left
        // out.
        QCOMPARE(out.count(QStringLiteral("\nbar\t")), 12);

        // Lunch missed on Monday: 5 − 0.4 person-days; the intake is not rounded for the judgement.
        QVERIFY(f.absent(desid, 1, QStringLiteral("n1")));
        // Worked numbers: 1750 / 4.6 = 380.434782…, which gives 380.4348 in the text and
        // 380.434783 in values. The stored value keeps six places, and the judgement works from
        // it.
        const auto a = run_individual_analysis(f.s, desid, yb::clock().today());
        QVERIFY(a && a->ok());
        QCOMPARE(a->intake.realtt, QStringLiteral("4.6"));
        QCOMPARE(a->intake.text(in_eng), QStringLiteral("380.4348"));
        QCOMPARE(a->intake.values[in_eng], QStringLiteral("380.434783"));

        // Every meal missed: no person-days, every bar at 0, no division error.
        for (int sat = 1; sat <= 5; ++sat)
            QVERIFY(
                f.s.run(QStringLiteral("update food_person_attend set m1=1, m0=1, n1=1, n0=1 where sat=%1")
                            .arg(sat)));
        // The flags cleared above are m1, m0, n1 and n0 on all five days; d1 and d0 are left as
        // they were. The output still has to start with a zero realtt and show energy at 0.00.
        out = f.lines_of(desid);
        QVERIFY2(out.startsWith(QStringLiteral("realtt\t0\n")), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("bar\t能量\t0.00\tred")));
        // With no person-days, the protein food-source tab is left out of the output.
        QVERIFY(!out.contains(QStringLiteral("tab\t蛋白质食物来源分布图")));
    }

    void finds_the_row_without_drisid() {
        Fixture f;
        QVERIFY(f.open());
        PersonDraft d = f.draft(QStringLiteral("记账法"));
        const int desid = ensure_individual_record(f.dm, d).value_or(0);
        QVERIFY(desid > 0);
        // A girl of 5 without drisid: row 5 × 10 + 0 = 50.
        QVERIFY(
            f.s.run(QStringLiteral("update food_person_ana set drisid='', sex='女', birth='2019-01-01'")));
        // Row 50's energy standard is 1200, and 90 % of that is 1080.00. This shows the row was
        // found from birth and sex, since drisid was cleared.
        QVERIFY(f.lines_of(desid).contains(QStringLiteral("standard\teng\t1080.00")));
        // No sex: row 52, which does not exist.
        QVERIFY(f.s.run(QStringLiteral("update food_person_ana set sex=''")));
        // When the computed row does not exist, lines_of returns only the analysis message, with
        // no output lines at all.
        QCOMPARE(f.lines_of(desid), QStringLiteral("请检查儿童年龄或者食物量输入是否正确!"));
        // The report parameters end with "~~".
        const auto r = person_record_by_desid(f.s, desid);
        QVERIFY(r);
        // sid is empty because drisid was cleared. food_paper_id is 0 for a bookkeeping record,
        // and sdate is the week's Monday.
        QCOMPARE(person_report_params(*r),
                 QStringLiteral("sid=~~desid=%1~~food_paper_id=0~~sdate=2024-09-02~~").arg(desid));
    }

    void yumbrelctl_builds_and_analyses() {
        Fixture f;
        QVERIFY(f.open());
        const QString home = f.db.make_home();
        const QDate today = QDate::currentDate(); // the command line runs on the real clock
        // A birth exactly four years before the real date gives age 4 whatever day the test runs,
        // so the command picks reference row 41 as well.
        const QString four = today.addYears(-4).toString(QStringLiteral("yyyy-MM-dd"));
        // Runs "person build" for the week of 2024-09-02 using the weighing method and a fixed
        // child. Any extra arguments are added after the fixed ones.
        auto build = [&](const QString& birth, const QStringList& more = {}) {
            return test::run_ctl(home, QStringList{QStringLiteral("person"), QStringLiteral("build"),
                                                   QStringLiteral("2024-09-02"), QStringLiteral("称重法"),
                                                   QStringLiteral("--name"), QStringLiteral("小明"),
                                                   QStringLiteral("--birth"), birth, QStringLiteral("--sex"),
                                                   QStringLiteral("男")} +
                                           more);
        };
        // A child aged 19 makes the command exit with code 1 and print the child page's age
        // message on stderr.
        test::CtlRun r = build(today.addYears(-19).toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(r.exit_code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("请注意年龄 范围  应该在 1 - 18 岁")), qPrintable(r.err));

        r = build(four, {QStringLiteral("--menu"), QStringLiteral("1")});
        QVERIFY2(r.exit_code == 0, qPrintable(r.err));
        QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The first line is the record as JSON, followed by the seven weighing rows tab-separated.
        // Each row has an extra third field, 2 in the first row, that the database helper rows()
        // does not show.
        QCOMPARE(lines.size(), 8);
        const QJsonObject record = QJsonDocument::fromJson(lines[0].toUtf8()).object();
        QCOMPARE(record.value(QStringLiteral("drisid")).toString(), QStringLiteral("41"));
        QCOMPARE(record.value(QStringLiteral("food_paper_id")).toVariant().toString(), QStringLiteral("1"));
        QCOMPARE(lines[1], QStringLiteral("1\t早点\t2\t011111\t12.3456\t1\t0.0247\t0"));
        // desid is read through toVariant so that a JSON number comes out as the same digits a
        // string would.
        const QString desid = record.value(QStringLiteral("desid")).toVariant().toString();

        // Rebuilt from another menu.
        r = test::run_ctl(home, {QStringLiteral("person"), QStringLiteral("build"), QStringLiteral("--desid"),
                                 desid, QStringLiteral("--menu"), QStringLiteral("2")});
        QVERIFY2(r.exit_code == 0, qPrintable(r.err));
        lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Monday's rice at lunch stays (the other menu serves rice at lunch on Tuesday).
        QCOMPARE(lines.size(), 3);
        // tta 0.11 is 55 / 500. Unlike in the earlier test, Tuesday's lunch is not marked absent
        // in this record, so the amount is not zeroed.
        QCOMPARE(lines[2], QStringLiteral("2\t午餐\t3\t011111\t55\t1\t0.11\t0"));

        r = test::run_ctl(home, {QStringLiteral("analysis"), QStringLiteral("person"), desid});
        QVERIFY2(r.exit_code == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith(QStringLiteral("realtt\t5\nintake\teng\t73.5000\n")), qPrintable(r.out));
        // A person analysis prints no cost lines.
        QVERIFY(!r.out.contains(QStringLiteral("cost")));

        // Clearing both drisid and sex sends the lookup to a row that does not exist (row 52), so
        // the command fails with exit code 1.
        QVERIFY(f.s.run(QStringLiteral("update food_person_ana set drisid='', sex=''")));
        r = test::run_ctl(home, {QStringLiteral("analysis"), QStringLiteral("person"), desid});
        QCOMPARE(r.exit_code, 1);
        QVERIFY(r.err.contains(QStringLiteral("请检查儿童年龄或者食物量输入是否正确!")));
    }

private:
    FixedClock m_clock{QDateTime(QDate(2024, 9, 6), QTime(10, 0))};
};

QTEST_GUILESS_MAIN(TstPersonRecord)
#include "tst_person_record.moc"
