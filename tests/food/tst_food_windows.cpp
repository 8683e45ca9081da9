// The food windows offscreen: the food list's tree, columns, search and classification on
// closing; the food picker's rules; the priced foods and their editor; the dish library, the
// dish header editor and the keyword chooser.
#include "dish_header_dialog.h"
#include "dish_library.h"
#include "dish_library_window.h"
#include "dm.h"
#include "food_browser.h"
#include "food_choose_form.h"
#include "foodbase_window.h"
#include "keyword_chooser.h"
#include "press.h"
#include "priced_food_editor.h"
#include "priced_food_window.h"
#include "record_grid.h"
#include "scripted_prompt.h"
#include "search_grid.h"
#include "test_database.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// Each test case builds its own Fixture on a database named "foodwin", so no case sees another's
// rows. Members are constructed in declaration order and destroyed in reverse, so `prompt` must
// stay declared before `scope`, which is built from its address.
struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("foodwin")) {}
    ScriptedPrompt prompt;
    ScopedPrompt scope{&prompt};

    // Returns false without seeding when the session fails to open. The city and school name set
    // here come back later as the priced food's area and the new dish's maker. The seed gives two
    // statistics categories, two big categories, five foods and three supply categories. One
    // priced food sits under "肉类,禽类", one under "粮食", and "水产" has none. 黄豆 starts with xiancat 0
    // so that closing the food list has something to classify.
    bool open() {
        if (!open_session())
            return false;
        dm.city = QStringLiteral("杭州市");
        dm.school_name = QStringLiteral("阳光幼儿园");
        return test::exec_all(
            s,
            {QStringLiteral("insert into food_normal_cat (id, catname) values (1,'谷类'),(10,'畜肉类')"),
             QStringLiteral(
                 "insert into food_cat_big (catid, catname) values (1,'谷类及其制品'),(8,'畜肉类')"),
             QStringLiteral(
                 "insert into food_cat_detial (sid, cid, cname, bid) values (1,1,'稻米',1),(8,1,'猪',3)"),
             QStringLiteral(
                 "insert into food_nutr (FOODID, FOODNAME, SPELL, CAT, mincat, BIGCAT, ENERGY, PROTEIN,"
                 " FAT, CARBOHYDRA, xiancat) values"
                 " ('011201','大米','DM','01',1,1,346,7.4,0.8,77.9,3),"
                 " ('011202','籼米','XM','01',1,1,346,7.4,0.8,77.9,3),"
                 " ('031301','黄豆','HD','05',3,2,390,35,16,34,0),"
                 " ('081101','猪肉','ZR','10',8,3,395,13.2,37,2.4,1),"
                 " ('081111','猪肉(瘦)','ZRS','10',8,3,143,20.3,6.2,1.5,1)"),
             QStringLiteral("insert into supply_cat (id, foodcat) values (1,'肉类'),(2,'粮食'),(3,'水产')"),
             QStringLiteral("insert into supply_price (foodid, foodname, foodcat, price, baseweight) values"
                            " ('081111','猪肉(瘦)','肉类,禽类',6,500), ('011202','籼米','粮食',3,500)")});
    }
};

// Collects FOODID for rows 0 to row_count()-1 in grid order; the comparisons below therefore also
// check the order of the rows.
QStringList grid_ids(SearchGrid* g) {
    QStringList out;
    for (int r = 0; r < g->row_count(); ++r)
        out << g->value(QStringLiteral("FOODID"), r).toString();
    return out;
}

} // namespace

// Every slot opens a fresh Fixture, so the order in which QtTest runs the slots does not matter.
class TstFoodWindows : public QObject {
    Q_OBJECT
private slots:
    void food_list_window();
    void picker_weight_and_choice_data();
    void picker_weight_and_choice();
    void picker_lists_and_search();
    void priced_food_editor();
    void priced_food_list();
    void dish_library();
    void dish_header_editor();
    void keyword_chooser();
};

