// Food logic on a small database: the food tree's node queries and the search, the unit price
// rule, the priced-food editor's checks and writes, the dish summary, the dish list search,
// dish names and keywords, and yumbrelctl's dish summary.
#include "dish_library.h"
#include "dish_summary.h"
#include "dm.h"
#include "fetched_rows.h"
#include "food_tree.h"
#include "priced_food.h"
#include "ctl_run.h"
#include "test_database.h"
#include "unit_price.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace yb;
using yb::test::TestDatabase;

namespace {

// Builds a tree node of the given kind and ids. The remaining two members are left empty, since
// the query builders only use kind, id and cid.
FoodNode node(FoodNode::Kind kind, int id = 0, int cid = 0) {
    return {kind, id, cid, {}, {}};
}

// The food numbers a query lists, in order.
QStringList listed(Sql& sql, const ListQuery& q, const QString& field = QStringLiteral("FOODID")) {
    // A NULL value becomes an empty string. If the query fails, the list ends with an "error: ..."
    // entry, so a comparison shows the database error instead of a silently short list.
    QStringList out;
    QSqlQuery r = sql.query(q.statement, q.binds);
    while (sql.ok() && r.next())
        out << (r.value(field).isNull() ? QString() : r.value(field).toString());
    if (!sql.ok())
        out << QStringLiteral("error: ") + sql.error();
    return out;
}

} // namespace

// One database and one TDM1 session on a home made for it serve every slot. Tests that add dishes,
// prices or keywords delete them at their end, so each slot sees only the rows from initTestCase.
class TstFoodLogic : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void food_tree_from_categories();
    void node_queries_data();
    void node_queries();
    void search_data();
    void search();
    void unit_price_rule();
    void priced_food_checks_data();
    void priced_food_checks();
    void priced_food_writes();
    void dish_summary();
    void dish_list_search_data();
    void dish_list_search();
    void dish_names();
    void keywords();
    void yumbrelctl_dish_summary();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TDM1> m_dm;
    QString m_home;
};

// Sets up three statistics categories, three big categories, five sub-categories and eleven foods.
// The city and school name set on dm are what the writes below put into area and maker.
void TstFoodLogic::initTestCase() {
    m_db = std::make_unique<TestDatabase>(QStringLiteral("foodlogic"));
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_home = m_db->make_home();
    m_dm = std::make_unique<TDM1>(m_home);
    QString message;
    // On failure the message also shows the session's last_error.
    QVERIFY2(m_dm->open_session(&message, {false, false}), qPrintable(message + m_dm->last_error));
    m_dm->city = QStringLiteral("杭州市");
    m_dm->school_name = QStringLiteral("阳光幼儿园");
    Sql s = m_db->sql();
    QVERIFY(test::exec_all(
        s,
        {QStringLiteral("insert into food_normal_cat (id, catname) values (1,'谷类'),(5,'大豆类及制品'),"
                        "(12,'乳类')"),
         QStringLiteral("insert into food_cat_big (catid, catname) values (1,'谷类及其制品'),(8,'畜肉类'),"
                        "(12,'鱼虾蟹贝类')"),
         QStringLiteral("insert into food_cat_detial (sid, cid, cname, bid) values (1,1,'小麦',1),"
                        "(1,2,'稻米',1),(8,1,'猪',3),(12,1,'鱼',3),(12,2,'虾',3)"),
         QStringLiteral(
             "insert into food_nutr (FOODID, FOODNAME, SPELL, CAT, mincat, ENERGY, PROTEIN, FAT, CARBOHYDRA,"
             " FOODISH, xiancat) values"
             " ('011201','大米','DM','01',1,346,7.4,0.8,77.9,100,3),"
             " ('011202','籼米','XM','01',1,346,7.4,0.8,77.9,100,3),"
             " ('031301','黄豆','HD','05',3,390,35,16,34,100,2),"
             " ('032101','绿豆','LD','04,05',3,329,21.6,0.8,62,100,2),"
             " ('081101','猪肉','ZR','10',8,395,13.2,37,2.4,100,1),"
             " ('081111','猪肉(瘦)','ZRS','10',8,143,20.3,6.2,1.5,100,1),"
             " ('082101','牛肉','NR','10',8,125,19.9,4.2,2,100,1),"
             " ('101101','牛奶','NN','12',10,54,3,3.2,3.4,100,1),"
             " ('108110','酸奶','SN','12',10,72,2.5,2.7,9.3,100,1),"
             " ('121101','草鱼','CY','14',12,113,16.6,5.2,0,58,1),"
             " ('122101','对虾','DX','14',12,93,18.6,0.8,2.8,61,1)")}));
}

