// Menu files and templates: the file's exact entry, round trips, files of other ZIP tools,
// refusals that store nothing, storing under a number, platform templates, the tag filter and
// the command line.
#include "clock.h"
#include "ctl_run.h"
#include "dm.h"
#include "gbk.h"
#include "menu_file.h"
#include "template_list.h"
#include "template_store.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// A dish name that breaks naive writers: quotation marks, a reverse solidus, a line break and
// two characters GBK lacks (one of them an emoji).
const QString k_odd_name = QStringLiteral("粥 \"甜\" \\ 汤\n𠮷😀");

// One database session is shared across all cases; s, dm and one() come from SessionFixture.
// seed() is what returns the tables and folder to a known state, so each case calls it before
// using the fixture.
struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("menufile")) {}

    // Empties the menu and template tables and a new folder for files, then menu 3: a header,
    // two placements (one with the odd name, one without a date), their ingredients and a
    // summary whose SE is empty.
    bool seed() {
        // Replacing the unique_ptr deletes the previous QTemporaryDir, which removes its folder
        // and any files an earlier case left there; a fresh empty folder is then made.
        folder = std::make_unique<QTemporaryDir>();
        QStringList clear;
        // Both the menu tables and their public_ copies are emptied. Template numbers therefore
        // start again at 500000, and templates() counts only what the current case stored.
        for (const char* t :
             {"food_cookbook_main", "food_cookbook_a", "food_cookbook_b", "food_cookbook_dris"})
            clear << QStringLiteral("truncate table %1").arg(QLatin1String(t))
                  << QStringLiteral("truncate table public_%1").arg(QLatin1String(t));
        if (!folder->isValid() || !test::exec_all(s, clear))
            return false;
        // The header row has 26 values: sid 3 plus 25 columns. Weights such as 0.0125 and summary
        // values such as 40.125 keep more than two decimals, and SE is NULL.
        const bool ok = test::exec_all(
            s,
            {QStringLiteral(
                 "insert into food_cookbook_main values (3, '秋季第一周', '标准', '2024-09-02', "
                 "'2024-09-02', "
                 "'否', '是', 0, '王医生', '2024-08-30 14:05:09', '三餐一点', 50, 30, 30, 10, 35, 5, 20, 0, "
                 "1, 1, 1, 1, 1, 0, 100)"),
             QStringLiteral(
                 "insert into food_cookbook_b (sid, BH, FBH, FFN, W) values (3, 7, '011111', '稻米', "
                 "75.5), (3, 8, '011111', '稻米', 100), (3, 8, '022222', '牛奶', 0.0125)"),
             QStringLiteral("insert into food_cookbook_dris values (3, 25.5, 45, 29.5, 3.25, 12, 1234.5, "
                            "5165.15, 40.125, 35, 180, 300, 0.6, 0.7, 8, 40, 5, 500, 9.5, 6.25, NULL)")});
        // The odd name is bound as a parameter rather than written into the SQL, so its quotation
        // marks, reverse solidus and line break reach the table unchanged. Placement 8 gets a NULL
        // date.
        return ok && s.run(QStringLiteral(
                               "insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY, SDATE) values "
                               "(3, 7, '早餐', :A, 1, '2024-09-02'), (3, 8, '午餐', '米饭', 2, NULL)"),
                           {{QStringLiteral("A"), k_odd_name}});
    }
    QString dir() const { return folder->path(); }
    QString path(const QString& name) const { return QDir(dir()).filePath(name); }
    // The password is derived from the fixture's dm; every export and import in the suite uses it
    // unless a case needs a wrong one.
    QString password() const { return menu_file_password(dm); }
    // The argument is appended after "from", so callers can pass a table followed by a where
    // clause, e.g. "public_food_cookbook_a where sid=500002".
    int count(const QString& table) { return one(QStringLiteral("select count(*) from ") + table).toInt(); }
    int templates() {
        return count(QStringLiteral("public_food_cookbook_main")) +
               count(QStringLiteral("public_food_cookbook_a")) +
               count(QStringLiteral("public_food_cookbook_b")) +
               count(QStringLiteral("public_food_cookbook_dris"));
    }
    // Every column but `sid` of the rows of `table` for `sid`, NULL spelled out.
    QString rows(const QString& table, int sid, const QString& order = QStringLiteral("1")) {
        // Only the table and the order expression are formatted into the text; sid is bound.
        // Column 0 is skipped, so this relies on sid being each table's first column. The default
        // order "1" sorts by that first column.
        QSqlQuery q = s.query(QStringLiteral("select * from %1 where sid=:A order by %2").arg(table, order),
                              {{QStringLiteral("A"), sid}});
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 1; i < q.record().count(); ++i)
                cells << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n'));
    }

    std::unique_ptr<QTemporaryDir> folder;
};