void TstFoodWindows::food_list_window() {
    Fixture f;
    QVERIFY(f.open());
    // Allocated on the heap because WA_DeleteOnClose makes Qt delete the window once close()
    // succeeds at the end; a stack object would then be deleted twice.
    auto* w = new Tfoodbase(f.dm);
    w->setAttribute(Qt::WA_DeleteOnClose);
    FoodBrowser* b = w->browser();
    SearchGrid* g = b->grid();
    // The fetched rows and the search over them keep the model contract through every reload
    // and keystroke below (the testers fail the test on a broken signal or index).
    QAbstractItemModelTester source_check(g->rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester search_check(g->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Opens on the first big category of the national standard.
    QCOMPARE(b->tree()->currentItem()->text(0), QStringLiteral("谷类及其制品"));
    // Big category 1 holds the two foods with BIGCAT 1, both rices; 黄豆 and the pork rows carry
    // BIGCAT 2 and 3.
    QCOMPARE(grid_ids(g), (QStringList{"011201", "011202"}));

    // Every column from FOODID to SPELL in order with its caption; A_VIT_E is fetched but not shown.
    QStringList captions;
    QHeaderView* h = g->horizontalHeader();
    // Walks visual positions and maps each to its logical column, so captions come in the order
    // the header shows them, with hidden columns skipped.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!g->isColumnHidden(logical))
            captions << g->model()->headerData(logical, Qt::Horizontal).toString();
    }
    QCOMPARE(captions.size(), 35);
    QCOMPARE(captions.first(), QStringLiteral("编号"));
    QCOMPARE(captions[19], QStringLiteral("维生素E(mg)"));
    QCOMPARE(captions[20], QStringLiteral("钙(mg)"));
    QCOMPARE(captions.last(), QStringLiteral("拼音码"));
    QVERIFY(g->isColumnHidden(g->rows()->column(QStringLiteral("A_VIT_E"))));
    // Decimal amounts read as people write them.
    QCOMPARE(g->model()->index(0, g->rows()->column(QStringLiteral("ENERGY"))).data().toString(),
             QStringLiteral("346"));

    // The search lists all foods and filters them.
    QCOMPARE(b->search_field()->placeholderText(), QStringLiteral("可输入编码或者名称或者拼音均可"));
    // "zr" matches the spell codes ZR and ZRS. Searching moves the browser to the statistics root,
    // so the filter runs over all foods, not only the current category.
    QTest::keyClicks(b->search_field(), QStringLiteral("zr"));
    QCOMPARE(g->model()->rowCount(), 2);
    QCOMPARE(b->current_node()->kind, FoodNode::Kind::StatisticsRoot);
    QCOMPARE(grid_ids(g), (QStringList{"081101", "081111"}));
    b->search_field()->clear();
    // Clearing the search leaves all five foods listed, not the two of the category the window
    // opened on.
    QCOMPARE(g->row_count(), 5);

    // Closing classifies: 黄豆 (class 2, category 05) becomes a bean food.
    QVERIFY(w->close());
    QCOMPARE(f.one(QStringLiteral("select xiancat from food_nutr where FOODID='031301'")),
             QStringLiteral("2"));
}

// unit_mode picks the weight caption (0 grams, 1 kilograms, 2 jin); 100 hides the weight field. An
// empty message means no prompt is expected, and an empty returned means the picker must give no
// result.
void TstFoodWindows::picker_weight_and_choice_data() {
    QTest::addColumn<int>("unit_mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("returned");
    QTest::newRow("grams, weight 0 accepted") << 0 << "0" << true << QString() << "0";
    QTest::newRow("kilograms, decimal") << 1 << "0.5" << true << QString() << "0.5";
    QTest::newRow("not a number") << 2 << "1.2.3" << true << QStringLiteral("食材重量错误!") << QString();
    QTest::newRow("empty weight") << 0 << "" << true << QStringLiteral("食材重量错误!") << QString();
    QTest::newRow("no food chosen") << 0 << "5" << false << QStringLiteral("请选择一种食材!") << QString();
    QTest::newRow("no weight asked") << 100 << "" << true << QString() << "1";
}

void TstFoodWindows::picker_weight_and_choice() {
    QFETCH(int, unit_mode);
    QFETCH(QString, typed);
    QFETCH(bool, choose);
    QFETCH(QString, message);
    QFETCH(QString, returned);
    Fixture f;
    QVERIFY(f.open());
    Tfood_choose_form p(f.dm, QString(), QString(), QStringLiteral("1"), unit_mode);
    // Indexed by unit_mode, so it is only read in the modes 0 to 2; mode 100 takes the other
    // branch.
    const char* labels[] = {"重量(克)", "重量(公斤)", "重量(斤)"};
    if (unit_mode == 100) {
        QVERIFY(p.weight_field()->isHidden());
    } else {
        QCOMPARE(p.weight_label()->text(), QString::fromUtf8(labels[unit_mode]));
        // The weight field is an editable combo box, so the typed weight goes in as edit text; in
        // mode 100 `typed` is never used.
        p.weight_field()->setEditText(typed);
    }
    // Opens on the first statistics category, nothing chosen yet.
    QCOMPARE(p.browser()->tree()->currentItem()->text(0), QStringLiteral("谷类"));
    QVERIFY(p.chosen_foodid().isEmpty());
    SearchGrid* g = p.browser()->grid();
    if (choose) {
        // In 谷类, row 0 is 大米 and row 1 is 籼米 (011202). visualRect gives viewport coordinates,
        // which is why the click is sent to the viewport.
        const QRect cell = g->visualRect(g->model()->index(1, g->rows()->column(QStringLiteral("FOODNAME"))));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(p.chosen_label()->text(), QStringLiteral("当前食材：籼米"));
    }
    // The expected message is queued before pressing OK, since the prompt is raised during the
    // press.
    if (!message.isEmpty())
        f.prompt.expect_message(message);
    QVERIFY(test::press(&p, QStringLiteral("ok")));
    // The report text becomes the failure message when the scripted prompts were not met as
    // expected.
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    // Accepted cases always return 籼米, because that is the row clicked; in mode 100 the weight
    // comes back as "1" although nothing was typed.
    if (returned.isEmpty()) {
        QVERIFY(!p.result());
    } else {
        QVERIFY(p.result());
        QCOMPARE(p.result()->foodid, QStringLiteral("011202"));
        QCOMPARE(p.result()->foodname, QStringLiteral("籼米"));
        QCOMPARE(p.result()->weight, returned);
    }
}

void TstFoodWindows::picker_lists_and_search() {
    Fixture f;
    QVERIFY(f.open());
    {
        // A given food: all foods listed, positioned on it, and it is the chosen one.
        Tfood_choose_form p(f.dm, QStringLiteral("081101"), QStringLiteral("猪肉"), QStringLiteral("50"), 0);
        SearchGrid* g = p.browser()->grid();
        // Opening on a given food lists all five foods rather than one category, so the grid can
        // be positioned on 081101.
        QCOMPARE(g->row_count(), 5);
        QCOMPARE(g->value(QStringLiteral("FOODID")).toString(), QStringLiteral("081101"));
        QCOMPARE(p.chosen_label()->text(), QStringLiteral("当前食材：猪肉"));
        QCOMPARE(p.weight_field()->currentText(), QStringLiteral("50"));
        // Priced foods have their number cell in light green, others none.
        const int id = g->rows()->column(QStringLiteral("FOODID"));
        // Row 1 must be priced and row 2 not; of the seeded foods only 011202 and 081111 have a
        // supply_price row.
        QCOMPARE(g->model()->index(1, id).data(Qt::BackgroundRole).value<QColor>(), QColor(0xCC, 0xFF, 0xCC));
        QVERIFY(!g->model()->index(2, id).data(Qt::BackgroundRole).isValid());
        // The search is not trimmed; its first match becomes the chosen food.
        QTest::keyClicks(p.browser()->search_field(), QStringLiteral("zr"));
        QCOMPARE(p.chosen_foodid(), QStringLiteral("081101"));
        p.browser()->search_field()->setText(QStringLiteral("zrs"));
        QCOMPARE(p.chosen_foodid(), QStringLiteral("081111"));
        // A leading space matches nothing because the text is not trimmed, and an empty list also
        // clears the chosen food.
        p.browser()->search_field()->setText(QStringLiteral(" zrs"));
        QCOMPARE(g->row_count(), 0);
        QVERIFY(p.chosen_foodid().isEmpty());
    }
    {
        // Weight 0: the first food of every list that opens is the chosen one.
        Tfood_choose_form p(f.dm, QString(), QStringLiteral("旧"), QStringLiteral("0"), 0);
        // With weight "0" and no food id, the first food of the opening list (大米) is chosen at
        // once; the name "旧" passed in is not shown.
        QCOMPARE(p.chosen_label()->text(), QStringLiteral("当前食材：大米"));
        // Child 1 of the root is 畜肉类 (statistics id 10), whose first food is 081101, so switching
        // lists chooses again.
        p.browser()->tree()->setCurrentItem(p.browser()->tree()->topLevelItem(0)->child(1));
        QCOMPARE(p.chosen_foodid(), QStringLiteral("081101"));
    }
}

void TstFoodWindows::priced_food_editor() {
    Fixture f;
    QVERIFY(f.open());
    {
        // A new entry (no food id) takes the passed category and a base weight of 500. The first
        // save lacks an id, so it only prompts.
        Tfood_base_cust_form e(f.dm, std::nullopt, QStringLiteral("粮食"));
        QCOMPARE(e.category_field()->currentText(), QStringLiteral("粮食"));
        QCOMPARE(e.field(QStringLiteral("baseweight"))->text(), QStringLiteral("500"));
        f.prompt.expect_message(QStringLiteral("编号必须输入"));
        e.save();
        // Replacing pick_food avoids opening a real picker; 081111 already has a price, so the
        // next save must report a duplicate.
        e.pick_food = [] {
            return FoodChoice{QStringLiteral("081111"), QStringLiteral("猪肉(瘦)"), QStringLiteral("1")};
        };
        e.choose_food();
        f.prompt.expect_message(QStringLiteral("新增商品编号重复 ，请修改！"));
        e.save();
        e.pick_food = [] {
            return FoodChoice{QStringLiteral("011201"), QStringLiteral("大米"), QStringLiteral("1")};
        };
        e.choose_food();
        e.field(QStringLiteral("cu_price"))->setText(QStringLiteral("4.5"));
        // 011201 has no price yet, so this save goes through and the dialog ends Accepted.
        e.save();
        QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
        QCOMPARE(e.result(), int(QDialog::Accepted));
    }
    // Area comes from dm.city, price stays 0 because only cu_price was set, and the column type
    // renders four decimals.
    QCOMPARE(
        f.one(QStringLiteral("select concat_ws('|', foodname, foodcat, area, price, cu_price, up_load_flag)"
                             " from supply_price where foodid='011201'")),
        QStringLiteral("大米|粮食|杭州市|0.0000|4.5000|1"));
    {
        // A change shows the row, number and name locked, no picker; the key filter refuses letters.
        Tfood_base_cust_form e(f.dm, QStringLiteral("081111"), QStringLiteral("粮食"));
        // When changing a row, the stored category "肉类,禽类" wins over the "粮食" passed in.
        QCOMPARE(e.category_field()->currentText(), QStringLiteral("肉类,禽类"));
        QCOMPARE(e.field(QStringLiteral("price"))->text(), QStringLiteral("6"));
        QVERIFY(e.field(QStringLiteral("foodid"))->isReadOnly());
        QVERIFY(e.findChild<QPushButton*>(QStringLiteral("pick_food"))->isHidden());
        QLineEdit* cu = e.field(QStringLiteral("cu_price"));
        cu->clear();
        // The filter drops the letter and the second dot: 1, a refused, 2, ., 5, . refused, 0
        // gives "12.50".
        QTest::keyClicks(cu, QStringLiteral("1a2.5.0"));
        QCOMPARE(cu->text(), QStringLiteral("12.50"));
    }
}

void TstFoodWindows::priced_food_list() {
    Fixture f;
    QVERIFY(f.open());
    int synchronisations = 0;
    {
        Tfoodbase_cust w(f.dm, [&] { ++synchronisations; });
        // The first category: every row whose foodcat contains its name.
        QCOMPARE(w.category(), QStringLiteral("肉类"));
        QCOMPARE(grid_ids(w.grid()), QStringList{QStringLiteral("081111")});
        // Searching jumps the tree to the root 日常分类 and matches across categories; of the two
        // priced foods only 籼米 contains "米".
        w.search_field()->setText(QStringLiteral("米"));
        QCOMPARE(w.tree()->currentItem()->text(0), QStringLiteral("日常分类"));
        QCOMPARE(grid_ids(w.grid()), QStringList{QStringLiteral("011202")});
        w.search_field()->clear();

        // Deleting asks; Cancel keeps the row.
        w.grid()->locate(QStringLiteral("foodid"), QStringLiteral("081111"));
        // `false` answers Cancel, so both priced rows remain.
        f.prompt.expect_ok_cancel(QStringLiteral(" 确认删除  编号：[081111] 食材名称：猪肉(瘦)"), false);
        QVERIFY(test::press(&w, QStringLiteral("delete")));
        QCOMPARE(w.grid()->row_count(), 2);

        // An empty category has nothing to change or delete.
        w.tree()->setCurrentItem(w.tree()->topLevelItem(0)->child(2));
        f.prompt.expect_message(QStringLiteral("请先选择一个记录"));
        QVERIFY(test::press(&w, QStringLiteral("modify")));
        f.prompt.expect_message(QStringLiteral("选择一个删除的记录"));
        QVERIFY(test::press(&w, QStringLiteral("delete")));

        // New rows go to the category last chosen.
        QString category;
        // Stands in for the editor. For an add (no foodid) it returns a saved id, which counts as
        // a save; for a change it returns nothing.
        w.open_editor = [&](std::optional<QString> foodid) -> std::optional<QString> {
            category = w.category();
            return foodid ? std::nullopt : std::optional<QString>(QStringLiteral("011202"));
        };
        QVERIFY(test::press(&w, QStringLiteral("add")));
        QCOMPARE(category, QStringLiteral("水产"));
        // Closing after the add's save runs the synchronisation callback once.
        w.close();
        QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    }
    QCOMPARE(synchronisations, 1);
    {
        // Closing without a save starts nothing.
        Tfoodbase_cust w(f.dm, [&] { ++synchronisations; });
        w.close();
    }
    QCOMPARE(synchronisations, 1);
}

void TstFoodWindows::dish_library() {
    Fixture f;
    QVERIFY(f.open());
    // Dish 1 (米饭) has 100 g of 大米 and two keywords; dish 2 (猪肉饭) has only 午餐 and no ingredients.
    QVERIFY(test::exec_all(
        f.s,
        {QStringLiteral("insert into food_m_a (BH, CNAME, CATNAME, PYM) values (1,'米饭','早餐,凉菜','MF'),"
                        "(2,'猪肉饭','午餐','ZRF')"),
         QStringLiteral("insert into food_m_b (BH, FBH, FFN, W) values (1,'011201','大米',100)")}));
    {
        // Selection mode hides every editing button and shows OK; Management mode below does the
        // reverse for OK.
        Tfood_one_mat w(f.dm, Tfood_one_mat::Mode::Selection);
        for (const char* hidden : {"add_dish", "modify_dish", "delete_dish", "add_ingredient",
                                   "modify_ingredient", "delete_ingredient"})
            QVERIFY(w.findChild<QPushButton*>(QLatin1String(hidden))->isHidden());
        QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("ok"))->isHidden());
        // The keyword filter with a full-width semicolon.
        w.keyword_field()->setText(QStringLiteral("早餐；凉菜"));
        QCOMPARE(w.dish_grid()->row_count(), 1);
        // "zz" matches no spell code, so OK has no row and must prompt and leave no result.
        w.search_field()->setText(QStringLiteral("zz"));
        QCOMPARE(w.dish_grid()->row_count(), 0);
        f.prompt.expect_message(QStringLiteral("请选择一条记录"));
        QVERIFY(test::press(&w, QStringLiteral("ok")));
        QVERIFY(!w.result());
        w.keyword_field()->clear();
        // With the keyword filter cleared, "zr" matches ZRF, so OK returns dish 2.
        w.search_field()->setText(QStringLiteral("zr"));
        QVERIFY(test::press(&w, QStringLiteral("ok")));
        QCOMPARE(w.result()->bh, 2);
        QCOMPARE(w.result()->name, QStringLiteral("猪肉饭"));
    }
    Tfood_one_mat w(f.dm, Tfood_one_mat::Mode::Management);
    QVERIFY(w.findChild<QPushButton*>(QStringLiteral("ok"))->isHidden());
    QVERIFY(w.select_dish(1));
    QCOMPARE(w.current_label()->text(), QStringLiteral("米饭"));
    // 100 g of rice at 346 kcal per 100 g gives 346kCal; 77.9 g of carbohydrate × 4 gives
    // 311.6kCal.
    QCOMPARE(w.summary_text(QStringLiteral("energy")), QStringLiteral("346kCal"));
    QCOMPARE(w.summary_text(QStringLiteral("carbohydrate_kcal")), QStringLiteral("311.6kCal"));

    // An ingredient from the picker (no food, weight 1 g), then its removal.
    QStringList asked;
    // Records what the picker is asked with. An add passes an empty id and name with weight 1,
    // hence "||1"; the returned 50 g of pork brings the total to 150g.
    w.pick_food = [&](const QString& id, const QString& name, const QString& weight) {
        asked << id + QLatin1Char('|') + name + QLatin1Char('|') + weight;
        return FoodChoice{QStringLiteral("081101"), QStringLiteral("猪肉"), QStringLiteral("50")};
    };
    QVERIFY(test::press(&w, QStringLiteral("add_ingredient")));
    QCOMPARE(w.ingredient_grid()->row_count(), 2);
    QCOMPARE(w.summary_text(QStringLiteral("weight")), QStringLiteral("150g"));
    // The same food again is refused with a word of advice, never with the database's error.
    f.prompt.expect_message(duplicate_food_message(QStringLiteral("猪肉"), QStringLiteral("修改")));
    QVERIFY(test::press(&w, QStringLiteral("add_ingredient")));
    QCOMPARE(w.ingredient_grid()->row_count(), 2);
    // Drops the arguments of the refused add, so `asked` holds only the first add and the modify.
    asked.removeLast();
    // 50 g of pork: 6.6 g of animal protein, 26.4 kcal.
    QCOMPARE(w.summary_text(QStringLiteral("animal_protein_kcal")), QStringLiteral("26.4kCal"));
    // Row 0 is 大米, so the picker is asked with "011201|大米|100" and its answer replaces that row
    // with 80 g of 籼米.
    w.ingredient_grid()->select_row(0);
    w.pick_food = [&](const QString& id, const QString& name, const QString& weight) {
        asked << id + QLatin1Char('|') + name + QLatin1Char('|') + weight;
        return FoodChoice{QStringLiteral("011202"), QStringLiteral("籼米"), QStringLiteral("80")};
    };
    QVERIFY(test::press(&w, QStringLiteral("modify_ingredient")));
    QCOMPARE(asked, (QStringList{"||1", "011201|大米|100"}));
    QCOMPARE(
        f.one(QStringLiteral("select group_concat(concat(FBH,':',W) order by FBH) from food_m_b where BH=1")),
        QStringLiteral("011202:80.0000,081101:50.0000"));
    // After the change, row 0 is 籼米; `true` confirms the deletion, leaving 50 g of pork.
    w.ingredient_grid()->select_row(0);
    f.prompt.expect_ok_cancel(QStringLiteral("确认删除 [籼米]"), true);
    QVERIFY(test::press(&w, QStringLiteral("delete_ingredient")));
    QCOMPARE(w.summary_text(QStringLiteral("weight")), QStringLiteral("50g"));

    // Deleting the dish also removes its remaining ingredient, so food_m_b ends up empty and only
    // 猪肉饭 is left in the grid.
    f.prompt.expect_ok_cancel(QStringLiteral("确认删除 [米饭]"), true);
    QVERIFY(test::press(&w, QStringLiteral("delete_dish")));
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_m_b")), QStringLiteral("0"));
    QCOMPARE(w.dish_grid()->row_count(), 1);
    QCOMPARE(f.prompt.titles().last(), QStringLiteral("确认删除当前的记录"));
}

