// The sharing windows driven as a user drives them, against the service double: menu upload
// (finished menus, prepare, publish with the tag completion, the published list), dish upload
// (upload and platform delete with their failures), the recommended-dish library, and all three
// without a configured service.
#include "clock.h"
#include "dish_pick_list.h"
#include "dish_upload_window.h"
#include "dm.h"
#include "menu_upload_window.h"
#include "platform_dishes.h"
#include "press.h"
#include "recommended_dish_window.h"
#include "record_grid.h"
#include "scripted_prompt.h"
#include "service_client.h"
#include "service_double.h"
#include "test_database.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace yb;
using Failure = ServiceDouble::Failure;

namespace {

// Test fixture: a database session plus a scripted prompt, a started service double, and the
// SharingServices bundle each window receives. scope is given prompt's address and is declared
// after it, so it is destroyed before the prompt it points to.
struct Fixture : test::SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("sharewin")) {}
    ScriptedPrompt prompt;
    ScopedPrompt scope{&prompt};
    ServiceDouble service;
    SharingServices services;

    // Returns false if the session cannot open or the double cannot start. It then seeds two
    // foods, one DRIS row and two menus. Menu sid 7 is finished ('是') and sid 8 is not. It also
    // seeds one dish category, three dishes, and one ingredient row, for dish 1 only.
    bool open(bool with_service = true) {
        if (!open_session() || !service.start())
            return false;
        // With with_service false the client gets an empty base URL; without_service relies on
        // this to leave the windows with no reachable service.
        services.service = std::make_shared<ServiceClient>(with_service ? service.base_url() : QString(),
                                                           service.token_offset());
        dm.unit_id = QStringLiteral("U100");
        dm.school_name = QStringLiteral("阳光幼儿园");
        // open succeeds only if every seeding statement does, so a failed insert fails
        // QVERIFY(f.open()).
        return test::exec_all(
            s,
            {QStringLiteral("insert into food_nutr (FOODID, FOODNAME) values ('043119','番茄[西红柿]'),"
                            "('111101','鸡蛋（代表值）')"),
             QStringLiteral(
                 "insert into dris_v2 (called, AGE, ENGK, st_year) values ('4岁', 4.0, 1250, 2013)"),
             QStringLiteral("insert into food_cookbook_main (sid, name, DRIS, sdate, isok, foodkind) values "
                            "(7, '春季-小班食谱', '4岁', '2025-03-10', '是', '三餐[早午晚]一点[早]'),"
                            "(8, '未完成', '4岁', '2025-03-17', '否', '三餐[早午晚]')"),
             QStringLiteral("insert into food_cookbook_dris (sid, ENGK) values (7, 1180)"),
             QStringLiteral("insert into food_e_cat (id, cname) values (1,'家常')"),
             QStringLiteral("insert into food_m_a (BH,CNAME,PYM,CATNAME) values (1,'番茄炒蛋','FQCD','家常'),"
                            "(2,'白开水','BKS',''),(3,'米饭','MF','主食')"),
             QStringLiteral("insert into food_m_b (BH,FBH,FFN,W) values (1,'043119','番茄',100)")});
    }
};

// Linear scan of the rows the list currently shows, matched by bh; returns -1 when absent, which
// the platform test checks after a delete.
int row_of(const DishPickList* list, int bh) {
    for (int r = 0; r < list->row_count(); ++r)
        if (list->bh(r) == bh)
            return r;
    // Also reached when a keyword filter hides the row, not only when the dish is gone.
    return -1;
}

} // namespace

class TstSharingWindows : public QObject {
    Q_OBJECT
private slots:
    void menu_upload();
    void menu_upload_template_failures();
    void dish_upload();
    void recommended_dishes();
    void without_service();
};

