// Sharing menus and dishes with the platform, against the service double and a real database:
// the dish-list filter, the platform dish cache, the upload documents, the tags of a published
// menu, publishing, the published-template list, the dish import and yumbrelctl's dish commands.
#include "ctl_run.h"
#include "dm.h"
#include "ini_file.h"
#include "menu_file.h"
#include "menu_publish.h"
#include "platform_dishes.h"
#include "service_client.h"
#include "service_double.h"
#include "sharing_data.h"
#include "test_database.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace yb;
using yb::test::TestDatabase;
using Failure = ServiceDouble::Failure;

namespace {

// Returns the first column of each row as text. On a database error it appends "error: <message>"
// after any rows already read, so a failing comparison shows the database error in the test
// output.
QStringList column(Sql& sql, const QString& statement, const Binds& binds = {}) {
    QStringList out;
    QSqlQuery q = sql.query(statement, binds);
    while (sql.ok() && q.next())
        out << q.value(0).toString();
    if (!sql.ok())
        out << QStringLiteral("error: ") + sql.error();
    return out;
}

} // namespace

// One database, session, double and client are shared by all slots; init() resets the double's
// failures, its recorded requests and the dish tables before each test, so each test seeds only
// the rows it needs.
class TstSharing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void filter_data();
    void filter();
    void refresh_fills_cache_and_keywords();
    void refresh_failures_leave_cache_data();
    void refresh_failures_leave_cache();
    void upload_documents();
    void tags_data();
    void tags();
    void publishing();
    void published_template_list();
    void dish_import();
    void yumbrelctl_dish_commands();

private:
    // Built from the session on every call, so it reflects the school_config row seeded in
    // initTestCase once refresh_session_settings has run.
    ServiceIdentity school() const { return ServiceIdentity::from(*m_dm); }
    // First value of a statement as text; used for counts and single fields.
    QString one(const QString& statement) { return m_sql->value(statement).toString(); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TDM1> m_dm;
    // Wraps the session's own connection, so rows seeded by the tests and rows written by the code
    // under test are on the same database.
    std::unique_ptr<Sql> m_sql;
    std::unique_ptr<ServiceDouble> m_double;
    std::shared_ptr<ServiceClient> m_client;
    // Config directory that also holds the double's URL; the yumbrelctl runs use it so that they
    // see the same database and double.
    QString m_home;
};

void TstSharing::initTestCase() {
    m_db = std::make_unique<TestDatabase>(QStringLiteral("sharing"));
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_double = std::make_unique<ServiceDouble>();
    QVERIFY(m_double->start());
    m_home = m_db->make_home();
    QVERIFY(IniFile(config_path(m_home))
                .write(QStringLiteral("host"), QStringLiteral("host"), m_double->base_url()));
    m_dm = std::make_unique<TDM1>(m_home);
    QString message;
    QVERIFY2(m_dm->open_session(&message, {false, false}), qPrintable(message + m_dm->last_error));
    m_sql = std::make_unique<Sql>(m_dm->sql());
    // Seeds the school, three foods, a 4岁 DRIs row and menu 7 with its energy 1180; the publishing
    // test later relies on menu 7's foodkind and ENGK.
    QVERIFY(test::exec_all(
        *m_sql,
        {QStringLiteral(
             "insert into school_config (id, school_name, unitid) values (1, '阳光幼儿园', 'U100')"),
         QStringLiteral("insert into food_nutr (FOODID, FOODNAME) values ('043119','番茄[西红柿]'),"
                        "('111101','鸡蛋（代表值）'),('192007','花生油')"),
         QStringLiteral("insert into dris_v2 (called, AGE, ENGK, st_year) values ('4岁', 4.0, 1250, 2013)"),
         QStringLiteral("insert into food_cookbook_main (sid, name, DRIS, sdate, isok, foodkind) values "
                        "(7, '春季小班食谱', '4岁', '2025-03-10', '是', '三餐[早午晚]一点[早]')"),
         QStringLiteral("insert into food_cookbook_dris (sid, ENGK) values (7, 1180)")}));
    // Run after the school_config insert so the session's settings include the school's name and
    // unit id; the client is made afterwards from those settings.
    m_dm->refresh_session_settings();
    m_client = make_service_client(*m_dm);
    QVERIFY(m_client->configured());
}

