// The reference data the database is delivered with: what a new database gets, values checked
// against the published tables, the food classes and quality flags, the starter library, the
// checks of the command line, and reloading over a school's database.
#include "ctl_run.h"
#include "reference_data.h"
#include "schema.h"
#include "spell_code.h"
#include "test_database.h"
#include "users.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace yb;
using yb::test::TestDatabase;

namespace {

// Runs a statement that yields a single value and returns it. On failure it logs the driver error
// with the statement but still returns, so the comparison that follows fails and the log shows
// why.
QVariant one(Sql& s, const QString& statement, const Binds& binds = {}) {
    const QVariant v = s.value(statement, binds);
    if (!s.ok())
        qWarning() << s.error() << statement;
    return v;
}

} // namespace

// All slots share one database, built once in initTestCase. The reload, failed-load and script
// tests make their own databases. QTest runs private slots in the order they are declared, so
// command_line_checks, which changes the shared database, runs last and loads the reference data
// again at its end.
class TstReferenceData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Destroys the shared TestDatabase after every slot has run.
    void cleanupTestCase() { m_db.reset(); }

    void tables_have_their_rows_and_keys();
    void food_rows_follow_their_categories();
    void published_values_data();
    void published_values();
    void food_classes_per_group_data();
    void food_classes_per_group();
    void food_classes_of_seasonings_sugar_and_drinks_data();
    void food_classes_of_seasonings_sugar_and_drinks();
    void delivered_rows_of_a_new_database();
    void starter_library_of_a_new_database();
    void reload_keeps_what_the_school_owns();
    void failed_load_changes_nothing();
    void scripts_run_whatever_their_number();
    void command_line_checks();

private:
    // Owned here and created in initTestCase; every slot except the three with their own databases
    // reads it through m_db->sql().
    std::unique_ptr<TestDatabase> m_db;
};

// One database made the way the program makes it: schema, then the reference data.
void TstReferenceData::initTestCase() {
    // The second argument is false; this database is then prepared by prepare_database, exactly as
    // the program prepares one.
    m_db = std::make_unique<TestDatabase>(QStringLiteral("refdata"), false);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QString error;
    bool created = false;
    // The first call must report created = true, because it is what fills a new database.
    QVERIFY2(prepare_database(m_db->db(), &error, &created), qPrintable(error));
    QVERIFY(created);
    // A second call on the same database must succeed and report created = false: an existing
    // database is recognised as such and not treated as new again.
    QVERIFY2(prepare_database(m_db->db(), &error, &created), qPrintable(error));
    QVERIFY(!created);
}

// Each entry of reference_tables() declares a row count. The table must hold exactly that many
// rows, and for the tables listed in expected the declared count is also pinned to a fixed number.
// A change to the shipped data or to the table list therefore fails here, not silently.
void TstReferenceData::tables_have_their_rows_and_keys() {
    Sql s = m_db->sql();
    const QList<ReferenceTable> tables = reference_tables();
    // The reference set is exactly 16 tables; adding or removing one has to update this count.
    QCOMPARE(tables.size(), 16);
    const QHash<QString, int> expected{
        {QStringLiteral("food_nutr"), 2028},      {QStringLiteral("food_nutr_quality"), 2028},
        {QStringLiteral("food_cat_big"), 21},     {QStringLiteral("food_cat_detial"), 89},
        {QStringLiteral("food_normal_cat"), 23},  {QStringLiteral("dris_v2"), 36},
        {QStringLiteral("dris_low"), 9},          {QStringLiteral("code_boy_w_h_060m"), 61},
        {QStringLiteral("code_girl_header"), 61}, {QStringLiteral("code_height_weight_girl_map"), 751},
        {QStringLiteral("code_boy_fat"), 751},
    };
    for (const ReferenceTable& t : tables) {
        QVERIFY2(t.rows > 0, qPrintable(t.name));
        // The name is wrapped in backquotes so any table name in the list is quoted as an
        // identifier.
        QCOMPARE(one(s, QStringLiteral("select count(*) from `%1`").arg(t.name)).toInt(), t.rows);
        if (expected.contains(t.name))
            QCOMPARE(t.rows, expected[t.name]);
    }

    // Six-digit unique numbers, unique names.
    QCOMPARE(
        one(s, QStringLiteral("select count(*) from food_nutr where FOODID not regexp '^[0-9]{6}$'")).toInt(),
        0);
    // 2028 distinct names against 2028 rows means no two foods share a name. The per-category
    // counts below also add up to that total (112 + 26 + 81 + … + 58 + 21 = 2028).
    QCOMPARE(one(s, QStringLiteral("select count(distinct FOODNAME) from food_nutr")).toInt(), 2028);
    // Foods per big category: the 6th edition's and the supplement's (14-18, 20), as the sources count them.
    QCOMPARE(
        one(s, QStringLiteral("select group_concat(n order by mincat) from (select mincat, concat(mincat, "
                              "':', count(*)) n from food_nutr group by mincat) c"))
            .toString(),
        QStringLiteral("1:112,2:26,3:81,4:313,5:66,6:182,7:64,8:196,9:71,10:240,11:30,12:249,13:192,14:18,"
                       "15:14,16:19,17:6,18:44,19:26,20:58,21:21"));
    // Big categories 1 to 21 with the 2002/2009 names, every one with foods.
    QCOMPARE(
        one(s, QStringLiteral("select group_concat(catid order by catid) from food_cat_big b where exists "
                              "(select 1 from food_nutr n where n.mincat = b.catid)"))
            .toString(),
        QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21"));
    // Every food has its source and flag; every alias names a food.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_nutr n join food_nutr_quality q on q.FOODID = "
                                   "n.FOODID and q.source in ('cfct6', 'cfct2002') and q.qc_flag in ('', "
                                   "'suspect', 'incomplete')"))
                 .toInt(),
             2028);
    // A left join with a null right side finds aliases whose FOODID has no food row; there must be
    // none.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_alias a left join food_nutr n on n.FOODID = "
                                   "a.FOODID where n.FOODID is null"))
                 .toInt(),
             0);
    // Only a lower bound, so aliases can be added without touching the test.
    QVERIFY(one(s, QStringLiteral("select count(distinct alias) from food_alias")).toInt() >= 75);

    // Published intake rows: sid = edition * 1000 + age * 10 + sex code, the highest 2023181,
    // unique names; none in the range of the individual analysis's fallback (age * 10 + sex).
    QCOMPARE(one(s, QStringLiteral("select count(*) from dris_v2 where sid <> st_year * 1000 + AGE * 10 + "
                                   "if(sex = '男', 1, 0) or sex not in ('男', '女')"))
                 .toInt(),
             0);
    // 2023181 decodes as edition 2023, age 18, sex code 1 (男): 2023 × 1000 + 18 × 10 + 1.
    QCOMPARE(one(s, QStringLiteral("select max(sid) from dris_v2")).toInt(), 2023181);
    // 36 distinct names equals the 36 rows pinned above, so every row name is unique.
    QCOMPARE(one(s, QStringLiteral("select count(distinct called) from dris_v2")).toInt(), 36);
    // A fallback sid is age × 10 + sex code, for example 4 × 10 + 1 = 41, which is always below
    // 1000. A published sid is at least edition × 1000, so the two ranges cannot meet.
    QCOMPARE(one(s, QStringLiteral("select count(*) from dris_v2 where sid < 1000")).toInt(), 0);

    // Growth tables: months 0..60; heights 45.0..120.0 by 0.1 cm.
    QCOMPARE(
        one(s, QStringLiteral("select concat(min(mon), '-', max(mon)) from code_girl_w_h_060m")).toString(),
        QStringLiteral("0-60"));
    // From 45.0 to 120.0 cm in steps of 0.1 there are (120.0 − 45.0) / 0.1 + 1 = 751 heights,
    // matching the 751 rows.
    QCOMPARE(
        one(s, QStringLiteral("select concat(min(Height), '-', max(Height), '-', count(distinct Height)) "
                              "from code_height_weight_boy_map"))
            .toString(),
        QStringLiteral("45.0-120.0-751"));
    // Every one of the 751 rows of code_boy_fat finds a weight-for-height row with the same height
    // and median, so the fat limits stay aligned with that table.
    QCOMPARE(one(s, QStringLiteral("select count(*) from code_boy_fat f join code_height_weight_boy_map m on "
                                   "m.Height = f.H and m.M = f.M"))
                 .toInt(),
             751);
}

