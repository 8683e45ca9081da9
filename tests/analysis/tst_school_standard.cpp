// The school's own reference row computed from a headcount, its lookups, and yumbrelctl's
// "standard compute".
#include "ctl_run.h"
#include "decimal_text.h"
#include "school_config.h"
#include "school_standard.h"
#include "test_database.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlRecord>
#include <QTest>

using namespace yb;
using yb::test::TestDatabase;

namespace {

// Tests that compute_school_standard turns a date's headcount into one reference row in dris_v2
// named by that date, and that the lookups and yumbrelctl's "standard compute" agree with it. Each
// test starts from a fresh database seeded by init() with per-age rows and a school_config row
// (edition 2023, energy standard 100). set_headcount replaces a date's rows in students,
// compute_school_standard writes or rewrites that date's row, and standard() reads it back by its
// "called" value. The expected values are checked as text through shown(), so NULLs and numbers
// compare the same way in every case.
const QString k_date = QStringLiteral("2024-09-01");

// Per-age rows of the 2023 edition (girls end in 0, boys in 1) with a limit that tells them
// apart, and a 2025 row of age 3 whose higher sid must never be taken for the 2023 edition.
bool add_reference_rows(Sql& s) {
    // Every row has all the columns the computed row draws from, so a difference in any expected
    // value points to which row was weighted or picked.
    return test::exec_all(s, {QStringLiteral("insert into dris_v2 (sid, called, AGE, sex, ENGK, PR, FA_R, "
                                             "VA, CARB, Vb1, VB2, VB3, VC, VE, CA, "
                                             "ZN, Fe, SE, st_pr_low, st_pr_h, st_year) values "
                                             "(2023030, '2023版3岁女', 3, '女', 1200, 30, 30, 300, 150, 0.6, "
                                             "0.6, 6, 40, 6, 600, 4, 10, 25, 11, "
                                             "15, 2023),"
                                             "(2023031, '2023版3岁男', 3, '男', 1250, 30, 40, 310, 160, 0.6, "
                                             "0.7, 6, 40, 6, 600, 4, 10, 25, 12, "
                                             "15, 2023),"
                                             "(2023041, '2023版4岁男', 4, '男', 1300, 35, 35, 360, 170, 0.8, "
                                             "0.8, 8, 50, 7, 700, 5, 10, 30, 14, "
                                             "15, 2023),"
                                             "(2025031, '2025版3岁男', 3, '男', 1000, 20, 20, 200, 100, 0.5, "
                                             "0.5, 5, 30, 5, 500, 3, 9, 20, 99, "
                                             "99, 2025)")});
}

bool set_headcount(Sql& s, const QString& date, const QString& rows) {
    // The date's old headcount goes first, so each call replaces it rather than adding to it.
    if (!s.run(QStringLiteral("delete from students where sdate=:A"), {{QStringLiteral("A"), date}}))
        return false;
    // "age:boys:girls,..."
    for (const QString& row : rows.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Each entry must carry three colon-separated fields; p[1] and p[2] are read without a
        // size check. An empty string yields no entries and leaves the date with no headcount.
        const QStringList p = row.split(QLatin1Char(':'));
        if (!s.run(QStringLiteral("insert into students (sdate, age, m0, f0) values (:A, :B, :C, :D)"),
                   {{QStringLiteral("A"), date},
                    {QStringLiteral("B"), p[0].toInt()},
                    {QStringLiteral("C"), p[1].toInt()},
                    {QStringLiteral("D"), p[2].toInt()}}))
            return false;
    }
    return true;
}

QSqlRecord standard(Sql& s, const QString& date) {
    // A school standard is stored under its date in "called", which is what tells it apart from
    // the per-age rows.
    QSqlQuery q =
        s.query(QStringLiteral("select * from dris_v2 where called=:A"), {{QStringLiteral("A"), date}});
    // An empty record means no row for the date; tests use isEmpty() for "absent".
    return q.next() ? q.record() : QSqlRecord();
}

// A stored value as people write it; "null" for NULL.
QString shown(const QSqlRecord& r, const QString& column) {
    // NULL is checked first, since the text of a NULL value would not tell it apart from an empty
    // stored value.
    const QVariant v = r.value(column);
    return v.isNull() ? QStringLiteral("null") : shortest_decimal(v.toString());
}

} // namespace

