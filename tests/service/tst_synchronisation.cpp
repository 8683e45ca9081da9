// The background exchanges against the service double: menu upload, template refresh and the
// synchronisation with its steps, statuses, transactions, fix-ups and bad answers.
#include "ctl_run.h"
#include "food_search.h"
#include "ini_file.h"
#include "log.h"
#include "service_client.h"
#include "service_double.h"
#include "settings.h"
#include "sync_run.h"
#include "test_database.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace yb;
using yb::test::TestDatabase;

namespace {

// One database, one double and one client per case, and what the run reported.
struct Bench {
    // Owns a fresh TestDatabase made under the tag. Because own is declared before db, own is
    // built first and db can bind to *own.
    explicit Bench(const QString& tag)
        : own(std::make_unique<TestDatabase>(tag))
        , db(*own) {
        start();
    }
    // On a database of the caller's, emptied of what a run may write.
    explicit Bench(TestDatabase& shared)
        : db(shared) {
        start();
    }
    // Order matters here. The double must be running before the client can be built from its base
    // URL and token offset. The school_config row seeded at the end holds the lastdownload
    // watermark that later runs send and that the checks compare against.
    void start() {
        QVERIFY(service.start());
        // Held in a shared_ptr so a case can swap in a client with other timeouts, as the hang row
        // does. run() dereferences whatever client is current when it is called.
        client = std::make_shared<ServiceClient>(service.base_url(), service.token_offset());
        id.unit_id = QStringLiteral("U100");
        id.unit_name = QStringLiteral("阳光幼儿园");
        s = std::make_unique<Sql>(db.db());
        QVERIFY(test::exec_all(
            *s,
            {QStringLiteral("delete from school_config"), QStringLiteral("delete from supply_price"),
             QStringLiteral("insert into school_config (id, school_name, unitid, city, school_addr, man, "
                            "lastdownload) values (1, '阳光幼儿园', 'U100', '杭州', '湖滨路1号', '王园长', "
                            "'2025-03-01 10:00:00')")}));
    }

