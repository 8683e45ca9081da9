// Growth grades against the shipped growth tables: the banding rule with its two upper sides,
// the four-decimal comparison, measurements not taken, heights beyond the tables, eyesight and
// haemoglobin; rows written by the synchronisation in another letter case; damaged tables.
#include "growth_evaluation.h"
#include "measurement.h"
#include "reference_data.h"
#include "test_database.h"

#include <QTest>

#include <memory>

using namespace yb;
using yb::test::TestDatabase;

Q_DECLARE_METATYPE(yb::GrowthInput)

namespace {

QString grades_text(const GrowthGrades& g) {
    return QStringList{g.H_res, g.a_h_low, g.W_res,     g.w_w_low, g.hw_res,
                       g.F_res, g.T_res,   g.a_hem_res, g.e_e_low}
        .join(QLatin1Char('|'));
}

GrowthInput input(const QString& sex, const QString& birth, const QString& date, const QString& h,
                  const QString& w, const QString& head = {}, const QString& hb = {},
                  const QString& left = {}, const QString& right = {}) {
    return GrowthInput{sex,
                       h,
                       w,
                       head,
                       hb,
                       left,
                       right,
                       QDate::fromString(birth, QStringLiteral("yyyy-MM-dd")),
                       QDate::fromString(date, QStringLiteral("yyyy-MM-dd"))};
}

} // namespace

class TstGrowthEvaluation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() {
        m_rater.reset();
        m_sql.reset();
        m_db.reset();
        m_bare.reset();
    }

    void months_of_age_counts_days();
    void grades_data();
    void grades();
    void input_that_cannot_be_rated_data();
    void input_that_cannot_be_rated();
    void synchronised_rows_and_missing_values();
    void damaged_tables();

private:
    std::unique_ptr<TestDatabase> m_db;
    // The schema without reference rows: the boys' tables for the synchronised rows, the
    // girls' tables for the damaged ones.
    std::unique_ptr<TestDatabase> m_bare;
    std::unique_ptr<Sql> m_sql;
    std::unique_ptr<GrowthRater> m_rater; // one rater for every case
};

void TstGrowthEvaluation::initTestCase() {
    m_db = std::make_unique<TestDatabase>(QStringLiteral("growth"));
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QString error;
    QVERIFY2(load_reference_data(m_db->db(), &error), qPrintable(error));
    m_sql = std::make_unique<Sql>(m_db->db());
    m_bare = std::make_unique<TestDatabase>(QStringLiteral("growth_bare"));
    QVERIFY2(m_bare->ok(), qPrintable(m_bare->error()));
    m_rater = std::make_unique<GrowthRater>(*m_sql);
}

void TstGrowthEvaluation::months_of_age_counts_days() {
    const QDate birth(2022, 1, 1);
    // 30.4375 days a month: 487 days are exactly 16 months, 486 are not yet.
    QCOMPARE(months_of_age(birth, birth.addDays(486)), 15);
    QCOMPARE(months_of_age(birth, birth.addDays(487)), 16);
    // Day-based, never calendar months: 2022-01-01 to 2022-03-01 is 59 days, one month.
    QCOMPARE(months_of_age(birth, QDate(2022, 3, 1)), 1);
    QCOMPARE(months_of_age(birth, QDate(2024, 7, 3)), 30);
    QCOMPARE(months_of_age(birth, QDate(2024, 7, 2)), 29);
}

