// Text helpers of the session: GBK widths, input checks, config.ini, the log, exact decimals.
#include "clock.h"
#include "decimal_text.h"
#include "dm.h"
#include "gbk.h"
#include "ini_file.h"
#include "log.h"
#include "schema.h"
#include "school_config.h"
#include "sql.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace yb;

// Each slot ending in _data fills a table of named rows, and QTest runs the slot of the same name
// without that suffix once per row, with QFETCH reading that row's columns.
class TstText : public QObject {
    Q_OBJECT
private slots:
    void pad_widths_count_gbk_bytes_data();
    void pad_widths_count_gbk_bytes();
    void check_text_limits_data();
    void check_text_limits();
    void ini_reads_and_writes_key_by_key();
    void new_config_file_has_fourteen_lines();
    void log_entries_are_gbk_with_leading_line_break();
    void decimal_rounding_data();
    void decimal_rounding();
    void placeholders_skip_quoted_text();
    void script_splitter_honours_delimiter_and_quotes();
    void meal_text_lists_served_meals();
};

// Widths count GBK bytes: one per ASCII character, two per Chinese character. Text longer than the
// width loses its left end on either padding side. For "大米" at width 3, the four bytes are cut to
// the last three, which splits 大; its remaining half becomes one blank, giving " 米".
void TstText::pad_widths_count_gbk_bytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("left");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii right pad") << "ab" << 5 << false << "ab   ";
    QTest::newRow("ascii left pad") << "ab" << 5 << true << "   ab";
    QTest::newRow("chinese counts two") << QStringLiteral("大米") << 6 << false << QStringLiteral("大米  ");
    QTest::newRow("longer keeps the right end") << "123456" << 3 << true << "456";
    QTest::newRow("cut through a character gives a blank")
        << QStringLiteral("大米") << 3 << false << QStringLiteral(" 米");
    QTest::newRow("zero width") << "abc" << 0 << false << "";
}

// Besides the exact text, every row's result must be exactly `width` GBK bytes long, so neither
// padding nor cutting can leave it a byte short or long.
void TstText::pad_widths_count_gbk_bytes() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, left);
    QFETCH(QString, expected);
    const QString got = left ? pad_left(text, width) : pad_right(text, width);
    QCOMPARE(got, expected);
    QCOMPARE(gbk_length(got), qsizetype(width));
}

// Messages are the label, two spaces, then the reason; an empty string means the text passed. The
// limit is in GBK bytes: 50 copies of the character fill 100 bytes and pass, while 51 make 102 and
// fail. A max below 1 turns the length check off, so 500 characters pass with max 0.
void TstText::check_text_limits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("allow_empty");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty refused") << "" << 10 << false << QStringLiteral("名称  不能为空白");
    QTest::newRow("empty allowed") << "" << 10 << true << "";
    QTest::newRow("50 chinese in 100 bytes") << QString(50, QChar(0x5927)) << 100 << false << "";
    QTest::newRow("51 chinese over 100 bytes")
        << QString(51, QChar(0x5927)) << 100 << false << QStringLiteral("名称  输入超过最大长度:100");
    QTest::newRow("no limit below 1") << QString(500, QLatin1Char('x')) << 0 << false << "";
}

// The fourth argument is the label that starts every message; it is the same in all rows, so the
// expected messages in the table can spell it out.
void TstText::check_text_limits() {
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(bool, allow_empty);
    QFETCH(QString, message);
    QCOMPARE(check_text(text, max, allow_empty, QStringLiteral("名称")), message);
}

// Section and key names are matched without regard to case. "SECRET" adds to the existing [secret]
// section and "USERNAME" replaces username, yet the file keeps the spelling of the first write. A
// key that is not there reads as the given default.
void TstText::ini_reads_and_writes_key_by_key() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    IniFile ini(path);
    QCOMPARE(ini.read(QStringLiteral("host"), QStringLiteral("host"), QStringLiteral("dflt")),
             QStringLiteral("dflt"));
    QVERIFY(ini.write(QStringLiteral("secret"), QStringLiteral("username"), QStringLiteral("张医生")));
    QVERIFY(ini.write(QStringLiteral("child"), QStringLiteral("indate"), QStringLiteral("2024-09-01")));
    QVERIFY(ini.write(QStringLiteral("SECRET"), QStringLiteral("record_pass"), QStringLiteral("1")));
    QVERIFY(ini.write(QStringLiteral("secret"), QStringLiteral("USERNAME"), QStringLiteral("李医生")));
    QCOMPARE(ini.read(QStringLiteral("Secret"), QStringLiteral("username")), QStringLiteral("李医生"));
    QCOMPARE(ini.read(QStringLiteral("secret"), QStringLiteral("record_pass")), QStringLiteral("1"));
    QCOMPARE(ini.read(QStringLiteral("child"), QStringLiteral("indate")), QStringLiteral("2024-09-01"));

    // The raw bytes show the layout: sections in the order first written, no blank lines between
    // them, CR LF after every line, and values stored as GBK.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes, QByteArray("[secret]\r\nusername=") + to_gbk(QStringLiteral("李医生")) +
                        "\r\nrecord_pass=1\r\n[child]\r\nindate=2024-09-01\r\n");
}