void TstSharing::init() {
    // Both the wildcard and each named key are cleared, because a failure set by a test that
    // stopped early would otherwise carry over into the next test.
    m_double->set_failure(QStringLiteral("*"), Failure::none);
    for (const char* key : {"get_food_list", "upload_info_paper", "getlist_info", "gettoken"})
        m_double->set_failure(QLatin1String(key), Failure::none);
    m_double->clear_requests();
    // Only the dish and category tables are emptied; school_config, food_nutr and menu 7 stay for
    // every test.
    QVERIFY(test::exec_all(
        *m_sql, {QStringLiteral("delete from food_m_a"), QStringLiteral("delete from food_m_b"),
                 QStringLiteral("delete from food_e_cat"), QStringLiteral("delete from public_food_m_a"),
                 QStringLiteral("delete from public_food_cat")}));
}

// Columns: keyword text, search text, the expected number of LOCATE( conditions in the statement,
// and the BH values the statement should list.
void TstSharing::filter_data() {
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("conditions");
    QTest::addColumn<QStringList>("listed");
    // "家常，肉类 炖菜" splits on the full-width comma and the blank into three keywords; only dish 2 has
    // all three, so every keyword must match.
    QTest::newRow("full-width comma and a blank: three keywords")
        << QStringLiteral("家常，肉类 炖菜") << QString() << 3 << QStringList{QStringLiteral("2")};
    QTest::newRow("both empty: every dish")
        << QString() << QString() << 0
        << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    // The search adds no LOCATE condition but still filters: "fq" is upper-cased to FQ and matches
    // only dish 1's spell code FQCD.
    QTest::newRow("search upper-cased against the spell code")
        << QString() << QStringLiteral("fq") << 0 << QStringList{QStringLiteral("1")};
    // Empty pieces between repeated separators are dropped, which leaves two conditions.
    QTest::newRow("semicolons and doubled commas")
        << QStringLiteral("家常;;,,蛋类") << QString() << 2 << QStringList{QStringLiteral("1")};
    QTest::newRow("a quote and a percent sign are text")
        << QStringLiteral("it's") << QStringLiteral("100%") << 1 << QStringList{QStringLiteral("4")};
    QTest::newRow("a statement in the keywords finds nothing")
        << QStringLiteral("x');delete from public_food_m_a;--") << QString() << 5 << QStringList{};
}

void TstSharing::filter() {
    QFETCH(QString, keywords);
    QFETCH(QString, search);
    QFETCH(int, conditions);
    QFETCH(QStringList, listed);
    QVERIFY(test::exec_all(
        *m_sql, {QStringLiteral("insert into public_food_m_a (BH,CNAME,PYM,CATNAME) values "
                                "(1,'番茄炒蛋','FQCD','家常,蛋类'),(2,'土豆烧牛肉','TDSNR','家常,肉类,炖菜'),"
                                "(3,'清炒小白菜','QCXBC','素菜'),(4,'100%果汁','GZ','it''s,饮品')")}));
    const ListQuery q = filtered_dish_query(QStringLiteral("public_food_m_a"), keywords, search);
    QCOMPARE(q.statement.count(QStringLiteral("LOCATE(")), conditions);
    // A where clause appears only when there is a keyword or search text.
    QCOMPARE(q.statement.contains(QStringLiteral(" where ")), !keywords.isEmpty() || !search.isEmpty());
    // No quote in the statement means every user value reaches the database as a bind.
    QVERIFY(!q.statement.contains(QLatin1Char('\'')));
    QCOMPARE(column(*m_sql, q.statement, q.binds), listed);
    QCOMPARE(one(QStringLiteral("select count(*) from public_food_m_a")), QStringLiteral("4"));
}

