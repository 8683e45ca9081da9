// WHO z-scores and the ratings of the 2022 national standard, against values worked from the
// published rows: each indicator, WHO's restricted form beyond ±3 SD, interpolation between
// 0.1 cm rows, between whole months and between the standard's printed ages and heights, the
// seam between the 2006 standard and the 2007 reference, and the ends of every range.
#include "cn_standard.h"
#include "growth_reference_data.h"
#include "test_database.h"
#include "who_reference.h"

#include <QTest>

#include <memory>

using namespace yb;
using yb::test::TestDatabase;

namespace {

QDate day(const char* text) {
    return QDate::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd"));
}

// A score as its text, or its reason in brackets.
QString shown(const ZScore& z) {
    return z.value ? z.text : QLatin1Char('(') + z.reason + QLatin1Char(')');
}

QString shown(const ZScores& z) {
    return QStringList{shown(z.waz), shown(z.haz), shown(z.whz), shown(z.baz)}.join(QLatin1Char('|'));
}

// The columns of a table of examinations: sex, date of birth and of the examination, height,
// weight and what is expected of them.
void examination_columns() {
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("expected");
}

void examination(const char* name, const char* sex, const char* birth, const char* date, const char* h,
                 const char* w, const char* expected) {
    QTest::newRow(name) << QString::fromUtf8(sex) << day(birth) << day(date) << QString::fromLatin1(h)
                        << QString::fromLatin1(w) << QString::fromUtf8(expected);
}

struct Examination {
    QString sex;
    QDate birth, date;
    QString height, weight, expected;
};

Examination fetch_examination() {
    QFETCH(QString, sex);
    QFETCH(QDate, birth);
    QFETCH(QDate, date);
    QFETCH(QString, height);
    QFETCH(QString, weight);
    QFETCH(QString, expected);
    return {sex, birth, date, height, weight, expected};
}

QString shown(const CnRatings& r) {
    return QStringList{r.wfa.text, r.hfa.text, r.wfh.text, r.status.text, r.wfa_pct.text, r.hfa_pct.text}
        .join(QLatin1Char('|'));
}

} // namespace

class TstGrowthScores : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_db.reset(); }

    void zscores_data();
    void zscores();
    void zscores_that_cannot_be_computed();
    void national_ratings_data();
    void national_ratings();
    void national_ratings_at_the_ends();

private:
    std::unique_ptr<TestDatabase> m_db;
    WhoReference m_who;
    CnStandard m_cn;
};

void TstGrowthScores::initTestCase() {
    m_db = std::make_unique<TestDatabase>(QStringLiteral("scores"));
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QString error;
    QVERIFY2(load_growth_references(m_db->db(), &error), qPrintable(error));
    Sql sql = m_db->sql();
    QVERIFY2(m_who.load(sql, &error), qPrintable(error));
    QVERIFY2(m_cn.load(sql, &error), qPrintable(error));
    // 3 × 1,827 days, 651 + 551 lengths, 60 + 168 + 168 months, for both sexes.
    QCOMPARE(m_who.rows(), 14158);
}