// Runs a program in `dir`; its standard output, or nothing when it failed (said unless `quiet`).
std::optional<QByteArray> run_tool(const QString& dir, const QString& program, const QStringList& args,
                                   bool quiet = false) {
    // Runs in dir so that relative archive and entry names resolve there. A 30 s timeout, a crash
    // or a nonzero exit code all count as failure.
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (!quiet)
            qWarning("%s: %s", qPrintable(program), p.readAllStandardError().constData());
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

// A ZIP archive made by Info-ZIP's zip with the traditional encryption: one entry `entry`.
bool zip_with_tool(const QString& dir, const QString& archive, const QString& entry,
                   const QByteArray& content, const QString& password) {
    // The entry is written to a file named after it in the folder, because zip stores each name as
    // given on its command line.
    QFile f(QDir(dir).filePath(entry));
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return false;
    f.close();
    // Info-ZIP adds to an existing archive instead of replacing it, so the old archive is deleted
    // first to keep exactly one entry.
    QFile::remove(QDir(dir).filePath(archive));
    const bool ok = run_tool(dir, QStringLiteral("zip"),
                             {QStringLiteral("-q"), QStringLiteral("-P"), password, archive, entry})
                        .has_value();
    // The loose entry file is removed whether or not zip succeeded, leaving only the archive in
    // the folder.
    QFile::remove(f.fileName());
    return ok;
}

// Pairs alternate key and value, and a trailing key with no value is dropped. Both go in verbatim
// between quotation marks, and an empty QString gives an empty JSON string, which
// empty_values_store_null_or_the_default relies on.
QString json_object(const QStringList& pairs) {
    QStringList members;
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        members << QLatin1Char('"') + pairs[i] + QStringLiteral("\":\"") + pairs[i + 1] + QLatin1Char('"');
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Reproduces the exporter's exact spacing around the four arrays, trailing space included, because
// the entry is compared byte for byte. Each argument is the comma-joined rows of one array.
QString menu_text(const QString& main, const QString& dris, const QString& da, const QString& jb) {
    return QStringLiteral("{ \"main\": [%1],\"dris\": [%2], \"da\":[%3] ,\"jb\":[%4] } ")
        .arg(main, dris, da, jb);
}

// A small header row that lets each store_template refusal below differ from a valid text in one
// place only.
const QString k_main_row =
    json_object({QStringLiteral("sid"), QStringLiteral("1"), QStringLiteral("name"), QStringLiteral("模板"),
                 QStringLiteral("DRIS"), QStringLiteral("标准"), QStringLiteral("sdate"),
                 QStringLiteral("2024-03-04"), QStringLiteral("engstand"), QStringLiteral("90")});

} // namespace

// The suite opens one session in initTestCase and drops it in cleanupTestCase; every case re-seeds
// through m_f.
class TstMenuFile : public QObject {
    Q_OBJECT
private slots:
    // One database for the suite; every case starts from the same rows.
    void initTestCase() {
        m_f = std::make_unique<Fixture>();
        QVERIFY(m_f->open_session());
    }
    void cleanupTestCase() { m_f.reset(); }
    void entry_is_exact_and_readable_by_unzip();
    void round_trip_numbers_templates_from_500000();
    void cu_rule();
    void archive_of_zip_tool_imports();
    void refusals_store_nothing();
    void wrong_password_past_the_check_byte();
    void written_under_any_clock_reads_back();
    void database_error_keeps_the_stored_template();
    void empty_values_store_null_or_the_default();
    void storing_again_replaces_the_whole_template();
    void platform_templates();
    void export_refusals_keep_the_old_file();
    void tag_filter_data();
    void tag_filter();
    void command_line();

private:
    std::unique_ptr<Fixture> m_f;
};

// Exports menu 3 and checks the archive two ways: Info-ZIP's unzip decrypts the entry for a
// byte-for-byte comparison, and the raw local header fields are read directly.
void TstMenuFile::entry_is_exact_and_readable_by_unzip() {
    Fixture& f = *m_f;
    QVERIFY(f.seed());
    const MenuFileResult r = export_menu_file(f.s, 3, f.path(QStringLiteral("week")), f.password());
    QVERIFY2(r.ok, qPrintable(r.message));
    // The name was given without an extension, so ".cu" is appended, and the returned path names
    // the file actually written.
    QCOMPARE(r.path, f.path(QStringLiteral("week.cu")));

    // Every header value is written as a JSON string, numbers and flags included, in the table's
    // column order.
    const QString main = json_object({QStringLiteral("sid"),      QStringLiteral("3"),
                                      QStringLiteral("name"),     QStringLiteral("秋季第一周"),
                                      QStringLiteral("DRIS"),     QStringLiteral("标准"),
                                      QStringLiteral("sdate"),    QStringLiteral("2024-09-02"),
                                      QStringLiteral("enddate"),  QStringLiteral("2024-09-02"),
                                      QStringLiteral("isused"),   QStringLiteral("否"),
                                      QStringLiteral("isok"),     QStringLiteral("是"),
                                      QStringLiteral("isupload"), QStringLiteral("0"),
                                      QStringLiteral("maker"),    QStringLiteral("王医生"),
                                      QStringLiteral("lastdate"), QStringLiteral("2024-08-30 14:05:09"),
                                      QStringLiteral("foodkind"), QStringLiteral("三餐一点"),
                                      QStringLiteral("fr23"),     QStringLiteral("50"),
                                      QStringLiteral("fr3"),      QStringLiteral("30"),
                                      QStringLiteral("m1rate"),   QStringLiteral("30"),
                                      QStringLiteral("m0rate"),   QStringLiteral("10"),
                                      QStringLiteral("n1rate"),   QStringLiteral("35"),
                                      QStringLiteral("n0rate"),   QStringLiteral("5"),
                                      QStringLiteral("d1rate"),   QStringLiteral("20"),
                                      QStringLiteral("d0rate"),   QStringLiteral("0"),
                                      QStringLiteral("m1"),       QStringLiteral("1"),
                                      QStringLiteral("m0"),       QStringLiteral("1"),
                                      QStringLiteral("n1"),       QStringLiteral("1"),
                                      QStringLiteral("n0"),       QStringLiteral("1"),
                                      QStringLiteral("d1"),       QStringLiteral("1"),
                                      QStringLiteral("d0"),       QStringLiteral("0"),
                                      QStringLiteral("engstand"), QStringLiteral("100")});
    // The NULL SE of the summary becomes an empty string, while 40.125 and 6.25 keep all their
    // digits.
    const QString dris = QStringLiteral(
        "{\"sid\":\"3\",\"z1\":\"25.5\",\"z2\":\"45\",\"z3\":\"29.5\",\"ok1\":\"3.25\",\"ok2\":\"12\","
        "\"ENGK\":\"1234.5\",\"kj\":\"5165.15\",\"PR\":\"40.125\",\"FA\":\"35\",\"CARB\":\"180\",\"VA\":"
        "\"300\","
        "\"Vb1\":\"0.6\",\"VB2\":\"0.7\",\"VB3\":\"8\",\"VC\":\"40\",\"VE\":\"5\",\"CA\":\"500\",\"Fe\":\"9."
        "5\","
        "\"ZN\":\"6.25\",\"SE\":\"\"}");
    const QString da = QStringLiteral(
        "{\"sid\":\"3\",\"BH\":\"7\",\"CAT\":\"早餐\",\"CNAME\":\"粥 \\\"甜\\\" \\\\ "
        "汤\\n\\ud842\\udfb7\\ud83d\\ude00\","
        "\"WEEKDAY\":\"1\",\"SDATE\":\"2024-09-02\"},"
        "{\"sid\":\"3\",\"BH\":\"8\",\"CAT\":\"午餐\",\"CNAME\":\"米饭\",\"WEEKDAY\":\"2\",\"SDATE\":\"\"}");
    const QString jb =
        QStringLiteral("{\"sid\":\"3\",\"BH\":\"7\",\"FBH\":\"011111\",\"FFN\":\"稻米\",\"W\":\"75.5\"},"
                       "{\"sid\":\"3\",\"BH\":\"8\",\"FBH\":\"011111\",\"FFN\":\"稻米\",\"W\":\"100\"},"
                       "{\"sid\":\"3\",\"BH\":\"8\",\"FBH\":\"022222\",\"FFN\":\"牛奶\",\"W\":\"0.0125\"}");
    // The entry holds the GBK bytes of the text, not UTF-8.
    const QByteArray expected = to_gbk(menu_text(main, dris, da, jb));

    // Info-ZIP decrypts it with the password and finds its CRC right.
    const std::optional<QByteArray> entry = run_tool(
        f.dir(), QStringLiteral("unzip"),
        {QStringLiteral("-p"), QStringLiteral("-P"), f.password(), r.path, QStringLiteral("food.json")});
    QVERIFY(entry);
    QCOMPARE(*entry, expected);
    // The same command with another password must fail; quiet keeps this expected failure out of
    // the log.
    QVERIFY(!run_tool(f.dir(), QStringLiteral("unzip"),
                      {QStringLiteral("-p"), QStringLiteral("-P"), QStringLiteral("other"), r.path,
                       QStringLiteral("food.json")},
                      true));

    // A plain archive: one local header, encrypted (flag bit 0), Deflate, no ZIP64 anywhere.
    QFile file(r.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("PK\x03\x04"));
    // Reads little-endian 16-bit fields of the local file header. Offset 4 is the version needed
    // (at most 20, i.e. 2.0), 6 the flags and 8 the method (8 is Deflate). Offsets 26 and 28 hold
    // the name and extra-field lengths, and the name starts at byte 30.
    auto u16 = [&](qsizetype at) { return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8; };
    QVERIFY(u16(4) <= 20); // version needed
    QVERIFY(u16(6) & 1);
    QCOMPARE(u16(8), 8);
    QCOMPARE(bytes.count("PK\x03\x04"), 1);
    QVERIFY(!bytes.contains("PK\x06\x06")); // no ZIP64 end record
    const int name_length = u16(26), extra_length = u16(28);
    QCOMPARE(bytes.mid(30, name_length), QByteArray("food.json"));
    // Walks the extra fields, each a 2-byte id and a 2-byte size followed by that many bytes; id
    // 0x0001, the ZIP64 extended information field, must not appear.
    for (int at = 30 + name_length; at + 4 <= 30 + name_length + extra_length; at += 4 + u16(at + 2))
        QVERIFY(u16(at) != 0x0001);
}

// Importing one exported file twice gives two templates, 500000 and then 500001: each import takes
// the next number instead of replacing the first.
void TstMenuFile::round_trip_numbers_templates_from_500000() {
    Fixture& f = *m_f;
    QVERIFY(f.seed());
    const QString file = f.path(QStringLiteral("week.cu"));
    QVERIFY(export_menu_file(f.s, 3, file, f.password()).ok);
    for (int expected : {500000, 500001}) {
        const ImportResult r = import_menu_file(f.s, file, f.password());
        QVERIFY2(r.sid == expected, qPrintable(r.message));
        // The header, every placement (meal, weekday, the odd name), weight and summary value.
        QCOMPARE(f.rows(QStringLiteral("public_food_cookbook_main"), r.sid).section(QLatin1Char('|'), 0, 24),
                 f.rows(QStringLiteral("food_cookbook_main"), 3));
        QCOMPARE(f.rows(QStringLiteral("public_food_cookbook_a"), r.sid, QStringLiteral("BH")),
                 f.rows(QStringLiteral("food_cookbook_a"), 3, QStringLiteral("BH")));
        QCOMPARE(f.rows(QStringLiteral("public_food_cookbook_b"), r.sid, QStringLiteral("BH, FBH")),
                 f.rows(QStringLiteral("food_cookbook_b"), 3, QStringLiteral("BH, FBH")));
        QCOMPARE(f.rows(QStringLiteral("public_food_cookbook_dris"), r.sid),
                 f.rows(QStringLiteral("food_cookbook_dris"), 3));
        // The public header's engk holds 1234.5, the summary's ENGK, printed with the column's
        // four decimals.
        QCOMPARE(f.one(QStringLiteral("select engk from public_food_cookbook_main where sid=%1").arg(r.sid)),
                 QStringLiteral("1234.5000"));
    }
    // Checks that the odd name itself survived the GBK file, line break and non-GBK characters
    // included.
    QVERIFY(f.rows(QStringLiteral("public_food_cookbook_a"), 500000).contains(k_odd_name));

    // A menu without a summary exports an empty "dris", and its template is stored but not listed.
    QVERIFY(f.s.run(QStringLiteral("delete from food_cookbook_dris")));
    QVERIFY(export_menu_file(f.s, 3, file, f.password()).ok);
    const MenuFileText text = read_menu_file(file, f.password());
    QVERIFY(text.text.contains(QStringLiteral(",\"dris\": [], \"da\":[{")));
    // The third import continues the numbering at 500002, and its two placements are stored
    // although it has no summary.
    QCOMPARE(import_menu_file(f.s, file, f.password()).sid, 500002);
    QCOMPARE(f.count(QStringLiteral("public_food_cookbook_a where sid=500002")), 2);
    // Without a filter the list holds only templates that have a summary row, in ascending sid;
    // 500002 has none.
    const ListQuery list = template_list_query();
    QSqlQuery q = f.s.query(list.statement, list.binds);
    QStringList listed;
    while (q.next())
        listed << q.value(QStringLiteral("sid")).toString();
    QCOMPARE(listed, QStringList({QStringLiteral("500000"), QStringLiteral("500001")}));
}

// Each typed name is exported into its own subfolder, so entryList shows the one file made. No
// extension or ".cu" gives "week.cu", an upper-case ".CU" is kept, and any other extension gets
// ".cu" after it.
void TstMenuFile::cu_rule() {
    Fixture& f = *m_f;
    QVERIFY(f.seed());
    const struct {
        const char* typed;
        const char* file;
    } cases[] = {
        {"week", "week.cu"}, {"week.CU", "week.CU"}, {"week.cu", "week.cu"}, {"week.txt", "week.txt.cu"}};
    int expected = 500000;
    for (const auto& c : cases) {
        const QString folder = f.path(QLatin1String(c.typed) + QStringLiteral(".d"));
        QVERIFY(QDir().mkpath(folder));
        const QString typed = QDir(folder).filePath(QLatin1String(c.typed));
        QVERIFY(export_menu_file(f.s, 3, typed, f.password()).ok);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QLatin1String(c.file)});
        // The same name typed on import finds the file.
        const ImportResult read = import_menu_file(f.s, typed, f.password());
        QVERIFY2(read.sid == expected++, qPrintable(read.message));
        QCOMPARE(read.path, QDir(folder).filePath(QLatin1String(c.file)));
    }
}