void TstFoodLogic::cleanupTestCase() {
    // The session is released before the database it opened.
    m_dm.reset();
    m_db.reset();
}

// There are two roots. Statistics holds the normal categories in id order, so 乳类 (id 12) is third.
// National holds the big categories, with each sub-category nested under the big category matching
// its sid, so 鱼 and 虾 sit under id 12 and 虾 has cid 2.
void TstFoodLogic::food_tree_from_categories() {
    Sql s = m_db->sql();
    const QList<FoodNode> roots = food_tree(s);
    QCOMPARE(roots.size(), 2);
    QCOMPARE(roots[0].caption, QStringLiteral("统计分类"));
    QCOMPARE(roots[0].children.size(), 3);
    QCOMPARE(roots[0].children[2].caption, QStringLiteral("乳类"));
    QCOMPARE(roots[1].caption, QStringLiteral("国标分类"));
    QCOMPARE(roots[1].children[0].caption, QStringLiteral("谷类及其制品"));
    QCOMPARE(roots[1].children[2].children.size(), 2); // 鱼, 虾 under 鱼虾蟹贝类
    QCOMPARE(roots[1].children[2].children[1].cid, 2);
}

// Each row gives a node and the food numbers its query must list, in order. Sub nodes combine the
// big id and cid: id 8 with cid 1 selects the 081 foods, 081101 and 081111, but not 082101.
void TstFoodLogic::node_queries_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("cid");
    QTest::addColumn<QStringList>("expected");
    using K = FoodNode::Kind;
    const QStringList all{"011201", "011202", "031301", "032101", "081101", "081111",
                          "082101", "101101", "108110", "121101", "122101"};
    QTest::newRow("statistics root") << int(K::StatisticsRoot) << 0 << 0 << all;
    QTest::newRow("national root") << int(K::NationalRoot) << 0 << 0 << all;
    // 05 anywhere in CAT: "05" and "04,05".
    QTest::newRow("statistics 5") << int(K::Statistics) << 5 << 0 << QStringList{"031301", "032101"};
    QTest::newRow("statistics 12") << int(K::Statistics) << 12 << 0 << QStringList{"101101", "108110"};
    QTest::newRow("big category 8") << int(K::Big) << 8 << 0 << QStringList{"081101", "081111", "082101"};
    QTest::newRow("sub-category 081") << int(K::Sub) << 8 << 1 << QStringList{"081101", "081111"};
    QTest::newRow("sub-category 121") << int(K::Sub) << 12 << 1 << QStringList{"121101"};
}

void TstFoodLogic::node_queries() {
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(int, cid);
    QFETCH(QStringList, expected);
    Sql s = m_db->sql();
    // 081111 is given a price row so the picker form has one priced food to mark. The delete at
    // the end lets the next data row insert it again.
    QVERIFY(
        s.run(QStringLiteral("insert into supply_price (foodid, foodname) values ('081111', '猪肉(瘦)')")));
    const FoodNode n = node(FoodNode::Kind(kind), id, cid);
    QCOMPARE(listed(s, food_node_query(n)), expected);

    // The picker's form joins the priced foods: the same foods, and the price marker.
    QSqlQuery q = s.query(food_node_query(n, true).statement, food_node_query(n, true).binds);
    QStringList ids;
    QStringList priced;
    while (s.ok() && q.next()) {
        ids << q.value(QStringLiteral("FOODID")).toString();
        if (q.value(QStringLiteral("cu_price")).toInt() == 1)
            priced << ids.last();
    }
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QCOMPARE(ids, expected);
    QCOMPARE(priced, expected.contains(QStringLiteral("081111")) ? QStringList{"081111"} : QStringList{});
    QVERIFY(s.run(QStringLiteral("delete from supply_price")));
}