void TstSharing::refresh_fills_cache_and_keywords() {
    // The school has two of the platform's ten categories; one of its own ids is a platform id.
    QVERIFY(test::exec_all(*m_sql, {QStringLiteral("insert into food_e_cat (id, cname) values "
                                                   "(1,'家常'),(3,'凉菜'),(20,'汤类')")}));
    // The double's default answer has 12 dishes in 10 categories. The school already has two of
    // those names, so 10 - 2 = 8 categories are added, and food_e_cat grows from 3 to 11 rows.
    const PlatformRefresh r = refresh_platform_dishes(*m_sql, *m_client, school());
    QCOMPARE(r.result, 0);
    QVERIFY(r.refreshed);
    QCOMPARE(r.dishes, 12);
    QCOMPARE(r.categories, 10);
    QCOMPARE(r.added_categories, 8);
    QCOMPARE(one(QStringLiteral("select CNAME from public_food_m_a where BH=101")),
             QStringLiteral("番茄炒蛋"));
    bool ok = false;
    // The DETIAL column holds the ingredient list as text, and parse_ingredients reads it back; ok
    // reports whether the parse succeeded.
    const QList<PlatformIngredient> det =
        parse_ingredients(one(QStringLiteral("select DETIAL from public_food_m_a where BH=102")), &ok);
    QVERIFY(ok);
    QCOMPARE(det.size(), 3);
    QCOMPARE(det[1].fbh, QStringLiteral("082101"));
    // Each name once; the platform's id where it is free ("素菜" 3 is the school's "凉菜").
    QCOMPARE(one(QStringLiteral("select count(*) from food_e_cat")), QStringLiteral("11"));
    QCOMPARE(one(QStringLiteral("select count(distinct cname) from food_e_cat")), QStringLiteral("11"));
    // 肉类 keeps the platform's id 2 because no school category uses it. 素菜's platform id 3 is
    // already taken by the school's 凉菜, so 素菜 gets a new id above the current highest, 20.
    QCOMPARE(one(QStringLiteral("select id from food_e_cat where cname='肉类'")), QStringLiteral("2"));
    QCOMPARE(one(QStringLiteral("select cname from food_e_cat where id=3")), QStringLiteral("凉菜"));
    QVERIFY(one(QStringLiteral("select id from food_e_cat where cname='素菜'")).toInt() > 20);

    // A second refresh adds nothing.
    const PlatformRefresh again = refresh_platform_dishes(*m_sql, *m_client, school());
    // On the second refresh every name is already present; together with the first refresh this
    // makes two get_food_list requests, each carrying the school's unit id and a valid token.
    QCOMPARE(again.added_categories, 0);
    const auto sent = m_double->requests(QStringLiteral("get_food_list"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].field(QStringLiteral("unitid")), QStringLiteral("U100"));
    QCOMPARE(sent[0].token_valid, std::optional<bool>(true));
}

void TstSharing::refresh_failures_leave_cache_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("foods");
    QTest::addColumn<int>("result");
    // No answer and a refused token give -1. A wrong code and a 302 redirect give 0: an answer
    // with no usable list.
    QTest::newRow("no answer") << int(Failure::status_500) << QString() << -1;
    QTest::newRow("token refused") << int(Failure::not_integer) << QString() << -1;
    QTest::newRow("code 1") << int(Failure::wrong_code) << QString() << 0;
    QTest::newRow("status 302") << int(Failure::status_302) << QString() << 0;
    QTest::newRow("garbage list") << int(Failure::none) << QStringLiteral("[{\"SID\":") << -1;
    // The second dish fails on the database after the cache was emptied: all of it goes back.
    QTest::newRow("a dish the database refuses")
        << int(Failure::none)
        << QStringLiteral("[{\"SID\":\"5\",\"CNAME\":\"a\"},{\"SID\":\"x\",\"CNAME\":\"b\"}]") << -1;
}