// The archive here is written by Info-ZIP rather than the exporter, so the import must accept
// another writer's archive.
void TstMenuFile::archive_of_zip_tool_imports() {
    Fixture& f = *m_f;
    QVERIFY(f.seed());
    // menu_json_to_gbk turns the JSON into the bytes the entry holds, and zip then encrypts them
    // with the same password.
    const std::optional<QString> json = menu_file_json(f.s, 3, nullptr);
    QVERIFY(json);
    QVERIFY(zip_with_tool(f.dir(), QStringLiteral("other.cu"), QStringLiteral("food.json"),
                          menu_json_to_gbk(*json), f.password()));
    const ImportResult r = import_menu_file(f.s, f.path(QStringLiteral("other.cu")), f.password());
    QVERIFY2(r.sid == 500000, qPrintable(r.message));
    QCOMPARE(f.rows(QStringLiteral("public_food_cookbook_a"), r.sid, QStringLiteral("BH")),
             f.rows(QStringLiteral("food_cookbook_a"), 3, QStringLiteral("BH")));
}

// Builds one bad file per refusal. Each import must return sid 0 with its own message, and no
// public table may hold a row afterwards.
void TstMenuFile::refusals_store_nothing() {
    Fixture& f = *m_f;
    QVERIFY(f.seed());
    const QString pw = f.password();
    const QByteArray good = menu_json_to_gbk(*menu_file_json(f.s, 3, nullptr));
    QVERIFY(zip_with_tool(f.dir(), QStringLiteral("good.cu"), QStringLiteral("food.json"), good, pw));
    // Correct content under another entry name: the importer expects the entry called food.json
    // and gives a format error otherwise.
    QVERIFY(zip_with_tool(f.dir(), QStringLiteral("entry.cu"), QStringLiteral("menu.json"), good, pw));
    QVERIFY(zip_with_tool(f.dir(), QStringLiteral("text.cu"), QStringLiteral("food.json"), "not json", pw));
    // Valid JSON whose four arrays are all empty, so the header must be exactly one row and is
    // not.
    QVERIFY(zip_with_tool(f.dir(), QStringLiteral("nomain.cu"), QStringLiteral("food.json"),
                          to_gbk(menu_text({}, {}, {}, {})), pw));
    // Four plain bytes with no ZIP structure at all.
    QFile plain(f.path(QStringLiteral("plain.cu")));
    QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("food") == 4);
    plain.close();

    const struct {
        const char* file;
        QString password;
        QString message;
    } cases[] = {
        {"missing.cu", pw, QStringLiteral("文件不存在")},
        {"good.cu", QStringLiteral("wrong"), QStringLiteral("文件密码不符,无法打开")},
        {"entry.cu", pw, QStringLiteral("文件格式错误,不是食谱文件")},
        {"plain.cu", pw, QStringLiteral("文件格式错误,不是食谱文件")},
        {"text.cu", pw, QStringLiteral("食谱文件内容错误: 非法的值 (位置 1)")},
        {"nomain.cu", pw, QStringLiteral("食谱文件内容错误: \"main\"应有且只有一行")},
    };
    for (const auto& c : cases) {
        const ImportResult r = import_menu_file(f.s, f.path(QLatin1String(c.file)), c.password);
        QCOMPARE(r.sid, 0);
        QCOMPARE(r.message, c.message);
    }
    QCOMPARE(f.templates(), 0);

    // Texts that are JSON but not a menu.
    const struct {
        QString text;
        QString message;
    } texts[] = {
        {QStringLiteral("[]"), QStringLiteral("食谱文件内容错误: 不是食谱数据")},
        {QStringLiteral("{ \"main\": [%1],\"dris\": [], \"da\":[] } ").arg(k_main_row),
         QStringLiteral("食谱文件内容错误: 缺少\"jb\"")},
        {QStringLiteral("{ \"main\": %1,\"dris\": [], \"da\":[] ,\"jb\":[] } ").arg(k_main_row),
         QStringLiteral("食谱文件内容错误: 缺少\"main\"")},
        {menu_text(k_main_row + QLatin1Char(',') + k_main_row, {}, {}, {}),
         QStringLiteral("食谱文件内容错误: \"main\"应有且只有一行")},
        {menu_text(k_main_row, {}, QStringLiteral("\"x\""), {}),
         QStringLiteral("食谱文件内容错误: \"da\"的第 1 行不是对象")},
    };
    // Texts go straight to store_template, bypassing the file layer. Each differs from a valid
    // menu in one place: not an object, no "jb", "main" an object instead of an array (reported as
    // missing), two header rows, or a placement that is a string. Template 9 is never written.
    for (const auto& t : texts) {
        const StoreResult r = store_template(f.s, 9, t.text);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, t.message);
    }
    QCOMPARE(f.templates(), 0);
}

