// The food windows on the shipped data of a new database: the kitchen's words and the ranking
// of search results in the picker, the food list and the priced foods; the marks of suspect and
// incomplete foods; the starter keywords and dishes, and a dish summary over a food that lacks
// a value.
#include "dish_library_window.h"
#include "dm.h"
#include "food_browser.h"
#include "food_choose_form.h"
#include "foodbase_window.h"
#include "keyword_chooser.h"
#include "priced_food_window.h"
#include "record_grid.h"
#include "reference_data.h"
#include "scripted_prompt.h"
#include "search_grid.h"
#include "test_database.h"

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// Chinese arrives through the input method: one committed text (QTest types ASCII only).
void type(QLineEdit* field, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

QStringList shown_ids(SearchGrid* g, int count) {
    QStringList out;
    for (int r = 0; r < qMin(count, g->row_count()); ++r)
        out << g->value(QStringLiteral("FOODID"), r).toString();
    return out;
}

} // namespace

class TstFoodSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_f.reset(); }

    void picker_finds_a_kitchens_words_data();
    void picker_finds_a_kitchens_words();
    void enter_picks_the_best_match();
    void flagged_foods_after_sound_ones();
    void food_list_marks_and_sources();
    void priced_foods_found_by_alias();
    void starter_keywords_and_dishes();

private:
    std::unique_ptr<SessionFixture> m_f;
    ScriptedPrompt m_prompt;
    std::unique_ptr<ScopedPrompt> m_scope;
};

// One database as the program delivers it, shared by the cases (they only read, or put back).
void TstFoodSearch::initTestCase() {
    m_f = std::make_unique<SessionFixture>(QStringLiteral("foodsearch"));
    QVERIFY(m_f->open_session());
    QString error;
    QVERIFY2(load_reference_data(m_f->db.db(), &error, true), qPrintable(error));
    m_scope = std::make_unique<ScopedPrompt>(&m_prompt);
}

// What a kitchen types, and the food the list puts first.
void TstFoodSearch::picker_finds_a_kitchens_words_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");
    QTest::newRow("大米: no food has that name; the alias gives rice") << "大米"
                                                                       << "012101";
    QTest::newRow("土豆: potatoes") << "土豆"
                                    << "021101";
    QTest::newRow("盐: salt, not 盐水鸭") << "盐"
                                          << "207901";
    QTest::newRow("西红柿") << "西红柿"
                            << "043119";
    QTest::newRow("酱油: the average soy sauce") << "酱油"
                                                 << "201901";
    QTest::newRow("exact name before names that start with it") << "小麦"
                                                                << "011101";
    QTest::newRow("spell code") << "CDJ"
                                << "042117";
    QTest::newRow("food number") << "2019"
                                 << "201901";
    QTest::newRow("a flagged food after the sound ones: 精盐 is incomplete") << "2079"
                                                                             << "207902";
}

void TstFoodSearch::picker_finds_a_kitchens_words() {
    QFETCH(QString, typed);
    QFETCH(QString, first);
    Tfood_choose_form p(m_f->dm, QString(), QString(), QStringLiteral("1"), 0);
    type(p.browser()->search_field(), typed);
    QCOMPARE(shown_ids(p.browser()->grid(), 1), QStringList{first});
    QCOMPARE(p.chosen_foodid(), first);
}

// Typing 鸡蛋 and pressing Enter returns an egg, not 龙须面（鸡蛋）, which is listed later.
void TstFoodSearch::enter_picks_the_best_match() {
    Tfood_choose_form p(m_f->dm, QString(), QString(), QStringLiteral("50"), 0);
    p.show();
    QLineEdit* search = p.browser()->search_field();
    type(search, QStringLiteral("鸡蛋"));
    const QStringList ids = shown_ids(p.browser()->grid(), 1000);
    QVERIFY(ids.indexOf(QStringLiteral("011315")) > ids.indexOf(QStringLiteral("111101")));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(p.result().has_value(), true);
    QCOMPARE(p.result()->foodid, QStringLiteral("111101"));
    QCOMPARE(p.result()->foodname, QStringLiteral("鸡蛋（代表值）"));
    QCOMPARE(p.result()->weight, QStringLiteral("50"));
}

// Within one kind of match the sound foods come first: 西瓜（代表值） is suspect.
void TstFoodSearch::flagged_foods_after_sound_ones() {
    Tfood_choose_form p(m_f->dm, QString(), QString(), QStringLiteral("1"), 0);
    type(p.browser()->search_field(), QStringLiteral("西瓜"));
    const QStringList ids = shown_ids(p.browser()->grid(), 1000);
    const qsizetype flagged = ids.indexOf(QStringLiteral("066201"));
    QVERIFY(flagged > 0);
    for (const QString& sound :
         {QStringLiteral("066202"), QStringLiteral("066203"), QStringLiteral("066204")})
        QVERIFY2(ids.indexOf(sound) >= 0 && ids.indexOf(sound) < flagged, qPrintable(sound));
    // A food that merely contains the word (小西瓜) comes after all foods whose names start with it.
    QVERIFY(ids.indexOf(QStringLiteral("066206")) > flagged);
}