// Walks the menu window through loading, querying, viewing, preparing, tagging, publishing,
// choosing a file and deleting templates, in that order, because each step uses the window state
// the previous one left.
void TstSharingWindows::menu_upload() {
    Fixture f;
    QVERIFY(f.open());
    MenuUploadWindow w(f.dm, f.services);
    w.show();
    // The published list loads when the window shows.
    QCOMPARE(w.template_grid()->rowCount(), 3);
    QCOMPARE(w.template_grid()->item(0, 5)->text(), QStringLiteral("2025-03-10"));
    // The real clock: menu files carry the time they were written, and a fixed clock far from the
    // system's makes libzip's password check byte disagree with the stored time.
    QCOMPARE(w.from_field()->date(), yb::clock().today().addDays(-365));
    QCOMPARE(w.to_field()->date(), yb::clock().today().addDays(180));
    // Both seeded menus, dated 2025-03-10 and 2025-03-17, fall inside the range, yet one row
    // appears: sid 8 is dropped because its isok is '否'.
    w.from_field()->setDate(QDate(2025, 1, 1));
    QVERIFY(test::press(&w, QStringLiteral("query")));
    QCOMPARE(w.menu_grid()->row_count(), 1); // only the finished menu
    QString printed;
    // The report hook records file and parameters joined together. A second window, built after
    // the hook is set, is queried and viewed.
    f.services.print_report = [&](const QString& file, const QString& params) { printed = file + params; };
    MenuUploadWindow printing(f.dm, f.services);
    printing.from_field()->setDate(QDate(2025, 1, 1));
    QVERIFY(test::press(&printing, QStringLiteral("query")));
    QVERIFY(test::press(&printing, QStringLiteral("view")));
    // The parameters carry the menu's sid 7 and its date, each followed by '~~'.
    QCOMPARE(printed, QStringLiteral("食谱制作.fw6food_paper_id=7~~sdate=2025-03-10~~"));
    printing.close();

    // An empty range: nothing to prepare.
    w.to_field()->setDate(QDate(2025, 1, 1));
    QVERIFY(test::press(&w, QStringLiteral("query")));
    QCOMPARE(w.menu_grid()->row_count(), 0);
    f.prompt.expect_message(QStringLiteral("没有选择食谱"));
    QVERIFY(test::press(&w, QStringLiteral("prepare")));
    w.to_field()->setDate(QDate(2025, 12, 31));
    QVERIFY(test::press(&w, QStringLiteral("query")));

    // Prepare fills the second tab from menu 7. The file is named after the sid, '7.cu'. Age 4
    // comes from the DRIS label '4岁'. The energy, 1250, and the standard, 2013, come from dris_v2,
    // not from the 1180 in food_cookbook_dris.
    QVERIFY(test::press(&w, QStringLiteral("prepare")));
    QCOMPARE(w.tabs()->currentIndex(), 1);
    const QString file = w.field(QStringLiteral("file"))->text();
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("7.cu"));
    QCOMPARE(w.field(QStringLiteral("name"))->text(), QStringLiteral("春季-小班食谱"));
    QCOMPARE(w.field(QStringLiteral("meal_type"))->text(), QStringLiteral("三餐[早午晚]一点[早]"));
    QCOMPARE(w.field(QStringLiteral("age"))->text(), QStringLiteral("4"));
    QCOMPARE(w.field(QStringLiteral("engk"))->text(), QStringLiteral("1250"));
    QCOMPARE(w.field(QStringLiteral("standard"))->text(), QStringLiteral("2013"));
    // The tags join a word built from the menu name, the meal type with its bracketed parts
    // removed ('三餐[早午晚]一点[早]' becomes '三餐一点'), and the standard year.
    QCOMPARE(w.field(QStringLiteral("tags"))->text(), QStringLiteral("春季小班 三餐一点 2013"));

    // Choosing a season moves the tags along; a typed price level joins them.
    w.applicability_box()->setCurrentText(QStringLiteral("春季"));
    // The name's first word stays (it is never taken out); the season is no longer part of it.
    QCOMPARE(w.field(QStringLiteral("tags"))->text(), QStringLiteral("春季小班 三餐一点 2013 小班 春季"));
    // setText does not emit editingFinished, so the signal is emitted by hand to make the window
    // append the level '中档' to the tags.
    w.field(QStringLiteral("tags"))->setText(QStringLiteral("小班 三餐一点 春季 2013"));
    w.field(QStringLiteral("level"))->setText(QStringLiteral("中档"));
    emit w.field(QStringLiteral("level"))->editingFinished();
    QCOMPARE(w.field(QStringLiteral("tags"))->text(), QStringLiteral("小班 三餐一点 春季 2013 中档"));

    // The tags are captured before publishing because a successful publish empties the tags field.
    const QString tags = w.field(QStringLiteral("tags"))->text();
    f.prompt.expect_message(QStringLiteral("食谱上传成功"));
    QVERIFY(test::press(&w, QStringLiteral("publish")));
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    // Exactly one upload request is recorded. Its memo is the tags text as typed, its category the
    // chosen season, and its level the typed level.
    const auto sent = f.service.requests(QStringLiteral("upload_info_paper"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].field(QStringLiteral("food_name")), QStringLiteral("春季-小班食谱"));
    QCOMPARE(sent[0].field(QStringLiteral("food_memo")), tags);
    QCOMPARE(sent[0].field(QStringLiteral("food_cat")), QStringLiteral("春季"));
    QCOMPARE(sent[0].field(QStringLiteral("food_level")), QStringLiteral("中档"));
    // After success these six fields are empty, while name and file keep their values, so the same
    // menu can be published again, as the next step does.
    for (const char* cleared : {"age", "engk", "tags", "standard", "meal_type", "level"})
        QVERIFY2(w.field(QLatin1String(cleared))->text().isEmpty(), cleared);
    QCOMPARE(w.field(QStringLiteral("name"))->text(), QStringLiteral("春季-小班食谱"));
    QCOMPARE(w.field(QStringLiteral("file"))->text(), file);

    // Publishing the same menu again: the service refuses it.
    f.service.set_failure(QStringLiteral("upload_info_paper"), Failure::wrong_code);
    f.prompt.expect_message(QStringLiteral("发布失败,可能是网络原因或者重复发布！"));
    QVERIFY(test::press(&w, QStringLiteral("publish")));

    // A file chosen by hand.
    f.prompt.expect_open_file(QStringLiteral("/nowhere/x.cu"));
    QVERIFY(test::press(&w, QStringLiteral("choose_file")));
    QCOMPARE(w.field(QStringLiteral("file"))->text(), QStringLiteral("/nowhere/x.cu"));

    // Deleting a published template.
    QVERIFY(test::open_tab(&w, QStringLiteral("本地模板食谱清单3")));
    w.template_grid()->setCurrentCell(1, 0);
    f.prompt.expect_message(QStringLiteral("删除成功"));
    QVERIFY(test::press(&w, QStringLiteral("delete")));
    QCOMPARE(w.template_grid()->rowCount(), 2);
    // Deleting grid row 1 sends that template's ID to delete_info and drops the row locally,
    // leaving 2.
    QCOMPARE(f.service.requests(QStringLiteral("delete_info")).last().field(QStringLiteral("ID")),
             QStringLiteral("5102"));
    f.service.set_failure(QStringLiteral("delete_info"), Failure::wrong_code);
    // A refused delete still counts as a handled press: no message is scripted, and the grid keeps
    // its two rows.
    QVERIFY(test::press(&w, QStringLiteral("delete"))); // refused: nothing said, the row stays
    QCOMPARE(w.template_grid()->rowCount(), 2);
}