// About 1 wrong password in 256 passes the check, so the chance that all 20000 tries fail is
// (255/256)^20000, roughly e^-78.
void TstMenuFile::wrong_password_past_the_check_byte() {
    Fixture& f = *m_f;
    QVERIFY(f.seed());
    const QString file = f.path(QStringLiteral("week.cu"));
    QVERIFY(export_menu_file(f.s, 3, file, f.password()).ok);
    // About one wrong password in 256 passes the cipher's one-byte check; find one.
    QString passing;
    for (int i = 0; i < 20000 && passing.isEmpty(); ++i) {
        const QString pw = QStringLiteral("wrong%1").arg(i);
        // Any message other than the wrong-password one means the check byte matched.
        if (read_menu_file(file, pw).message != QStringLiteral("文件密码不符,无法打开"))
            passing = pw;
    }
    QVERIFY(!passing.isEmpty());
    // Past the check byte, the wrong key decrypts to wrong bytes. Import reports this with its
    // wrong-password-or-damaged message and stores nothing.
    const ImportResult r = import_menu_file(f.s, file, passing);
    QCOMPARE(r.sid, 0);
    QCOMPARE(r.message, QStringLiteral("文件密码不符或文件已损坏,无法打开"));
    QCOMPARE(f.templates(), 0);
}