// Expected: WAZ|HAZ|WHZ|BAZ, a reason in brackets. Worked by hand from WHO's rows, e.g. a boy of
// 366 days weighing 9.5 kg (L 0.0642, M 9.6535, S 0.10926): ((9.5 / 9.6535)^0.0642 − 1) /
// (0.0642 × 0.10926) = −0.147.
void TstGrowthScores::zscores_data() {
    examination_columns();
    const char* const boy = "男";
    const char* const girl = "女";
    const auto row = &examination;
    row("WAZ at 366 days", boy, "2020-01-01", "2021-01-01", "", "9.5", "-0.15|(未测)|(未测)|(未测)");
    // Plain LMS would give 4.09; beyond +3 SD WHO measures in units of SD3 − SD2.
    row("WAZ above +3", boy, "2020-01-01", "2021-01-01", "", "15", "4.21|(未测)|(未测)|(未测)");
    row("WAZ below -3", girl, "2020-01-01", "2022-03-11", "", "8.0", "-3.39|(未测)|(未测)|(未测)");
    row("HAZ girl 920 days", girl, "2019-03-15", "2021-09-20", "88.4", "", "(未测)|-0.69|(未测)|(未测)");
    // 78.25 cm lies halfway between the 78.2 and 78.3 cm rows of weight for length.
    row("WHZ between length rows", boy, "2020-01-01", "2021-05-15", "78.25", "10.3", "-0.27|-0.92|0.20|0.40");
    row("WHZ between height rows", girl, "2020-01-01", "2022-09-27", "92.37", "13.1",
        "-0.09|-0.12|-0.11|-0.08");
    row("BAZ at 1500 days", boy, "2020-01-01", "2024-02-09", "103.0", "16.5", "-0.03|-0.25|0.20|0.19");
    // Day 1826 is the standard's last row; day 1827 lies on the line to the reference's month 61.
    row("day 1826", boy, "2020-01-01", "2024-12-31", "125", "18", "-0.14|3.25|(身高超出标准范围)|-3.46");
    row("day 1827", boy, "2020-01-01", "2025-01-01", "125", "18", "-0.14|3.24|(超出 WHO 标准年龄范围)|-3.46");
    row("day 1841", boy, "2020-01-01", "2025-01-15", "110", "18",
        "-0.17|-0.02|(超出 WHO 标准年龄范围)|-0.28");
    // 3,024 days are 99.35 months: between the reference's months 99 and 100.
    row("2007 reference at 99 months", boy, "2015-05-10", "2023-08-20", "130.2", "26.0",
        "-0.04|0.25|(超出 WHO 标准年龄范围)|-0.33");
    row("weight past 120 months", girl, "2010-01-01", "2021-03-01", "145.0", "36.0",
        "(超出 WHO 标准年龄范围)|-0.15|(超出 WHO 标准年龄范围)|-0.11");
    row("past 228 months", boy, "2000-01-01", "2019-06-01", "175.0", "65.0",
        "(超出 WHO 标准年龄范围)|(超出 WHO 标准年龄范围)|(超出 WHO 标准年龄范围)|(超出 WHO 标准年龄范围)");
    row("height beyond 120 cm", boy, "2020-01-01", "2022-09-27", "121", "20",
        "3.08|7.60|(身高超出标准范围)|-1.81");
    row("length below 45 cm", girl, "2020-01-01", "2020-01-11", "44.9", "2.0",
        "-3.44|-3.14|(身高超出标准范围)|-2.75");
    row("999 kg", boy, "2020-01-01", "2022-09-27", "95", "999", "434.74|0.29|655.02|667.94");
    row("unreadable numbers", boy, "2020-01-01", "2022-09-27", "9,5", "12.3.4",
        "(未测)|(未测)|(未测)|(未测)");
}

void TstGrowthScores::zscores() {
    const Examination e = fetch_examination();
    QCOMPARE(shown(who_zscores(m_who, e.sex, e.birth, e.date, e.height, e.weight)), e.expected);
}

void TstGrowthScores::zscores_that_cannot_be_computed() {
    const QDate birth(2020, 1, 1), date(2022, 1, 1);
    auto all = [](const QString& reason) {
        return QStringList(4, QLatin1Char('(') + reason + QLatin1Char(')')).join(u'|');
    };
    QCOMPARE(shown(who_zscores(m_who, QString(), birth, date, QStringLiteral("85"), QStringLiteral("12"))),
             all(QStringLiteral("性别必须为 男 或 女")));
    QCOMPARE(shown(who_zscores(m_who, QStringLiteral("女"), date, birth, QStringLiteral("85"),
                               QStringLiteral("12"))),
             all(QStringLiteral("出生日期不能晚于检查日期")));
    // A database without the WHO table's rows: the scores say so.
    TestDatabase bare(QStringLiteral("scores_bare"));
    Sql sql = bare.sql();
    WhoReference none;
    QString error;
    QVERIFY2(none.load(sql, &error), qPrintable(error));
    QVERIFY(none.empty());
    QCOMPARE(shown(who_zscores(none, QStringLiteral("男"), birth, date, QStringLiteral("85"),
                               QStringLiteral("12"))),
             all(QStringLiteral("缺少 WHO 参考数据")));
    QVERIFY(sql.run(QStringLiteral("drop table who_lms")));
    QVERIFY(!none.load(sql, &error));
    QVERIFY(none.empty());
}