// Dish 7 already uses the name 米饭, so the duplicate checks below have something to hit.
void TstFoodWindows::dish_header_editor() {
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.s.run(
        QStringLiteral("insert into food_m_a (BH, CNAME, CATNAME, PYM) values (7,'米饭','早餐','MF')")));
    {
        Tfood_m_forma e(f.dm, std::nullopt);
        f.prompt.expect_message(QStringLiteral("食物名称  不能为空白"));
        e.save();
        // 16 Chinese characters are 32 GBK bytes.
        e.name_field()->setText(QStringLiteral("一二三四五六七八九十一二三四五六"));
        f.prompt.expect_message(QStringLiteral("食物名称  输入超过最大长度:30"));
        e.save();
        e.name_field()->setText(QStringLiteral("米饭"));
        f.prompt.expect_message(QStringLiteral("新增食物名称不能和原来的重复!"));
        e.save();
        // insert() appends at the cursor, giving 米饭2号; the spell code follows the name, MF plus 2
        // and H.
        e.name_field()->insert(QStringLiteral("2号"));
        QCOMPARE(e.spell_field()->text(), QStringLiteral("MF2H"));
        // Stands in for the keyword chooser by appending ",午餐" to the current keyword text.
        e.choose_keywords = [](const QString& text) {
            return std::optional<QString>(text + QStringLiteral(",午餐"));
        };
        e.keyword_field()->setPlainText(QStringLiteral("早餐"));
        QVERIFY(test::press(&e, QStringLiteral("pick_keywords")));
        e.save();
        QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
        // The new dish takes the next number after the existing BH 7.
        QCOMPARE(e.saved_bh(), 8);
    }
    QCOMPARE(
        f.one(QStringLiteral("select concat_ws('|',CNAME,CATNAME,PYM,catid,maker) from food_m_a where BH=8")),
        QStringLiteral("米饭2号|早餐,午餐|MF2H|50050|阳光幼儿园"));
    {
        // Renaming onto another dish is refused; keeping its own name is allowed.
        Tfood_m_forma e(f.dm, 8);
        QCOMPARE(e.name_field()->text(), QStringLiteral("米饭2号"));
        // Changing dish 8 onto 米饭, the name of dish 7, is refused with the modify-specific
        // message; saving under its own name passes.
        e.name_field()->setText(QStringLiteral("米饭"));
        f.prompt.expect_message(QStringLiteral("修改后食物名称不能和原来的重复!"));
        e.save();
        e.name_field()->setText(QStringLiteral("米饭2号"));
        e.save();
        QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
        QCOMPARE(e.saved_bh(), 8);
    }
}