void TstMenuFile::written_under_any_clock_reads_back() {
    // The password's check byte comes from the entry's time: a clock set far from the system's
    // (a test's, or a machine's wrong date) must not make the file unreadable.
    QTemporaryDir dir;
    // Two dates years away from now and one ten minutes ahead: the archive is made under each
    // fixed clock and read back under the real one.
    for (const QDateTime& t :
         {QDateTime(QDate(2020, 1, 1), QTime(3, 0)), QDateTime(QDate(2031, 7, 9), QTime(22, 47)),
          QDateTime::currentDateTime().addSecs(600)}) {
        FixedClock fixed(t);
        set_clock(&fixed);
        QString error;
        const std::optional<QByteArray> bytes =
            make_menu_archive(QByteArrayLiteral("{\"name\":\"week\"}"), QStringLiteral("秘密"), &error);
        // The real clock is restored before QVERIFY2, which returns on failure, so a failed check
        // cannot leave the fixed clock in place for later cases.
        set_clock(nullptr);
        QVERIFY2(bytes, qPrintable(error));
        const QString file = dir.filePath(QStringLiteral("week.cu"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(*bytes), bytes->size());
        out.close();
        const MenuFileText text = read_menu_file(file, QStringLiteral("秘密"));
        QVERIFY2(text.ok, qPrintable(t.toString(Qt::ISODate) + QLatin1Char(' ') + text.message));
        QCOMPARE(text.text, QStringLiteral("{\"name\":\"week\"}"));
    }
}

// Stores template 7, then stores a text that fails at its last ingredient. The failed store must
// leave the first version whole: the same ingredient rows, two placements and one header.
void TstMenuFile::database_error_keeps_the_stored_template() {
    Fixture& f = *m_f;
    QVERIFY(f.seed());
    const QString good = *menu_file_json(f.s, 3, nullptr);
    QVERIFY(store_template(f.s, 7, good).ok);
    const QString before = f.rows(QStringLiteral("public_food_cookbook_b"), 7, QStringLiteral("BH, FBH"));
    // The last ingredient's food number is too long for its column: the statement fails after
    // the header and the placements were written.
    QString bad = good;
    bad.replace(QStringLiteral("\"FBH\":\"022222\""), QStringLiteral("\"FBH\":\"0222220222220\""));
    const StoreResult r = store_template(f.s, 7, bad);
    QVERIFY(!r.ok);
    // The message carries the error prefix and the database's own text, which names the FBH
    // column.
    QVERIFY2(r.message.startsWith(QStringLiteral("出现错误:")) && r.message.contains(QStringLiteral("FBH")),
             qPrintable(r.message));
    QCOMPARE(f.rows(QStringLiteral("public_food_cookbook_b"), 7, QStringLiteral("BH, FBH")), before);
    QCOMPARE(f.count(QStringLiteral("public_food_cookbook_a where sid=7")), 2);
    QCOMPARE(f.count(QStringLiteral("public_food_cookbook_main")), 1);
}

// Builds a text whose values are empty strings and checks what each column stores. The dates and
// energies become NULL, fr23 0, engstand 100, isupload 0, WEEKDAY 1 and W 0; the one number given,
// SE 7.5, is stored with four decimals.
void TstMenuFile::empty_values_store_null_or_the_default() {
    Fixture& f = *m_f;
    QVERIFY(f.seed());
    const QString main =
        json_object({QStringLiteral("name"), QStringLiteral("空值"), QStringLiteral("sdate"), QString(),
                     QStringLiteral("lastdate"), QString(), QStringLiteral("fr23"), QString(),
                     QStringLiteral("engstand"), QString(), QStringLiteral("isupload"), QString()});
    const QString da =
        json_object({QStringLiteral("BH"), QStringLiteral("5"), QStringLiteral("CAT"), QStringLiteral("午餐"),
                     QStringLiteral("WEEKDAY"), QString(), QStringLiteral("SDATE"), QString()});
    const QString jb = json_object({QStringLiteral("BH"), QStringLiteral("5"), QStringLiteral("FBH"),
                                    QStringLiteral("011111"), QStringLiteral("W"), QString()});
    const QString dris =
        json_object({QStringLiteral("ENGK"), QString(), QStringLiteral("SE"), QStringLiteral("7.5")});
    // No row carries a sid, so everything is stored under the number 4 passed here.
    const StoreResult r = store_template(f.s, 4, menu_text(main, dris, da, jb));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(f.one(QStringLiteral(
                 "select concat_ws('|', name, ifnull(sdate, 'NULL'), ifnull(lastdate, 'NULL'), "
                 "fr23, engstand, isupload, ifnull(engk, 'NULL')) from public_food_cookbook_main")),
             QStringLiteral("空值|NULL|NULL|0|100|0|NULL"));
    QCOMPARE(f.one(QStringLiteral(
                 "select concat_ws('|', WEEKDAY, ifnull(SDATE, 'NULL')) from public_food_cookbook_a")),
             QStringLiteral("1|NULL"));
    QCOMPARE(f.one(QStringLiteral("select W from public_food_cookbook_b")), QStringLiteral("0.0000"));
    QCOMPARE(f.one(QStringLiteral(
                 "select concat_ws('|', ifnull(ENGK, 'NULL'), SE) from public_food_cookbook_dris")),
             QStringLiteral("NULL|7.5000"));
}

// Stores menu 3 as template 600 with its three ingredient rows, then stores it again after
// placement 8 is deleted from the menu.
void TstMenuFile::storing_again_replaces_the_whole_template() {
    Fixture& f = *m_f;
    QVERIFY(f.seed());
    QVERIFY(store_template(f.s, 600, *menu_file_json(f.s, 3, nullptr)).ok);
    QCOMPARE(f.count(QStringLiteral("public_food_cookbook_b where sid=600")), 3);
    QVERIFY(f.s.run(QStringLiteral("delete from food_cookbook_a where BH=8")));
    const StoreResult r = store_template(f.s, 600, *menu_file_json(f.s, 3, nullptr));
    QVERIFY(r.ok);
    // After the second store only placement 7 and its ingredient remain under 600, so the earlier
    // rows were replaced, not merged. Placement 8's two ingredients are gone too, although
    // food_cookbook_b still holds them for menu 3.
    QCOMPARE(f.one(QStringLiteral("select group_concat(BH) from public_food_cookbook_a where sid=600")),
             QStringLiteral("7"));
    QCOMPARE(f.one(QStringLiteral("select group_concat(BH) from public_food_cookbook_b where sid=600")),
             QStringLiteral("7"));
}

void TstMenuFile::platform_templates() {
    Fixture& f = *m_f;
    QVERIFY(f.seed());
    const QString text = *menu_file_json(f.s, 3, nullptr);
    // By the expected row below, the fields map in order to name, remarks, price, cat, engk,
    // standard and age.
    const PlatformTemplate about{QStringLiteral("平台秋季"), QStringLiteral("三餐 秋季"),
                                 QStringLiteral("8元"),      QStringLiteral("秋季"),
                                 QStringLiteral("1500"),     QStringLiteral("2013版"),
                                 QStringLiteral("3-6岁")};
    QVERIFY(store_platform_template(f.s, 12, text, about).ok);
    PlatformTemplate unnamed = about;
    // With the energy cleared, engk stores NULL, even though the file's summary has ENGK 1234.5.
    unnamed.name.clear();
    unnamed.energy.clear();
    QVERIFY(store_platform_template(f.s, 13, text, unnamed).ok);
    // The platform's energy stays (the summary's is not copied over it); no name keeps the file's.
    QCOMPARE(f.one(QStringLiteral("select group_concat(concat_ws('|', sid, name, remarks, age, standard, "
                                  "ifnull(engk, 'NULL'), cat, price) order by sid separator ';') from "
                                  "public_food_cookbook_main")),
             QStringLiteral("12|平台秋季|三餐 秋季|3-6岁|2013版|1500.0000|秋季|8元;"
                            "13|秋季第一周|三餐 秋季|3-6岁|2013版|NULL|秋季|8元"));
    // A platform template gets the file's three ingredient rows like any other template.
    QCOMPARE(f.count(QStringLiteral("public_food_cookbook_b where sid=12")), 3);

    // It runs inside the refresh's transaction: that transaction decides.
    {
        // The Transaction is never committed, so leaving this block rolls back templates 14 and 15
        // together.
        Transaction t(f.s);
        QVERIFY(store_platform_template(f.s, 14, text, about).ok);
        // A broken one undoes only itself.
        QVERIFY(!store_platform_template(f.s, 15, QStringLiteral("{"), about).ok);
        QString bad = text;
        bad.replace(QStringLiteral("\"FBH\":\"022222\""), QStringLiteral("\"FBH\":\"0222220222220\""));
        QVERIFY(!store_platform_template(f.s, 15, bad, about).ok);
        // The partial template 15 is gone, while 14, stored earlier in the same transaction, keeps
        // its two placements.
        QCOMPARE(f.count(QStringLiteral("public_food_cookbook_a where sid=15")), 0);
        QCOMPARE(f.count(QStringLiteral("public_food_cookbook_a where sid=14")), 2);
    } // rolled back
    // Templates 12 and 13 were stored before the transaction, so after the rollback nothing above
    // 13 exists.
    QCOMPARE(f.count(QStringLiteral("public_food_cookbook_main where sid>13")), 0);
}

// Writes a three-byte placeholder file, then checks three refusals: an unknown menu, a folder that
// does not exist and a menu too large for the file.
void TstMenuFile::export_refusals_keep_the_old_file() {
    Fixture& f = *m_f;
    QVERIFY(f.seed());
    const QString file = f.path(QStringLiteral("old.cu"));
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    // Reads the file anew on each call; a missing or unreadable file gives an empty array.
    auto content = [&] {
        QFile r(file);
        return r.open(QIODevice::ReadOnly) ? r.readAll() : QByteArray();
    };

    MenuFileResult r = export_menu_file(f.s, 99, file, f.password());
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("没有编号为 99 的食谱"));
    // A path under folders that do not exist makes the export fail with the cannot-create message.
    r = export_menu_file(f.s, 3, f.path(QStringLiteral("no/such/folder/x.cu")), f.password());
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(QStringLiteral("无法创建文件")), qPrintable(r.message));

    // 10000 placements fit; one more would cut the menu short.
    const QString digits =
        QStringLiteral("(select 0 i union all select 1 union all select 2 union all select 3 "
                       "union all select 4 union all select 5 union all select 6 union all "
                       "select 7 union all select 8 union all select 9)");
    // Cross-joining four copies of the ten digits gives 10^4 = 10000 placements, numbered 100 to
    // 10099, all on weekday 3.
    QVERIFY(f.s.run(QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) select 3, "
                                   "100 + a.i + 10 * b.i + 100 * c.i + 1000 * d.i, '午点', '点心', 3 from "
                                   "%1 a, %1 b, %1 c, %1 d")
                        .arg(digits)));
    // Dropping 100 and 101 leaves 9998; with the seeded placements 7 and 8 that is exactly 10000.
    QVERIFY(f.s.run(QStringLiteral("delete from food_cookbook_a where sid=3 and BH in (100, 101)")));
    QCOMPARE(f.count(QStringLiteral("food_cookbook_a where sid=3")), 10000);
    QVERIFY(export_menu_file(f.s, 3, file, f.password()).ok);
    const QByteArray full = content();
    // Putting 100 back makes 10001, one over the limit.
    QVERIFY(f.s.run(QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY) values "
                                   "(3, 100, '午点', '点心', 3)")));
    r = export_menu_file(f.s, 3, file, f.password());
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("食谱 3 的菜肴超过 10000 行,食谱文件容纳不下"));
    // The refused export leaves the file from the 10000-row export unchanged, byte for byte.
    QCOMPARE(content(), full);
}