// Each food's number must decide its categories. Example: FOODID 011101 gives mincat '01', which
// compares equal to 1, and sub-category key (1, '1'). That key must exist in food_cat_detial, and
// its bid must equal the food's BIGCAT.
void TstReferenceData::food_rows_follow_their_categories() {
    Sql s = m_db->sql();
    // mincat from the number, BIGCAT the class of the sub-category (third digit).
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_nutr n left join food_cat_detial d on d.sid = "
                                   "n.mincat and d.cid = substr(n.FOODID, 3, 1) where n.mincat <> "
                                   "left(n.FOODID, 2) or d.bid is null or d.bid <> n.BIGCAT"))
                 .toInt(),
             0);
    // Every sub-category must hang under an existing big category, and its class bid must lie
    // between 1 and 4.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_cat_detial d left join food_cat_big b on "
                                   "b.catid = d.sid where b.catid is null or d.bid not between 1 and 4"))
                 .toInt(),
             0);

    // Ids of the statistics codes; every code in a food's CAT must be one of these.
    QSet<int> normal;
    QSqlQuery cats = s.query(QStringLiteral("select id from food_normal_cat"));
    while (cats.next())
        normal.insert(cats.value(0).toInt());
    // CAT holds one or two two-digit codes, for example "02" or "02,20".
    static const QRegularExpression cat_format(QStringLiteral("^[0-9]{2}(,[0-9]{2})?$"));
    QSqlQuery q = s.query(QStringLiteral("select FOODID, FOODNAME, SPELL, CAT from food_nutr"));
    int rows = 0;
    QHash<int, QSet<QString>> by_code;
    while (q.next()) {
        ++rows;
        const QString id = q.value(0).toString();
        // SPELL must equal what make_spell_code computes from FOODNAME now, so a change to that
        // function or to a name shows up here.
        QCOMPARE(q.value(2).toString(), make_spell_code(q.value(1).toString()));
        const QString cat = q.value(3).toString();
        QVERIFY2(cat_format.match(cat).hasMatch(), qPrintable(id + QLatin1Char(' ') + cat));
        for (const QString& code : cat.split(QLatin1Char(','))) {
            QVERIFY2(normal.contains(code.toInt()), qPrintable(id + QLatin1Char(' ') + cat));
            // by_code collects, for each code, the foods that list it exactly. The LIKE search
            // below is compared against it.
            by_code[code.toInt()].insert(id);
        }
    }
    // The loop must have seen every food, not stopped early on a query problem.
    QCOMPARE(rows, 2028);
    // The tree's "contains" test of a statistics node finds exactly the foods of that code (no
    // code is part of another food's CAT, such as 20 in "02,20").
    for (const int id : normal) {
        // For each code, gathers what a substring search on CAT finds. This is the search the
        // existing comment ascribes to the tree's "contains" test.
        QSet<QString> listed;
        // Codes below 10 are searched with a leading zero. For example, 2 becomes '%02%' and 20
        // becomes '%20%', matching the two-digit form that CAT stores.
        QSqlQuery l = s.query(QStringLiteral("select FOODID from food_nutr where cat like :A"),
                              {{QStringLiteral("A"), (id < 10 ? QStringLiteral("%0") : QStringLiteral("%")) +
                                                         QString::number(id) + QLatin1Char('%')}});
        while (l.next())
            listed.insert(l.value(0).toString());
        // The search must return exactly the foods that list the code: none missing, and none
        // matched only because the digits appear inside another code.
        QVERIFY2(listed == by_code.value(id), qPrintable(QString::number(id)));
        // Each statistics code must have at least one food, otherwise its node would be empty.
        QVERIFY2(!listed.isEmpty(), qPrintable(QString::number(id)));
    }
}