class TstSchoolStandard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void computes_from_headcount_data();
    void computes_from_headcount();
    void same_date_keeps_its_row_and_delete_removes_it();
    void lookups();
    void yumbrelctl_prints_the_row_as_json();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TstSchoolStandard::init() {
    // A new database per test, so rows written by one test never reach the next.
    m_db = std::make_unique<TestDatabase>(QStringLiteral("standard"));
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    Sql s = m_db->sql();
    QVERIFY(add_reference_rows(s));
    QVERIFY(s.run(
        QStringLiteral("insert into school_config (id, default_dris, engstand) values (1, 2023, 100)")));
}

void TstSchoolStandard::cleanup() {
    // Dropping the database here lets init() build a fresh one for the next row or test.
    m_db.reset();
}

void TstSchoolStandard::computes_from_headcount_data() {
    QTest::addColumn<QString>("headcount"); // age:boys:girls,...
    QTest::addColumn<QString>("engstand");
    QTest::addColumn<QStringList>("expected"); // AGE, ENGK, PR, FA_R, FA_W, st_pr_low, st_year

    // (10×1250 + 10×1200 + 20×1300) / 40; fat share (10×40 + 10×30 + 20×35) / 40 = 35; the limits
    // from the boys' row of age 3 (highest sid up to age 3.5), never the age-4 or 2025 row.
    QTest::newRow("worked example") << "3:10:10,4:20:0"
                                    << "100"
                                    << QStringList{"3.5", "1262.5", "32.5", "35", "49.0972", "12", "2023"};
    // 1200 × 30% ÷ 9 = 40 g; the limits are still the boys' age-3 row (sid 2023031, st_pr_low 12)
    // as that is the highest sid up to age 3.
    QTest::newRow("fat in grams from 1200 kcal and 30%")
        << "3:0:5"
        << "100" << QStringList{"3", "1200", "30", "30", "40", "12", "2023"};
    // Age 9 has no row in the edition: it moves the mean age (and so the limits row) only.
    QTest::newRow("age the edition lacks")
        << "3:10:0,9:10:0"
        << "100" << QStringList{"6", "1250", "30", "40", "55.5556", "14", "2023"};
    // Amounts follow the energy standard; the fat share of energy does not.
    QTest::newRow("energy standard 80") << "3:0:5"
                                        << "80" << QStringList{"3", "960", "24", "30", "32", "12", "2023"};
    // With no children the mean age is 0, no row lies at or below it, and every other value stays
    // NULL.
    QTest::newRow("no headcount") << ""
                                  << "100"
                                  << QStringList{"0", "null", "null", "null", "null", "null", "null"};
    // Children counted only at ages the edition lacks: a mean age, no amounts, limits of the
    // highest row up to it.
    QTest::newRow("only missing ages")
        << "5:4:4"
        << "100" << QStringList{"5", "null", "null", "null", "null", "14", "2023"};
}

void TstSchoolStandard::computes_from_headcount() {
    QFETCH(QString, headcount);
    QFETCH(QString, engstand);
    QFETCH(QStringList, expected);
    Sql s = m_db->sql();
    // The config holds one row, so the update needs no filter; the energy standard is read from
    // here by the computation.
    QVERIFY(s.run(QStringLiteral("update school_config set engstand=:A"), {{QStringLiteral("A"), engstand}}));
    QVERIFY(set_headcount(s, k_date, headcount));
    QVERIFY2(compute_school_standard(s, k_date, 2023), qPrintable(s.error()));
    const QSqlRecord r = standard(s, k_date);
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.value(QStringLiteral("sex")).toString(), QStringLiteral("-"));
    // The new row's sid lies above every seeded sid, including the 2025 one.
    QVERIFY(r.value(QStringLiteral("sid")).toInt() > 2025031);
    const QStringList got{shown(r, QStringLiteral("AGE")),    shown(r, QStringLiteral("ENGK")),
                          shown(r, QStringLiteral("PR")),     shown(r, QStringLiteral("FA_R")),
                          shown(r, QStringLiteral("FA_W")),   shown(r, QStringLiteral("st_pr_low")),
                          shown(r, QStringLiteral("st_year"))};
    QCOMPARE(got, expected);
}