// Each row gives the filter text and the sids expected from the templates seeded in tag_filter,
// ascending and comma-joined.
void TstMenuFile::tag_filter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("listed");
    // A filter of only spaces is no filter: all five templates that have a summary are listed.
    QTest::newRow("off") << QStringLiteral("  ") << QStringLiteral("1,2,3,4,5");
    // Words must all match: only 1 has both, while 2 has the first word only and 3 the second
    // only.
    QTest::newRow("both words") << QStringLiteral("三餐 秋季") << QStringLiteral("1");
    // A full-width comma separates words like a space does, and surrounding spaces are trimmed.
    QTest::newRow("full-width comma") << QStringLiteral(" 三餐，秋季 ") << QStringLiteral("1");
    QTest::newRow("one word") << QStringLiteral("秋季") << QStringLiteral("1,3");
    // Matching ignores Latin case, so abc finds both the abc of 4 and the ABC of 5.
    QTest::newRow("lower-case latin") << QStringLiteral("abc") << QStringLiteral("4,5");
    // % and _ match only themselves, not any run of characters or any single character as they
    // would in a SQL LIKE pattern.
    QTest::newRow("percent is a character") << QStringLiteral("100%") << QStringLiteral("4");
    QTest::newRow("underscore is a character") << QStringLiteral("_") << QStringLiteral("5");
    // The quote stays part of the word, and no remarks contain that text, so nothing is listed.
    QTest::newRow("quote is a character") << QStringLiteral("秋' or '1'='1") << QString();
}