// Expected: H_res|a_h_low|W_res|w_w_low|hw_res|F_res|T_res|a_hem_res|e_e_low. Boys born
// 2022-01-01 are 30 months old on 2024-07-03, 36 on 2025-01-01, 37 on 2025-02-01, 50 on
// 2026-03-03 and 61 on 2027-02-01.
void TstGrowthEvaluation::grades_data() {
    QTest::addColumn<GrowthInput>("in");
    QTest::addColumn<QString>("expected");
    const QString b = QStringLiteral("2022-01-01");
    const QString m30 = QStringLiteral("2024-07-03");
    const QString m50 = QStringLiteral("2026-03-03");
    const QString m61 = QStringLiteral("2027-02-01");
    const QString boy = QStringLiteral("男");
    auto row = [](const char* name, const GrowthInput& in, const char* expected) {
        QTest::newRow(name) << in << QString::fromUtf8(expected);
    };

    // A height on +1 SD goes up, a weight on +1 SD stays down; a head on the median is 中.
    row("boy 30m on ND1 and sD1", input(boy, b, m30, "95.3", "15", "48.9", "120"),
        "中上|-|中+|-|中+|正常|中|正常|/");
    row("boy 30m on ND3 and sD3", input(boy, b, m30, "102.1", "19", "53.2"),
        "上上|-|上|-|中上|超重|上上|未检|/");
    row("girl 30m on ND1 and sD1", input(QStringLiteral("女"), b, m30, "94.2", "14.4", "47.9", "110"),
        "中上|-|中+|-|中+|正常|中|正常|/");
    row("boy 30m low and wasted", input(boy, b, m30, "81.7", "9.3", "44.7", "89.5"),
        "下|是|下下|是|中下|轻度消瘦|下下|中度|/");
    // Four decimals: 15.00004 kg is 15.0, 15.00005 kg is above +1 SD.
    row("15.00004 kg equals 15.0", input(boy, b, m30, "95.3", "15.00004", "48.9", "120"),
        "中上|-|中+|-|中+|正常|中|正常|/");
    row("15.00005 kg is above", input(boy, b, m30, "95.3", "15.00005", "48.9", "120"),
        "中上|-|中上|-|中+|正常|中|正常|/");
    row("999 kg", input(boy, b, m30, "95.3", "999", "48.9"), "中上|-|上上|-|上上|重度肥胖|中|未检|/");
    // Past the last month: no height and weight grades, but weight for height is rated.
    row("61 months", input(boy, b, m61, "110", "18", {}, {}, "1.0", "1.0"),
        "||||中-|正常|超出范围|未检|正常");
    // 101.79 cm is rated at the 101.7 row (median 15.8 kg), not at 101.8 (median 15.9).
    row("101.79 cm", input(boy, b, m50, "101.79", "15.85", {}, "109", "5.0", "5.0"),
        "中-|-|中-|-|中+|正常|超出范围|轻度|正常");
    row("120.05 cm on the last row", input(boy, b, m61, "120.05", "22.4"), "||||中|正常|超出范围|未检|未检");
    row("120.1 cm beyond the table", input(boy, b, m61, "120.1", "22.4"), "||||/|/|超出范围|未检|未检");
    row("130 cm, 26 kg", input(boy, QStringLiteral("2018-01-01"), QStringLiteral("2025-01-02"), "130", "26"),
        "||||/|/|超出范围|未检|未检");
    // Measurements not taken, or unreadable, are not low and not wasted.
    row("weight not taken", input(boy, b, m30, "95.3", "0", "48.9"), "中上|-|未捡|-|/|/|中|未检|/");
    row("height not taken", input(boy, b, m30, "", "15", "48.9"), "未捡|-|中+|-|/|/|中|未检|/");
    row("unreadable numbers at 36m", input(boy, b, QStringLiteral("2025-01-01"), "1,5", "12.3.4", "", "abc"),
        "未捡|-|未捡|-|/|/|未捡|未检|/");
    row("37 months, head closed", input(boy, b, QStringLiteral("2025-02-01"), "", ""),
        "未捡|-|未捡|-|/|/|超出范围|未检|/");
    // Eyesight at 50 and 70 months; eyes are rounded to 2 decimals first.
    const char* const not_measured_50 = "未捡|-|未捡|-|/|/|超出范围|";
    const struct {
        const char* name;
        const char* date;
        const char *left, *right, *hb, *expected;
    } lists[] = {
        {"eyes 4.8 5.0", "2026-03-03", "4.8", "5.0", "", "未检|异常"},
        {"eyes 0 5.0", "2026-03-03", "0", "5.0", "", "未检|未检"},
        {"eyes 3.0 5.0", "2026-03-03", "3.0", "5.0", "", "未检|填写错误"},
        {"eyes 5.4 5.0", "2026-03-03", "5.4", "5.0", "", "未检|填写错误"},
        {"eyes 1.0 1.0 at 50m", "2026-03-03", "1.0", "1.0", "", "未检|正常"},
        {"eyes 1.0 1.0 at 70m", "2027-11-02", "1.0", "1.0", "", "未检|正常"},
        {"eyes 0.7 1.0 at 70m", "2027-11-02", "0.7", "1.0", "", "未检|异常"},
        {"eyes 0.604 is 0.60", "2026-03-03", "0.604", "1.0", "", "未检|异常"},
        {"eyes 0.605 is 0.61", "2026-03-03", "0.605", "1.0", "", "未检|正常"},
        {"eyes 4.9 4.9 at 59m", "2026-12-02", "4.9", "4.9", "", "未检|正常"},
        {"eyes 4.9 4.9 at 60m", "2027-01-02", "4.9", "4.9", "", "未检|异常"},
        {"eyes under 48m", "2025-01-01", "5.0", "5.0", "", "未检|/"},
        {"eyes out of range under 48m", "2025-01-01", "6.0", "5.0", "", "未检|填写错误"},
        {"hb 110", "2026-03-03", "", "", "110", "正常|未检"},
        {"hb 109.5", "2026-03-03", "", "", "109.5", "正常|未检"},
        {"hb 109", "2026-03-03", "", "", "109", "轻度|未检"},
        {"hb 90", "2026-03-03", "", "", "90", "轻度|未检"},
        {"hb 89.5", "2026-03-03", "", "", "89.5", "中度|未检"},
        {"hb 60", "2026-03-03", "", "", "60", "中度|未检"},
        {"hb 59.9", "2026-03-03", "", "", "59.9", "重度|未检"},
    };
    for (const auto& l : lists) {
        QString expected = QString::fromUtf8(not_measured_50) + QString::fromUtf8(l.expected);
        // Under 37 months the head is open and not taken.
        if (QLatin1String(l.date) == QLatin1String("2025-01-01"))
            expected.replace(QStringLiteral("超出范围"), QStringLiteral("未捡"));
        QTest::newRow(l.name) << input(boy, b, QString::fromLatin1(l.date), {}, {}, {},
                                       QString::fromLatin1(l.hb), QString::fromLatin1(l.left),
                                       QString::fromLatin1(l.right))
                              << expected;
    }
}