// An old dish (BH 9) and a cached category 水产 are seeded; every failure case must leave that old
// dish as the only one in the cache.
void TstSharing::refresh_failures_leave_cache() {
    QFETCH(int, failure);
    QFETCH(QString, foods);
    QFETCH(int, result);
    QVERIFY(
        test::exec_all(*m_sql, {QStringLiteral("insert into public_food_m_a (BH,CNAME) values (9,'旧餐品')"),
                                QStringLiteral("insert into public_food_cat (ID,CNAME) values (4,'水产')")}));
    // not_integer is set on gettoken, so that case fails while fetching the token rather than on
    // the list call.
    const QString key =
        failure == int(Failure::not_integer) ? QStringLiteral("gettoken") : QStringLiteral("get_food_list");
    m_double->set_failure(key, Failure(failure));
    if (!foods.isEmpty())
        m_double->set_tag(QStringLiteral("get_food_list"), QStringLiteral("foods"), foods);
    const PlatformRefresh r = refresh_platform_dishes(*m_sql, *m_client, school());
    // Failures and tags are reset right after the call and before the checks, so a failed check
    // cannot leave the shared double broken for later tests; platform_foods_json() restores the
    // default list.
    m_double->set_failure(key, Failure::none);
    if (!foods.isEmpty())
        m_double->set_tag(QStringLiteral("get_food_list"), QStringLiteral("foods"), platform_foods_json());
    QCOMPARE(r.result, result);
    QVERIFY(!r.refreshed);
    QCOMPARE(column(*m_sql, QStringLiteral("select CNAME from public_food_m_a")),
             QStringList{QStringLiteral("旧餐品")});
    // Without an error the school still gets the cached categories it lacks.
    QCOMPARE(one(QStringLiteral("select count(*) from food_e_cat")),
             result == 0 ? QStringLiteral("1") : QStringLiteral("0"));
}

void TstSharing::upload_documents() {
    QVERIFY(test::exec_all(
        *m_sql,
        {QStringLiteral(
             "insert into food_m_a (BH,CNAME,PYM,CATNAME) values "
             "(1,'番茄炒蛋','FQCD','家常'),(2,'白开水','BKS',''),(3,'妈妈的\"秘方\" \\\\ 汤','MM','汤类')"),
         QStringLiteral("insert into food_m_b (BH,FBH,FFN,W) values (1,'043119','番茄[西红柿]',80),"
                        "(1,'111101','鸡蛋（代表值）',40.5)")}));
    QString error;
    // Ids are given as 2, 3, 1, and the data array follows that order rather than BH order.
    const std::optional<QString> doc = dish_upload_document(*m_sql, {2, 3, 1}, &error);
    QVERIFY2(doc, qPrintable(error));
    // A dish without ingredients has an empty CAT and an empty DET array, and the fields appear in
    // this exact order.
    QVERIFY(doc->contains(QStringLiteral("\"CNAME\":\"白开水\",\"PYM\":\"BKS\",\"CAT\":\"\",\"DET\":[]}")));
    QJsonParseError e;
    const QJsonDocument parsed = QJsonDocument::fromJson(doc->toUtf8(), &e);
    QVERIFY2(e.error == QJsonParseError::NoError, qPrintable(e.errorString() + *doc));
    const QJsonArray data = parsed.object().value(QStringLiteral("data")).toArray();
    QCOMPARE(data.size(), 3);
    QCOMPARE(data[0].toObject().value(QStringLiteral("ID")).toString(), QStringLiteral("2"));
    QCOMPARE(data[1].toObject().value(QStringLiteral("CNAME")).toString(),
             QStringLiteral("妈妈的\"秘方\" \\ 汤"));
    const QJsonArray det = data[2].toObject().value(QStringLiteral("DET")).toArray();
    QCOMPARE(det.size(), 2);
    // Weights are written as strings, so 40.5 stays "40.5"; each ingredient has exactly the keys
    // FBH, FFN and W.
    QCOMPARE(det[1].toObject().value(QStringLiteral("W")).toString(), QStringLiteral("40.5"));
    QCOMPARE(det[0].toObject().keys(),
             (QStringList{QStringLiteral("FBH"), QStringLiteral("FFN"), QStringLiteral("W")}));

    // Id 99 has no dish, so the whole document fails and the error names the id.
    QVERIFY(!dish_upload_document(*m_sql, {1, 99}, &error));
    QVERIFY(error.contains(QStringLiteral("99")));
}