void TstSchoolStandard::same_date_keeps_its_row_and_delete_removes_it() {
    Sql s = m_db->sql();
    QVERIFY(set_headcount(s, k_date, QStringLiteral("3:10:10,4:20:0")));
    QVERIFY(compute_school_standard(s, k_date, 2023));
    // Remember the first number to show that recomputing the same date reuses it.
    const int sid = standard(s, k_date).value(QStringLiteral("sid")).toInt();
    // Another date gets a row of its own; the first keeps its number through a second save.
    QVERIFY(set_headcount(s, QStringLiteral("2024-10-01"), QStringLiteral("4:1:0")));
    QVERIFY(compute_school_standard(s, QStringLiteral("2024-10-01"), 2023));
    QVERIFY(set_headcount(s, k_date, QStringLiteral("3:0:5")));
    QVERIFY(compute_school_standard(s, k_date, 2023));
    // Recomputing a date rewrites its row instead of adding a second.
    QCOMPARE(s.value(QStringLiteral("select count(*) from dris_v2 where called=:A"),
                     {{QStringLiteral("A"), k_date}})
                 .toInt(),
             1);
    const QSqlRecord r = standard(s, k_date);
    QCOMPARE(r.value(QStringLiteral("sid")).toInt(), sid);
    // The values are those of the second headcount (five girls of 3), so the rewrite took effect.
    QCOMPARE(shown(r, QStringLiteral("ENGK")), QStringLiteral("1200"));
    QCOMPARE(shown(r, QStringLiteral("AGE")), QStringLiteral("3"));

    QVERIFY(delete_school_standard(s, k_date));
    QVERIFY(standard(s, k_date).isEmpty());
    // Deleting one date leaves other dates' rows alone.
    QVERIFY(!standard(s, QStringLiteral("2024-10-01")).isEmpty());
}

void TstSchoolStandard::lookups() {
    Sql s = m_db->sql();
    QCOMPARE(find_standard_sid(s, 3, QStringLiteral("男"), 2023), QStringLiteral("2023031"));
    QCOMPARE(find_standard_sid(s, 3, QStringLiteral("男"), 2025), QStringLiteral("2025031"));
    // No 2023 row for girls of 4, so the lookup gives an empty string rather than another row.
    QCOMPARE(find_standard_sid(s, 4, QStringLiteral("女"), 2023), QString());

    // A school standard without limits has no edition and adds no (empty) entry.
    QVERIFY(compute_school_standard(s, k_date, 2023));
    QVERIFY(standard(s, k_date).value(QStringLiteral("st_year")).isNull());
    // The NULL st_year of the school row adds no entry to the year list.
    QCOMPARE(list_standard_years(s), (QStringList{QStringLiteral("2023"), QStringLiteral("2025")}));

    QVERIFY(is_school_standard_name(QStringLiteral("2024-09-01")));
    QVERIFY(!is_school_standard_name(QStringLiteral("2000-01-01")));
    QVERIFY(!is_school_standard_name(QStringLiteral("2023版3岁男")));
    // A date-shaped name that is not a real calendar day is refused.
    QVERIFY(!is_school_standard_name(QStringLiteral("2024-02-30")));
}

void TstSchoolStandard::yumbrelctl_prints_the_row_as_json() {
    Sql s = m_db->sql();
    QVERIFY(set_headcount(s, k_date, QStringLiteral("3:10:10,4:20:0")));
    auto run = [&](const QStringList& args) {
        // Each run gets its own home pointing at the test database; output is trimmed of the
        // trailing newline.
        const test::CtlRun r = test::run_ctl(m_db->make_home(), args);
        return std::pair{r.exit_code, r.out.trimmed()};
    };
    const auto [code, out] = run({QStringLiteral("standard"), QStringLiteral("compute"), k_date});
    QCOMPARE(code, 0);
    // Keys in the table's column order, numbers as numbers, empty values as null.
    QVERIFY2(out.startsWith(QStringLiteral("{\"sid\":")), qPrintable(out));
    QVERIFY2(
        out.contains(QStringLiteral("\"called\":\"2024-09-01\",\"AGE\":3.5,\"sex\":\"-\",\"ENGK\":1262.5,")),
        qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("\"st_carb_l\":null")), qPrintable(out));
    QVERIFY2(out.endsWith(QStringLiteral("\"st_year\":2023}")), qPrintable(out));
    QJsonParseError error;
    const QJsonObject row = QJsonDocument::fromJson(out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // QCOMPARE on doubles is fuzzy, so the printed four-decimal value matches the computed one.
    QCOMPARE(row.value(QStringLiteral("FA_W")).toDouble(), 49.0972);
    QCOMPARE(row.value(QStringLiteral("sid")).toInt(),
             standard(s, k_date).value(QStringLiteral("sid")).toInt());

    // An impossible month is rejected with exit code 2 before anything is computed.
    QCOMPARE(run({QStringLiteral("standard"), QStringLiteral("compute"), QStringLiteral("2024-13-01")}).first,
             2);
}

QTEST_GUILESS_MAIN(TstSchoolStandard)
#include "tst_school_standard.moc"