// Starts with the list call failing, so the window opens with an empty template grid and delete
// has nothing selected.
void TstSharingWindows::menu_upload_template_failures() {
    Fixture f;
    QVERIFY(f.open());
    f.service.set_failure(QStringLiteral("getlist_info"), Failure::wrong_code);
    MenuUploadWindow w(f.dm, f.services);
    QVERIFY(test::open_tab(&w, QStringLiteral("本地模板食谱清单3")));
    QCOMPARE(w.template_grid()->rowCount(), 0);
    f.prompt.expect_message(QStringLiteral("请选择一个食谱"));
    QVERIFY(test::press(&w, QStringLiteral("delete")));
    f.service.set_failure(QStringLiteral("getlist_info"), Failure::none);
    QVERIFY(test::press(&w, QStringLiteral("refresh")));
    // Once the failure is cleared, refresh brings back all three rows.
    QCOMPARE(w.template_grid()->rowCount(), 3);
    // A refused list or a dead service keeps what the list shows; no answer is said.
    f.service.set_failure(QStringLiteral("getlist_info"), Failure::status_302);
    QVERIFY(test::press(&w, QStringLiteral("refresh")));
    QCOMPARE(w.template_grid()->rowCount(), 3);
    f.service.stop();
    QVERIFY(test::press(&w, QStringLiteral("refresh")));
    // Two messages were shown in all: the scripted one from delete and a non-empty one from the
    // stopped service. reset then clears what the prompt recorded.
    QCOMPARE(f.prompt.shown().size(), 2);
    QVERIFY(!f.prompt.shown().last().isEmpty());
    QCOMPARE(w.template_grid()->rowCount(), 3);
    f.prompt.reset();
}