// Each row gives the typed text, whether to trim it, and the food numbers that match. "0811"
// matches anywhere in the number, so 108110 is found through its second to fifth digits.
void TstFoodLogic::search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("spell code, lower case") << "dm" << true << QStringList{"011201"};
    QTest::newRow("number fragment anywhere") << "0811" << true << QStringList{"081101", "081111", "108110"};
    QTest::newRow("name") << "牛" << true << QStringList{"082101", "101101"};
    QTest::newRow("trimmed") << " dm " << true << QStringList{"011201"};
    // Without trimming, the spaces stay part of the text and nothing matches.
    QTest::newRow("not trimmed (picker)") << " dm " << false << QStringList{};
    // A quote is matched as a character, and no food contains one.
    QTest::newRow("quote is plain text") << "'" << true << QStringList{};
}

void TstFoodLogic::search() {
    QFETCH(QString, text);
    QFETCH(bool, trim);
    QFETCH(QStringList, expected);
    Sql s = m_db->sql();
    FetchedRows rows;
    // All eleven foods are loaded once, then each row is tested against the number, the name and
    // the spell code.
    QVERIFY(rows.load(s, food_node_query(node(FoodNode::Kind::StatisticsRoot)).statement));
    QCOMPARE(rows.rowCount(), 11);
    const FoodSearch search(text, trim);
    QStringList found;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (search.matches(rows.value(r, QStringLiteral("foodid")).toString(),
                           rows.value(r, QStringLiteral("foodname")).toString(),
                           rows.value(r, QStringLiteral("spell")).toString()))
            found << rows.value(r, QStringLiteral("FOODID")).toString();
    QCOMPARE(found, expected);
}

// 100 g of each food at base weight 500: 011201 uses its reference price, 6 × 100 / 500 = 1.20.
// 011202 uses its own price 8 instead, giving 1.60. 031301 has base weight 0 and yields NULL,
// which listed shows as an empty string.
void TstFoodLogic::unit_price_rule() {
    Sql s = m_db->sql();
    QVERIFY(test::exec_all(
        s, {QStringLiteral("insert into supply_price (foodid, price, cu_price, baseweight) values "
                           "('011201', 6, 0, 500), ('011202', 6, 8, 500), ('031301', 6, 0, 0)")}));
    // 100 g gross of each: the reference price, the school's own price, and no price at all.
    QCOMPARE(listed(s,
                    {QStringLiteral("select foodid, round(") +
                         unit_price_sql(QStringLiteral("100"), QStringLiteral("p")) +
                         QStringLiteral(", 2) as cost from supply_price p order by foodid"),
                     {}},
                    QStringLiteral("cost")),
             (QStringList{"1.20", "1.60", ""}));
    // A food without a base weight drops out of a sum instead of failing it.
    QCOMPARE(s.value(QStringLiteral("select round(sum(") + unit_price_sql(QStringLiteral("100")) +
                     QStringLiteral("), 2) from supply_price"))
                 .toString(),
             QStringLiteral("2.80"));
    QVERIFY(s.run(QStringLiteral("delete from supply_price")));
}