// Runs once per data row. seed() empties the public tables each time, so every row lists from the
// same six templates.
void TstMenuFile::tag_filter() {
    QFETCH(QString, filter);
    QFETCH(QString, listed);
    Fixture& f = *m_f;
    // Template 6 has no summary and is never listed.
    QVERIFY(f.seed());
    QVERIFY(test::exec_all(
        f.s,
        {QStringLiteral("insert into public_food_cookbook_main (sid, name, remarks) values (1, 'a', "
                        "'三餐 秋季 幼儿园'), (2, 'b', '三餐,春季'), (3, 'c', '两餐 秋季'), (4, 'd', "
                        "'abc 100%纯'), (5, 'e', 'ABC_x'), (6, 'f', '三餐 秋季')"),
         QStringLiteral("insert into public_food_cookbook_dris (sid, ENGK) values (1, 1), (2, 2), (3, 3), "
                        "(4, 4), (5, 5)")}));
    const ListQuery q = template_list_query(filter);
    QSqlQuery rows = f.s.query(q.statement, q.binds);
    // Checking the session's error catches a statement the filter broke, which would otherwise
    // just look like an empty list.
    QVERIFY2(f.s.ok(), qPrintable(f.s.error()));
    QStringList sids;
    while (rows.next())
        sids << rows.value(QStringLiteral("sid")).toString();
    QCOMPARE(sids.join(QLatin1Char(',')), listed);
}

