// Reading scripts statement by statement (quotes, delimiters, comments, declared character sets,
// unfinished scripts), backup file names and their pruning, DEFINER removal.
#include "backup_files.h"
#include "script_reader.h"
#include "sql_dump.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace yb;

namespace {

// Each list holds one entry per statement, at the same index: the text, whether the reader treats
// it as a client setting, and its first line.
struct Read {
    QStringList statements;
    QList<bool> client;
    QList<qint64> lines;
    bool complete = false;
    QString error;
};

// The reader is drained until next() returns false. Only after that are complete() and error()
// read, since both describe the whole run.
Read read_script(const QByteArray& bytes) {
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    ScriptReader r(b);
    Read out;
    ScriptStatement s;
    while (r.next(&s)) {
        // The text is read as UTF-8 even when the script declares gbk. The gbk cases below expect
        // correct Chinese here, so the reader converts statements itself.
        out.statements << QString::fromUtf8(s.sql);
        out.client << s.client;
        out.lines << s.line;
    }
    out.complete = r.complete();
    out.error = r.error();
    return out;
}

// This helper builds script bytes in GBK, to test scripts that declare that character set.
QByteArray gbk(const QString& text) {
    QStringEncoder e("GBK");
    return e.encode(text);
}

} // namespace

class TstScriptReader : public QObject {
    Q_OBJECT
private slots:
    void splits_like_the_client_data();
    void splits_like_the_client();
    void declared_character_sets();
    void unfinished_scripts();
    void backup_names();
    void pruning_keeps_the_newest();
    void definer_is_removed_data();
    void definer_is_removed();
};

// Each row pairs a script with the statements expected from it. The delimiter and the whitespace
// around it are not part of any statement.
void TstScriptReader::splits_like_the_client_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("statements");
    // Semicolons inside '', "" and `` quotes do not end a statement, and neither does a
    // backslash-escaped quote. A "-- y" line inside quoted text stays as text and is not treated
    // as a comment.
    QTest::newRow("quotes keep ; and line ends")
        << QByteArray("INSERT INTO t VALUES ('a;b','c\\'d;',\"e;\",`f;`);\nSELECT 'x\n-- y\n';\n")
        << QStringList{QStringLiteral("INSERT INTO t VALUES ('a;b','c\\'d;',\"e;\",`f;`)"),
                       QStringLiteral("SELECT 'x\n-- y\n'")};
    // A doubled '' stays inside the quote. With "\\\\" the backslash itself is escaped, so the
    // next quote closes the text.
    QTest::newRow("doubled quote and escaped backslash")
        << QByteArray("SELECT 'it''s';SELECT 'a\\\\';SELECT 2;")
        << QStringList{QStringLiteral("SELECT 'it''s'"), QStringLiteral("SELECT 'a\\\\'"),
                       QStringLiteral("SELECT 2")};
    QTest::newRow("comments dropped, executable comments kept")
        << QByteArray("-- a comment;\n# another;\n/* plain; */ SELECT 1; -- tail;\n"
                      "/*!40101 SET NAMES utf8mb4 */;\n/*M!999999\\- sandbox */\nSELECT 2;\n--x\n;")
        << QStringList{QStringLiteral("SELECT 1"), QStringLiteral("/*!40101 SET NAMES utf8mb4 */"),
                       QStringLiteral("/*M!999999\\- sandbox */\nSELECT 2"), QStringLiteral("--x")};
    // The "DELIMITER" line is case-insensitive and is not returned. While ";;" is the delimiter,
    // the ';' inside the trigger body stays in the statement.
    QTest::newRow("delimiter lines")
        << QByteArray(
               "DELIMITER ;;\nCREATE TRIGGER x BEFORE DELETE ON t FOR EACH ROW BEGIN delete from u; END "
               ";;\ndelimiter ;\nSELECT 3;\n")
        << QStringList{
               QStringLiteral("CREATE TRIGGER x BEFORE DELETE ON t FOR EACH ROW BEGIN delete from u; END"),
               QStringLiteral("SELECT 3")};
    // CR LF line ends are handled, and empty statements between delimiters are skipped.
    QTest::newRow("CR LF lines, blank statements")
        << QByteArray("SELECT 1;\r\n;;\r\n  SELECT 2 ;\r\n")
        << QStringList{QStringLiteral("SELECT 1"), QStringLiteral("SELECT 2")};
}

void TstScriptReader::splits_like_the_client() {
    QFETCH(QByteArray, script);
    QFETCH(QStringList, statements);
    const Read r = read_script(script);
    QCOMPARE(r.statements, statements);
    QVERIFY(r.error.isEmpty());
}