// Each row gives the five draft fields and whether the row is new, then the expected message, with
// an empty message meaning the draft passes. The number is checked before the name, and the name
// before any numeric field, so "x" as weight is not reported while the name is empty.
void TstFoodLogic::priced_food_checks_data() {
    QTest::addColumn<QStringList>("fields"); // foodid, foodname, baseweight, price, cu_price
    QTest::addColumn<bool>("is_new");
    QTest::addColumn<QString>("message");
    auto f = [](const char* id, const char* name, const char* base, const char* price, const char* cu) {
        return QStringList{QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(base),
                           QString::fromUtf8(price), QString::fromUtf8(cu)};
    };
    QTest::newRow("no number") << f("", "大米", "500", "0", "0") << true << QStringLiteral("编号必须输入");
    QTest::newRow("no name before bad numbers")
        << f("011201", "", "x", "0", "0") << true << QStringLiteral("名称必须输入");
    // A number made of blanks passes the "must be entered" check but is then rejected as wrong.
    QTest::newRow("blank number") << f("  ", "大米", "500", "0", "0") << true << QStringLiteral("编号有误！");
    QTest::newRow("weight not a number") << f("011201", "大米", "5a", "0", "0") << true
                                         << QStringLiteral("计价单位数值错误，必须为大于0 的有效数值！");
    QTest::newRow("weight negative") << f("011201", "大米", "-1", "0", "0") << true
                                     << QStringLiteral("计价单位数值错误，必须为大于0 的有效数值！");
    QTest::newRow("weight empty") << f("011201", "大米", "", "0", "0") << true
                                  << QStringLiteral("计价单位数值错误，必须为大于0 的有效数值！");
    QTest::newRow("reference price") << f("011201", "大米", "500", ".", "0") << true
                                     << QStringLiteral("参考价数值错误，必须为大于0 的有效数值！");
    QTest::newRow("own price") << f("011201", "大米", "500", "0", "1.2.3") << true
                               << QStringLiteral("自定价数值错误，必须为大于0 的有效数值！");
    // Zero is accepted in the weight and in both prices.
    QTest::newRow("zeros accepted") << f("011201", "大米", "0", "0", "0") << true << QString();
    // 081111 already has a price row, so adding it again is refused, while editing it (is_new
    // false) passes.
    QTest::newRow("duplicate new row") << f("081111", "猪肉(瘦)", "500", "0", "12.5") << true
                                       << QStringLiteral("新增商品编号重复 ，请修改！");
    QTest::newRow("changing that row") << f("081111", "猪肉(瘦)", "500", "0", "12.5") << false << QString();
}

// Each row reinserts the priced 081111 with REPLACE, runs the checks with the category fixed, and
// clears the table afterwards.
void TstFoodLogic::priced_food_checks() {
    QFETCH(QStringList, fields);
    QFETCH(bool, is_new);
    QFETCH(QString, message);
    Sql s = m_db->sql();
    QVERIFY(
        s.run(QStringLiteral("replace into supply_price (foodid, foodname) values ('081111', '猪肉(瘦)')")));
    const PricedFoodDraft d{fields[0], fields[1], QStringLiteral("肉类"), fields[2], fields[3], fields[4]};
    QCOMPARE(check_priced_food(s, d, is_new), message);
    QVERIFY(s.run(QStringLiteral("delete from supply_price")));
}