// Uploads ticked local dishes, checks how a refusal and an HTTP error restore ticks, then deletes
// platform dishes from the cached list.
void TstSharingWindows::dish_upload() {
    Fixture f;
    QVERIFY(f.open());
    DishUploadWindow w(f.dm, f.services);
    w.show();
    DishPickList* local = w.local_list();
    // All three seeded dishes are listed. Column 4 holds dish 1's ingredients as JSON, with the
    // weight as a string.
    QCOMPARE(local->row_count(), 3);
    QCOMPARE(local->grid()->item(0, 4)->text(),
             QStringLiteral("[{\"FBH\":\"043119\",\"FFN\":\"番茄\",\"W\":\"100\"}]"));
    // Dishes 3 and 2 are ticked in that order, yet foodall lists ID 2 before 3. Both have empty
    // DET arrays because only dish 1 has ingredient rows.
    local->set_ticked(row_of(local, 3), true);
    local->set_ticked(row_of(local, 2), true);
    QVERIFY(test::press(&w, QStringLiteral("upload")));
    // On success the status reads '全部完成' and every tick is cleared.
    QCOMPARE(w.local_status()->text(), QStringLiteral("全部完成"));
    QVERIFY(local->ticked().isEmpty());
    auto sent = f.service.requests(QStringLiteral("upload_food_info"));
    QCOMPARE(sent.size(), 1);
    // The category list is sent as JSON with id and cname, both as strings.
    QCOMPARE(sent[0].field(QStringLiteral("eatcat")), QStringLiteral("[{\"id\":\"1\",\"cname\":\"家常\"}]"));
    QCOMPARE(sent[0].field(QStringLiteral("foodall")),
             QStringLiteral(
                 "{\"data\":[{\"ID\":\"2\",\"CNAME\":\"白开水\",\"PYM\":\"BKS\",\"CAT\":\"\",\"DET\":[]},"
                 "{\"ID\":\"3\",\"CNAME\":\"米饭\",\"PYM\":\"MF\",\"CAT\":\"主食\",\"DET\":[]}]}"));

    // Refused or unreachable: the ticks come back.
    local->set_ticked(0, true);
    f.service.set_failure(QStringLiteral("upload_food_info"), Failure::wrong_code);
    f.prompt.expect_message(QStringLiteral("平台未接受上传: 应答代码 1"));
    QVERIFY(test::press(&w, QStringLiteral("upload")));
    QCOMPARE(local->ticked(), QList<int>{1});
    f.service.set_failure(QStringLiteral("upload_food_info"), Failure::status_500);
    f.prompt.expect_message(QStringLiteral("网络错误: 服务器错误 (HTTP 500) 请稍候再试"));
    QVERIFY(test::press(&w, QStringLiteral("upload")));
    QCOMPARE(local->ticked(), QList<int>{1});

    // The platform tab: the cache refreshed, filtered, two dishes deleted (last row first).
    QVERIFY(test::open_tab(&w, QStringLiteral("平台餐品N")));
    DishPickList* platform = w.platform_list();
    QCOMPARE(platform->row_count(), 0);
    QVERIFY(test::press(&w, QStringLiteral("refresh_cache")));
    QCOMPARE(platform->row_count(), 12);
    // Two keywords joined by a full-width comma narrow the list to two rows; clearing the field
    // shows all 12 again.
    platform->keyword_field()->setText(QStringLiteral("水产，清淡"));
    QCOMPARE(platform->row_count(), 2);
    platform->keyword_field()->clear();
    platform->set_ticked(row_of(platform, 102), true);
    platform->set_ticked(row_of(platform, 105), true);
    // A refused batch delete removes nothing from the list.
    f.service.set_failure(QStringLiteral("upload_food_cat_delete_batch"), Failure::wrong_code);
    f.prompt.expect_message(QStringLiteral("平台未接受删除: 应答代码 1"));
    QVERIFY(test::press(&w, QStringLiteral("delete")));
    QCOMPARE(platform->row_count(), 12);
    f.service.set_failure(QStringLiteral("upload_food_cat_delete_batch"), Failure::none);
    QVERIFY(test::press(&w, QStringLiteral("delete")));
    QCOMPARE(w.platform_status()->text(), QStringLiteral("全部完成"));
    // The successful batch sends both IDs in one request, 105 before 102, matching the
    // last-row-first order.
    QCOMPARE(f.service.requests(QStringLiteral("upload_food_cat_delete_batch"))
                 .last()
                 .field(QStringLiteral("idlist")),
             QStringLiteral("105,102"));
    QCOMPARE(platform->row_count(), 10);
    QCOMPARE(row_of(platform, 105), -1);
    // The deletes also reach the public_food_m_a table, which is left with the same 10 rows the
    // list shows.
    QCOMPARE(f.one(QStringLiteral("select count(*) from public_food_m_a")), QStringLiteral("10"));
}