void TstSharing::tags_data() {
    // The checks run after every edit: no leading blank, no double blanks and no repeated word in
    // tags.
    QTest::addColumn<QStringList>("edits"); // field=value, applied in order, each followed by a completion
    QTest::addColumn<QString>("tags");
    QTest::newRow("defaults") << QStringList{QStringLiteral("applicability=春季"),
                                             QStringLiteral("name=春季-小班食谱")}
                              << QStringLiteral("三餐二点 春季 小班");
    // Each change of meal type or season replaces the word that was added before, so switching
    // back and forth leaves one meal word and one season.
    QTest::newRow("meal type and season changed back and forth")
        << QStringList{QStringLiteral("name=小班食谱"),
                       QStringLiteral("applicability=春季"),
                       QStringLiteral("meal=三餐[早午晚]一点[早]"),
                       QStringLiteral("applicability=夏季"),
                       QStringLiteral("meal=三餐[早午晚]二点[早午]"),
                       QStringLiteral("applicability=春季"),
                       QStringLiteral("standard=2013"),
                       QStringLiteral("level=中档")}
        << QStringLiteral("小班 三餐二点 春季 2013 中档");
    // When the season is part of the name, the name is kept as a whole word and 营养 is also added;
    // changing the season replaces only the separate season word.
    QTest::newRow("season inside the name")
        << QStringList{QStringLiteral("applicability=春季"), QStringLiteral("name=春季营养"),
                       QStringLiteral("applicability=夏季"), QStringLiteral("applicability=春季"),
                       QStringLiteral("applicability=夏季")}
        << QStringLiteral("三餐二点 营养 春季营养 夏季");
    // The user's repeated words and extra blanks collapse to single words, and an empty meal type
    // adds no meal word.
    QTest::newRow("the user's own words and blanks")
        << QStringList{QStringLiteral("tags=  清真  清真 杭州 "), QStringLiteral("name=杭州 特色"),
                       QStringLiteral("meal=")}
        << QStringLiteral("清真 杭州 特色");
    // 一点 is contained in 三餐一点; after switching back, tags hold only 三餐一点 and not both words.
    QTest::newRow("a meal word inside another")
        << QStringList{QStringLiteral("meal=三餐[早午晚]一点[早]"), QStringLiteral("meal=一点[早]"),
                       QStringLiteral("meal=三餐[早午晚]一点[早]")}
        << QStringLiteral("三餐一点");
}

void TstSharing::tags() {
    QFETCH(QStringList, edits);
    QFETCH(QString, tags);
    TagFields f;
    f.meal_type = meal_type_patterns().first();
    // Starting from the first meal pattern and remembering its word lets complete_tags find and
    // replace the meal word it added earlier.
    f.remembered_meal_word = meal_type_word(f.meal_type);
    for (const QString& edit : edits) {
        const QString field = edit.section(QLatin1Char('='), 0, 0);
        const QString value = edit.section(QLatin1Char('='), 1);
        // Any field name not listed, such as "tags", edits the tags text itself.
        QString& target = field == QLatin1String("name")            ? f.name
                          : field == QLatin1String("meal")          ? f.meal_type
                          : field == QLatin1String("applicability") ? f.applicability
                          : field == QLatin1String("standard")      ? f.standard
                          : field == QLatin1String("level")         ? f.level
                                                                    : f.tags;
        target = value;
        complete_tags(f);
        const QStringList words = f.tags.split(QLatin1Char(' '));
        QVERIFY2(!f.tags.startsWith(QLatin1Char(' ')) && !f.tags.contains(QStringLiteral("  ")),
                 qPrintable(f.tags));
        // A set as large as the list means no word repeats.
        QCOMPARE(QSet<QString>(words.begin(), words.end()).size(), words.size());
    }
    QCOMPARE(f.tags, tags);
}