// Writing a new row and changing an existing one both set area to dm's city and up_load_flag to 1.
// The test starts from a row with area 北京 and flag 0 to show both being replaced.
void TstFoodLogic::priced_food_writes() {
    Sql s = m_db->sql();
    QVERIFY(s.run(QStringLiteral(
        "insert into supply_price (foodid, foodname, foodcat, area, price, baseweight, "
        "cu_price, up_load_flag) values ('081111', '猪肉(瘦)', '肉类', '北京', 6, 500, 0, 0)")));
    QString error;
    QVERIFY2(write_priced_food(*m_dm, {"011201", "大米", "粮食", "500", "0", "3.5"}, true, &error),
             qPrintable(error));
    QVERIFY2(write_priced_food(*m_dm, {"081111", "猪肉(瘦)", "肉类", "1000", "6", "30"}, false, &error),
             qPrintable(error));
    // Returns the row's columns joined by "|", or an empty string when the food has no row. The
    // deletion check relies on that empty string.
    const auto row = [&s](const char* id) {
        QSqlQuery q =
            s.query(QStringLiteral("select concat_ws('|', foodname, foodcat, area, price, baseweight, "
                                   "cu_price, up_load_flag) from supply_price where foodid=:A"),
                    {{QStringLiteral("A"), QString::fromLatin1(id)}});
        return q.next() ? q.value(0).toString() : QString();
    };
    QCOMPARE(row("011201"), QStringLiteral("大米|粮食|杭州市|0.0000|500.0000|3.5000|1"));
    // A change keeps the reference price and takes the school's city.
    QCOMPARE(row("081111"), QStringLiteral("猪肉(瘦)|肉类|杭州市|6.0000|1000.0000|30.0000|1"));
    // Writing a row that exists as new is refused by the database with its text.
    QVERIFY(!write_priced_food(*m_dm, {"011201", "大米", "粮食", "500", "0", "0"}, true, &error));
    QVERIFY(error.contains(QStringLiteral("Duplicate")));
    QVERIFY(delete_priced_food(s, QStringLiteral("011201")));
    QCOMPARE(row("011201"), QString());
    QVERIFY(s.run(QStringLiteral("delete from supply_price")));
}

// Dishes 1 to 3 all total 100 g of rice-like food at 346 kcal and 7.4 g protein per 100 g. Protein
// and carbohydrate count 4 kcal per gram (7.4 → 29.6, 77.9 → 311.6) and fat 9 (0.8 → 7.2). Dish
// 3's 20 g of an unknown food adds neither weight nor nutrients.
void TstFoodLogic::dish_summary() {
    Sql s = m_db->sql();
    QVERIFY(test::exec_all(
        s,
        {QStringLiteral("insert into food_m_a (BH, CNAME) values (1,'米饭'),(2,'二米饭'),(3,'怪饭'),(4,'空'),"
                        "(5,'牛奶')"),
         QStringLiteral("insert into food_m_b (BH, FBH, FFN, W) values (1,'011201','大米',100),"
                        "(2,'011201','大米',50),(2,'011202','籼米',50),"
                        "(3,'011201','大米',100),(3,'999999','不存在',20),(5,'101101','牛奶',200)")}));
    // The figures are in the order of the DishSummaryText fields that as_list reads.
    const QStringList figures{"100", "346", "7.4", "29.6", "0", "0", "0.8", "7.2", "77.9", "311.6"};
    auto as_list = [](const DishSummaryText& t) {
        return QStringList{
            t.weight, t.energy,   t.protein,      t.protein_kcal,     t.animal_protein, t.animal_protein_kcal,
            t.fat,    t.fat_kcal, t.carbohydrate, t.carbohydrate_kcal};
    };
    QStringList with_units;
    const QStringList units{"g", "kCal", "g", "kCal", "g", "kCal", "g", "kCal", "g", "kCal"};
    for (int i = 0; i < figures.size(); ++i)
        with_units << figures[i] + units[i];
    // 100 g of one food, 50 g each of two such foods, and 100 g with a food the table lacks.
    for (int bh : {1, 2, 3}) {
        const std::optional<DishSummary> d = compute_dish_summary(s, bh);
        QVERIFY2(d, qPrintable(s.error()));
        QCOMPARE(as_list(dish_summary_text(*d)), with_units);
    }
    // No ingredients: the units alone, and 0 for the energy of animal protein.
    QCOMPARE(as_list(dish_summary_text(*compute_dish_summary(s, 4))),
             (QStringList{"g", "kCal", "g", "kCal", "g", "0kCal", "g", "kCal", "g", "kCal"}));
    // Milk is an animal food: 200 g give 6 g of animal protein, 24 kcal.
    const DishSummary milk = *compute_dish_summary(s, 5);
    // 200 g of milk at 3 g protein per 100 g gives 6 g, all counted as animal protein, and 6 × 4 =
    // 24 kcal.
    QCOMPARE(dish_summary_text(milk).animal_protein, QStringLiteral("6g"));
    QCOMPARE(milk.animal_protein_kcal(), QStringLiteral("24"));
    QVERIFY(s.run(QStringLiteral("delete from food_m_a")));
    // Deleting the dish headers also empties their ingredient rows.
    QCOMPARE(s.value(QStringLiteral("select count(*) from food_m_b")).toInt(), 0);
}

