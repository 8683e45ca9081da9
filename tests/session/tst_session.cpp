// The session on a real database: record numbers, triggers, the first-run reset, the schema
// and the views every nutrient figure is summed through.
#include "decimal_text.h"
#include "dm.h"
#include "gbk.h"
#include "ini_file.h"
#include "schema.h"
#include "test_database.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace yb;
using yb::test::TestDatabase;

namespace {

// Returns the first value the statement yields, as text. SQL NULL becomes the word NULL, so checks
// can tell a missing value from an empty string; concat() over a NULL column yields NULL this way.
QString one(Sql& s, const QString& statement) {
    const QVariant v = s.value(statement);
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

// Reads the session log under the given home and decodes it from GBK. A log that cannot be opened
// gives an empty string, so the contains() checks fail with a readable message instead of stopping
// the test.
QString read_log(const QString& home) {
    QFile f(log_path(home));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return from_gbk(f.readAll());
}

} // namespace

// Each private slot is one Qt Test case. Most build their own TestDatabase under a distinct name,
// so a case's rows never reach the next one.
class TstSession : public QObject {
    Q_OBJECT
private slots:
    void next_number_rules();
    void delete_triggers_remove_details();
    void refresh_restores_a_missing_trigger_and_loads_settings();
    void first_run_reset_empties_the_school_data();
    void menu_view_sums_per_weekday();
    void dining_views_use_the_eaten_amount();
    void views_merge_into_index_lookups();
    void schema_is_harmless_on_an_existing_database();
    void open_session_reports_an_unreachable_database();
    void open_session_reports_a_missing_machine_identity();
    void open_session_logs_and_connects();
    void transactions_roll_back_unless_committed();
    void failed_statements_reach_the_log_once();
    void server_messages_keep_their_chinese();
};

// next_number takes two paths. A name that matches a data table returns the highest BH in use plus
// one. Any other name reads and advances a row of the sequence table.
void TstSession::next_number_rules() {
    TestDatabase t(QStringLiteral("numbers"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    TDM1 dm(t.make_home());
    QString message;
    // The message and dm.last_error are joined in the failure text, so whichever one explains a
    // failed open is shown.
    QVERIFY2(dm.open_session(&message, {false, false}), qPrintable(message + dm.last_error));

    // Empty tables give 0: the first dish and the first placement are numbered 0.
    QCOMPARE(dm.next_number(QStringLiteral("food_m_a")), 0);
    QCOMPARE(dm.next_number(QStringLiteral("food_cookbook_a")), 0);
    // The inserts go through the session's own connection, so next_number sees them without any
    // commit step between.
    Sql s = dm.sql();
    QVERIFY(test::exec_all(
        s, {QStringLiteral("insert into food_m_a (BH, CNAME) values (41, 'x')"),
            QStringLiteral("insert into food_cookbook_b (sid, BH, FBH) values (1, 3, '011101')"),
            QStringLiteral("insert into public_food_cookbook_b (sid, BH, FBH) values (9, 7, '011101')")}));
    // The highest BH in food_m_a is 41, so the result is 41 + 1.
    QCOMPARE(dm.next_number(QStringLiteral("food_m_a")), 42);
    // The details hold BH 3 in food_cookbook_b and BH 7 in public_food_cookbook_b. The maximum of
    // the two is 7, and 7 + 1 = 8.
    QCOMPARE(dm.next_number(QStringLiteral("food_cookbook_a")), 8); // the highest of both tables

    // A counter without a row is created at 1; nextval then advances it by its increment.
    QCOMPARE(dm.next_number(QStringLiteral("allana")), 1);
    // The first call has inserted the counter row with current_value 1 and increment 1. It has not
    // started from the 0 used for data tables.
    QCOMPARE(one(s, QStringLiteral(
                        "select concat(current_value, '/', increment) from sequence where c_name='allana'")),
             QStringLiteral("1/1"));
    QCOMPARE(dm.next_number(QStringLiteral("allana")), 2);
    // The upper-case name reaches the same row, so 2 advances to 3.
    QCOMPARE(dm.next_number(QStringLiteral("ALLANA")), 3); // counter names are lower case
    // With the increment raised to 10, the next call gives 3 + 10 = 13. This shows that nextval
    // adds the stored increment and not a fixed 1.
    QVERIFY(s.run(QStringLiteral("update sequence set increment=10 where c_name='allana'")));
    QCOMPARE(dm.next_number(QStringLiteral("allana")), 13);
}

// These statements run straight on the test connection, with no session open. The checks therefore
// depend only on the delete triggers installed with the schema.
void TstSession::delete_triggers_remove_details() {
    TestDatabase t(QStringLiteral("triggers"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(test::exec_all(
        s, {QStringLiteral("insert into food_m_a (BH, CNAME) values (1, 'a'), (2, 'b')"),
            QStringLiteral("insert into food_m_b (BH, FBH, W) values (1, '011101', 10), (1, '011102', 5), "
                           "(2, '011101', 3)"),
            QStringLiteral(
                "insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values (1, 5, '早餐', 'x', 1),"
                " (2, 5, '早餐', 'x', 1)"),
            QStringLiteral("insert into food_cookbook_b (sid, BH, FBH, W) values (1, 5, '011101', 10), (2, "
                           "5, '011101', 10)"),
            QStringLiteral("delete from food_m_a where BH = 1"),
            QStringLiteral("delete from food_cookbook_a where sid = 1 and BH = 5")}));
    // BH 1 had two food_m_b rows and BH 2 had one. The trigger on food_m_a removed both rows of BH
    // 1, leaving a count of 1.
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_m_b")), QStringLiteral("1"));
    // Only sid 1's detail of BH 5 went. The trigger matches on both sid and BH, so the identical
    // detail under sid 2 survives.
    QCOMPARE(one(s, QStringLiteral("select group_concat(sid) from food_cookbook_b")), QStringLiteral("2"));
}

// One of the two triggers is dropped before the session opens. The count of 2 afterwards shows
// that opening or refreshing the session recreates it.
void TstSession::refresh_restores_a_missing_trigger_and_loads_settings() {
    TestDatabase t(QStringLiteral("refresh"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(test::exec_all(
        s, {QStringLiteral("drop trigger tri_food_a_del"),
            QStringLiteral(
                "insert into school_config (school_name, unitid, school_kind, user_type, doctor, city,"
                " default_dris, m1, m0, n1, n0, d1, d0, foodkind, engstand)"
                " values ('阳光幼儿园', 'U1', '幼儿园【学龄前】', '企业', '王医生', '北京', 2023,"
                " '1', '0', '1', '1', '0', '0', '二餐[早午]一点[午]', 100)")}));
    TDM1 dm(t.make_home());
    QString message;
    QVERIFY2(dm.open_session(&message, {false, false}), qPrintable(message));
    dm.refresh_session_settings();
    QCOMPARE(one(s, QStringLiteral(
                        "select count(*) from information_schema.TRIGGERS where TRIGGER_SCHEMA=database()")),
             QStringLiteral("2"));
    QCOMPARE(dm.school_name, QStringLiteral("阳光幼儿园"));
    QCOMPARE(dm.user_type, QStringLiteral("企业"));
    QCOMPARE(dm.default_dris, 2023);
    // The foodkind code stored in school_config is turned into display text for the meal names.
    // The value is not copied through unchanged.
    QCOMPARE(dm.school_config.meal_text, QStringLiteral("早午餐-午点"));
    // The flags are kept in the order m0, m1, n0, n1, d0, d1. The stored columns give m1=1, m0=0,
    // n1=1, n0=1, d1=0 and d0=0, which read in that order is {0,1,1,1,0,0}.
    QCOMPARE(dm.school_config.flags, (std::array<quint8, 6>{0, 1, 1, 1, 0, 0}));
    QCOMPARE(dm.school_config.engstand, QStringLiteral("100"));
    QCOMPARE(dm.db_version, QString::fromLatin1(k_db_version));
}

// Opening a session resets the school data whenever init.txt is present in the home folder. The
// reset runs before open_session returns, so the checks below see its result.
void TstSession::first_run_reset_empties_the_school_data() {
    TestDatabase t(QStringLiteral("reset"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(test::exec_all(
        s, {QStringLiteral("insert into school_config (unitid, school_name, school_addr, init_flag) values "
                           "('U', 'S', 'A', 0)"),
            QStringLiteral("insert into child_baseinfo (BH, Cname) values ('1', 'c')"),
            QStringLiteral("insert into class_setup (idx, cname) values (1, '大一班')"),
            QStringLiteral("insert into students (sdate, age, m0, f0) values ('2024-09-01', 3, 1, 1)"),
            QStringLiteral("insert into food_cookbook_main (sid, name) values (1, 'm')"),
            QStringLiteral(
                "insert into dris_v2 (sid, called) values (2023181, 'published'), (2023182, '2024-09-01')"),
            QStringLiteral("insert into dris (sid, called) values (71, 'old'), (72, 'mine')"),
            QStringLiteral("insert into food_m_a (BH, CNAME) values (1, '米饭')"),
            QStringLiteral("insert into sequence values ('food_paper_id', 7, 1), ('food_m_a', 9, 1)")}));
    const QString home = t.make_home();
    QFile marker(home + QStringLiteral("/init.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    TDM1 dm(home);
    QString message;
    QVERIFY2(dm.open_session(&message), qPrintable(message));
    // The unit id, name and address become empty strings, not NULL, because concat would otherwise
    // give NULL. init_flag is cleared, and lastdownload is set to a fixed value that
    // dm.last_download must match.
    QCOMPARE(one(s, QStringLiteral(
                        "select concat(unitid, '|', school_name, '|', school_addr, '|', init_flag, '|', "
                        "lastdownload) from school_config")),
             QStringLiteral("||||0|2024-09-30 00:00:01"));
    for (const char* table : {"child_baseinfo", "class_setup", "students", "food_cookbook_main"})
        QCOMPARE(one(s, QStringLiteral("select count(*) from ") + QLatin1String(table)), QStringLiteral("0"));
    // Of the two dris_v2 rows only 2023181 remains. Of the two dris rows only 71 remains.
    QCOMPARE(one(s, QStringLiteral("select group_concat(sid) from dris_v2")), QStringLiteral("2023181"));
    QCOMPARE(one(s, QStringLiteral("select group_concat(sid) from dris")), QStringLiteral("71"));
    QCOMPARE(one(s, QStringLiteral("select count(*) from food_m_a")), QStringLiteral("1")); // dishes stay
    // The reset rewrites the counters to fixed starting points: food_m_a goes from 9 to 2000 and
    // food_paper_id from 7 to 100. It does not clear them.
    QCOMPARE(
        one(s, QStringLiteral(
                   "select group_concat(concat(c_name,'=',current_value) order by c_name) from sequence")),
        QStringLiteral("food_m_a=2000,food_paper_id=100"));
    QVERIFY(QFile::exists(home + QStringLiteral("/init.txt"))); // the marker stays: every start resets
    QCOMPARE(dm.last_download.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
             QStringLiteral("2024-09-30 00:00:01"));

    // The flag in school_config asks for the reset as well, once.
    QFile::remove(home + QStringLiteral("/init.txt"));
    // With the marker gone, init_flag=1 is now the only request for a reset. The class row added
    // here is the evidence that a second reset took place.
    QVERIFY(test::exec_all(s, {QStringLiteral("update school_config set init_flag=1, school_name='X'"),
                               QStringLiteral("insert into class_setup (idx, cname) values (1, '小一班')")}));
    TDM1 again(home);
    QVERIFY(again.open_session(&message));
    // The result "0" means init_flag went back to 0 and school_name became empty. With the flag
    // cleared, the next start does not reset again.
    QCOMPARE(one(s, QStringLiteral("select concat(init_flag, school_name) from school_config")),
             QStringLiteral("0"));
    QCOMPARE(one(s, QStringLiteral("select count(*) from class_setup")), QStringLiteral("0"));
}

// Two foods, one without a row in food_nutr; a menu with dishes on Monday (breakfast and
// lunch) and Tuesday (supper snack).
static bool menu_fixture(Sql& s) {
    // Menu sid 1 spreads dishes over weekdays 1 and 2. Dish 11 also lists food 999999, which has
    // no food_nutr row. Menu sid 2 holds 1000 g of rice, so any leak across sid would show in the
    // sums.
    return test::exec_all(
        s, {QStringLiteral(
                "insert into food_nutr (FOODID, FOODNAME, ENERGY, ENERGY_KJ, PROTEIN, FAT, CARBOHYDRA, VITA,"
                " CAROTENE, THIAMIN, RIBOFLAVIN, NIACIN, VITC, VITE, CA, FE, ZN, SE, FOODISH, xiancat, "
                "mincat, BIGCAT)"
                " values ('012001', '稻米', 346, 1448, 7.4, 0.8, 77.9, 0, 0, 0.11, 0.05, 1.9, 0, 0.46, 13, "
                "2.3, 1.7, 2.23, 100, 3, 1, 1),"
                " ('081101', '猪肉', 395, 1653, 13.2, 37, 2.4, 18, NULL, 0.22, 0.16, 3.5, 0, 0.35, 6, 1.6, "
                "2.06, 11.97, 100, 1, 8, 3),"
                " ('031101', '黄豆', 390, 1631, 35, 16, 34.2, 18, 220, 0.41, 0.2, 2.1, 0, 18.9, 191, 8.2, "
                "3.34, 6.16, 100, 2, 3, 2)"),
            QStringLiteral(
                "insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values"
                " (1, 10, '早餐', '米饭', 1), (1, 11, '午餐', '红烧肉', 1), (1, 12, '晚点', '豆浆', 2),"
                " (2, 10, '早餐', '米饭', 1)"),
            QStringLiteral("insert into food_cookbook_b (sid, BH, FBH, FFN, W) values"
                           " (1, 10, '012001', '稻米', 50), (1, 11, '081101', '猪肉', 40), (1, 11, '999999', "
                           "'无此食物', 70),"
                           " (1, 12, '031101', '黄豆', 10), (2, 10, '012001', '稻米', 1000)")});
}

void TstSession::menu_view_sums_per_weekday() {
    TestDatabase t(QStringLiteral("view"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(menu_fixture(s));
    // The view gives one row per dish ingredient, already scaled by its weight. Grouping by
    // weekday for sid 1 should give exactly two rows, Monday then Tuesday.
    QSqlQuery q = s.query(QStringLiteral("select weekday, sum(en), sum(PR), sum(fa), sum(CARB), sum(ok1), "
                                         "sum(ok2), sum(w1+w2), sum(w3+w4), sum(w5+w6),"
                                         " sum(va), sum(caro), count(*) from food_cookbook_view where sid = "
                                         "1 group by weekday order by weekday"));
    QVERIFY2(s.ok(), qPrintable(s.error()));
    // Each column is compared as a parsed decimal, so "15.2" and "15.20" count as equal. A failed
    // QVERIFY here returns from the lambda only.
    auto row = [&](std::initializer_list<const char*> expected) {
        QVERIFY(q.next());
        int i = 0;
        for (const char* e : expected) {
            const auto got = DecimalText::parse(q.value(i).toString());
            const auto want = DecimalText::parse(QString::fromLatin1(e));
            QVERIFY2(got && want && *got == *want,
                     qPrintable(QStringLiteral("column %1: %2 != %3")
                                    .arg(i)
                                    .arg(q.value(i).toString(), QLatin1String(e))));
            ++i;
        }
    };
    // Monday: 50 g rice + 40 g pork (the unknown food drops out).
    // energy 173 + 158 = 331; protein 3.7 + 5.28; fat 0.4 + 14.8; carbohydrate 38.95 + 0.96.
    row({"1", "331", "8.98", "15.2", "39.91", "0", "5.28", "173", "158", "0", "7.2", "0", "2"});
    // Tuesday: 10 g soy beans in the evening snack: bean protein 3.5 g.
    row({"2", "39", "3.5", "1.6", "3.42", "3.5", "0", "0", "0", "39", "1.8", "22", "1"});
    // A third row would mean another weekday, or sid 2's rice leaking into the grouping.
    QVERIFY(!q.next());
}

void TstSession::dining_views_use_the_eaten_amount() {
    TestDatabase t(QStringLiteral("dining"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(menu_fixture(s));
    // 2 斤 cooked, 0.5 left: 1.5 斤 = 750 g of rice eaten.
    QVERIFY(test::exec_all(
        s, {QStringLiteral(
                "insert into food_day_used_and_left (sdate, sat, cat, od, fbh, ffn, tta, lefts, desid)"
                " values ('2024-09-02', 1, '午餐', 3, '012001', '稻米', 2, 0.5, 7)"),
            QStringLiteral("insert into food_day_used_and_left_v1 (sdate, fbh, ffn, tta, lefts, desid)"
                           " values ('2024-09-02', '081101', '猪肉', 1, 0, 7)"),
            QStringLiteral("insert into food_person_used_and_left (desID, sat, cat, od, fbh, ffn, tta, lefts)"
                           " values (3, 1, '午餐', 3, '031101', '黄豆', 0.02, 0)")}));
    // The view weighs tta minus lefts in 斤 at 500 g each: (2 − 0.5) × 500 = 750 g, and 750 × 346 /
    // 100 = 2595.
    QCOMPARE(
        round_text(one(s, QStringLiteral("select sum(en) from food_day_used_view where sdate='2024-09-02'")),
                   2),
        QStringLiteral("2595.00")); // 750 g × 346 / 100
    // The same rice energy also appears in g01 when selected by desid, so filtering by date and by
    // desid reach the same row.
    QCOMPARE(round_text(one(s, QStringLiteral("select sum(g01) from food_day_used_view where desid=7")), 2),
             QStringLiteral("2595.00"));
    // For pork, tta 1 and lefts 0 give 500 g, and 500 × 395 / 100 = 1975 lands in w3.
    QCOMPARE(
        round_text(
            one(s, QStringLiteral("select sum(w3) from food_day_used_view_v1 where sdate='2024-09-02'")), 2),
        QStringLiteral("1975.00")); // 500 g of pork, an animal food
    // The pork protein is 13.2 × 5 = 66, counted in ok2 like the pork protein of the menu view.
    QCOMPARE(
        round_text(one(s, QStringLiteral("select sum(ok2) from food_day_used_view_v1 where desid=7")), 2),
        QStringLiteral("66.00"));
    // In the per-person table, 0.02 斤 × 500 = 10 g, and the soy protein 35 × 0.1 = 3.5 goes to
    // ok1.
    QCOMPARE(
        round_text(one(s, QStringLiteral("select sum(ok1) from food_person_uses_view where desid=3")), 2),
        QStringLiteral("3.50")); // 10 g of soy beans
    // The fat energy is the 1.6 g of fat times 9, which is 14.4.
    QCOMPARE(
        round_text(one(s, QStringLiteral("select sum(fat_en) from food_person_uses_view where desid=3")), 2),
        QStringLiteral("14.40"));
}

// Each probe runs EXPLAIN on a view filtered the way the program filters it. Any row that is not
// SIMPLE means the view was built as a derived table instead of being merged into the outer query.
void TstSession::views_merge_into_index_lookups() {
    TestDatabase t(QStringLiteral("explain"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(menu_fixture(s));
    const QStringList probes = {
        QStringLiteral("explain select sum(en) from food_cookbook_view where sid = 1"),
        QStringLiteral("explain select sum(en) from food_day_used_view where sdate = '2024-09-02'"),
        QStringLiteral("explain select sum(en) from food_day_used_view_v1 where sdate = '2024-09-02'"),
        QStringLiteral("explain select sum(en) from food_person_uses_view where desid = 3"),
        QStringLiteral("explain select sum(en) from food_person_used_view_v1 where desid = 3"),
    };
    for (const QString& p : probes) {
        QSqlQuery q = s.query(p);
        QVERIFY2(s.ok(), qPrintable(s.error()));
        while (q.next()) {
            const QString select_type = q.value(QStringLiteral("select_type")).toString();
            const QString table = q.value(QStringLiteral("table")).toString();
            const QString key = q.value(QStringLiteral("key")).toString();
            // Merged (no derived table), and the rows of the one menu, week or record are found
            // through an index; the food table is joined by its key or, while tiny, scanned.
            QVERIFY2(select_type == QLatin1String("SIMPLE"),
                     qPrintable(p + QStringLiteral(": ") + select_type));
            // The table aliased n is exempt from the index check, because with three food rows the
            // server may scan it instead of using a key.
            if (table != QLatin1String("n"))
                QVERIFY2(!key.isEmpty(), qPrintable(p + QStringLiteral(": no index on ") + table));
        }
    }
}

// apply_schema reports created=false when the tables already exist, and the food_m_a row shows it
// leaves existing data alone.
void TstSession::schema_is_harmless_on_an_existing_database() {
    TestDatabase t(QStringLiteral("schema"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(s.run(QStringLiteral("insert into food_m_a (BH, CNAME) values (1, '米饭')")));
    QString error;
    bool created = true;
    QVERIFY2(apply_schema(t.db(), &error, &created), qPrintable(error));
    QVERIFY(!created);
    // A database of an earlier release has the tables but no recorded revision.
    QVERIFY(s.run(QStringLiteral("alter table app_db_version drop column schema_rev")));
    QVERIFY2(apply_schema(t.db(), &error, &created), qPrintable(error));
    QVERIFY(!created);
    QCOMPARE(one(s, QStringLiteral("select CNAME from food_m_a")), QStringLiteral("米饭"));
    QCOMPARE(stored_schema_revision(t.db()), current_schema_revision());
    QCOMPARE(one(s, QStringLiteral("select count(*) from app_db_version")), QStringLiteral("1"));
}

// The configuration points at a socket file that does not exist and turns the managed server off.
// The session therefore has to fail at the connect step and report it through the fixed message,
// last_error and the log.
void TstSession::open_session_reports_an_unreachable_database() {
    QTemporaryDir home;
    IniFile ini(config_path(home.path()));
    ini.write(QStringLiteral("database"), QStringLiteral("socket"),
              home.filePath(QStringLiteral("nobody.sock")));
    ini.write(QStringLiteral("database"), QStringLiteral("managed"), QStringLiteral("0"));
    TDM1 dm(home.path());
    QString message;
    QVERIFY(!dm.open_session(&message));
    QCOMPARE(message, QStringLiteral("数据库没有连接成功.请检查系统"));
    QVERIFY(!dm.last_error.isEmpty());
    const QString log = read_log(home.path());
    // Each log entry starts on a new CRLF line followed by a bracketed stamp. The log must begin
    // with such an entry.
    QVERIFY2(log.startsWith(QLatin1String("\r\n[")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("] 本地: 地址:")));
    QVERIFY(log.contains(QStringLiteral("] 本地数据库连接开始")));
    QVERIFY(!log.contains(QStringLiteral("Tr8wLuPAVH"))); // the password is never logged
}

void TstSession::open_session_reports_a_missing_machine_identity() {
    QTemporaryDir home;
    TDM1 dm(home.path());
    // An identity provider that returns no value must stop open_session with its own message,
    // before any connection is tried.
    dm.identity_provider = [] { return std::optional<MachineIdentity>(); };
    QString message;
    QVERIFY(!dm.open_session(&message));
    QCOMPARE(message, QStringLiteral("无法获取本机ID"));
}

void TstSession::open_session_logs_and_connects() {
    TestDatabase t(QStringLiteral("open"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    const QString home = t.make_home();
    TDM1 dm(home);
    int probes = 0;
    // The comma expression counts the call and then returns false. The check below requires the
    // hook to run exactly once per open_session, and a false answer must not stop the connection.
    dm.probe_service = [&](TDM1&) { return ++probes, false; };
    QString message;
    QVERIFY2(dm.open_session(&message), qPrintable(message));
    QCOMPARE(probes, 1);
    // A successful open has filled in the machine identity, including a non-empty MAC address.
    QVERIFY(!dm.machine.local_mac.isEmpty());
    QVERIFY(read_log(home).contains(QStringLiteral("] 本地数据库连接OK!")));
}

// Transaction rolls back in its destructor unless commit() succeeded. A Transaction opened while
// another is active on the same Sql reports nested() and acts as a savepoint.
void TstSession::transactions_roll_back_unless_committed() {
    TestDatabase t(QStringLiteral("tx"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    auto count = [&] { return one(s, QStringLiteral("select count(*) from sequence")); };
    auto add = [&](const char* name) {
        return s.run(
            QStringLiteral("insert into sequence (c_name, current_value, increment) values (:A, 1, 1)"),
            {{QStringLiteral("A"), QString::fromLatin1(name)}});
    };
    const QString before = count();
    { // left without commit: rolled back
        Transaction tx(s);
        QVERIFY(tx.ok() && add("a"));
    }
    QCOMPARE(count(), before);
    { // a helper's own transaction inside the caller's becomes a savepoint: its commit does not
      // commit the caller's first half, and the caller's roll-back takes both back
        Transaction outer(s);
        QVERIFY(add("b"));
        {
            Transaction inner(s);
            // Opened inside outer, this one is nested, so its commit only releases the savepoint.
            QVERIFY(inner.nested());
            QVERIFY(add("c"));
            QVERIFY(inner.commit());
        }
        {
            Transaction inner(s); // rolled back alone
            QVERIFY(add("d"));
        }
        // c survives the inner commit and d is gone. The end of outer without a commit then
        // removes b and c too, as the next count shows.
        QCOMPARE(one(s, QStringLiteral("select group_concat(c_name order by c_name) from sequence "
                                       "where c_name in ('b','c','d')")),
                 QStringLiteral("b,c"));
    }
    QCOMPARE(count(), before);
    {
        Transaction tx(s);
        QVERIFY(add("e"));
        QVERIFY(tx.commit());
        // A second commit returns false, so callers cannot commit the same Transaction twice.
        QVERIFY(!tx.commit()); // once only
    }
    QCOMPARE(one(s, QStringLiteral("select count(*) from sequence where c_name='e'")), QStringLiteral("1"));
    // A later transaction on the connection is an outer one again.
    Transaction again(s);
    QVERIFY(!again.nested());
}

// With its table dropped, the delete fails on the server. The error must appear once: in
// s.error(), in dm.last_error, and in a single log entry that carries the statement text with its
// placeholders.
void TstSession::failed_statements_reach_the_log_once() {
    test::SessionFixture f(QStringLiteral("errlog"));
    QVERIFY(f.open_session());
    QVERIFY(f.s.run(QStringLiteral("drop table food_cookbook_dris")));
    Sql s = f.dm.sql();
    // The named placeholder B carries a value that the log check below searches for.
    const bool ok = s.run(QStringLiteral("delete from food_cookbook_dris where sid=:A and name=:B"),
                          {{QStringLiteral("A"), 1}, {QStringLiteral("B"), QStringLiteral("秘密123")}});
    QVERIFY(!ok);
    QVERIFY(!s.error().isEmpty());
    QCOMPARE(f.dm.last_error, s.error()); // one value, wherever a caller looks
    const QString log = read_log(f.dm.home);
    QVERIFY2(log.contains(QStringLiteral("] 数据库错误: ") + s.error() +
                          QStringLiteral(" [delete from food_cookbook_dris where sid=:A and name=:B]")),
             qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("秘密123"))); // bound values never reach the log
    // One occurrence means the failure was written once, and not again by each layer it passed
    // through.
    QCOMPARE(log.count(QStringLiteral("数据库错误")), 1);
}

// The error text must keep the Chinese table or column name intact, both for prepared statements
// with bound values and for plain ones, so the log and the user see readable names.
void TstSession::server_messages_keep_their_chinese() {
    test::SessionFixture f(QStringLiteral("errtext"));
    QVERIFY(f.open_session());
    // The server names the missing table in its message, with and without bound values.
    Sql s = f.dm.sql();
    QVERIFY(!s.run(QStringLiteral("delete from 食谱表 where sid=:A"), {{QStringLiteral("A"), 1}}));
    QVERIFY2(s.error().contains(QStringLiteral(".食谱表' doesn't exist")), qPrintable(s.error()));
    QVERIFY(!s.run(QStringLiteral("delete from 食谱表")));
    QVERIFY2(s.error().contains(QStringLiteral(".食谱表' doesn't exist")), qPrintable(s.error()));
    // A value of the statement quoted back by the server.
    QVERIFY(!s.run(QStringLiteral("select * from food_nutr where 食物 = :A"), {{QStringLiteral("A"), 1}}));
    QVERIFY2(s.error().contains(QStringLiteral("'食物'")), qPrintable(s.error()));
}

// The Qt Test main needs no GUI application. The moc include is needed because a Q_OBJECT class is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TstSession)
#include "tst_session.moc"