// Checks importing a recommended dish with nothing selected, the dish details, declining and
// accepting a replacement, and a failed refresh.
void TstSharingWindows::recommended_dishes() {
    Fixture f;
    QVERIFY(f.open());
    RecommendedDishWindow w(f.dm, f.services);
    w.show();
    f.prompt.expect_message(QStringLiteral("请选择一个餐品"));
    QVERIFY(test::press(&w, QStringLiteral("import")));
    // Refresh fills the list with 12 dishes and brings food_e_cat from its one seeded category to
    // 10.
    QVERIFY(test::press(&w, QStringLiteral("refresh")));
    DishPickList* list = w.dish_list();
    QCOMPARE(list->row_count(), 12);
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_e_cat")), QStringLiteral("10"));

    // Dish 102 has no local namesake. Its three platform ingredients are shown, and the missing
    // label names an ingredient absent from food_nutr.
    list->grid()->setCurrentCell(row_of(list, 102), 0);
    QCOMPARE(w.name_label()->text(), QStringLiteral("土豆烧牛肉"));
    QCOMPARE(w.local_state()->text(), QStringLiteral("本地无此餐品"));
    QCOMPARE(w.platform_ingredients()->rowCount(), 3);
    QCOMPARE(w.platform_ingredients()->item(0, 1)->text(), QStringLiteral("60"));
    QVERIFY(w.missing_label()->text().contains(QStringLiteral("牛肉（代表值，fat9g）")));

    // Dish 101 shares its name with local dish 1, whose single 100 g ingredient is shown beside
    // it.
    list->grid()->setCurrentCell(row_of(list, 101), 0);
    QCOMPARE(w.local_state()->text(), QStringLiteral("本地存在同名称餐品"));
    QCOMPARE(w.local_ingredients()->rowCount(), 1);
    QCOMPARE(w.local_ingredients()->item(0, 1)->text(), QStringLiteral("100"));
    // Answering no to the replace question leaves the local dish untouched at BH 1.
    f.prompt.expect_yes_no(QStringLiteral("确定引入此餐品吗，本地的将被替换 ?"), false);
    QVERIFY(test::press(&w, QStringLiteral("import")));
    QCOMPARE(f.one(QStringLiteral("select BH from food_m_a where cname='番茄炒蛋'")), QStringLiteral("1"));
    f.prompt.expect_yes_no(QStringLiteral("确定引入此餐品吗，本地的将被替换 ?"), true)
        .expect_message(QStringLiteral("番茄炒蛋 引入成功 "))
        .expect_message(QStringLiteral("以下食材不在本校食物成分表中, 不计入营养素合计: 花生油"));
    QVERIFY(test::press(&w, QStringLiteral("import")));
    // Accepting stores the dish as BH 4, after seeded BH 1 to 3, with maker '推荐餐品' and catid 0. It
    // also moves the ingredients: three rows under BH 4 and none left under BH 1.
    QCOMPARE(
        f.one(QStringLiteral("select concat_ws('|',BH,maker,catid) from food_m_a where cname='番茄炒蛋'")),
        QStringLiteral("4|推荐餐品|0"));
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_m_b where BH=4")), QStringLiteral("3"));
    QCOMPARE(f.one(QStringLiteral("select count(*) from food_m_b where BH=1")), QStringLiteral("0"));
    QCOMPARE(w.local_ingredients()->rowCount(), 3);

    // A service that does not answer leaves the list as it was, silently.
    f.service.set_failure(QStringLiteral("get_food_list"), Failure::status_500);
    QVERIFY(test::press(&w, QStringLiteral("refresh")));
    QCOMPARE(list->row_count(), 12);
}