void TstFoodWindows::keyword_chooser() {
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.s.run(
        QStringLiteral("insert into food_e_cat (id, cname) values (1,'早餐'),(2,'凉菜'),(3,'粥类')")));
    // The chooser holds a fixed pool of 48 boxes and shows only those with a keyword. The incoming
    // text uses a full-width semicolon, and the ticks follow it while the order follows the table.
    TEATCAT c(f.dm, QStringLiteral("凉菜；早餐"));
    QCOMPARE(c.boxes().size(), 48);
    auto shown = [&c] {
        QStringList out;
        for (QCheckBox* b : c.boxes())
            if (!b->isHidden())
                out << b->text() + (b->isChecked() ? QStringLiteral("+") : QString());
        return out;
    };
    QCOMPARE(shown(), (QStringList{"早餐+", "凉菜+", "粥类"}));
    // Deleting asks, then shows the list again with the incoming text ticked.
    c.boxes()[2]->setChecked(true);
    f.prompt.expect_ok_cancel(QStringLiteral("确定去掉当前餐品[早餐]分类吗?"), true);
    c.delete_keyword(0);
    QCOMPARE(f.prompt.titles().last(), QStringLiteral("提示 现有的食物的 关键词不会影响 "));
    QCOMPARE(shown(), (QStringList{"凉菜+", "粥类"}));
    f.prompt.expect_input(QStringLiteral("请输入一个餐品分类的关键词，不要与现有的重复"),
                          QStringLiteral("午餐"));
    // The answer 午餐 is added after the existing keywords and starts unticked.
    c.add_keyword();
    QCOMPARE(shown(), (QStringList{"凉菜+", "粥类", "午餐"}));
    // After the rebuild, box 2 is the newly added 午餐.
    c.boxes()[2]->setChecked(true);
    QVERIFY(test::press(&c, QStringLiteral("ok")));
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    // The result joins the ticked keywords with an ASCII comma, in list order.
    QCOMPARE(*c.result(), QStringLiteral("凉菜,午餐"));
    // The new keyword takes id 4, one above the highest id seeded, even though id 1 was deleted.
    QCOMPARE(f.one(QStringLiteral("select max(id) from food_e_cat")), QStringLiteral("4"));
}

QTEST_MAIN(TstFoodWindows)
#include "tst_food_windows.moc"