// Keywords may be split by a comma, a full-width comma or semicolon, or blanks, and a dish must
// carry every keyword. 早餐 with 凉菜 keeps 10 and 12 but drops 11, which has only 凉菜. The search text
// matches the name, the number or the spell code.
void TstFoodLogic::dish_list_search_data() {
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing typed") << ""
                                   << "" << QStringList{"10", "11", "12", "13"};
    QTest::newRow("full-width semicolon") << "早餐；凉菜"
                                          << "" << QStringList{"10", "12"};
    QTest::newRow("comma") << "早餐,凉菜"
                           << "" << QStringList{"10", "12"};
    QTest::newRow("blank and full-width comma") << "早餐 ，凉菜"
                                                << "" << QStringList{"10", "12"};
    QTest::newRow("keyword and spell code") << "凉菜"
                                            << "xm" << QStringList{"12"};
    QTest::newRow("name") << ""
                          << "面" << QStringList{"13"};
    QTest::newRow("number") << ""
                            << "13" << QStringList{"13"};
    // The quotes must come back as no rows and no error. listed adds an "error:" entry if the SQL
    // breaks, so an empty list shows both.
    QTest::newRow("quotes stay text") << "早餐','"
                                      << "' or '1'='1" << QStringList{};
}

void TstFoodLogic::dish_list_search() {
    QFETCH(QString, keywords);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    Sql s = m_db->sql();
    QVERIFY(test::exec_all(
        s,
        {QStringLiteral(
            "insert into food_m_a (BH, CNAME, CATNAME, PYM) values (10,'米饭','早餐,凉菜','MF'),"
            "(11,'凉拌黄瓜','凉菜','LBHG'),(12,'小米粥','早餐,粥类,凉菜','XMZ'),(13,'面条','午餐','MT')")}));
    const ListQuery q = dish_list_query(keywords, search);
    QStringList found = listed(s, q, QStringLiteral("BH"));
    // The order of the query is not part of the rule, so the numbers are sorted before comparing.
    found.sort();
    QCOMPARE(found, expected);
    QVERIFY(s.run(QStringLiteral("delete from food_m_a")));
}

// A renamed dish may keep its own name but not take another dish's. A new name is trimmed before
// the duplicate check, so " 米饭 " collides with 米饭.
void TstFoodLogic::dish_names() {
    Sql s = m_db->sql();
    QVERIFY(s.run(QStringLiteral("insert into food_m_a (BH, CNAME) values (10,'米饭'),(13,'面条')")));
    QCOMPARE(check_dish_name(s, QStringLiteral("面条"), 10),
             QStringLiteral("修改后食物名称不能和原来的重复!"));
    QCOMPARE(check_dish_name(s, QStringLiteral("米饭"), 10), QString());
    QCOMPARE(check_dish_name(s, QStringLiteral(" 米饭 "), std::nullopt),
             QStringLiteral("新增食物名称不能和原来的重复!"));
    QCOMPARE(check_dish_name(s, QStringLiteral("炒饭"), std::nullopt), QString());

    QString error;
    const std::optional<int> bh = write_dish_header(
        *m_dm, {QStringLiteral("炒饭"), QStringLiteral("午餐"), QStringLiteral("CF")}, std::nullopt, &error);
    QVERIFY2(bh, qPrintable(error));
    // The new header gets 14, one past the highest existing BH, 13.
    QCOMPARE(*bh, 14);
    QVERIFY(write_dish_header(*m_dm, {QStringLiteral("米饭"), QStringLiteral("早餐"), QStringLiteral("MF")},
                              10, &error));
    // Rows written through write_dish_header get catid 50050 and the school name as maker. Row 13,
    // inserted directly, keeps catid 0 and empty fields.
    QCOMPARE(
        s.value(
             QStringLiteral("select group_concat(concat_ws('|',BH,CNAME,CATNAME,PYM,catid,maker) order by BH)"
                            " from food_m_a"))
            .toString(),
        QStringLiteral("10|米饭|早餐|MF|50050|阳光幼儿园,13|面条|||0|,14|炒饭|午餐|CF|50050|阳光幼儿园"));
    QVERIFY(s.run(QStringLiteral("delete from food_m_a")));
}