// Values of the published tables as printed: WHO growth standards, Chinese DRIs 2023 and the
// food composition table, plus the values derived from them.
void TstReferenceData::published_values_data() {
    // Each row holds one single-value query and the text its result must equal. Numbers are
    // compared with the four decimal places the columns return, for example "87.1000".
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    // Converts the UTF-8 literals so that Chinese expected values compare correctly.
    auto row = [](const char* name, const char* query, const char* expected) {
        QTest::newRow(name) << QString::fromUtf8(query) << QString::fromUtf8(expected);
    };
    row("WHO boys' median height at 24 months (standing)", "select n from code_boy_w_h_060m where mon = 24",
        "87.1000");
    row("WHO girls' height -2 SD at 24 months", "select nd2neg from code_girl_w_h_060m where mon = 24",
        "79.3000");
    row("WHO boys' length median at 23 months", "select n from code_boy_w_h_060m where mon = 23", "86.9000");
    row("WHO girls' median weight at 36 months", "select M from code_girl_w_h_060m where mon = 36",
        "13.9000");
    row("WHO boys' weight +3 SD at 36 months", "select sD3 from code_boy_w_h_060m where mon = 36", "20.7000");
    row("WHO girls' median head circumference at birth", "select M from code_girl_header where mon = 0",
        "33.9000");
    row("WHO boys' weight-for-height median at 101.5 cm",
        "select M from code_height_weight_boy_map where Height = 101.5", "15.8000");
    row("WHO girls' weight-for-length -1 SD at 55 cm",
        "select sdl1 from code_height_weight_girl_map where Height = 55", "4.2000");
    // 15.8 kg (the median at 101.5 cm) × 110 % = 17.38 kg.
    row("boys' overweight limit at 101.5 cm: 110 % of the median",
        "select sd1 from code_boy_fat where H = 101.5", "17.3800");
    // 15.8 kg × 150 % = 23.7 kg.
    row("boys' severe obesity limit at 101.5 cm: 150 %", "select sd5 from code_boy_fat where H = 101.5",
        "23.7000");
    // sid 2023030 is edition 2023, age 3, sex code 0 (女).
    row("DRIs 2023 energy of a 3-year-old girl", "select ENGK from dris_v2 where sid = 2023030", "1150.0000");
    row("DRIs 2023 energy of a 6-year-old boy, activity level II",
        "select ENGK from dris_v2 where sid = 2023061", "1600.0000");
    row("DRIs 2023 protein of a 4-year-old boy", "select PR from dris_v2 where sid = 2023041", "30.0000");
    row("DRIs 2023 calcium of a 7-year-old boy", "select CA from dris_v2 where sid = 2023071", "800.0000");
    row("DRIs 2023 iron of a 12-year-old girl", "select Fe from dris_v2 where sid = 2023120", "18.0000");
    // 1250 kcal × 25 % / 9 kcal per gram = 34.7222 g, kept to four places.
    row("fat of a 4-year-old girl: 1250 kcal x 25 % / 9", "select FA_W from dris_v2 where sid = 2023040",
        "34.7222");
    row("fat share of a 3-year-old: the AI", "select FA_R from dris_v2 where sid = 2023031", "35.0000");
    // coalesce turns NULL into "none", so an absent value is told apart from zero.
    row("no protein share published for 1-3 years",
        "select coalesce(st_pr_low, 'none') from dris_v2 where sid = 2023021", "none");
    row("protein share 4-5 years", "select concat(st_pr_low, '-', st_pr_h) from dris_v2 where sid = 2023050",
        "8.0000-20.0000");
    row("row name", "select called from dris_v2 where sid = 2023181", "2023版18岁男");
    row("wheat energy", "select ENERGY from food_nutr where FOODID = '011101'", "338.0000");
    row("wheat protein", "select PROTEIN from food_nutr where FOODID = '011101'", "11.9000");
    // A trace amount is stored as 0, while an unmeasured value is NULL, as the next row checks.
    row("trace written as 0", "select RETINOL from food_nutr where FOODID = '011101'", "0.0000");
    row("not measured is NULL", "select coalesce(NIACIN, 'NULL') from food_nutr where FOODID = '011102'",
        "NULL");
    row("iodine, B6 and folate are not in the table",
        "select count(*) from food_nutr where I is not null or VITB6 is not null or FOLATE is not null", "0");
    row("representative value renumbered", "select FOODNAME from food_nutr where FOODID = '102102'",
        "全脂奶粉（代表值）");
    row("name printed twice told apart by place", "select FOODNAME from food_nutr where FOODID = '012215'",
        "香米（泰国）");
    row("calcium-rich common foods", "select FOODNAME from dris_low where SNAME = '钙'",
        "豆腐干、全脂奶粉、虾皮、奶酪、芝麻子、带鱼");
    // All three values are checked together, so THIAMIN holds its own value and the vitamin A
    // figure sits only in VITA.
    row("pork liver's thiamin corrected (its vitamin A had slipped into it)",
        "select concat(THIAMIN, '/', VITA, '/', CHOLESTEROL) from food_nutr where FOODID = '081214'",
        "0.2200/6502.0000/180.0000");
    row("a value the book prints as a dash stays NULL",
        "select concat(ENERGY, '/', coalesce(FAT, 'NULL')) from food_nutr where FOODID = '043201'",
        "12.0000/NULL");
    // 71 + 70 + 1887 = 2028, so every food has exactly one of the three flags. The command-line
    // test relies on the counts 71 and 70.
    row("flags as the quality pass set them",
        "select concat(sum(qc_flag = 'suspect'), '/', sum(qc_flag = 'incomplete'), '/', sum(qc_flag = '')) "
        "from food_nutr_quality",
        "71/70/1887");
    row("what an incomplete food lacks", "select qc_note from food_nutr_quality where FOODID = '207901'",
        "缺少蛋白质、脂肪");
    row("why a food is suspect", "select qc_note from food_nutr_quality where FOODID = '011101'",
        "镁 4 mg（原书如此；各种小麦粉为 32–105 mg）");
    // Every food of the supplement categories 14 to 18 and 20 must carry the single source
    // cfct2002.
    row("supplement foods: source",
        "select group_concat(distinct source) from food_nutr_quality where "
        "left(FOODID, 2) in ('14', '15', '16', '17', '18', '20')",
        "cfct2002");
    row("salt", "select concat(FOODNAME, '/', NA) from food_nutr where FOODID = '207901'", "精盐/39311.0000");
    row("soy sauce energy", "select ENERGY from food_nutr where FOODID = '201901'", "63.0000");
    row("a supplement name printed twice gets its number",
        "select FOODNAME from food_nutr where FOODID = '203910'", "花生酱（203910）");
    row("big category named as in the 2002/2009 list", "select catname from food_cat_big where catid = 20",
        "调味品类");
    row("sub-category of a supplement category",
        "select concat(cname, '/', bid) from food_cat_detial where "
        "sid = 20 and cid = 4",
        "腐乳/2");
    // CARB: the lower bound of the carbohydrate energy share in grams, ENGK x 50 % / 4.
    row("carbohydrate standard of a 4-year-old boy: 1300 kcal x 50 % / 4",
        "select concat(CARB, '/', st_carb_l) from dris_v2 where sid = 2023041", "162.5000/50.0000");
    // 1250 × 50 % / 4 = 156.25. The column keeps one decimal, so the value is stored as 156.3 and
    // returned as 156.3000.
    row("carbohydrate standard of a 4-year-old girl: 1250 x 50 % / 4 = 156.25, one decimal",
        "select CARB from dris_v2 where sid = 2023040", "156.3000");
}