// Opens every window with an empty service URL. Local work still runs, and each call that needs
// the service shows needs_service_message.
void TstSharingWindows::without_service() {
    Fixture f;
    QVERIFY(f.open(false));
    const QString needs = needs_service_message();
    {
        MenuUploadWindow w(f.dm, f.services);
        w.show();
        // The menu window shows a standalone_note label in this mode.
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("standalone_note")));
        w.from_field()->setDate(QDate(2025, 1, 1));
        QVERIFY(test::press(&w, QStringLiteral("query")));
        QCOMPARE(w.menu_grid()->row_count(), 1);
        // The local part works: the menu file is written.
        QVERIFY(test::press(&w, QStringLiteral("prepare")));
        QVERIFY(QFileInfo::exists(w.field(QStringLiteral("file"))->text()));
        f.prompt.expect_message(needs);
        QVERIFY(test::press(&w, QStringLiteral("publish")));
        QVERIFY(test::open_tab(&w, QStringLiteral("本地模板食谱清单3")));
        f.prompt.expect_message(needs);
        QVERIFY(test::press(&w, QStringLiteral("refresh")));
    }
    {
        DishUploadWindow w(f.dm, f.services);
        w.local_list()->set_ticked(0, true);
        f.prompt.expect_message(needs);
        QVERIFY(test::press(&w, QStringLiteral("upload")));
        QVERIFY(test::open_tab(&w, QStringLiteral("平台餐品N")));
        f.prompt.expect_message(needs);
        QVERIFY(test::press(&w, QStringLiteral("refresh_cache")));
    }
    {
        RecommendedDishWindow w(f.dm, f.services);
        f.prompt.expect_message(needs);
        QVERIFY(test::press(&w, QStringLiteral("refresh")));
    }
    // The double recorded no request of any kind, so none of the presses above reached the
    // network.
    QVERIFY(f.service.requests().isEmpty());
}

QTEST_MAIN(TstSharingWindows)
#include "tst_sharing_windows.moc"