void TstScriptReader::declared_character_sets() {
    // 圽 and 奬 end in the byte of "\" in GBK: read byte by byte they would escape the quote.
    const QString names = QStringLiteral("圽奬, 饕餮");
    // The script is UTF-8 until SET NAMES gbk. Then character_set_client is saved, switched to
    // utf8mb4, and restored from @saved_cs_client, so the last SELECT is in gbk again.
    QByteArray script = "SELECT '中文';\n/*!40101 SET NAMES gbk */;\nINSERT INTO t VALUES ('" + gbk(names) +
                        "'),('" + gbk(QStringLiteral("奬")) +
                        "');\n"
                        "SET @saved_cs_client = @@character_set_client;\n"
                        "SET character_set_client = utf8mb4;\nSELECT '" +
                        QStringLiteral("好").toUtf8() +
                        "';\nSET character_set_client = @saved_cs_client;\nSELECT '" +
                        gbk(QStringLiteral("好")) + "';\n";
    const Read r = read_script(script);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.statements,
             (QStringList{QStringLiteral("SELECT '中文'"), QStringLiteral("/*!40101 SET NAMES gbk */"),
                          QStringLiteral("INSERT INTO t VALUES ('圽奬, 饕餮'),('奬')"),
                          QStringLiteral("SET @saved_cs_client = @@character_set_client"),
                          QStringLiteral("SET character_set_client = utf8mb4"), QStringLiteral("SELECT '好'"),
                          QStringLiteral("SET character_set_client = @saved_cs_client"),
                          QStringLiteral("SELECT '好'")}));
    // The settings are the reader's; the saved value is an ordinary statement.
    QCOMPARE(r.client, (QList<bool>{false, true, false, false, true, false, true, false}));
    QVERIFY(r.complete);

    // A character set the reader does not support is named in the error, and the script does not
    // count as complete.
    const Read unknown = read_script("SET NAMES koi8r;\nSELECT 1;\n");
    QCOMPARE(unknown.error, QStringLiteral("脚本使用了不支持的字符集: koi8r"));
    QVERIFY(!unknown.complete);
    // After SET NAMES gbk, a byte sequence that cannot be decoded as gbk is reported as an error.
    const Read broken = read_script("SET NAMES gbk;\nSELECT '\x81';\n");
    QVERIFY(broken.error.contains(QStringLiteral("不是有效的 gbk 文字")));
}

void TstScriptReader::unfinished_scripts() {
    struct Case {
        const char* script;
        bool complete;
    };
    // A script is complete only when it ends outside any statement, quote, comment or delimiter
    // block. Trailing comments and blank lines after the last statement are allowed.
    const Case cases[] = {
        {"SELECT 1;\n-- only a comment after it\n\n", true},
        {"SELECT 1;\nINSERT INTO t VALUES (1),(2", false}, // cut in the middle of a statement
        {"SELECT 1;\nSELECT 'open;\n", false},             // inside quoted text
        {"SELECT 1;\n/* open comment\n", false},
        {"DELIMITER ;;\nCREATE FUNCTION f() RETURNS INT BEGIN RETURN 1; END\n", false},
    };
    for (const Case& c : cases)
        QVERIFY2(read_script(c.script).complete == c.complete, c.script);
    // Line numbers are 1-based and give the line where a statement begins. SELECT on the third
    // line gives 3, and "  SELECT 2;" on the fifth gives 5, even without a final newline.
    const Read r = read_script("\n\nSELECT\n1;\n  SELECT 2;");
    QCOMPARE(r.lines, (QList<qint64>{3, 5}));
}

void TstScriptReader::backup_names() {
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7, 59));
    // Seconds are dropped. Month and day are two digits, while hour and minute have no leading
    // zeros, so 09:07 is written as "9-7".
    QCOMPARE(backup_base_name(t), QStringLiteral("backup-2024-03-05-9-7"));
    QCOMPARE(backup_base_name(QDateTime(QDate(2024, 12, 31), QTime(23, 59))),
             QStringLiteral("backup-2024-12-31-23-59"));
    QCOMPARE(backup_header(QStringLiteral("AA-BB-CC-DD-EE-FF")),
             QByteArray("--AA-BB-CC-DD-EE-FF--database version:3.0.70--;\r\n"));

    // A second backup of the same minute never replaces the first.
    QTemporaryDir dir;
    QCOMPARE(free_backup_base(dir.path(), t), QStringLiteral("backup-2024-03-05-9-7"));
    QFile(dir.filePath(QStringLiteral("backup-2024-03-05-9-7.db"))).open(QIODevice::WriteOnly);
    // A name is taken if a .db or a .dat file with that base exists. The (2).dat file alone pushes
    // the next free name to (3).
    QCOMPARE(free_backup_base(dir.path(), t), QStringLiteral("backup-2024-03-05-9-7(2)"));
    QFile(dir.filePath(QStringLiteral("backup-2024-03-05-9-7(2).dat"))).open(QIODevice::WriteOnly);
    QCOMPARE(free_backup_base(dir.path(), t), QStringLiteral("backup-2024-03-05-9-7(3)"));
}