// Runs once per row of published_values_data, comparing the text form of the value, so a change in
// stored precision also fails.
void TstReferenceData::published_values() {
    QFETCH(QString, query);
    QFETCH(QString, expected);
    Sql s = m_db->sql();
    QCOMPARE(one(s, query).toString(), expected);
}

// xiancat is the protein-source class: 1 animal, 2 bean, 3 plant, 4 other. Each row names a big
// category and the class all its foods must have.
void TstReferenceData::food_classes_per_group_data() {
    QTest::addColumn<int>("mincat");
    QTest::addColumn<int>("xiancat");
    QTest::newRow("meat: animal") << 8 << 1;
    QTest::newRow("poultry: animal") << 9 << 1;
    QTest::newRow("dairy: animal") << 10 << 1;
    QTest::newRow("eggs: animal") << 11 << 1;
    QTest::newRow("fish and shellfish: animal") << 12 << 1;
    QTest::newRow("dried beans and bean products: bean") << 3 << 2;
    QTest::newRow("cereals: plant") << 1 << 3;
    QTest::newRow("tubers: plant") << 2 << 3;
    QTest::newRow("vegetables: plant") << 4 << 3;
    QTest::newRow("fruit: plant") << 6 << 3;
    QTest::newRow("oils: other") << 19 << 4;
}

void TstReferenceData::food_classes_per_group() {
    QFETCH(int, mincat);
    QFETCH(int, xiancat);
    Sql s = m_db->sql();
    // The category must contain foods, otherwise the check that follows would pass without testing
    // anything.
    QVERIFY(one(s, QStringLiteral("select count(*) from food_nutr where mincat = :A"),
                {{QStringLiteral("A"), mincat}})
                .toInt() > 0);
    // Counts the foods of the category whose class differs from the expected one; there must be
    // none.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_nutr where mincat = :A and xiancat <> :B"),
                 {{QStringLiteral("A"), mincat}, {QStringLiteral("B"), xiancat}})
                 .toInt(),
             0);
    // No food may be left unclassified (xiancat 0). This does not depend on the row, so every row
    // repeats the same check.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_nutr where xiancat = 0")).toInt(), 0);
}

// The foods the 6th edition lacks land where the protein-source rules expect them: no seasoning,
// sugar or drink counts as animal or bean protein, apart from fermented bean curd (a soy food).
void TstReferenceData::food_classes_of_seasonings_sugar_and_drinks_data() {
    // Foods from the supplement categories (15 to 18 and 20), addressed by number, with the class
    // each must carry.
    QTest::addColumn<QString>("foodid");
    QTest::addColumn<int>("xiancat");
    QTest::newRow("salt: other") << "207901" << 4;
    QTest::newRow("soy sauce: other") << "201901" << 4;
    QTest::newRow("vinegar: other") << "202901" << 4;
    QTest::newRow("white sugar: other") << "181901" << 4;
    QTest::newRow("honey: other") << "184901" << 4;
    QTest::newRow("cola: other") << "161901" << 4;
    QTest::newRow("beer: other") << "171901" << 4;
    QTest::newRow("ice cream: other") << "168904" << 4;
    QTest::newRow("bread: plant") << "152907" << 3;
    QTest::newRow("pickled mustard tuber: plant") << "205902" << 3;
    QTest::newRow("fermented bean curd: bean") << "204901" << 2;
}

void TstReferenceData::food_classes_of_seasonings_sugar_and_drinks() {
    QFETCH(QString, foodid);
    QFETCH(int, xiancat);
    Sql s = m_db->sql();
    // One food per row, so a misclassified food is named by the row that fails.
    QCOMPARE(one(s, QStringLiteral("select xiancat from food_nutr where FOODID = :A"),
                 {{QStringLiteral("A"), foodid}})
                 .toInt(),
             xiancat);
}