// The 14 CR LF lines split on '\n' into 15 pieces, the last one empty. The date argument fills
// both food_nutr lines, at indexes 7 and 11.
void TstText::new_config_file_has_fourteen_lines() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QVERIFY(ensure_config_file(path, QStringLiteral("1.0.0"), QStringLiteral("2024-09-02")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 15); // fourteen CR LF terminated lines
    QCOMPARE(lines[0], QByteArray("[version]\r"));
    QCOMPARE(lines[7], QByteArray("food_nutr=2024-09-02\r"));
    QCOMPARE(lines[11], QByteArray("food_nutr=2024-09-02\r"));
    QCOMPARE(lines[13], QByteArray("allow_heath_work=false\r"));
    // An existing file is left alone.
    IniFile(path).write(QStringLiteral("secret"), QStringLiteral("username"), QStringLiteral("x"));
    // On a file that already exists, the call still returns true but writes nothing, so the
    // version stays the first one, 1.0.0.
    QVERIFY(ensure_config_file(path, QStringLiteral("9"), QStringLiteral("2030-01-01")));
    QCOMPARE(IniFile(path).read(QStringLiteral("version"), QStringLiteral("version")),
             QStringLiteral("1.0.0"));
}

// Each entry is CR LF, then the clock's time as "[yyyy-MM-dd hh:mm:ss] ", then the text in GBK.
// Because the break comes first and nothing follows the text, the file opens with a line break and
// has no trailing one.
void TstText::log_entries_are_gbk_with_leading_line_break() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("updatelog.txt"));
    FixedClock c(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    set_clock(&c);
    append_log(path, QStringLiteral("本地数据库连接开始"));
    append_log(path, QStringLiteral("OK"));
    // The clock is cleared before the local FixedClock goes out of scope, and before the file is
    // read back.
    set_clock(nullptr);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("\r\n[2024-03-05 09:07:03] ") +
                              to_gbk(QStringLiteral("本地数据库连接开始")) + "\r\n[2024-03-05 09:07:03] OK");
}

void TstText::decimal_rounding_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("away");
    QTest::addColumn<QString>("even");
    QTest::newRow("half up") << "2.125" << 2 << "2.13"
                             << "2.12";
    QTest::newRow("negative half") << "-2.125" << 2 << "-2.13"
                                   << "-2.12";
    QTest::newRow("odd half") << "2.135" << 2 << "2.14"
                              << "2.14";
    QTest::newRow("long scale") << "1262.500000000000" << 2 << "1262.50"
                                << "1262.50";
    QTest::newRow("integer") << "7" << 1 << "7.0"
                             << "7.0";
    QTest::newRow("tiny") << "0.0001" << 2 << "0.00"
                          << "0.00";
}

// Besides each row, parse refuses exponent notation. Adding parsed 0.1 and 0.2 gives exactly 0.3,
// which a double sum would not, and shortest() drops the trailing zeros.
void TstText::decimal_rounding() {
    QFETCH(QString, value);
    QFETCH(int, places);
    QFETCH(QString, away);
    QFETCH(QString, even);
    const auto d = DecimalText::parse(value);
    QVERIFY(d);
    QCOMPARE(d->rounded(places), away);
    QCOMPARE(d->rounded_even(places), even);
    QVERIFY(!DecimalText::parse(QStringLiteral("1e-04")));
    QCOMPARE(
        (*DecimalText::parse(QStringLiteral("0.1")) + *DecimalText::parse(QStringLiteral("0.2"))).shortest(),
        QStringLiteral("0.3"));
}

// Names come in order of first use and only once, so A is listed once although it appears twice.
// ':x' inside quotes and ':C' after "--" are skipped. A backquoted name before the parenthesis
// does not hide the :A that follows it.
void TstText::placeholders_skip_quoted_text() {
    QCOMPARE(placeholders(QStringLiteral("select * from t where a=:A and b=':x' and c=:B and d=:A -- :C")),
             QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(placeholders(QStringLiteral("select `nextval`(:A) ")), QStringList{QStringLiteral("A")});
}

// Four statements come out. Comments and DELIMITER lines are dropped, and the terminator is cut
// off. The ';' inside quotes does not split. While $$ is the delimiter, the ';' in the function
// body stays, and the body ends at "END".
void TstText::script_splitter_honours_delimiter_and_quotes() {
    const QString script =
        QStringLiteral("-- comment\nCREATE TABLE a (x INT); -- trailing\n"
                       "INSERT INTO a VALUES (';');\n"
                       "DELIMITER $$\nCREATE FUNCTION f() RETURNS INT BEGIN RETURN 1; END$$\n"
                       "DELIMITER ;\nSELECT 1;");
    const QStringList s = split_sql_script(script);
    QCOMPARE(s.size(), 4);
    QCOMPARE(s[0], QStringLiteral("CREATE TABLE a (x INT)"));
    QCOMPARE(s[1], QStringLiteral("INSERT INTO a VALUES (';')"));
    QVERIFY(s[2].endsWith(QLatin1String("RETURN 1; END")));
    QCOMPARE(s[3], QStringLiteral("SELECT 1"));
}

// With no flag set only "餐-点" remains, so each set flag adds a character before or after the dash.
// shortest_decimal drops trailing zeros and a bare point: "30.50" becomes "30.5" and "100.00"
// becomes "100".
void TstText::meal_text_lists_served_meals() {
    QCOMPARE(meal_text(true, true, true, true, true, false), QStringLiteral("早午晚餐-早午点"));
    QCOMPARE(meal_text(false, false, false, false, false, false), QStringLiteral("餐-点"));
    QCOMPARE(shortest_decimal(QStringLiteral("100.00")), QStringLiteral("100"));
    QCOMPARE(shortest_decimal(QStringLiteral("30.50")), QStringLiteral("30.5"));
}

QTEST_GUILESS_MAIN(TstText)
#include "tst_text.moc"