void TstScriptReader::pruning_keeps_the_newest() {
    QTemporaryDir dir;
    // Hours without leading zeros: 9 is older than 10 although it sorts after it as text.
    const QStringList files{"backup-2024-03-05-9-7.db",
                            "backup-2024-03-05-9-7.dat",
                            "backup-2024-03-05-10-0.db",
                            "backup-2024-03-05-10-0.dat",
                            "backup-2024-03-05-10-0(2).db",
                            "backup-2024-03-05-10-0(2).dat",
                            "backup-2023-12-31-23-59.db",
                            "backup-2023-12-31-23-59.dat",
                            "mine.db",
                            "backup-notes.dat"};
    for (const QString& f : files)
        QVERIFY(QFile(dir.filePath(f)).open(QIODevice::WriteOnly));
    QString error;
    // Backups are counted by base name, so each .db/.dat pair counts once. Of the four bases, the
    // two newest (10-0 and 10-0(2)) are kept. "mine.db" and "backup-notes.dat" are not backup
    // names and are left alone. The deleted paths are full paths, hence the fileName() step.
    QStringList deleted = prune_backups(dir.path(), 2, &error);
    QVERIFY(error.isEmpty());
    for (QString& d : deleted)
        d = QFileInfo(d).fileName();
    deleted.sort();
    QCOMPARE(deleted, (QStringList{"backup-2023-12-31-23-59.dat", "backup-2023-12-31-23-59.db",
                                   "backup-2024-03-05-9-7.dat", "backup-2024-03-05-9-7.db"}));
    QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(left, (QStringList{"backup-2024-03-05-10-0(2).dat", "backup-2024-03-05-10-0(2).db",
                                "backup-2024-03-05-10-0.dat", "backup-2024-03-05-10-0.db", "backup-notes.dat",
                                "mine.db"}));
}

// Only the DEFINER clause after CREATE is removed. The same text inside a backquoted alias stays.
// The rows cover a doubled backquote in the user, single-quoted user and host, CURRENT_USER(), and
// a role with no host. A statement without DEFINER is returned unchanged.
void TstScriptReader::definer_is_removed_data() {
    QTest::addColumn<QByteArray>("create");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("view") << QByteArray(
                                 "CREATE ALGORITHM=MERGE DEFINER=`plumberrysoft`@`localhost` SQL SECURITY "
                                 "INVOKER VIEW `v` AS select 1 AS `DEFINER=x`")
                          << QByteArray("CREATE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW `v` AS select 1 AS "
                                        "`DEFINER=x`");
    QTest::newRow("function") << QByteArray("CREATE DEFINER=`a``b`@`%` FUNCTION `nextval`(x int) RETURNS int")
                              << QByteArray("CREATE FUNCTION `nextval`(x int) RETURNS int");
    QTest::newRow("trigger, quoted") << QByteArray(
                                            "CREATE DEFINER='root'@'127.0.0.1' TRIGGER t BEFORE DELETE")
                                     << QByteArray("CREATE TRIGGER t BEFORE DELETE");
    QTest::newRow("current user") << QByteArray("CREATE DEFINER=CURRENT_USER() TRIGGER t AFTER INSERT")
                                  << QByteArray("CREATE TRIGGER t AFTER INSERT");
    QTest::newRow("role") << QByteArray("CREATE DEFINER=`admin_role` PROCEDURE p()")
                          << QByteArray("CREATE PROCEDURE p()");
    QTest::newRow("none") << QByteArray("CREATE VIEW v AS select 1")
                          << QByteArray("CREATE VIEW v AS select 1");
}

void TstScriptReader::definer_is_removed() {
    QFETCH(QByteArray, create);
    QFETCH(QByteArray, expected);
    QCOMPARE(strip_definer(create), expected);
}

// The reader tests create no widgets, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TstScriptReader)
#include "tst_script_reader.moc"