    // Builds a new SyncRun on each call from the current members. Replacing client or changing the
    // double before calling run() takes effect on that call. The log and config.ini live in the
    // bench's temporary directory, which is where log() and upgradeid() read them. Every status
    // text is appended to statuses in the order it was reported.
    SyncRun run() {
        return SyncRun{*s,
                       *client,
                       id,
                       dir.filePath(QStringLiteral("updatelog.txt")),
                       dir.filePath(QStringLiteral("config.ini")),
                       QStringLiteral("plumberrysoft"),
                       [this](const QString& t) { statuses << t; },
                       {}};
    }
    // Returns the first value of the statement as text, so counts, flags and concatenations are
    // all compared as strings.
    QString one(const QString& statement) { return s->value(statement).toString(); }
    // Decodes the update log as GBK. If the run wrote no log, the result is an empty string and
    // any contains() check on it fails.
    QString log() const {
        QFile f(dir.filePath(QStringLiteral("updatelog.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QStringDecoder("GBK").decode(f.readAll());
    }
    // Reads upgradeid from the version section with "0" as the default. A result of "0" therefore
    // means no fix-up id was ever recorded.
    QString upgradeid() const {
        return IniFile(dir.filePath(QStringLiteral("config.ini")))
            .read(QStringLiteral("version"), QStringLiteral("upgradeid"), QStringLiteral("0"));
    }

    // Null when the bench runs on a shared database.
    std::unique_ptr<TestDatabase> own;
    TestDatabase& db;
    ServiceDouble service;
    std::shared_ptr<ServiceClient> client;
    ServiceIdentity id;
    // Members are destroyed in reverse declaration order, so s goes before own and the Sql never
    // outlives a database the bench owns.
    std::unique_ptr<Sql> s;
    QTemporaryDir dir;
    // Every text the run's status callback reported, in order; cases clear it between runs.
    QStringList statuses;
};

// A finished menu (sid) with one placement and one ingredient; `dris` adds a summary row.
bool add_menu(Sql& s, int sid, const QString& isok, bool dris) {
    // Builds three rows: one main row, one placement whose CNAME holds double quotes so the
    // document's escaping can be checked, and one ingredient. Each .arg replaces every %1, then
    // the next .arg fills %2 with isok.
    QStringList st = {
        QStringLiteral(
            "insert into food_cookbook_main (sid, name, DRIS, sdate, isok) values (%1, '第%1周食谱', "
            "'4-6岁男', '2025-09-01', '%2')")
            .arg(sid)
            .arg(isok),
        QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values (%1, 1, '午餐', "
                       "'番茄\"炒\"蛋', 1)")
            .arg(sid),
        QStringLiteral(
            "insert into food_cookbook_b (sid, BH, FBH, FFN, W) values (%1, 1, '011101', '小麦', 50)")
            .arg(sid)};
    // Without this row the menu's document carries an empty dris list.
    if (dris)
        st << QStringLiteral("insert into food_cookbook_dris (sid, ENGK, PR) values (%1, 1350.5, 45)")
                  .arg(sid);
    return test::exec_all(s, st);
}

} // namespace

// Each private slot is one case; a slot ending in _data feeds rows to the slot of the same name
// without it.
class TstSynchronisation : public QObject {
    Q_OBJECT
private slots:
    void menu_document_text();
    void menu_upload_sends_the_finished_menus_above_the_service_watermark();
    void template_refresh_stores_the_platform_templates();
    void full_synchronisation_applies_every_step_in_order();
    void synchronised_foods_name_their_source_and_what_they_lack();
    void code_one_changes_no_table_but_stamps_and_processes_templates_and_fixups();
    void bad_answers_roll_back_and_keep_earlier_commits_data();
    void bad_answers_roll_back_and_keep_earlier_commits();
    void service_statements_stay_confined();
    void basic_data_saved_offline_is_sent_once();
    void yumbrelctl_sync();

private:
    // Created on the first data row and reused by the rest. Each row therefore also shows that the
    // row before it left no reference data behind.
    std::unique_ptr<TestDatabase> m_shared; ///< the bad answers' database: they leave nothing behind
};

// Pins the exact text of the menu document, including its uneven spacing. Sid 7 has no summary row
// and sid 8 has one.
void TstSynchronisation::menu_document_text() {
    Bench b(QStringLiteral("sync_doc"));
    QVERIFY(add_menu(*b.s, 7, QStringLiteral("是"), false));
    QVERIFY(add_menu(*b.s, 8, QStringLiteral("是"), true));

    const QString without = menu_upload_document(*b.s, 7);
    QVERIFY2(without.startsWith(QStringLiteral("{\"main\": [{\"sid\":\"7\",\"name\":\"第7周食谱\"")),
             qPrintable(without));
    // The text between the lists, "}],\"dris\": [], \"da\":[" and "}] ,\"jb\":[", is part of the
    // format, not a typo in the check.
    QVERIFY2(without.contains(QStringLiteral("}],\"dris\": [], \"da\":[{\"sid\":\"7\",\"BH\":\"1\"")),
             qPrintable(without));
    // The quotes in the dish name appear as \" inside the value.
    QVERIFY(without.contains(QStringLiteral("\"CNAME\":\"番茄\\\"炒\\\"蛋\"")));
    QVERIFY2(without.contains(QStringLiteral("}] ,\"jb\":[{\"sid\":\"7\"")), qPrintable(without));
    QVERIFY(without.endsWith(QStringLiteral("\"}] }")));

    const QString with = menu_upload_document(*b.s, 8);
    QVERIFY2(with.contains(QStringLiteral(",\"dris\": [{\"sid\":\"8\",")), qPrintable(with));
    // Numbers are sent as quoted text: ENGK 1350.5 becomes "1350.5".
    QVERIFY(with.contains(QStringLiteral("\"ENGK\":\"1350.5\"")));
    // Whatever the spacing, the document is one JSON object with the four row lists.
    QJsonParseError e;
    // Parsing proves the odd spacing still makes valid JSON; jb holds the single ingredient row.
    const QJsonObject o = QJsonDocument::fromJson(with.toUtf8(), &e).object();
    QCOMPARE(e.error, QJsonParseError::NoError);
    QCOMPARE(o.value(QStringLiteral("jb")).toArray().size(), 1);
}

// Sids 3, 7, 8 and 9 are set against a watermark of 5. Sid 3 is at or below it and sid 9 is not
// finished, so only 7 and 8 go out, in one POST.
void TstSynchronisation::menu_upload_sends_the_finished_menus_above_the_service_watermark() {
    Bench b(QStringLiteral("sync_upload"));
    QVERIFY(add_menu(*b.s, 3, QStringLiteral("是"), false));
    QVERIFY(add_menu(*b.s, 7, QStringLiteral("是"), true));
    QVERIFY(add_menu(*b.s, 8, QStringLiteral("是"), false));
    QVERIFY(add_menu(*b.s, 9, QStringLiteral("否"), false));
    b.service.set_tag(QStringLiteral("query_max_upload_food_paper"), QStringLiteral("last_sid"),
                      QStringLiteral("5"));

    MenuUploadResult r = run_menu_upload(b.run());
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.sids, (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
    const auto posted = b.service.requests(QStringLiteral("upload_food_paper"));
    QCOMPARE(posted.size(), 1);
    // The part order is count, unitid, action, then one json_n/sid_n pair per menu numbered from 1
    // in sid order.
    QCOMPARE(posted[0].part_names(),
             (QStringList{"count", "unitid", "action", "json_1", "sid_1", "json_2", "sid_2"}));
    QCOMPARE(posted[0].field(QStringLiteral("count")), QStringLiteral("2"));
    QCOMPARE(posted[0].field(QStringLiteral("unitid")), QStringLiteral("U100"));
    QCOMPARE(posted[0].field(QStringLiteral("sid_2")), QStringLiteral("8"));
    // Each json part is exactly the document menu_upload_document builds for that sid on its own.
    QCOMPARE(posted[0].field(QStringLiteral("json_1")), menu_upload_document(*b.s, 7));
    // A successful upload reports a single "." status.
    QCOMPARE(b.statuses, QStringList{QStringLiteral(".")});

    // Nothing finished above the watermark (a text that is no number counts as 0 elsewhere):
    // only the query goes out.
    b.service.clear_requests();
    // With the watermark raised to 8, only sid 9 is above it and it is not finished, so no upload
    // request is made.
    b.service.set_tag(QStringLiteral("query_max_upload_food_paper"), QStringLiteral("last_sid"),
                      QStringLiteral("8"));
    r = run_menu_upload(b.run());
    QVERIFY(r.ok);
    QVERIFY(r.sids.isEmpty());
    QCOMPARE(b.service.requests(QStringLiteral("query_max_upload_food_paper")).size(), 1);
    QCOMPARE(b.service.requests(QStringLiteral("upload_food_paper")).size(), 0);

    // Offline, nothing is sent at all.
    b.service.clear_requests();
    // With the client offline the run fails and the double records no request of any kind.
    b.client->set_online(false);
    QVERIFY(!run_menu_upload(b.run()).ok);
    QCOMPARE(b.service.requests().size(), 0);
}

// The double serves two templates, sids 900001 and 900002. The single download request carries a
// version field and the school's lastdownload. The status texts count the templates as 1 / 2, then
// 2 / 2, then ".".
void TstSynchronisation::template_refresh_stores_the_platform_templates() {
    Bench b(QStringLiteral("sync_templates"));
    QString error;
    QVERIFY2(run_template_refresh(b.run(), &error), qPrintable(error));
    const auto sent = b.service.requests(QStringLiteral("download_paper_all"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].field(QStringLiteral("version")), QStringLiteral("20251009"));
    QCOMPARE(sent[0].field(QStringLiteral("last_download")), QStringLiteral("2025-03-01 10:00:00"));
    QCOMPARE(b.statuses, (QStringList{QStringLiteral("正同步平台推荐食谱 1 / 2"),
                                      QStringLiteral("正同步平台推荐食谱 2 / 2"), QStringLiteral(".")}));
    QCOMPARE(
        b.one(QStringLiteral("select count(*) from public_food_cookbook_main where sid in (900001, 900002)")),
        QStringLiteral("2"));
    // The concatenation shows that name, remarks, price, cat and age are each taken from the
    // template.
    QCOMPARE(b.one(QStringLiteral("select concat(name, '|', remarks, '|', price, '|', cat, '|', age) from "
                                  "public_food_cookbook_main where sid = 900002")),
             QStringLiteral("平台冬季食谱|秋季,均衡|中|幼儿园|4-6岁"));

    // Another version of the answer stores the templates as plain menu files would be.
    b.service.set_tag(QStringLiteral("download_paper_all"), QStringLiteral("version"),
                      QStringLiteral("20200101"));
    // The table is emptied first, so the check below can only see rows written by this refresh; in
    // this answer form the remarks come back empty.
    QVERIFY(b.s->run(QStringLiteral("delete from public_food_cookbook_main")));
    QVERIFY(run_template_refresh(b.run()));
    QCOMPARE(
        b.one(QStringLiteral("select concat(name, '|', remarks) from public_food_cookbook_main where sid = "
                             "900002")),
        QStringLiteral("平台冬季食谱|"));

    // A template the store refuses leaves none of them stored.
    b.service.set_tag(QStringLiteral("download_paper_all"), QStringLiteral("paper_modal_list"),
                      QStringLiteral("[{\"id\":\"900003\",\"json\":\"{\\\"main\\\":[{}],\\\"da\\\":[],"
                                     "\\\"jb\\\":[],\\\"dris\\\":[]}\"},"
                                     "{\"id\":\"900004\",\"json\":\"not json\"}]"));
    // In this answer 900003's json parses but has an empty main row, and 900004's json is not JSON
    // at all. The refresh fails and neither row is stored, so templates are stored all or nothing.
    QVERIFY(!run_template_refresh(b.run(), &error));
    QCOMPARE(b.one(QStringLiteral("select count(*) from public_food_cookbook_main where sid >= 900003")),
             QStringLiteral("0"));
}

// Seeds two price rows and one old dris_v2 row. Only 011102 is flagged for upload (up_load_flag
// 1); 990001 is not.
void TstSynchronisation::full_synchronisation_applies_every_step_in_order() {
    Bench b(QStringLiteral("sync_full"));
    QVERIFY(test::exec_all(
        *b.s, {QStringLiteral(
                   "insert into supply_price (foodid, foodname, foodcat, ver, price, cu_price, up_load_flag) "
                   "values ('011102', '五谷香', '粮食', '2025-02-01 09:00:00', 4, 4.5, 1), "
                   "('990001', '旧价', '其他', '2025-01-01 09:00:00', 1, 0, 0)"),
               QStringLiteral("insert into dris_v2 (sid, called, ENGK) values (2023010, '旧标准', 1)")}));

    // Passing true selects the full mode. Its reference request sends the fixed floor timestamp
    // for both watermarks and maxsqlid 0, whatever school_config holds.
    SyncResult r = run_synchronisation(b.run(), true);
    QVERIFY2(r.ok, qPrintable(r.status + b.log()));
    QCOMPARE(r.status, QStringLiteral("本次同步完成."));
    QCOMPARE(
        b.statuses,
        (QStringList{QStringLiteral("准备同步数据(代码表,消息,通知等)"), QStringLiteral("城市代码表同步完成"),
                     QStringLiteral("区县代码表同步完成"), QStringLiteral("准备处理食物材料库"),
                     QStringLiteral("食物材料库同步[0%]"), QStringLiteral("食物材料库同步[40%]"),
                     QStringLiteral("食物材料库同步[80%]"), QStringLiteral("食物材料库同步完成[100%]."),
                     QStringLiteral("同步食谱库......"), QStringLiteral("同步食谱库......No.1/总共1"),
                     QStringLiteral("同步食谱库......"), QStringLiteral("本次同步完成.")}));

    // Prices first, with the full mode's versions on the reference request.
    const auto all = b.service.requests();
    // Only POSTs are kept, which gives the order of the writes: the price upload comes before the
    // reference request.
    QStringList order;
    for (const auto& q : all)
        if (q.method == QLatin1String("POST"))
            order << q.key;
    QCOMPARE(order, (QStringList{"upload_last_price", "get_last_code"}));
    const auto price = b.service.requests(QStringLiteral("upload_last_price"))[0];
    // Only the flagged row is sent, and the city field is taken from school_config.
    QVERIFY(price.field(QStringLiteral("json"))
                .startsWith(QStringLiteral("[{\"foodid\":\"011102\",\"foodcat\":\"粮食\"")));
    QCOMPARE(price.field(QStringLiteral("city")), QStringLiteral("杭州"));
    const auto code = b.service.requests(QStringLiteral("get_last_code"))[0];
    QCOMPARE(code.part_names(), (QStringList{"action", "last_download", "price_last_download", "unitid",
                                             "city", "maxsqlid", "appver", "dbver", "locmac"}));
    // Both watermarks are the floor value even though the school row carries a later stamp.
    QCOMPARE(code.field(QStringLiteral("last_download")), QStringLiteral("1970-10-10 00:00:01"));
    QCOMPARE(code.field(QStringLiteral("price_last_download")), QStringLiteral("1970-10-10 00:00:01"));
    QCOMPARE(code.field(QStringLiteral("maxsqlid")), QStringLiteral("0"));
    // Once the upload succeeds, the flagged row's up_load_flag is cleared to 0.
    QCOMPARE(b.one(QStringLiteral("select count(*) from supply_price where up_load_flag = 1")),
             QStringLiteral("0"));

    // The data tags.
    QCOMPARE(b.one(QStringLiteral(
                 "select concat(foodname, '|', supply, '|', price, '|', baseweight, '|', area) from "
                 "supply_price where foodid = '011101'")),
             QStringLiteral("小麦|城东粮站|3.2000|500.0000|杭州"));
    // The unflagged local row 990001 does not survive the sync.
    QCOMPARE(b.one(QStringLiteral("select count(*) from supply_price where foodid = '990001'")),
             QStringLiteral("0"));
    // Three rows remain, and sid 2023010 now carries the service's values instead of the seeded
    // ones.
    QCOMPARE(b.one(QStringLiteral("select count(*) from dris_v2")), QStringLiteral("3"));
    QVERIFY(b.one(QStringLiteral("select concat(called, '|', ENGK) from dris_v2 where sid = 2023010"))
                .startsWith(QStringLiteral("2023版1岁女|8")));
    QCOMPARE(b.one(QStringLiteral("select group_concat(city_name order by city_id) from code_city")),
             QStringLiteral("南京市,杭州市"));
    QCOMPARE(b.one(QStringLiteral("select count(*) from code_area")), QStringLiteral("2"));
    QCOMPARE(b.one(QStringLiteral("select count(*) from code_boy_fat")), QStringLiteral("751"));
    QCOMPARE(b.one(QStringLiteral("select count(*) from food_nutr")), QStringLiteral("250"));
    // Missing values stay missing; every food gets its spell code and protein-source class.
    QCOMPARE(
        b.one(QStringLiteral("select concat(FOODNAME, '|', SPELL, '|', ifnull(I, 'null'), '|', xiancat > 0) "
                             "from food_nutr where FOODID = '011101'")),
        QStringLiteral("小麦|XM|null|1"));
    // No food is left without a spell code or with xiancat 0.
    QCOMPARE(b.one(QStringLiteral("select count(*) from food_nutr where SPELL = '' or xiancat = 0")),
             QStringLiteral("0"));

    // Stamped, templates stored, fix-ups logged and counted.
    QVERIFY(b.one(QStringLiteral("select lastdownload > '2025-03-01 10:00:00' from school_config")) ==
            QStringLiteral("1"));
    // Templates are stored as part of the full synchronisation, not only by run_template_refresh.
    QCOMPARE(b.one(QStringLiteral("select name from public_food_cookbook_main where sid = 900001")),
             QStringLiteral("平台秋季食谱"));
    const QString log = b.log();
    // Each fix-up is logged with its id, an outcome text and the start of its statement. upgradeid
    // records 42, the last id, and the next run sends it as maxsqlid.
    QVERIFY2(log.contains(QStringLiteral("upgradesql exec very ok  id= 41  sql update food_nutr set REMARK")),
             qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("upgradesql exec may ok  id= 42  sql alter table school_config")));
    QVERIFY(log.contains(QStringLiteral("本次同步完成.")));
    QCOMPARE(b.upgradeid(), QStringLiteral("42"));

    // The next, ordinary run sends what this one left.
    const QString stamped =
        b.one(QStringLiteral("select date_format(lastdownload, '%Y-%m-%d %H:%i:%s') from school_config"));
    // Cleared so that index 0 below is the ordinary run's request.
    b.service.clear_requests();
    b.statuses.clear();
    // In the ordinary mode, last_download is the stamp the full run wrote and maxsqlid is the
    // recorded 42. price_last_download is no longer the floor value.
    QVERIFY(run_synchronisation(b.run(), false).ok);
    const auto next = b.service.requests(QStringLiteral("get_last_code"))[0];
    QCOMPARE(next.field(QStringLiteral("maxsqlid")), QStringLiteral("42"));
    QCOMPARE(next.field(QStringLiteral("last_download")), stamped);
    QCOMPARE(next.field(QStringLiteral("price_last_download")), QStringLiteral("2025-02-01 09:00:00"));
}

// A quality row marked suspect is seeded for 011101. After the sync, 011101 is listed as coming
// from the service with an empty flag and note. 011102 is flagged incomplete, with a note naming
// the two nutrients that were sent empty.
void TstSynchronisation::synchronised_foods_name_their_source_and_what_they_lack() {
    Bench b(QStringLiteral("sync_quality"));
    // 011101 was shipped with a doubtful value; the service now sends it whole. 011102 lacks fat
    // and carbohydrate (sent empty).
    QVERIFY(test::exec_all(*b.s, {QStringLiteral("insert into food_nutr_quality values ('011101', 'cfct6', "
                                                 "'suspect', '镁 4 mg（原书如此）')")}));
    // Every listed column is first inserted as empty text. The keys set next replace those
    // entries, since QJsonObject::insert overwrites an existing key.
    QJsonArray foods;
    for (const auto& [id, name, fat, carbohydrate] :
         {std::tuple{"011101", "小麦", "2.5", "75.2"}, std::tuple{"011102", "五谷香", "", ""}}) {
        QJsonObject o;
        for (const char* c :
             {"FOODNAME", "FOODISH",  "WATER",   "ENERGY_KJ",  "FIBER",  "CHOLESTEROL", "ASH",   "VITA",
              "RETINOL",  "CAROTENE", "THIAMIN", "RIBOFLAVIN", "NIACIN", "VITC",        "VITE",  "A_VIT_E",
              "CA",       "P",        "K",       "NA",         "MG",     "FE",          "ZN",    "SE",
              "CU",       "MN",       "I",       "VITB6",      "FOLATE", "REMARK",      "SPELL", "CAT",
              "BIGCAT",   "mincat",   "ver",     "xiancat"})
            o.insert(QLatin1String(c), QString());
        o.insert(QStringLiteral("FOODID"), QLatin1String(id));
        o.insert(QStringLiteral("FOODNAME"), QString::fromUtf8(name));
        o.insert(QStringLiteral("ENERGY"), QStringLiteral("338"));
        o.insert(QStringLiteral("PROTEIN"), QStringLiteral("11.9"));
        o.insert(QStringLiteral("FAT"), QLatin1String(fat));
        o.insert(QStringLiteral("CARBOHYDRA"), QLatin1String(carbohydrate));
        foods.append(o);
    }
    // Replaces the food list in the double's get_last_code answer with these two compact-encoded
    // foods.
    b.service.set_tag(QStringLiteral("get_last_code"), QStringLiteral("food_nutr_code"),
                      QString::fromUtf8(QJsonDocument(foods).toJson(QJsonDocument::Compact)));

    const SyncResult r = run_synchronisation(b.run(), false);
    QVERIFY2(r.ok, qPrintable(r.status + b.log()));
    QCOMPARE(b.one(QStringLiteral("select group_concat(concat_ws('|', FOODID, source, qc_flag, qc_note) "
                                  "order by FOODID separator ' / ') from food_nutr_quality")),
             QStringLiteral("011101|service|| / 011102|service|incomplete|缺少脂肪、碳水化合物"));
    // Maps the stored source key to the text shown for it.
    QCOMPARE(food_source_text(QStringLiteral("service")), QStringLiteral("服务端同步的食物材料库"));
}

// A wrong_code answer to get_last_code still counts as success. All six tables stay empty, yet the
// stamp advances, one template is stored and the fix-ups raise upgradeid to 42. The food step's
// status never appears.
void TstSynchronisation::code_one_changes_no_table_but_stamps_and_processes_templates_and_fixups() {
    Bench b(QStringLiteral("sync_code1"));
    b.service.set_failure(QStringLiteral("get_last_code"), ServiceDouble::Failure::wrong_code);
    const SyncResult r = run_synchronisation(b.run(), false);
    QVERIFY2(r.ok, qPrintable(r.status));
    for (const char* table :
         {"code_city", "code_area", "dris_v2", "food_nutr", "code_boy_fat", "supply_price"})
        QCOMPARE(b.one(QStringLiteral("select count(*) from ") + QLatin1String(table)), QStringLiteral("0"));
    QCOMPARE(b.one(QStringLiteral("select lastdownload > '2025-03-01 10:00:00' from school_config")),
             QStringLiteral("1"));
    QCOMPARE(b.one(QStringLiteral("select count(*) from public_food_cookbook_main")), QStringLiteral("1"));
    QCOMPARE(b.upgradeid(), QStringLiteral("42"));
    QVERIFY(!b.statuses.contains(QStringLiteral("准备处理食物材料库")));
}

// Each row changes one field of the get_last_code answer through tag and value, or picks a
// transport failure. status is the expected start of the final status; an empty one means only the
// generic error prefix is checked.
void TstSynchronisation::bad_answers_roll_back_and_keep_earlier_commits_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("status");
    using F = ServiceDouble::Failure;
    QTest::newRow("http 500") << QString() << QString() << int(F::status_500) << QString();
    QTest::newRow("time-out") << QString() << QString() << int(F::hang) << QString();
    QTest::newRow("cut off") << QString() << QString() << int(F::cut_off) << QString();
    // Unparsable JSON is reported as the food_supply list not being an array.
    QTest::newRow("garbage json") << QString() << QString() << int(F::garbage_json)
                                  << QStringLiteral("同步错误: 数据格式错误: food_supply 不是数组");
    QTest::newRow("object, not array")
        << QStringLiteral("dris_v2") << QString::fromUtf8("{\"sid\":\"1\"}") << int(F::none)
        << QStringLiteral("同步错误: 数据格式错误: dris_v2 不是数组");
    QTest::newRow("row missing a key")
        << QStringLiteral("city_code") << QString::fromUtf8("[{\"city_id\":\"1\",\"ver\":\"\"}]")
        << int(F::none) << QStringLiteral("同步错误: city_code 第 1 行: 缺少字段 city_name");
    QTest::newRow("object for a text")
        << QStringLiteral("area_code")
        << QString::fromUtf8("[{\"city_id\":\"1\",\"area_id\":\"2\",\"area_name\":{},\"ver\":\"\"}]")
        << int(F::none) << QStringLiteral("同步错误: area_code 第 1 行: 字段 area_name 的值不是文字或数字");
    // H holds non-numeric text. Only the prefix up to the row number is pinned, and the text that
    // follows it is not checked.
    QTest::newRow("text for a number")
        << QStringLiteral("code_boy_fat")
        << QString::fromUtf8(
               "[{\"H\":\"高\",\"M\":\"1\",\"SD1\":\"\",\"SD2\":\"\",\"SD3\":\"\",\"sd5\":\"\"}]")
        << int(F::none) << QStringLiteral("同步错误: code_boy_fat 第 1 行: ");
    // An empty value with a tag tells the test function to build the 250-food list itself.
    QTest::newRow("over-long FOODID") << QStringLiteral("food_nutr_code") << QString() << int(F::none)
                                      << QStringLiteral("同步错误: food_nutr_code 第 151 行: ");
}

// A flagged price row is seeded so the price upload commits before the failing reference request.
// The checks then show that this commit survives while everything after it is rolled back.
void TstSynchronisation::bad_answers_roll_back_and_keep_earlier_commits() {
    QFETCH(QString, tag);
    QFETCH(QString, value);
    QFETCH(int, failure);
    QFETCH(QString, status);
    if (!m_shared)
        m_shared = std::make_unique<TestDatabase>(QStringLiteral("sync_bad"));
    Bench b(*m_shared);
    QVERIFY(
        test::exec_all(*b.s, {QStringLiteral("insert into supply_price (foodid, foodname, ver, cu_price, "
                                             "up_load_flag) values ('011102', '五谷香', now(), 4.5, 1)")}));
    if (!tag.isEmpty()) {
        // Index 150 is the 151st row, matching the row number in the expected status. The 150
        // valid foods before it show that partial progress is also rolled back.
        if (value.isEmpty()) {
            // 250 foods, the 151st with an id longer than the column.
            QJsonArray foods;
            for (int i = 0; i < 250; ++i) {
                QJsonObject o;
                for (const char* c :
                     {"FOODID",   "FOODNAME",   "FOODISH",    "WATER",       "ENERGY", "ENERGY_KJ", "PROTEIN",
                      "FAT",      "CARBOHYDRA", "FIBER",      "CHOLESTEROL", "ASH",    "VITA",      "RETINOL",
                      "CAROTENE", "THIAMIN",    "RIBOFLAVIN", "NIACIN",      "VITC",   "VITE",      "A_VIT_E",
                      "CA",       "P",          "K",          "NA",          "MG",     "FE",        "ZN",
                      "SE",       "CU",         "MN",         "I",           "VITB6",  "FOLATE",    "REMARK",
                      "SPELL",    "CAT",        "BIGCAT",     "mincat",      "ver",    "xiancat"})
                    o.insert(QLatin1String(c), QString());
                o.insert(QStringLiteral("FOODID"),
                         i == 150 ? QStringLiteral("01234567890123") : QString::number(800000 + i));
                o.insert(QStringLiteral("FOODNAME"), QStringLiteral("食物%1").arg(i));
                foods.append(o);
            }
            value = QString::fromUtf8(QJsonDocument(foods).toJson(QJsonDocument::Compact));
        }
        b.service.set_tag(QStringLiteral("get_last_code"), tag, value);
    }
    // The failure column is stored as an int and converted back here. Rows using F::none fail only
    // because of the changed tag.
    b.service.set_failure(QStringLiteral("get_last_code"), ServiceDouble::Failure(failure));
    // For the hang row the client is rebuilt with a 300 ms standard timeout and the double's hang
    // is capped at 2000 ms. The client gives up first, and because run() reads client on each call
    // the new one is used.
    if (ServiceDouble::Failure(failure) == ServiceDouble::Failure::hang) {
        ServiceTimeouts quick;
        quick.standard_ms = 300;
        b.client = std::make_shared<ServiceClient>(b.service.base_url(), b.service.token_offset(), quick);
        b.service.set_hang_limit_ms(2000);
    }

    const SyncResult r = run_synchronisation(b.run(), false);
    QVERIFY(!r.ok);
    // Rows without their own text are checked only for the generic prefix.
    QVERIFY2(r.status.startsWith(status.isEmpty() ? QStringLiteral("同步错误: ") : status),
             qPrintable(r.status));
    // Something must follow the prefix, such as the reason or the server's words.
    QVERIFY(r.status.size() > QStringLiteral("同步错误: ").size());
    QCOMPARE(b.statuses.last(), r.status);
    // (The server's own words may hold characters the log's code page lacks.)
    QVERIFY2(b.log().contains(status.isEmpty() ? QStringLiteral("同步错误: ") : status), qPrintable(b.log()));
    // Nothing of the reference data, no stamp, no templates; the price upload before it stays.
    for (const char* table :
         {"code_city", "code_area", "dris_v2", "food_nutr", "code_boy_fat", "public_food_cookbook_main"})
        QCOMPARE(b.one(QStringLiteral("select count(*) from ") + QLatin1String(table)), QStringLiteral("0"));
    // Only the date part is compared, and it is still the seeded one, so no stamp was written.
    QCOMPARE(b.one(QStringLiteral("select lastdownload from school_config")).left(10),
             QStringLiteral("2025-03-01"));
    // up_load_flag is 0, so the price upload committed before the failure was kept.
    QCOMPARE(b.one(QStringLiteral("select up_load_flag from supply_price")), QStringLiteral("0"));
    // "0" is upgradeid's default, so no fix-up id was recorded.
    QCOMPARE(b.upgradeid(), QStringLiteral("0"));
    // The connection is fine afterwards.
    QCOMPARE(b.one(QStringLiteral("select count(*) from school_config")), QStringLiteral("1"));
}

// Three delete entries are sent: one names an unknown table, one has a column text holding
// backquotes, and one has an id text holding quotes. None removes the seeded row. The fix-up holds
// two statements joined by ";", runs neither, and is logged as an Error. Its id 7 is still
// recorded and the run still succeeds.
void TstSynchronisation::service_statements_stay_confined() {
    Bench b(QStringLiteral("sync_delete"));
    QVERIFY(test::exec_all(
        *b.s, {QStringLiteral("insert into supply_price (foodid, foodname) values ('1', 'a')")}));
    b.service.set_tag(
        QStringLiteral("get_last_code"), QStringLiteral("log_delete_code"),
        QStringLiteral("[{\"tab\":\"no_such_table\",\"col\":\"id\",\"del_id\":\"1\"},"
                       "{\"tab\":\"supply_price\",\"col\":\"foodid` = foodid or `1\",\"del_id\":\"x\"},"
                       "{\"tab\":\"supply_price\",\"col\":\"foodid\",\"del_id\":\"1' or '1'='1\"}]"));
    // A fix-up text holding two statements runs neither.
    b.service.set_tag(
        QStringLiteral("get_last_code"), QStringLiteral("FIXSQLS"),
        QStringLiteral("[{\"ID\":\"7\",\"SQLS\":\"update school_config set city = 'x'; drop table "
                       "code_area\",\"ERRCODE\":\"0\"}]"));
    const SyncResult r = run_synchronisation(b.run(), false);
    QVERIFY2(r.ok, qPrintable(r.status));
    QVERIFY(b.log().contains(QStringLiteral("log_delete_code refused: no_such_table.id does not exist")));
    QVERIFY(b.log().contains(QStringLiteral("upgradesql exec Error  id= 7  sql update school_config")));
    QCOMPARE(b.one(QStringLiteral("select city from school_config")), QStringLiteral("杭州"));
    // The select only succeeds if code_area still exists.
    QVERIFY(b.s->run(QStringLiteral("select count(*) from code_area")));
    QCOMPARE(b.upgradeid(), QStringLiteral("7"));
    QCOMPARE(b.one(QStringLiteral("select count(*) from supply_price where foodid = '1'")),
             QStringLiteral("1"));
}

// school_config is flagged for upload. The first run is refused with wrong_code; the flag stays 1
// and the failure is logged. The second run sends once and clears the flag. The third run sends
// nothing.
void TstSynchronisation::basic_data_saved_offline_is_sent_once() {
    Bench b(QStringLiteral("sync_basic"));
    QVERIFY(test::exec_all(*b.s,
                           {QStringLiteral("update school_config set up_load_flag = 1, doctor = '李医生'")}));
    // Refused: the flag stays for the next run, and the run goes on.
    b.service.set_failure(QStringLiteral("school_baseinfo_update"), ServiceDouble::Failure::wrong_code);
    QVERIFY(run_synchronisation(b.run(), false).ok);
    QCOMPARE(b.one(QStringLiteral("select up_load_flag from school_config")), QStringLiteral("1"));
    QVERIFY(b.log().contains(QStringLiteral("学校基本信息上传失败: 编号: ")));

    b.service.set_failure(QStringLiteral("school_baseinfo_update"), ServiceDouble::Failure::none);
    b.service.clear_requests();
    QVERIFY(run_synchronisation(b.run(), false).ok);
    const auto sent = b.service.requests(QStringLiteral("school_baseinfo_update"));
    QCOMPARE(sent.size(), 1);
    // unitaddr, manager and unitname carry school_addr, man and school_name from the seeded row.
    QCOMPARE(sent[0].field(QStringLiteral("unitaddr")), QStringLiteral("湖滨路1号"));
    QCOMPARE(sent[0].field(QStringLiteral("manager")), QStringLiteral("王园长"));
    QCOMPARE(sent[0].field(QStringLiteral("unitname")), QStringLiteral("阳光幼儿园"));
    // After the successful upload, user_type holds a value the seeded row did not have.
    QCOMPARE(b.one(QStringLiteral("select concat(up_load_flag, user_type) from school_config")),
             QStringLiteral("0企业"));

    b.service.clear_requests();
    QVERIFY(run_synchronisation(b.run(), false).ok);
    QCOMPARE(b.service.requests(QStringLiteral("school_baseinfo_update")).size(), 0);
}

// Runs the command-line tool on a home built from the bench's database. With no host in
// config.ini, sync exits 1 and writes the error to stderr. After the double's URL is written as
// the host, each status is printed on its own line, followed by a result line.
void TstSynchronisation::yumbrelctl_sync() {
    Bench b(QStringLiteral("sync_ctl"));
    QVERIFY(add_menu(*b.s, 7, QStringLiteral("是"), false));
    const QString home = b.db.make_home();
    test::CtlRun r = test::run_ctl(home, {QStringLiteral("sync")});
    QCOMPARE(r.exit_code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("没有设置服务地址")), qPrintable(r.err));