void TstGrowthEvaluation::grades() {
    QFETCH(GrowthInput, in);
    QFETCH(QString, expected);
    Sql sql = m_db->sql();
    const GrowthGrades g = evaluate_growth(sql, in);
    QVERIFY2(g.ok, qPrintable(g.message));
    QCOMPARE(grades_text(g), expected);
    // One rater serves many children: its prepared statements give the same grades.
    QCOMPARE(grades_text(m_rater->rate(in)), expected);
}

void TstGrowthEvaluation::input_that_cannot_be_rated_data() {
    QTest::addColumn<GrowthInput>("in");
    QTest::addColumn<QString>("message");
    const QString b = QStringLiteral("2022-01-01");
    const QString d = QStringLiteral("2024-07-03");
    QTest::newRow("sex empty") << input({}, b, d, "95", "14") << QStringLiteral("性别必须为 男 或 女");
    QTest::newRow("sex other") << input(QStringLiteral("M"), b, d, "95", "14")
                               << QStringLiteral("性别必须为 男 或 女");
    QTest::newRow("birth after date")
        << input(QStringLiteral("女"), d, b, "95", "14") << QStringLiteral("出生日期不能晚于检查日期");
    QTest::newRow("no date") << input(QStringLiteral("女"), b, {}, "95", "14")
                             << QStringLiteral("出生日期和检查日期必须填写");
}