void TstSharing::publishing() {
    // Writes menu 7 into export/7.cu under the home directory using the session's menu-file
    // password.
    const PreparedMenu prepared = prepare_menu_file(*m_sql, 7, m_home, menu_file_password(*m_dm));
    QVERIFY2(prepared.ok, qPrintable(prepared.message));
    QCOMPARE(prepared.path, QDir(m_home).filePath(QStringLiteral("export/7.cu")));
    // Menu 7 (sdate 2025-03-10, isok 是) is the only finished menu found for 2025.
    QCOMPARE(column(*m_sql, finished_menu_query(QDate(2025, 1, 1), QDate(2025, 12, 31)).statement,
                    finished_menu_query(QDate(2025, 1, 1), QDate(2025, 12, 31)).binds),
             QStringList{QStringLiteral("7")});

    PaperForm form;
    form.file = prepared.path;
    PublishResult r = publish_menu(*m_client, school(), form, menu_file_password(*m_dm));
    // With no name, the name message comes first; once a name is given, the missing file is
    // reported next.
    QCOMPARE(r.message, QStringLiteral("请填写食谱的说明"));
    form.name = QStringLiteral("春季小班食谱");
    form.file.clear();
    QCOMPARE(publish_menu(*m_client, school(), form, menu_file_password(*m_dm)).message,
             QStringLiteral("请选择一个食谱文件"));
    // A file that is no menu file: a message, nothing sent.
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("坏.cu")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip");
    junk.close();
    form.file = junk.fileName();
    r = publish_menu(*m_client, school(), form, menu_file_password(*m_dm));
    QVERIFY(!r.ok && !r.sent);
    QVERIFY2(r.message.startsWith(QStringLiteral("无法读取食谱文件: ")), qPrintable(r.message));
    QVERIFY(m_double->requests(QStringLiteral("upload_info_paper")).isEmpty());

    // Empty meal type, energy and standard come from the file and the default.
    form.file = prepared.path;
    form.tags = QStringLiteral("小班 春季");
    form.applicability = QStringLiteral("春季");
    r = publish_menu(*m_client, school(), form, menu_file_password(*m_dm));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.message, QStringLiteral("食谱上传成功"));
    auto sent = m_double->requests(QStringLiteral("upload_info_paper"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].field(QStringLiteral("food_kind")), QStringLiteral("三餐[早午晚]一点[早]"));
    QCOMPARE(sent[0].field(QStringLiteral("standard")), QStringLiteral("2013"));
    QCOMPARE(sent[0].field(QStringLiteral("engk")), QStringLiteral("1180"));
    // The menu is sent twice: as text equal to the decrypted file contents, and as the unchanged
    // file bytes under food_paper.
    QCOMPARE(sent[0].field(QStringLiteral("fileorstring")), QStringLiteral("1"));
    QCOMPARE(sent[0].field(QStringLiteral("food_memo")), QStringLiteral("小班 春季"));
    QCOMPARE(sent[0].field(QStringLiteral("food_cat")), QStringLiteral("春季"));
    const MenuFileText text = read_menu_file(prepared.path, menu_file_password(*m_dm));
    QCOMPARE(sent[0].field(QStringLiteral("food_paper_string")), text.text);
    QCOMPARE(sent[0].files(QStringLiteral("food_paper")).size(), 1);
    QFile file(prepared.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(sent[0].files(QStringLiteral("food_paper"))[0].content, file.readAll());

    // What the user typed wins over the file.
    form.meal_type = QStringLiteral("一餐[午]");
    form.standard = QStringLiteral("2023");
    form.engk = QStringLiteral("1300");
    // wrong_code still records a request, so the sent fields can be checked, and it gives the
    // fixed failure message.
    m_double->set_failure(QStringLiteral("upload_info_paper"), Failure::wrong_code);
    r = publish_menu(*m_client, school(), form, menu_file_password(*m_dm));
    QCOMPARE(r.message, QStringLiteral("发布失败,可能是网络原因或者重复发布！"));
    sent = m_double->requests(QStringLiteral("upload_info_paper"));
    QCOMPARE(sent.last().field(QStringLiteral("food_kind")), QStringLiteral("一餐[午]"));
    QCOMPARE(sent.last().field(QStringLiteral("standard")), QStringLiteral("2023"));
    QCOMPARE(sent.last().field(QStringLiteral("engk")), QStringLiteral("1300"));
    // A 500 status gives a different, non-empty message than a wrong code.
    m_double->set_failure(QStringLiteral("upload_info_paper"), Failure::status_500);
    r = publish_menu(*m_client, school(), form, menu_file_password(*m_dm));
    QVERIFY(!r.ok && !r.message.isEmpty() &&
            r.message != QStringLiteral("发布失败,可能是网络原因或者重复发布！"));

    // Without a service nothing is sent.
    ServiceClient standalone(QString(), 0);
    // A client built with an empty base is not configured, so publish_menu returns
    // needs_service_message() without sending.
    QCOMPARE(publish_menu(standalone, school(), form, menu_file_password(*m_dm)).message,
             needs_service_message());
}

