// classify_foods on a small food table: each statement's rule, its order, and that classified
// rows keep their class.
#include "classify.h"
#include "test_database.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace yb;
using yb::test::TestDatabase;

// One test database is created for all rows and dropped in cleanupTestCase. Rows from earlier data
// rows stay in food_nutr, so each run of classify_foods also reclassifies them.
class TstClassify : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_db.reset(); }
    void classes_data();
    void classes();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TstClassify::initTestCase() {
    m_db = std::make_unique<TestDatabase>(QStringLiteral("classify"));
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

// Each row gives one food's input BIGCAT, CAT and xiancat, then the xiancat and BIGCAT expected
// after classify_foods. BIGCAT comes back unchanged in every row but 081111, which becomes 3 and
// animal (xiancat 1) despite its stored values. A row with a non-zero xiancat otherwise keeps it.
void TstClassify::classes_data() {
    QTest::addColumn<QString>("foodid");
    QTest::addColumn<int>("bigcat");
    QTest::addColumn<QString>("cat");
    QTest::addColumn<int>("xiancat");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("expected_bigcat");
    QTest::newRow("bean food, soy") << QStringLiteral("031301") << 2 << QStringLiteral("05") << 0 << 2 << 2;
    QTest::newRow("bean food, other beans")
        << QStringLiteral("032101") << 2 << QStringLiteral("04,02") << 0 << 2 << 2;
    QTest::newRow("bean class, other category")
        << QStringLiteral("042101") << 2 << QStringLiteral("06") << 0 << 3 << 2;
    QTest::newRow("category compared whole")
        << QStringLiteral("042102") << 2 << QStringLiteral("04,05") << 0 << 3 << 2;
    QTest::newRow("plant") << QStringLiteral("011101") << 1 << QStringLiteral("01") << 0 << 3 << 1;
    QTest::newRow("animal") << QStringLiteral("121101") << 3 << QStringLiteral("14") << 0 << 1 << 3;
    QTest::newRow("other") << QStringLiteral("192001") << 4 << QStringLiteral("16") << 0 << 4 << 4;
    QTest::newRow("other with category 11")
        << QStringLiteral("192002") << 4 << QStringLiteral("11") << 0 << 4 << 4;
    QTest::newRow("no class, category 11 stays")
        << QStringLiteral("999001") << 0 << QStringLiteral("11") << 0 << 0 << 0;
    QTest::newRow("no class, bean category stays")
        << QStringLiteral("999002") << 0 << QStringLiteral("05") << 0 << 0 << 0;
    QTest::newRow("no class, other category")
        << QStringLiteral("999003") << 0 << QStringLiteral("06") << 0 << 4 << 0;
    QTest::newRow("classified keeps its class")
        << QStringLiteral("081101") << 3 << QStringLiteral("10") << 3 << 3 << 3;
    QTest::newRow("081111 always animal")
        << QStringLiteral("081111") << 1 << QStringLiteral("01") << 3 << 1 << 3;
}

// The row is written with REPLACE so rerunning the same food id overwrites it. FOODNAME reuses the
// :A bind, so the name equals the number.
void TstClassify::classes() {
    QFETCH(QString, foodid);
    QFETCH(int, bigcat);
    QFETCH(QString, cat);
    QFETCH(int, xiancat);
    QFETCH(int, expected);
    QFETCH(int, expected_bigcat);

    Sql s = m_db->sql();
    QVERIFY2(s.run(QStringLiteral("replace into food_nutr (FOODID, FOODNAME, BIGCAT, CAT, xiancat) values "
                                  "(:A, :A, :B, :C, :D)"),
                   {{QStringLiteral("A"), foodid},
                    {QStringLiteral("B"), bigcat},
                    {QStringLiteral("C"), cat},
                    {QStringLiteral("D"), xiancat}}),
             qPrintable(s.error()));
    QString error;
    // classify_foods runs over the whole food table and reports failures through error.
    QVERIFY2(classify_foods(m_db->db(), &error), qPrintable(error));
    QSqlQuery q = s.query(QStringLiteral("select xiancat, BIGCAT from food_nutr where FOODID = :A"),
                          {{QStringLiteral("A"), foodid}});
    // The food must still exist after classification before its two columns are compared.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), expected);
    QCOMPARE(q.value(1).toInt(), expected_bigcat);
}

QTEST_GUILESS_MAIN(TstClassify)
#include "tst_classify.moc"