// Drives the command-line tool against the fixture's home: export and its overwrite rules,
// template import and listing.
void TstMenuFile::command_line() {
    Fixture& f = *m_f;
    QVERIFY(f.seed());
    const QString home = f.dm.home;
    const QString file = f.path(QStringLiteral("ctl.cu"));
    // The path given has no extension; the tool prints the written path, with ".cu" added, on
    // standard output.
    test::CtlRun r = test::run_ctl(home, {QStringLiteral("menu"), QStringLiteral("export"),
                                          QStringLiteral("3"), f.path(QStringLiteral("ctl"))});
    QCOMPARE(r.exit_code, 0);
    QCOMPARE(r.out, file + QLatin1Char('\n'));
    // Exporting to a file that already exists fails with exit code 1 unless --force is given.
    r = test::run_ctl(home, {QStringLiteral("menu"), QStringLiteral("export"), QStringLiteral("3"), file});
    QCOMPARE(r.exit_code, 1);
    QVERIFY(r.err.contains(QStringLiteral("文件名已存在")));
    // --force does not hide an unknown menu: 99 still exits with 1.
    r = test::run_ctl(home, {QStringLiteral("menu"), QStringLiteral("export"), QStringLiteral("99"), file,
                             QStringLiteral("--force")});
    QCOMPARE(r.exit_code, 1);
    r = test::run_ctl(home, {QStringLiteral("menu"), QStringLiteral("export"), QStringLiteral("3"), file,
                             QStringLiteral("--force")});
    QCOMPARE(r.exit_code, 0);

    // The import prints the new template number; seed() emptied the public tables, so it is
    // 500000.
    r = test::run_ctl(home, {QStringLiteral("template"), QStringLiteral("import"), file});
    QCOMPARE(r.out, QStringLiteral("template: 500000\n"));
    r = test::run_ctl(home,
                      {QStringLiteral("template"), QStringLiteral("import"), f.path(QStringLiteral("none"))});
    QCOMPARE(r.exit_code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("文件不存在"));
    // Template 7 gets a summary row with no ENGK, so the list shows its energy field empty.
    QVERIFY(
        f.s.run(QStringLiteral("insert into public_food_cookbook_main (sid, name, remarks) values (7, '七', "
                               "'秋季')")));
    QVERIFY(f.s.run(QStringLiteral("insert into public_food_cookbook_dris (sid) values (7)")));
    QVERIFY(
        f.s.run(QStringLiteral("update public_food_cookbook_main set remarks='三餐 秋季' where sid=500000")));
    r = test::run_ctl(home, {QStringLiteral("template"), QStringLiteral("list")});
    // The list prints one tab-separated line per template (sid, name, remarks and energy) in
    // ascending sid; the stored 1234.5000 is printed as 1234.5.
    QCOMPARE(r.out, QStringLiteral("7\t七\t秋季\t\n500000\t秋季第一周\t三餐 秋季\t1234.5\n"));
    // --tags filters like the tag filter above: only 500000's remarks now contain that word, while
    // 7's do not.
    r = test::run_ctl(home, {QStringLiteral("template"), QStringLiteral("list"), QStringLiteral("--tags"),
                             QStringLiteral("三餐")});
    QCOMPARE(r.out, QStringLiteral("500000\t秋季第一周\t三餐 秋季\t1234.5\n"));
}

QTEST_GUILESS_MAIN(TstMenuFile)
#include "tst_menu_file.moc"