void TstSharing::published_template_list() {
    const std::optional<QList<PublishedTemplate>> list =
        published_templates(getlist_info(*m_client, school()));
    QVERIFY(list);
    QCOMPARE(list->size(), 3);
    QCOMPARE(list->at(0).id, QStringLiteral("5101"));
    QCOMPARE(list->at(0).sdate, QStringLiteral("2025-03-10"));
    QCOMPARE(list->at(1).foodkind, QStringLiteral("三餐[早午晚]一点[早]"));
    m_double->set_failure(QStringLiteral("getlist_info"), Failure::status_302);
    // A 302 redirect and a wrong code both make published_templates return nothing rather than an
    // empty list.
    QVERIFY(!published_templates(getlist_info(*m_client, school())));
    m_double->set_failure(QStringLiteral("getlist_info"), Failure::wrong_code);
    QVERIFY(!published_templates(getlist_info(*m_client, school())));
}

void TstSharing::dish_import() {
    // Local 番茄炒蛋 is BH 3 and another dish is BH 5. Platform dish 101 uses a known food and 999999,
    // which food_nutr lacks; dish 102 lists food 043119 twice.
    QVERIFY(test::exec_all(
        *m_sql,
        {QStringLiteral("insert into food_m_a (BH,CNAME,PYM,CATNAME,maker) values "
                        "(3,'番茄炒蛋','FQ','旧','阳光幼儿园'),(5,'其它','QT','','阳光幼儿园')"),
         QStringLiteral("insert into food_m_b (BH,FBH,FFN,W) values (3,'043119','番茄',100)"),
         QStringLiteral("insert into public_food_m_a (BH,CNAME,PYM,CATNAME,DETIAL) values "
                        "(101,'番茄炒蛋','FQCD','家常,蛋类','[{\"FBH\":\"043119\",\"FFN\":\"番茄[西红柿]\","
                        "\"W\":\"80\"},{\"FBH\":\"999999\",\"FFN\":\"神秘调料\",\"W\":\"2.5\"}]'),"
                        "(102,'坏餐品','HCP','','[{\"FBH\":\"043119\",\"FFN\":\"a\",\"W\":\"1\"},"
                        "{\"FBH\":\"043119\",\"FFN\":\"b\",\"W\":\"2\"}]')")}));
    const std::optional<PlatformDish> dish = read_platform_dish(*m_sql, 101);
    QVERIFY(dish);
    QCOMPARE(local_dish_named(*m_sql, dish->name), std::optional<int>(3));
    // Replacing BH 3 deletes it and writes the dish under the highest remaining BH plus one (5 + 1
    // = 6), with the platform's spell code and categories, catid 0 and maker 推荐餐品.
    const DishImport r = import_platform_dish(*m_dm, *dish, local_dish_named(*m_sql, dish->name));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.message, QStringLiteral("番茄炒蛋 引入成功 "));
    QCOMPARE(r.bh, 6);
    // 999999 is missing from food_nutr; it is reported by name and its ingredient row is still
    // written.
    QCOMPARE(r.missing, QStringList{QStringLiteral("神秘调料")});
    QCOMPARE(
        column(*m_sql, QStringLiteral("select concat_ws('|',BH,CNAME,PYM,CATNAME,catid,maker) from food_m_a "
                                      "order by BH")),
        (QStringList{QStringLiteral("5|其它|QT||0|阳光幼儿园"),
                     QStringLiteral("6|番茄炒蛋|FQCD|家常,蛋类|0|推荐餐品")}));
    // W+0e0 turns the weight into a number so that 80 prints without decimal places.
    QCOMPARE(
        column(*m_sql,
               QStringLiteral("select concat_ws('|',BH,FBH,FFN,W+0e0) from food_m_b order by BH,FBH")),
        (QStringList{QStringLiteral("6|043119|番茄[西红柿]|80"), QStringLiteral("6|999999|神秘调料|2.5")}));

    // The highest dish replaced still gets a new number.
    const DishImport again = import_platform_dish(*m_dm, *dish, 6);
    QVERIFY(again.ok);
    QCOMPARE(again.bh, 7);

    // A failure on the way (the same food twice) leaves everything as it was.
    const QStringList before =
        column(*m_sql, QStringLiteral("select concat_ws('|',BH,CNAME) from food_m_a order by BH"));
    const std::optional<PlatformDish> bad = read_platform_dish(*m_sql, 102);
    QVERIFY(bad);
    // Importing dish 102 over BH 5 fails on the repeated food; BH 5 is unchanged and no ingredient
    // rows exist under 8, the next number.
    const DishImport failed = import_platform_dish(*m_dm, *bad, 5);
    QVERIFY(!failed.ok);
    QVERIFY2(failed.message.startsWith(QStringLiteral("出现错误:  ")), qPrintable(failed.message));
    QCOMPARE(column(*m_sql, QStringLiteral("select concat_ws('|',BH,CNAME) from food_m_a order by BH")),
             before);
    QCOMPARE(one(QStringLiteral("select count(*) from food_m_b where BH=8")), QStringLiteral("0"));
}