void TstGrowthEvaluation::input_that_cannot_be_rated() {
    QFETCH(GrowthInput, in);
    QFETCH(QString, message);
    Sql sql = m_db->sql();
    const GrowthGrades g = evaluate_growth(sql, in);
    QVERIFY(!g.ok);
    QCOMPARE(g.message, message);
    QCOMPARE(grades_text(g), QStringLiteral("||||||||"));
    QVERIFY(sql.ok()); // no statement ran
}

// The synchronisation replaces rows with its own column spelling; a missing limit stays
// missing (it never counts as 0).
void TstGrowthEvaluation::synchronised_rows_and_missing_values() {
    Sql s = m_bare->sql();
    QVERIFY(test::exec_all(
        s,
        {QStringLiteral("drop table code_boy_w_h_060m"),
         QStringLiteral("create table code_boy_w_h_060m (Mon int primary key, SD3neg decimal(10,4), "
                        "SD2neg decimal(10,4), SD1neg decimal(10,4), m decimal(10,4), SD1 decimal(10,4), "
                        "SD2 decimal(10,4), SD3 decimal(10,4), ND3NEG decimal(10,4), ND2NEG decimal(10,4), "
                        "ND1NEG decimal(10,4), N decimal(10,4), nd1 decimal(10,4), nd2 decimal(10,4), "
                        "nd3 decimal(10,4))"),
         QStringLiteral(
             "insert into code_boy_w_h_060m values "
             "(30, 9.4, 10.5, 11.8, 13.3, 15, 16.9, 19, 81.7, 85.1, 88.5, 91.9, 95.3, 98.7, NULL)"),
         // A map row without its +3 SD: no grade, but the status is still rated.
         QStringLiteral(
             "insert into code_height_weight_boy_map (HEIGHT, SDL3, SDL2, SDL1, M, SDM1, SDM2, SDM3) "
             "values (95.2, 11.2, 12.1, 13.1, 14.1, 15.3, 16.7, NULL), "
             "(95.3, 11.2, 12.1, 13.1, 14.1, 15.3, 16.7, NULL)"),
         QStringLiteral(
             "insert into code_boy_fat (h, m, SD1, SD2, SD3, SD5) values "
             "(95.2, 14.1, 15.51, 16.92, 18.33, 21.15), (95.3, 14.1, 15.51, 16.92, 18.33, 21.15)")}));
    const GrowthGrades g = evaluate_growth(s, input(QStringLiteral("男"), QStringLiteral("2022-01-01"),
                                                    QStringLiteral("2024-07-03"), QStringLiteral("95.3"),
                                                    QStringLiteral("15.6"), QStringLiteral("48.9")));
    QVERIFY2(g.ok, qPrintable(g.message));
    // Height: its +3 SD is missing, so no grade beyond the starting "-"; weight: 15.6 > sD1.
    QCOMPARE(grades_text(g), QStringLiteral("-|-|中上|-|/|超重||未检|/"));
}

// Tables emptied by a bad synchronisation rate nothing and break nothing; a table that is
// gone is an error the caller can show.
void TstGrowthEvaluation::damaged_tables() {
    Sql s = m_bare->sql();
    const GrowthInput in =
        input(QStringLiteral("女"), QStringLiteral("2022-01-01"), QStringLiteral("2024-07-03"),
              QStringLiteral("95.3"), QStringLiteral("15"), QStringLiteral("48"), QStringLiteral("100"));
    GrowthGrades g = evaluate_growth(s, in);
    QVERIFY2(g.ok, qPrintable(g.message));
    QCOMPARE(grades_text(g), QStringLiteral("||||/|/||轻度|/"));

    QVERIFY(s.run(QStringLiteral("drop table code_girl_header")));
    g = evaluate_growth(s, in);
    QVERIFY(!g.ok);
    QVERIFY2(g.message.startsWith(QStringLiteral("读取生长标准表失败: ")), qPrintable(g.message));
    QVERIFY(g.message.contains(QStringLiteral("code_girl_header")));
}

QTEST_GUILESS_MAIN(TstGrowthEvaluation)
#include "tst_growth_evaluation.moc"