    QVERIFY(IniFile(config_path(home))
                .write(QStringLiteral("host"), QStringLiteral("host"), b.service.base_url()));
    r = test::run_ctl(home, {QStringLiteral("sync"), QStringLiteral("--full")});
    QCOMPARE(r.exit_code, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("准备同步数据(代码表,消息,通知等)"));
    QCOMPARE(lines.mid(lines.size() - 2),
             (QStringList{QStringLiteral("本次同步完成."), QStringLiteral("result: ok")}));
    // Thirteen lines: the twelve statuses of a full run, as the in-process full case lists them,
    // plus the result line.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(b.service.requests(QStringLiteral("get_last_code"))[0].field(QStringLiteral("last_download")),
             QStringLiteral("1970-10-10 00:00:01"));

    r = test::run_ctl(home, {QStringLiteral("sync"), QStringLiteral("upload-menus")});
    QCOMPARE(r.exit_code, 0);
    // The upload-menus mode prints the number of menus uploaded, then their sids.
    QCOMPARE(r.out, QStringLiteral("uploaded: 1\nsids: 7\n"));

    // A 500 from the reference request makes the tool exit 1, and stdout ends with "result:
    // error".
    b.service.set_failure(QStringLiteral("get_last_code"), ServiceDouble::Failure::status_500);
    r = test::run_ctl(home, {QStringLiteral("sync")});
    QCOMPARE(r.exit_code, 1);
    QVERIFY(r.out.endsWith(QStringLiteral("result: error\n")));
    QVERIFY(r.out.contains(QStringLiteral("同步错误: ")));
}

QTEST_GUILESS_MAIN(TstSynchronisation)
#include "tst_synchronisation.moc"