void TstSharing::yumbrelctl_dish_commands() {
    QVERIFY(test::exec_all(*m_sql, {QStringLiteral("insert into food_e_cat (id, cname) values (1,'家常')"),
                                    QStringLiteral("insert into food_m_a (BH,CNAME,PYM,CATNAME) values "
                                                   "(1,'麻婆豆腐','MPDF','川味'),(2,'白开水','BKS','')")}));
    test::CtlRun r = test::run_ctl(m_home, {QStringLiteral("dishes"), QStringLiteral("refresh")});
    QCOMPARE(r.exit_code, 0);
    // init() emptied food_e_cat, so only 家常 is present here and 10 - 1 = 9 categories are added.
    QCOMPARE(r.out, QStringLiteral("dishes: 12\ncategories: 10\nadded categories: 9\n"));

    r = test::run_ctl(m_home, {QStringLiteral("dishes"), QStringLiteral("import"), QStringLiteral("111")});
    QCOMPARE(r.exit_code, 0);
    QCOMPARE(r.out, QStringLiteral("imported: 3\n"));
    // The local 麻婆豆腐 was replaced rather than duplicated, and the imported dish at BH 3 carries
    // maker 推荐餐品.
    QCOMPARE(one(QStringLiteral("select count(*) from food_m_a where cname='麻婆豆腐'")),
             QStringLiteral("1"));
    QCOMPARE(one(QStringLiteral("select maker from food_m_a where BH=3")), QStringLiteral("推荐餐品"));
    // An argument that names no cached dish exits with 1.
    QCOMPARE(
        test::run_ctl(m_home, {QStringLiteral("dishes"), QStringLiteral("import"), QStringLiteral("999")})
            .exit_code,
        1);

    r = test::run_ctl(m_home, {QStringLiteral("dishes"), QStringLiteral("document"), QStringLiteral("2")});
    QCOMPARE(r.exit_code, 0);
    // The printed document has the same format as dish_upload_document's, followed by a newline.
    QCOMPARE(
        r.out,
        QStringLiteral(
            "{\"data\":[{\"ID\":\"2\",\"CNAME\":\"白开水\",\"PYM\":\"BKS\",\"CAT\":\"\",\"DET\":[]}]}\n"));

    m_double->set_failure(QStringLiteral("get_food_list"), Failure::status_500);
    r = test::run_ctl(m_home, {QStringLiteral("dishes"), QStringLiteral("refresh")});
    // A failed refresh exits 1 and writes its message to stderr.
    QCOMPARE(r.exit_code, 1);
    QVERIFY(!r.err.isEmpty());
}

QTEST_GUILESS_MAIN(TstSharing)
#include "tst_sharing.moc"