void TstFoodLogic::keywords() {
    // Empty pieces between separators are dropped and blanks are trimmed, so "粥类 ," yields only
    // 粥类.
    QCOMPARE(dish_keywords(QStringLiteral("早餐;;凉菜，粥类 ,")), (QStringList{"早餐", "凉菜", "粥类"}));
    Sql s = m_db->sql();
    // The first two keywords get ids 1 and 2.
    QVERIFY(add_dish_keyword(s, QStringLiteral("早餐")));
    QVERIFY(add_dish_keyword(s, QStringLiteral("凉菜")));
    QCOMPARE(s.value(QStringLiteral("select group_concat(id order by id) from food_e_cat")).toString(),
             QStringLiteral("1,2"));
    QVERIFY(
        s.run(QStringLiteral("insert into food_m_a (BH, CNAME, CATNAME) values (10,'米饭','早餐,凉菜')")));
    // Deleting a keyword removes it from the keyword list only, and dishes keep it in CATNAME.
    QVERIFY(delete_dish_keyword(s, QStringLiteral("早餐")));
    QCOMPARE(list_dish_keywords(s), QStringList{QStringLiteral("凉菜")});
    QCOMPARE(s.value(QStringLiteral("select CATNAME from food_m_a where BH=10")).toString(),
             QStringLiteral("早餐,凉菜"));
    QVERIFY(s.run(QStringLiteral("delete from food_m_a")));
    QVERIFY(s.run(QStringLiteral("delete from food_e_cat")));
}

// run_ctl runs the command-line tool against the same home. A dish summary prints one JSON line
// with the same figures as dish 1 above and exits 0. A missing dish exits 1 and a missing argument
// exits 2.
void TstFoodLogic::yumbrelctl_dish_summary() {
    Sql s = m_db->sql();
    QVERIFY(test::exec_all(
        s, {QStringLiteral("insert into food_m_a (BH, CNAME) values (1,'米饭')"),
            QStringLiteral("insert into food_m_b (BH, FBH, FFN, W) values (1,'011201','大米',100)")}));
    auto run = [this](const QStringList& args) {
        const test::CtlRun r = test::run_ctl(m_home, args);
        return std::make_pair(r.exit_code, r.out);
    };
    const auto [code, out] = run({QStringLiteral("dish"), QStringLiteral("summary"), QStringLiteral("1")});
    QCOMPARE(code, 0);
    QCOMPARE(out,
             QStringLiteral("{\"weight\":100,\"energy\":346,\"protein\":7.4,\"protein_kcal\":29.6,"
                            "\"animal_protein\":0,\"animal_protein_kcal\":0,\"fat\":0.8,\"fat_kcal\":7.2,"
                            "\"carbohydrate\":77.9,\"carbohydrate_kcal\":311.6}\n"));
    QCOMPARE(run({QStringLiteral("dish"), QStringLiteral("summary"), QStringLiteral("99")}).first, 1);
    QCOMPARE(run({QStringLiteral("dish"), QStringLiteral("summary")}).first, 2);
    // foods classify: the classes and how many foods each has.
    const auto [classified, counts] = run({QStringLiteral("foods"), QStringLiteral("classify")});
    QCOMPARE(classified, 0);
    QVERIFY2(counts.contains(QStringLiteral("xiancat 1: 7\n")), qPrintable(counts));
    QVERIFY(s.run(QStringLiteral("delete from food_m_a")));
}

QTEST_GUILESS_MAIN(TstFoodLogic)
#include "tst_food_logic.moc"