// One aggregate query reads the single school_config row. min() of a single row is that row's own
// value.
void TstReferenceData::delivered_rows_of_a_new_database() {
    Sql s = m_db->sql();
    QSqlQuery q = s.query(QStringLiteral(
        "select count(*), sum(m1rate + m0rate + n1rate + n0rate + d1rate + d0rate), min(engstand), "
        "min(default_dris), min(init_flag), min(concat(m1, m0, n1, n0, d1, d0)), min(foodkind) from "
        "school_config"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // The six meal energy shares must add up to exactly 100.00.
    QCOMPARE(q.value(1).toString(), QStringLiteral("100.00"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("100.00"));
    QCOMPARE(q.value(3).toInt(), 2023);
    QCOMPARE(q.value(4).toInt(), 0);
    // Meal flags in the order m1, m0, n1, n0, d1, d0: five set, d0 not set.
    QCOMPARE(q.value(5).toString(), QStringLiteral("111110"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("三餐[早午晚]二点[早午]"));

    // After the schema and reference load, food_m_a is the only counter in the table, at 2000.
    QCOMPARE(one(s, QStringLiteral(
                        "select group_concat(c_name, '=', current_value order by c_name) from `sequence`"))
                 .toString(),
             QStringLiteral("food_m_a=2000")); // the other counters start at 1 on first use
    // The delivered user logs in with the initial password the README names.
    QCOMPARE(one(s, QStringLiteral("select concat(username, '/', loginname) from school_user")).toString(),
             QStringLiteral("保健医生/admin"));
    // The delivered account must pass check_login with this password.
    QVERIFY(check_login(s, QStringLiteral("admin"), QStringLiteral("123456")).ok);
    QVERIFY(one(s, QStringLiteral("select count(*) from supply_cat")).toInt() > 5);
    QVERIFY(one(s, QStringLiteral("select count(*) from help_class")).toInt() > 2);
    QCOMPARE(one(s, QStringLiteral("select count(*) from app_db_version")).toInt(), 1);
    // A new database has no prices; they belong to the school.
    QCOMPARE(one(s, QStringLiteral("select count(*) from supply_price")).toInt(), 0);

    // A school standard made on this workstation gets a number above every published one.
    QVERIFY(
        s.run(QStringLiteral("insert into dris_v2 (called, AGE, sex, st_year) values ('2024-09-01', 4, '-', "
                             "2023)")));
    // The row is inserted without a sid, and the number it receives must lie above 2023181, the
    // highest published sid.
    QVERIFY(one(s, QStringLiteral("select sid from dris_v2 where called = '2024-09-01'")).toInt() > 2023181);
    // Removes the row again, so later slots on the shared database see only the delivered rows.
    QVERIFY(s.run(QStringLiteral("delete from dris_v2 where called = '2024-09-01'")));
}

// A new database starts with the dish keywords and a library of everyday dishes made of sound
// foods, with portions a 3-6-year-old eats.
void TstReferenceData::starter_library_of_a_new_database() {
    // The starter library is what prepare_database adds to a new database; the reload test shows
    // that load_reference_data alone does not add it.
    Sql s = m_db->sql();
    const QList<ReferenceTable> starter = starter_tables();
    // Three starter tables, each of which must hold its declared row count.
    QCOMPARE(starter.size(), 3);
    for (const ReferenceTable& t : starter)
        QCOMPARE(one(s, QStringLiteral("select count(*) from `%1`").arg(t.name)).toInt(), t.rows);
    // The first six keywords, in id order, are the five meals and the staple-food keyword.
    QCOMPARE(one(s, QStringLiteral("select group_concat(cname order by id) from food_e_cat where id <= 6"))
                 .toString(),
             QStringLiteral("早餐,午餐,晚餐,早点,午点,主食"));
    // At least 60 dishes; only a lower bound.
    QVERIFY(one(s, QStringLiteral("select count(*) from food_m_a")).toInt() >= 60);
    // Numbered from 1, so the next dish gets the highest number + 1.
    QCOMPARE(one(s, QStringLiteral("select concat(min(BH), '-', max(BH), '-', count(*)) = concat(1, '-', "
                                   "count(*), '-', count(*)) from food_m_a"))
                 .toInt(),
             1);
    // Every starter dish carries the same maker and catid and has at least one keyword.
    QCOMPARE(
        one(s, QStringLiteral("select count(*) from food_m_a where maker <> '示例餐品' or catid <> 50050 or "
                              "CATNAME = ''"))
            .toInt(),
        0);
    // Every ingredient is a sound food of the table under its own name; every keyword a dish
    // carries is offered by the chooser.
    QCOMPARE(
        one(s, QStringLiteral("select count(*) from food_m_b b left join food_nutr n on n.FOODID = b.FBH "
                              "left join food_nutr_quality q on q.FOODID = b.FBH where n.FOODID is null or "
                              "n.FOODNAME <> b.FFN or q.qc_flag <> '' or b.W <= 0"))
            .toInt(),
        0);
    // Every keyword offered by food_e_cat; each tag of each dish must be found here.
    QSet<QString> keywords;
    QSqlQuery k = s.query(QStringLiteral("select cname from food_e_cat"));
    while (k.next())
        keywords.insert(k.value(0).toString());

    // Energy per child by the kind of dish (the dish's keyword that names it).
    const QList<std::tuple<QString, int, int>> kinds = {
        {QStringLiteral("主食"), 80, 350}, {QStringLiteral("粥"), 30, 200},
        {QStringLiteral("荤菜"), 40, 250}, {QStringLiteral("半荤"), 40, 250},
        {QStringLiteral("素菜"), 15, 150}, {QStringLiteral("凉菜"), 10, 120},
        {QStringLiteral("汤"), 10, 150},   {QStringLiteral("水果"), 20, 200},
        {QStringLiteral("奶类"), 50, 250}, {QStringLiteral("点心"), 30, 300},
    };
    QSqlQuery d =
        s.query(QStringLiteral("select a.CNAME, a.CATNAME, a.PYM, sum(b.W * n.ENERGY / 100) from "
                               "food_m_a a join food_m_b b on b.BH = a.BH join food_nutr n on n.FOODID "
                               "= b.FBH group by a.BH"));
    int dishes = 0;
    while (d.next()) {
        ++dishes;
        const QString name = d.value(0).toString();
        // PYM must equal the spell code of the dish name, as SPELL does for foods.
        QCOMPARE(d.value(2).toString(), make_spell_code(name));
        // CATNAME is a comma-separated tag list; every tag must be a keyword the chooser offers.
        const QStringList tags = d.value(1).toString().split(QLatin1Char(','));
        for (const QString& tag : tags)
            QVERIFY2(keywords.contains(tag), qPrintable(name + QLatin1Char(' ') + tag));
        const double energy = d.value(3).toDouble();
        bool judged = false;
        // Kinds are tried in the order of the list, not of the tags. A dish tagged "午餐,汤,荤菜" is
        // therefore judged as 荤菜 (40–250 kcal), because that kind comes before 汤 in the list.
        for (const auto& [kind, low, high] : kinds)
            if (!judged && tags.contains(kind)) {
                judged = true;
                QVERIFY2(energy >= low && energy <= high,
                         qPrintable(QStringLiteral("%1 (%2): %3 kcal").arg(name, kind).arg(energy)));
            }
        // A dish whose tags name none of the kinds fails; every dish must be judged once.
        QVERIFY2(judged, qPrintable(name + QStringLiteral(": no kind of dish among its keywords")));
    }
    // The grouped query must return every dish, so each dish has at least one ingredient joined to
    // a food row.
    QCOMPARE(dishes, one(s, QStringLiteral("select count(*) from food_m_a")).toInt());
}

// Loading again over a database in use restores the reference rows and leaves the school's own
// rows, settings and counters as they are.
void TstReferenceData::reload_keeps_what_the_school_owns() {
    // A separate database. It is given reference data by load_reference_data here and never passes
    // through prepare_database as a new database.
    TestDatabase t(QStringLiteral("reload"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    QString error;
    // A plain load of the reference data; the two checks that follow show that it adds no starter
    // keywords or dishes.
    QVERIFY2(load_reference_data(t.db(), &error), qPrintable(error));
    Sql s = t.sql();
    // The starter library belongs to a new database only: a database that exists keeps its own
    // keywords and dishes, even none.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_e_cat")).toInt(), 0);
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_m_a")).toInt(), 0);
    // What the first release left: no seasonings, sugar or drinks, the 6th edition's category
    // names, no flags or aliases, the carbohydrate EAR as the standard.
    QVERIFY(yb::test::exec_all(
        s, {QStringLiteral("delete from food_nutr where mincat in (14, 15, 16, 17, 18, 20)"),
            QStringLiteral("delete from food_cat_big where catid in (14, 15, 16, 17, 18, 20)"),
            QStringLiteral("update food_cat_big set catname = '其他类' where catid = 21"),
            QStringLiteral("delete from food_nutr_quality"), QStringLiteral("delete from food_alias"),
            QStringLiteral("update dris_v2 set CARB = 120 where AGE < 12"),
            QStringLiteral("update food_nutr set THIAMIN = 6502 where FOODID = '081214'")}));
    // The school's own rows, settings, counters, its own standard and food, and a deleted supply
    // category. The last three statements damage reference rows, which the reopen must restore.
    const QStringList school = {
        QStringLiteral("insert into food_e_cat (id, cname) values (1, '我们的早餐')"),
        QStringLiteral("insert into food_alias (alias, FOODID, ord) values ('旧词', '011101', 1)"),
        QStringLiteral(
            "update school_config set engstand = 80, m1rate = 30, m0rate = 0, school_name = '阳光幼儿园'"),
        QStringLiteral("insert into `sequence` (c_name, current_value, increment) values ('allana', 150, 1)"),
        QStringLiteral("update `sequence` set current_value = 2500 where c_name = 'food_m_a'"),
        QStringLiteral(
            "insert into dris_v2 (called, AGE, sex, ENGK, st_year) values ('2024-09-01', 4.5, '-', 1300, "
            "2023)"),
        QStringLiteral("insert into food_m_a (BH, CNAME, PYM) values (2001, '番茄炒蛋', 'FQCD')"),
        QStringLiteral("insert into food_m_b (BH, FBH, FFN, W) values (2001, '011101', '小麦', 50)"),
        QStringLiteral("insert into supply_price (foodid, foodname, cu_price) values ('011101', '小麦', 3)"),
        QStringLiteral("insert into child_baseinfo (BH, Cname, sex) values ('C001', '小明', '男')"),
        QStringLiteral("delete from supply_cat where id > 3"),
        QStringLiteral(
            "insert into food_nutr (FOODID, FOODNAME, BIGCAT, xiancat) values ('999001', '平台食物', 1, 3)"),
        // Reference rows the school's database has lost or changed.
        QStringLiteral("update food_nutr set ENERGY = 1, xiancat = 4 where FOODID = '011101'"),
        QStringLiteral("delete from code_boy_fat where H = 100"),
        QStringLiteral("update dris_v2 set ENGK = 1 where sid = 2023030"),
    };
    // exec_all runs every statement of the list and must succeed for all of them.
    QVERIFY(yb::test::exec_all(s, school));
    // The school standard's sid is read now, so that after the reopen it can be shown to be
    // unchanged.
    const int standard =
        one(s, QStringLiteral("select sid from dris_v2 where called = '2024-09-01'")).toInt();

    // Opening it brings it up to date: it holds the shipped foods but no quality rows.
    bool created = true;
    // created starts out true, so the check after the call shows that prepare_database reset it to
    // false for an existing database.
    QVERIFY2(prepare_database(t.db(), &error, &created), qPrintable(error));
    QVERIFY(!created);

    // The changed wheat row is back to 338 kcal and class 3.
    QCOMPARE(
        one(s, QStringLiteral("select concat(ENERGY, '/', xiancat) from food_nutr where FOODID = '011101'"))
            .toString(),
        QStringLiteral("338.0000/3"));
    // The deleted growth row at 100 cm is back.
    QCOMPARE(one(s, QStringLiteral("select count(*) from code_boy_fat where H = 100")).toInt(), 1);
    // The damaged published standard is back at 1150 kcal.
    QCOMPARE(one(s, QStringLiteral("select ENGK from dris_v2 where sid = 2023030")).toString(),
             QStringLiteral("1150.0000"));

    // The school's settings must survive, not be replaced by the delivered defaults (100.00 and
    // the empty name).
    QCOMPARE(one(s, QStringLiteral("select concat(count(*), '/', min(engstand), '/', min(m1rate), '/', "
                                   "min(school_name)) from school_config"))
                 .toString(),
             QStringLiteral("1/80.00/30.00/阳光幼儿园"));
    // A counter the school added keeps its value.
    QCOMPARE(one(s, QStringLiteral("select current_value from `sequence` where c_name = 'allana'")).toInt(),
             150);
    // food_m_a keeps 2500 instead of returning to the delivered 2000, so dish numbering does not
    // restart.
    QCOMPARE(one(s, QStringLiteral("select current_value from `sequence` where c_name = 'food_m_a'")).toInt(),
             2500);
    // The school standard keeps both its sid and its energy.
    QCOMPARE(one(s, QStringLiteral("select concat(sid, '/', ENGK) from dris_v2 where called = '2024-09-01'"))
                 .toString(),
             QStringLiteral("%1/1300.0000").arg(standard));
    // The school's dish ingredient survives, even though it names a reference food.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_m_b where BH = 2001")).toInt(), 1);
    QCOMPARE(one(s, QStringLiteral("select cu_price from supply_price where foodid = '011101'")).toString(),
             QStringLiteral("3.0000"));
    QCOMPARE(one(s, QStringLiteral("select count(*) from child_baseinfo")).toInt(), 1);
    // The school deleted every supply category above 3, and the reload does not bring them back.
    QCOMPARE(one(s, QStringLiteral("select count(*) from supply_cat")).toInt(), 3);
    // The school's own food keeps its class. It is also the + 1 in the count of 2028 + 1 below.
    QCOMPARE(one(s, QStringLiteral("select xiancat from food_nutr where FOODID = '999001'")).toInt(), 3);

    // The new foods, corrected values, flags and aliases arrive; the school's keywords and dishes
    // stay its own, without starter ones.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_nutr")).toInt(), 2028 + 1);
    // Salt, which was removed as a supplement food, returns with class 4 and its quality row
    // flagged incomplete.
    QCOMPARE(
        one(s, QStringLiteral("select concat(xiancat, '/', qc_flag) from food_nutr n join food_nutr_quality "
                              "q on q.FOODID = n.FOODID where n.FOODID = '207901'"))
            .toString(),
        QStringLiteral("4/incomplete"));
    // The 6502 written into THIAMIN is replaced by the shipped 0.22.
    QCOMPARE(one(s, QStringLiteral("select THIAMIN from food_nutr where FOODID = '081214'")).toString(),
             QStringLiteral("0.2200"));
    // The name of category 21 is updated from the one the older data left.
    QCOMPARE(one(s, QStringLiteral("select catname from food_cat_big where catid = 21")).toString(),
             QStringLiteral("药食两用食物及其他"));
    // 162.5 (1300 × 50 % / 4) replaces the carbohydrate value of 120 set earlier.
    QCOMPARE(one(s, QStringLiteral("select CARB from dris_v2 where sid = 2023041")).toString(),
             QStringLiteral("162.5000"));
    // The school's alias is gone: food_alias holds only the shipped aliases after the reload.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_alias where alias = '旧词'")).toInt(), 0);
    // The shipped alias 盐 points to salt alone.
    QCOMPARE(
        one(s, QStringLiteral("select group_concat(FOODID order by ord) from food_alias where alias = '盐'"))
            .toString(),
        QStringLiteral("207901"));
    // Only the school's keyword remains; no starter keyword was added alongside it.
    QCOMPARE(one(s, QStringLiteral("select group_concat(cname) from food_e_cat")).toString(),
             QStringLiteral("我们的早餐"));
    // Only the school's dish remains; no starter dish was added.
    QCOMPARE(one(s, QStringLiteral("select group_concat(BH) from food_m_a")).toString(),
             QStringLiteral("2001"));
}

// One transaction: a statement failing half-way leaves the database as it was.
void TstReferenceData::failed_load_changes_nothing() {
    // An own database whose food_nutr is altered so that the load cannot complete.
    TestDatabase t(QStringLiteral("refail"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    // With the SPELL column gone, the load's writes to food_nutr fail.
    QVERIFY(s.run(QStringLiteral("alter table food_nutr drop column SPELL")));
    QString error;
    // The load must report failure rather than leave a partly loaded database.
    QVERIFY(!load_reference_data(t.db(), &error));
    // The error text names the table that failed.
    QVERIFY2(error.contains(QLatin1String("food_nutr")), qPrintable(error));
    // food_cat_big and school_config stay empty, so nothing else the load writes remains after the
    // failure.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_cat_big")).toInt(), 0);
    QCOMPARE(one(s, QStringLiteral("select count(*) from school_config")).toInt(), 0);
}

// A schema script numbered below one that already ran (work merged in another order) still runs,
// on a database that records its scripts and on one of an earlier release that does not.
void TstReferenceData::scripts_run_whatever_their_number() {
    // Own database, so the rows and tables removed here do not affect other slots.
    TestDatabase t(QStringLiteral("scripts"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    const int current = current_schema_revision();
    // Script 13 must lie below the current revision for the test to mean what its comment says.
    QVERIFY(current > 13);
    // Removing the record of script 13 makes it look as if it never ran. Dropping food_alias gives
    // apply_schema something visible to redo; the test expects script 13 to create that table.
    QVERIFY(yb::test::exec_all(s, {QStringLiteral("delete from app_schema_script where script = 13"),
                                   QStringLiteral("drop table food_alias")}));
    QString error;
    QVERIFY2(apply_schema(t.db(), &error), qPrintable(error));
    // food_alias exists again, empty, so script 13 ran even though higher scripts were already
    // recorded.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_alias")).toInt(), 0);
    // Without app_schema_script the database looks like one from before scripts were recorded;
    // dropping food_nutr_quality again leaves visible work.
    QVERIFY(yb::test::exec_all(
        s, {QStringLiteral("drop table app_schema_script"), QStringLiteral("drop table food_nutr_quality")}));
    QVERIFY2(apply_schema(t.db(), &error), qPrintable(error));
    // food_nutr_quality is recreated on the database that had no record of its scripts.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_nutr_quality")).toInt(), 0);
    // The stored revision ends at the current one.
    QCOMPARE(stored_schema_revision(t.db()), current);
    // The record is rebuilt, including script 13, so the script is not run a third time.
    QCOMPARE(one(s, QStringLiteral("select count(*) from app_schema_script where script = 13")).toInt(), 1);
}

// yumbrelctl data check and foods show on the new database (put back as shipped at the end).
void TstReferenceData::command_line_checks() {
    // A home for the command-line runs; the runs then read the shared database that m_db holds.
    const QString home = m_db->make_home();

    // The shipped data: the flagged foods and the few check failures the quality pass left (all of
    // them flagged), nothing about aliases or starter dishes.
    test::CtlRun r = test::run_ctl(home, {QStringLiteral("data"), QStringLiteral("check")});
    // Exit code 0 even though findings are printed.
    QCOMPARE(r.exit_code, 0);
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The last line counts every line before it. For example, 150 lines end with "findings: 149".
    QCOMPARE(lines.last(), QStringLiteral("findings: %1").arg(lines.size() - 1));
    QVERIFY(lines.contains(QStringLiteral("incomplete 207901 精盐: 缺少蛋白质、脂肪")));
    QVERIFY(lines.contains(
        QStringLiteral("energy 045213 羽衣甘蓝: 能量 69 kCal，按蛋白质、脂肪、碳水化合物约 40 kCal")));
    QVERIFY(lines.contains(QStringLiteral(
        "sum100 019013 藜麦（散装）（山西）: 水分、蛋白质、脂肪、碳水化合物与灰分之和 93.5 g")));
    // 71 + 70 = 141 flagged lines, the same counts as the quality flags in published_values.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^(suspect|incomplete) "))).size(), 71 + 70);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^(alias|starter) "))).size(), 0);
    // The shipped count, kept for comparison after the damage below.
    const int shipped = int(lines.size());

    // A food gone from the table: its aliases and the starter dishes that use it are findings;
    // a wrong kJ value is one.
    Sql s = m_db->sql();
    // Deletes a food that aliases and a starter dish refer to, and writes a kJ value that
    // disagrees with the row's kcal.
    QVERIFY(yb::test::exec_all(
        s, {QStringLiteral("delete from food_nutr where FOODID = '021101'"),
            QStringLiteral("update food_nutr set ENERGY_KJ = 1000 where FOODID = '012101'")}));
    r = test::run_ctl(home, {QStringLiteral("data"), QStringLiteral("check")});
    QCOMPARE(r.exit_code, 0);
    lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 345 kcal against 1000 kJ is reported as inconsistent.
    QVERIFY(lines.contains(QStringLiteral("kj 012101 粳米（标一）: 能量 345 kCal 与 1000 kJ 不一致")));
    QVERIFY(lines.contains(QStringLiteral("alias 土豆 -> 021101: 没有这种食材")));
    QVERIFY(lines.contains(QStringLiteral("starter 土豆烧牛肉 -> 021101: 没有这种食材")));
    QCOMPARE(lines.last(), QStringLiteral("findings: %1").arg(lines.size() - 1));
    // The damage must add at least four lines over the shipped run.
    QVERIFY(lines.size() > shipped + 3);

    // foods show: the row with its flag, source and aliases.
    r = test::run_ctl(home, {QStringLiteral("foods"), QStringLiteral("show"), QStringLiteral("207901")});
    QCOMPARE(r.exit_code, 0);
    // The food row is printed as one JSON object, starting with its number and name.
    QVERIFY2(r.out.startsWith(QStringLiteral("{\"FOODID\":\"207901\",\"FOODNAME\":\"精盐\",")),
             qPrintable(r.out));
    // The missing protein value appears as a JSON null, not as 0.
    QVERIFY2(r.out.contains(QStringLiteral("\"PROTEIN\":null,")), qPrintable(r.out));
    // The quality fields, the source's full name and the aliases come after the nutrient columns,
    // and the output ends in a newline.
    QVERIFY2(r.out.endsWith(
                 QStringLiteral("\"source\":\"cfct2002\",\"qc_flag\":\"incomplete\",\"qc_note\":"
                                "\"缺少蛋白质、脂肪\",\"source_name\":\"中国食物成分表2002/2009版（营养所"
                                "食物营养成分查询平台）\",\"aliases\":[\"盐\",\"食盐\"]}\n")),
             qPrintable(r.out));
    // An unknown food number exits with 1.
    QCOMPARE(test::run_ctl(home, {QStringLiteral("foods"), QStringLiteral("show"), QStringLiteral("999999")})
                 .exit_code,
             1);
    // A missing food number exits with 2, a separate code from an unknown food.
    QCOMPARE(test::run_ctl(home, {QStringLiteral("foods"), QStringLiteral("show")}).exit_code, 2);

    QString error;
    // Puts the deleted food and the kJ value back as shipped, so the shared database ends as
    // initTestCase made it.
    QVERIFY2(load_reference_data(m_db->db(), &error), qPrintable(error));
}

// main() with a QCoreApplication and no GUI. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TstReferenceData)
#include "tst_reference_data.moc"