// Expected: SD grade of weight, of height, of weight for height | status | percentile band of
// weight, of height. Worked by hand from the standard's printed rows.
void TstGrowthScores::national_ratings_data() {
    examination_columns();
    const char* const boy = "男";
    const char* const girl = "女";
    const auto row = &examination;
    // At birth: weight and length on +2 SD are 上 and above P97; 4.3 kg at 55 cm is 中.
    row("on +2SD at birth", boy, "2024-01-01", "2024-01-01", "55", "4.3", "上|上|中|正常|>P97|>P97");
    // 776 days are 25.49 months, halfway between the printed 24 and 27 months: +2 SD of weight
    // is 15.95 there (15.6 at 24 months); 88.6 cm lies between the 88 and 89 cm rows, where
    // +2 SD is 14.92 kg.
    row("between ages and heights", boy, "2020-01-01", "2022-02-15", "88.6", "15.9",
        "中上|中|上|超重|>P97|P25–P50");
    row("just above +2SD", boy, "2020-01-01", "2022-02-15", "88.6", "15.95", "上|中|上|超重|>P97|P25–P50");
    // Under 24 months by length: 70.5 cm has −2 SD 7.3 kg (halfway between 7.2 and 7.4).
    row("wasted and underweight", girl, "2023-01-01", "2024-01-02", "70.5", "7.29",
        "下|中下|下|低体重、消瘦|<P3|P3–P10");
    row("on -2SD is not wasted", girl, "2023-01-01", "2024-01-02", "70.5", "7.3",
        "下|中下|中下|低体重|<P3|P3–P10");
    row("overweight", girl, "2023-01-01", "2024-01-02", "75", "11.2", "中上|中|上|超重|P90–P97|P25–P50");
    row("obese", girl, "2023-01-01", "2024-01-02", "75", "12.4", "上|中|上|肥胖|>P97|P25–P50");
    row("weight only", girl, "2023-01-01", "2024-01-02", "", "9.4", "中|||正常|P25–P50|");
}

void TstGrowthScores::national_ratings() {
    const Examination e = fetch_examination();
    QCOMPARE(shown(cn_ratings(m_cn, e.sex, e.birth, e.date, e.height, e.weight)), e.expected);
}

void TstGrowthScores::national_ratings_at_the_ends() {
    const QDate birth(2016, 1, 1);
    // 2,465 days are 80.99 months, the last printed age; a day later is past the standard.
    const CnRatings last = cn_ratings(m_cn, QStringLiteral("男"), birth, birth.addDays(2465),
                                      QStringLiteral("118"), QStringLiteral("21"));
    QVERIFY(!last.wfa.text.isEmpty());
    QVERIFY(!last.status.text.isEmpty());
    const CnRatings past = cn_ratings(m_cn, QStringLiteral("男"), birth, birth.addDays(2466),
                                      QStringLiteral("118"), QStringLiteral("21"));
    QCOMPARE(shown(past), QStringLiteral("|||||"));
    QCOMPARE(past.status.reason, k_cn_reason_age);
    // Weight for height from 75 to 130 cm at 2 years and over.
    const CnRatings tall = cn_ratings(m_cn, QStringLiteral("男"), birth, birth.addDays(2000),
                                      QStringLiteral("131"), QStringLiteral("25"));
    QVERIFY(tall.wfh.text.isEmpty());
    QCOMPARE(tall.wfh.reason, k_reason_height);
    // The head is rated to 36 months.
    const CnRatings head = cn_ratings(m_cn, QStringLiteral("女"), birth, birth, QStringLiteral("49"),
                                      QStringLiteral("3.2"), QStringLiteral("33.9"));
    QCOMPARE(head.hc.text, QStringLiteral("中"));
}

QTEST_GUILESS_MAIN(TstGrowthScores)
#include "tst_growth_scores.moc"