// The name cell of a flagged food has a colour, an icon and a tip saying what is wrong; every
// name's tip says where its values come from.
void TstFoodSearch::food_list_marks_and_sources() {
    Tfoodbase w(m_f->dm);
    SearchGrid* g = w.browser()->grid();
    type(w.browser()->search_field(), QStringLiteral("精盐"));
    QCOMPARE(shown_ids(g, 1), QStringList{QStringLiteral("207901")});
    const int name = g->rows()->column(QStringLiteral("FOODNAME"));
    QModelIndex cell = g->model()->index(0, name);
    QVERIFY(!cell.data(Qt::DecorationRole).isNull());
    QVERIFY(cell.data(Qt::BackgroundRole).isValid());
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(),
             QStringLiteral("精盐\n来源：中国食物成分表2002/"
                            "2009版（营养所食物营养成分查询平台）\n数据不全：缺少蛋白质、脂肪"));
    // Missing values show empty, never 0.
    QCOMPARE(g->model()->index(0, g->rows()->column(QStringLiteral("PROTEIN"))).data().toString(), QString());

    w.browser()->search_field()->clear();
    QTest::keyClicks(w.browser()->search_field(), QStringLiteral("011101"));
    cell = g->model()->index(0, name);
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(),
             QStringLiteral("小麦\n来源：中国食物成分表标准版（第6版）\n数据存疑：镁 4 "
                            "mg（原书如此；各种小麦粉为 32–105 mg）"));
    w.browser()->search_field()->clear();
    QTest::keyClicks(w.browser()->search_field(), QStringLiteral("012101"));
    cell = g->model()->index(0, name);
    QVERIFY(cell.data(Qt::DecorationRole).isNull());
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(),
             QStringLiteral("粳米（标一）\n来源：中国食物成分表标准版（第6版）"));
}

void TstFoodSearch::priced_foods_found_by_alias() {
    Sql& s = m_f->s;
    QVERIFY(test::exec_all(
        s, {QStringLiteral("insert into supply_price (foodid, foodname, foodcat, price) values "
                           "('021101', '马铃薯[土豆、洋芋]', '蔬菜', 2), ('012101', "
                           "'粳米（标一）', '粮油', 3)")}));
    {
        Tfoodbase_cust w(m_f->dm, {});
        type(w.search_field(), QStringLiteral("土豆"));
        QCOMPARE(shown_ids(w.grid(), 5), QStringList{QStringLiteral("021101")});
        w.search_field()->clear();
        type(w.search_field(), QStringLiteral("大米"));
        QCOMPARE(shown_ids(w.grid(), 5), QStringList{QStringLiteral("012101")});
    }
    QVERIFY(test::exec_all(s, {QStringLiteral("delete from supply_price")}));
}

// A new database: the keyword chooser offers the kitchen's keywords with a hint how to add more;
// the dish library holds the starter dishes, and a dish with a food that lacks a value marks
// the figures that miss it.
void TstFoodSearch::starter_keywords_and_dishes() {
    {
        TEATCAT c(m_f->dm, QStringLiteral("午餐,主食"));
        QCOMPARE(c.boxes()[0]->text(), QStringLiteral("早餐"));
        QVERIFY(c.boxes()[1]->isChecked());
        QVERIFY(c.findChild<QLabel*>(QStringLiteral("hint"))->text().contains(QStringLiteral("右键")));
    }
    Sql& s = m_f->s;
    const QString bh = m_f->one(QStringLiteral("select BH from food_m_a where CNAME = '醋溜白菜'"));
    Tfood_one_mat w(m_f->dm, Tfood_one_mat::Mode::Management);
    QVERIFY(w.select_dish(bh.toInt()));
    QCOMPARE(w.summary_text(QStringLiteral("carbohydrate")).endsWith(QLatin1Char('*')), false);
    // White vinegar has no carbohydrate value.
    QVERIFY(test::exec_all(
        s, {QStringLiteral("update food_m_b set FBH = '202902', FFN = '白醋' where BH = %1 and "
                           "FBH = '202901'")
                .arg(bh)}));
    w.select_dish(1);
    QVERIFY(w.select_dish(bh.toInt()));
    auto* carbohydrate = w.findChild<QLabel*>(QStringLiteral("carbohydrate"));
    QVERIFY(carbohydrate->text().endsWith(QLatin1Char('*')));
    QCOMPARE(carbohydrate->toolTip(), QStringLiteral("1 种食材缺少此项数据"));
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("carbohydrate_kcal"))->text().endsWith(QLatin1Char('*')));
    QVERIFY(!w.findChild<QLabel*>(QStringLiteral("energy"))->text().endsWith(QLatin1Char('*')));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("energy"))->toolTip(), QString());
    QVERIFY(test::exec_all(
        s, {QStringLiteral("update food_m_b set FBH = '202901', FFN = '醋（均值）' where BH = %1 "
                           "and FBH = '202902'")
                .arg(bh)}));
}

QTEST_MAIN(TstFoodSearch)
#include "tst_food_search.moc"
