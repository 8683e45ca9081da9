// Spreadsheets: the reader over hand-made workbooks (what other programs write: rich text,
// inline strings, date formats, the 1904 system, prefixed elements), the refusals of files that
// are no workbook or too big, and the writer's round trip and its all-or-nothing file.
#include "sheet_cell.h"
#include "xlsx_reader.h"
#include "xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace yb;

namespace {

using Parts = QList<std::pair<QString, QByteArray>>;

// Writes the parts as a zip; `password` encrypts every entry (traditional PKWARE).
bool write_zip(const QString& path, const Parts& parts, const char* password = nullptr) {
    // libzip fills `code` when opening fails. ZIP_TRUNCATE empties any file already at the path,
    // so a rerun writes a fresh archive.
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return false;
    for (const auto& [name, data] : parts) {
        // With a last argument of 0, libzip neither copies nor frees the buffer; it reads the
        // bytes at zip_close, so `parts` must outlive that call, and it does within this function.
        zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t i = s ? zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE) : -1;
        // A failed add or a failed encryption setting drops the whole archive through zip_discard,
        // which writes nothing, and the function reports false.
        if (i < 0 ||
            (password && zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_TRAD_PKWARE, password) != 0)) {
            zip_discard(z);
            return false;
        }
    }
    // Entries are compressed and written only here, so an error while writing shows up as a failed
    // close.
    return zip_close(z) == 0;
}

// These two namespace declarations go on each root element of the workbook, sheet, strings and
// styles parts built below.
const QByteArray k_ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A workbook of one sheet "数据" with the given sheetData rows, shared strings and styles.
Parts book(const QByteArray& rows, const QByteArray& strings = {}, const QByteArray& styles = {},
           const QByteArray& workbook_pr = {}) {
    // `rows`, `strings` and `styles` are dropped into the sheet, sharedStrings and styleSheet
    // elements unchanged. `workbook_pr` goes before the sheets list, which the date tests use to
    // pick the date system.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    Parts p;
    p << std::pair{QStringLiteral("[Content_Types].xml"),
                   QByteArray("<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                              "package/2006/content-types\"/>")};
    p << std::pair{QStringLiteral("_rels/.rels"),
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" +
                       rel +
                       "officeDocument\" Target=\"xl/workbook.xml\"/>"
                       "</Relationships>"};
    // The first sheet listed, "数据", has rId7, and the relationships point rId7 at sheet2.xml. The
    // second sheet, "其他", points at sheet1.xml, which holds one decoy cell. A reader that took
    // sheet1.xml, or the lowest rId, would therefore read the wrong data.
    p << std::pair{QStringLiteral("xl/workbook.xml"),
                   "<workbook " + k_ns + ">" + workbook_pr +
                       "<sheets><sheet name=\"数据\" sheetId=\"1\" r:id=\"rId7\"/>"
                       "<sheet name=\"其他\" sheetId=\"2\" r:id=\"rId8\"/></sheets></workbook>"};
    // The first sheet is named by an absolute target, the strings and styles by relative ones.
    p << std::pair{QStringLiteral("xl/_rels/workbook.xml.rels"),
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId8\" Type=\"" +
                       rel +
                       "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                       "<Relationship Id=\"rId7\" Type=\"" +
                       rel +
                       "worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
                       "<Relationship Id=\"rId2\" Type=\"" +
                       rel +
                       "sharedStrings\" Target=\"sharedStrings.xml\"/>"
                       "<Relationship Id=\"rId3\" Type=\"" +
                       rel +
                       "styles\" Target=\"styles.xml\"/>"
                       "</Relationships>"};
    // Only this part receives the caller's rows. Its element opens with the default namespace, so
    // unprefixed names are valid here.
    p << std::pair{QStringLiteral("xl/worksheets/sheet2.xml"),
                   "<worksheet " + k_ns + "><sheetData>" + rows + "</sheetData></worksheet>"};
    p << std::pair{QStringLiteral("xl/worksheets/sheet1.xml"),
                   "<worksheet " + k_ns +
                       "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>第二张</t>"
                       "</is></c></row></sheetData></worksheet>"};
    p << std::pair{QStringLiteral("xl/sharedStrings.xml"), "<sst " + k_ns + ">" + strings + "</sst>"};
    p << std::pair{QStringLiteral("xl/styles.xml"), "<styleSheet " + k_ns + ">" + styles + "</styleSheet>"};
    return p;
}

// Cell formats by index: 0 General, 1 built-in date 14, 2 custom yyyy"年"m"月"d"日", 3 built-in 31
// (年月日 of the East Asian editions), 4 time h:mm, 5 custom [$-804]yyyy/m/d;@, 6 text "0.00".
const QByteArray k_styles = "<numFmts count=\"3\"><numFmt numFmtId=\"176\" "
                            "formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                            "<numFmt numFmtId=\"177\" formatCode=\"[$-804]yyyy/m/d;@\"/><numFmt "
                            "numFmtId=\"178\" formatCode=\"0.00\"/></numFmts>"
                            "<cellXfs count=\"7\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf "
                            "numFmtId=\"176\"/><xf numFmtId=\"31\"/>"
                            "<xf numFmtId=\"20\"/><xf numFmtId=\"177\"/><xf numFmtId=\"178\"/></cellXfs>";

} // namespace

// Parsing, error and writer checks all go through read_first_sheet; every file is built in the one
// temporary folder.
class TstXlsx : public QObject {
    Q_OBJECT
private slots:
    void date_formats_data();
    void date_formats();
    void numbers_and_serials();
    void cells_of_other_programs();
    void used_rows_and_prefixed_elements();
    void date_systems();
    void bad_files_data();
    void bad_files();
    void writer_round_trip();
    void writer_failures_leave_no_file();

private:
    // One folder serves every test function and lives as long as the test object, so files from
    // earlier functions stay beside later ones.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

// The rows show the rule: a format is a date when its first section holds a year, month or day
// token outside quotes, escapes and brackets. "m" next to "h" or before ":ss" counts as minutes,
// so "h:mm" and "mm:ss" are not dates. "0;yyyy" is not a date because only its second section
// holds one.
void TstXlsx::date_formats_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("date");
    QTest::newRow("iso") << "yyyy-mm-dd" << true;
    QTest::newRow("chinese quoted") << "yyyy\"年\"m\"月\"d\"日\"" << true;
    QTest::newRow("locale tag") << "[$-804]yyyy/m/d;@" << true;
    QTest::newRow("month and year") << "mmm-yy" << true;
    QTest::newRow("date and time") << "yyyy-mm-dd hh:mm:ss" << true;
    QTest::newRow("minutes") << "h:mm" << false;
    QTest::newRow("elapsed") << "[h]:mm:ss" << false;
    QTest::newRow("minutes seconds") << "mm:ss" << false;
    QTest::newRow("am pm") << "h:mm AM/PM" << false;
    QTest::newRow("general") << "General" << false;
    QTest::newRow("decimal") << "0.00" << false;
    QTest::newRow("scientific") << "0.00E+00" << false;
    QTest::newRow("quoted letters") << "0\" days\"" << false;
    QTest::newRow("escaped d") << "0\\d" << false;
    QTest::newRow("colour section") << "[Red]0.00;[Blue]-0.00" << false;
    QTest::newRow("date only in a later section") << "0;yyyy" << false;
}

void TstXlsx::date_formats() {
    QFETCH(QString, code);
    QFETCH(bool, date);
    QCOMPARE(is_date_format(code), date);
}

void TstXlsx::numbers_and_serials() {
    const std::pair<double, const char*> numbers[] = {{2021001, "2021001"}, {13800138000.0, "13800138000"},
                                                      {0.1 + 0.2, "0.3"},   {3.3 * 3, "9.9"},
                                                      {-0.0, "0"},          {1e-5, "0.00001"},
                                                      {-12.5, "-12.5"}};
    for (const auto& [v, text] : numbers)
        QCOMPARE(sheet_number_text(v), QString::fromLatin1(text));

    // In the 1900 system serial 1 is 1900-01-01 and 59 is 1900-02-28; 60 is refused below, so 61
    // is 1900-03-01. The fraction is the time of day, so 44197.5 is noon. 2958465 is the last
    // serial accepted.
    const std::pair<double, const char*> serials[] = {{1, "1900-01-01"},
                                                      {59, "1900-02-28"},
                                                      {61, "1900-03-01"},
                                                      {44197, "2021-01-01"},
                                                      {44197.5, "2021-01-01 12:00:00"},
                                                      {2958465, "9999-12-31"}};
    for (const auto& [serial, text] : serials) {
        const auto t = sheet_serial_date(serial);
        QVERIFY2(t, text);
        // The time is printed only when it is not midnight, so whole-day serials compare as plain
        // dates.
        const QString shown = t->time().msecsSinceStartOfDay()
                                  ? t->toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                  : t->date().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(shown, QString::fromLatin1(text));
        // Turning the date back must give the same serial, both for whole days and for the .5 noon
        // case.
        QCOMPARE(sheet_date_serial(*t), serial);
    }
    // The 1900-02-29 that never was, times of "day 0", negatives and beyond 9999.
    for (const double bad : {60.0, 0.5, -1.0, 2958466.0})
        QVERIFY2(!sheet_serial_date(bad), qPrintable(QString::number(bad)));
    // With the second argument true the 1904 system applies, where serial 0 is itself a day,
    // 1904-01-01.
    QCOMPARE(sheet_serial_date(0, true)->date(), QDate(1904, 1, 1));
}

// Shared strings are taken by index from <v> when t="s". Rich runs are joined and the rPh phonetic
// text is left out. _x000D__x000A_ decodes to CR LF, and a string of one space is kept as text.
// Row 3 holds the same serial 42430 under styles 1, 2, 3 and 5, which are dates, and under style
// 4, a time, which stays a number.
void TstXlsx::cells_of_other_programs() {
    const QByteArray strings =
        "<si><t>学号</t></si>"
        "<si><r><rPr><b/></rPr><t>张</t></r><r><t xml:space=\"preserve\"> 小</t></r><r><t>明</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>zhang</t></rPh></si>"
        "<si><t>第一行_x000D__x000A_第二行</t></si>"
        "<si><t xml:space=\"preserve\"> </t></si>";
    const QByteArray rows = "<row r=\"1\">"
                            "<c r=\"A1\" t=\"s\"><v>0</v></c>"
                            "<c r=\"B1\" t=\"s\"><v>1</v></c>"
                            "<c r=\"C1\" t=\"inlineStr\"><is><r><t>王</t></r><r><t>芳</t></r></is></c>"
                            "<c r=\"D1\" t=\"s\"><v>2</v></c>"
                            "<c r=\"E1\" t=\"s\"><v>3</v></c>"
                            "</row><row r=\"2\">"
                            "<c r=\"A2\"><v>2021001</v></c>"
                            "<c r=\"B2\"><v>1.3800138E10</v></c>"
                            "<c r=\"C2\" s=\"6\"><v>0.30000000000000004</v></c>"
                            "<c r=\"D2\"><f>A2*2</f><v>4042002</v></c>"
                            "<c r=\"E2\" t=\"str\"><f>B1&amp;\"!\"</f><v>张 小明!</v></c>"
                            "<c r=\"F2\" t=\"b\"><v>1</v></c>"
                            "<c r=\"G2\" t=\"e\"><v>#N/A</v></c>"
                            "</row><row r=\"3\">"
                            "<c r=\"A3\" s=\"1\"><v>42430</v></c>"
                            "<c r=\"B3\" s=\"2\"><v>42430</v></c>"
                            "<c r=\"C3\" s=\"3\"><v>42430</v></c>"
                            "<c r=\"D3\" s=\"5\"><v>42430</v></c>"
                            "<c r=\"E3\" s=\"4\"><v>0.75</v></c>"
                            "<c r=\"F3\" t=\"d\"><v>2016-03-01T00:00:00</v></c>"
                            "<c r=\"G3\" s=\"1\"/>"
                            "<c r=\"H3\" s=\"1\"><f>TODAY()</f></c>"
                            "</row>";
    // Shared strings and the style table both go into the book here, so the s and t attributes in
    // `rows` resolve against them.
    QVERIFY(write_zip(path("cells.xlsx"), book(rows, strings, k_styles)));
    const SheetReadResult r = read_first_sheet(path("cells.xlsx"));
    QVERIFY2(r.ok, qPrintable(r.message));
    // The sheet name comes from the workbook's first listed sheet, not from the part the reader
    // opened.
    QCOMPARE(r.sheet_name, QStringLiteral("数据"));
    using K = SheetCell::Kind;
    const struct {
        int row, col;
        K kind;
        const char* shown;
    } expected[] = {
        {0, 0, K::text, "学号"},
        {0, 1, K::text, "张 小明"}, // runs joined, the phonetic guide left out
        {0, 2, K::text, "王芳"},
        {0, 3, K::text, "第一行\r\n第二行"},
        {0, 4, K::text, " "},
        {1, 0, K::number, "2021001"},
        {1, 1, K::number, "13800138000"},
        {1, 2, K::number, "0.3"},
        {1, 3, K::number, "4042002"},
        {1, 4, K::text, "张 小明!"},
        {1, 5, K::boolean, "TRUE"},
        {1, 6, K::error, "#N/A"},
        {2, 0, K::date, "2016-03-01"},
        {2, 1, K::date, "2016-03-01"},
        {2, 2, K::date, "2016-03-01"},
        {2, 3, K::date, "2016-03-01"},
        {2, 4, K::number, "0.75"}, // a time of day is no date
        {2, 5, K::date, "2016-03-01"},
        {2, 6, K::empty, ""},
        {2, 7, K::empty, ""}, // a formula without a cached value
    };
    for (const auto& e : expected) {
        // cell() returns null where no cell exists, so a missing cell fails with its row and
        // column instead of crashing.
        const SheetCell* c = r.sheet.cell(e.row, e.col);
        const QByteArray where = QByteArray::number(e.row) + "," + QByteArray::number(e.col);
        QVERIFY2(c, where.constData());
        QVERIFY2(c->kind == e.kind, where.constData());
        // B2's "1.3800138E10" must show without an exponent, and C2's "0.00" style must not pad
        // "0.3" to two places. D2 and E2 must show their cached formula results.
        QCOMPARE(c->display(), QString::fromUtf8(e.shown));
    }
    QCOMPARE(r.sheet.cell(2, 0)->date_time.date(), QDate(2016, 3, 1));
    // Row 0 holds five cells, A to E, so column 7 has none.
    QVERIFY(!r.sheet.cell(0, 7));
}

// A row or cell without r follows the one before it. The untagged row after row 3 is index 3, and
// its untagged cell after B4 lands in column 2. The next untagged row is index 4, and its first
// untagged cell is column 0. The leading formatted blank and the row of only spaces do not count
// for first_used_row, which is 2. last_used_row is 8, the trailing row of formatted blanks.
void TstXlsx::used_rows_and_prefixed_elements() {
    // Captions at B3 below two rows of formatted blanks, data rows without cell references, and
    // formatted empty rows at the end; every element carries a prefix.
    const QByteArray rows =
        "<x:row r=\"1\"><x:c r=\"A1\" s=\"1\"/></x:row>"
        "<x:row r=\"2\"><x:c r=\"C2\" t=\"inlineStr\"><x:is><x:t>  </x:t></x:is></x:c></x:row>"
        "<x:row r=\"3\"><x:c r=\"B3\" t=\"inlineStr\"><x:is><x:t>学号</x:t></x:is></x:c>"
        "<x:c r=\"C3\" t=\"inlineStr\"><x:is><x:t>姓名</x:t></x:is></x:c></x:row>"
        "<x:row><x:c r=\"B4\"><x:v>1</x:v></x:c><x:c t=\"inlineStr\"><x:is><x:t>甲</x:t></x:is></x:c></x:row>"
        "<x:row><x:c><x:v>2</x:v></x:c></x:row>"
        "<x:row r=\"9\"><x:c r=\"B9\" s=\"1\"/><x:c r=\"C9\" s=\"1\"/></x:row>";
    // The book is built with no rows, and its sheet part is then replaced by one that binds the
    // namespace to the prefix x instead of the default.
    Parts p = book({}, {}, k_styles);
    for (auto& [name, data] : p) {
        if (name == QStringLiteral("xl/worksheets/sheet2.xml"))
            data = "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                   "<x:sheetData>" +
                   rows + "</x:sheetData></x:worksheet>";
    }
    QVERIFY(write_zip(path("prefixed.xlsx"), p));
    const SheetReadResult r = read_first_sheet(path("prefixed.xlsx"));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.sheet.first_used_row(), 2);
    QCOMPARE(r.sheet.last_used_row(), 8);
    QCOMPARE(r.sheet.display(2, 1), QStringLiteral("学号"));
    QCOMPARE(r.sheet.display(3, 2), QStringLiteral("甲"));
    QCOMPARE(r.sheet.display(4, 0), QStringLiteral("2")); // a row without a number follows the one before
    QVERIFY(r.sheet.cell(8, 2));
}

// Under date1904 serial 0 is 1904-01-01, and 40968 is 2016-03-01: 40968 plus the 1462-day offset
// gives 42430, the same day as in cells_of_other_programs. With date1904="0" the 1900 system
// applies, where 40968 is 2012-02-29.
void TstXlsx::date_systems() {
    const QByteArray rows =
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>40968</v></c>"
        "<c r=\"C1\" s=\"1\"><v>60</v></c></row>";
    QVERIFY(write_zip(path("1904.xlsx"), book(rows, {}, k_styles, "<workbookPr date1904=\"true\"/>")));
    SheetReadResult r = read_first_sheet(path("1904.xlsx"));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.sheet.display(0, 0), QStringLiteral("1904-01-01"));
    QCOMPARE(r.sheet.display(0, 1), QStringLiteral("2016-03-01"));
    QVERIFY(write_zip(path("1900.xlsx"), book(rows, {}, k_styles, "<workbookPr date1904=\"0\"/>")));
    r = read_first_sheet(path("1900.xlsx"));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.sheet.display(0, 1), QStringLiteral("2012-02-29"));
    // Serial 0 and 60 name no day in this system: the numbers stay numbers.
    QVERIFY(r.sheet.cell(0, 0)->kind == SheetCell::Kind::number);
    QCOMPARE(r.sheet.display(0, 2), QStringLiteral("60"));
}

// put() writes raw bytes with no zip around them. The files then cover each refusal: a missing
// file, an old-format header, an encrypted package, plain text, half a zip, a zip without a
// workbook, zip-level encryption, broken XML, a bad cell reference, a bad shared string index and
// an oversized part.
void TstXlsx::bad_files_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");

    auto put = [this](const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The eight signature bytes plus 504 zero bytes make a 512-byte header.
    put(QStringLiteral("old.xls"), ole + QByteArray(504, '\0'));
    const QString stream = QStringLiteral("EncryptedPackage");
    // This file differs from old.xls only in the stream name written as UTF-16 after the header,
    // which is what separates `encrypted` from `old_format`.
    put(QStringLiteral("locked.xlsx"),
        ole + QByteArray(504, '\0') +
            QByteArray(reinterpret_cast<const char*>(stream.utf16()), stream.size() * 2));
    put(QStringLiteral("text.xlsx"), "学号,姓名\n1,甲\n");
    QVERIFY(write_zip(path("whole.xlsx"), book("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")));
    QFile whole(path("whole.xlsx"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    // Half of a valid zip: the central directory at its end is gone.
    put(QStringLiteral("cut.xlsx"), whole.read(whole.size() / 2));
    QVERIFY(write_zip(path("no_book.xlsx"), {{QStringLiteral("readme.txt"), QByteArray("hello")}}));
    QVERIFY(write_zip(path("zipcrypt.xlsx"), book("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), "secret"));
    QVERIFY(write_zip(path("broken_xml.xlsx"), book("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")));
    // ZZZZ is a column past the columns a sheet can have, so the reference is refused as damage.
    QVERIFY(write_zip(path("bad_ref.xlsx"), book("<row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c></row>")));
    // Index 5 names a shared string that does not exist, since this book has no string entries.
    QVERIFY(write_zip(path("bad_string.xlsx"), book("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>")));
    // A zip bomb: a few kilobytes that unpack to 60 MB of blanks in the sheet.
    QVERIFY(write_zip(path("bomb.xlsx"), book(QByteArray(60 * 1024 * 1024, ' '))));

    // Each row gives the file, the expected SheetReadError and message; an empty message, as for
    // the cut zip, is not compared.
    QTest::newRow("missing") << path("none.xlsx") << int(SheetReadError::open_failed)
                             << "文件不存在或无法打开";
    QTest::newRow("xls") << path("old.xls") << int(SheetReadError::old_format)
                         << "这是 Excel 97-2003 (.xls) 格式的文件, 请在 Excel 中另存为 .xlsx 格式后再使用";
    QTest::newRow("office password") << path("locked.xlsx") << int(SheetReadError::encrypted)
                                     << "文件设有密码保护, 请在 Excel 中取消密码后再使用";
    QTest::newRow("zip password") << path("zipcrypt.xlsx") << int(SheetReadError::encrypted)
                                  << "文件设有密码保护, 请在 Excel 中取消密码后再使用";
    QTest::newRow("text") << path("text.xlsx") << int(SheetReadError::not_xlsx)
                          << "不是 Excel (.xlsx) 格式的文件";
    QTest::newRow("no workbook") << path("no_book.xlsx") << int(SheetReadError::not_xlsx)
                                 << "压缩包中没有 Excel 工作簿";
    QTest::newRow("cut") << path("cut.xlsx") << int(SheetReadError::damaged) << "";
    QTest::newRow("broken xml") << path("broken_xml.xlsx") << int(SheetReadError::damaged)
                                << "文件已损坏 (xl/worksheets/sheet2.xml 无法解析)";
    QTest::newRow("bad reference") << path("bad_ref.xlsx") << int(SheetReadError::damaged)
                                   << "文件已损坏 (单元格 ZZZZ1)";
    QTest::newRow("bad string") << path("bad_string.xlsx") << int(SheetReadError::damaged)
                                << "文件已损坏 (共享字符串 5)";
    // 60 MB of blanks compress to a small entry, so only the unpacked size can be checked, against
    // a 48 MB limit per part.
    QTest::newRow("zip bomb") << path("bomb.xlsx") << int(SheetReadError::too_large)
                              << "文件过大 (xl/worksheets/sheet2.xml 超过 48 MB)";
}

// Whatever the error, a failed read must leave the sheet without rows.
void TstXlsx::bad_files() {
    QFETCH(QString, file);
    QFETCH(int, error);
    QFETCH(QString, message);
    const SheetReadResult r = read_first_sheet(file);
    QVERIFY(!r.ok);
    QCOMPARE(int(r.error), error);
    if (!message.isEmpty())
        QCOMPARE(r.message, message);
    QVERIFY(r.sheet.rows().empty());
}

// Rows and columns are zero-based. The writer must keep "0012" as text with its zeros, pick a date
// format for a date written with no style, write a date before the first serial as text, and drop
// "[", "]" and "/" from the sheet name.
void TstXlsx::writer_round_trip() {
    const QString file = path("round.xlsx");
    {
        // The writer sits in its own block so it is destroyed after finish() and before the file
        // is read.
        XlsxWriter w(file);
        w.add_sheet(QStringLiteral("儿童[名单]/2024"));
        CellStyle caption;
        caption.font_size = 11;
        caption.align = CellStyle::Align::center;
        caption.border = true;
        CellStyle date = caption;
        date.font_size = 9;
        date.number_format = QStringLiteral("yyyy-mm-dd");
        const int c = w.style(caption);
        // style() returns the same index for an equal style, so asking twice adds no second entry.
        QCOMPARE(w.style(caption), c); // the same style is made once
        const int d = w.style(date);
        w.write_text(2, 1, QStringLiteral("学号"), c);
        w.write_text(3, 1, QStringLiteral("0012"), c);
        w.write_number(3, 2, 13800138000.0, c);
        w.write_date(3, 3, QDate(2019, 6, 30), d);
        w.write_date(3, 4, QDate(2020, 2, 29));    // no style: a date format of its own
        w.write_date(3, 5, QDate(1899, 12, 1), d); // before the serials: text
        // -1 passes no style; the cell still reads back as a date and time.
        w.write_date_time(3, 6, QDateTime(QDate(2021, 1, 2), QTime(8, 30)), -1);
        // A styled blank keeps row 5 in the sheet: last_used_row is 5 even though the cell reads
        // back as empty.
        w.write_blank(5, 1, c);
        w.set_column_width(0, 6, 12);
        QString error;
        QVERIFY2(w.finish(&error), qPrintable(error));
    }
    const SheetReadResult r = read_first_sheet(file);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.sheet_name, QStringLiteral("儿童名单2024"));
    QCOMPARE(r.sheet.first_used_row(), 2);
    QCOMPARE(r.sheet.last_used_row(), 5);
    QCOMPARE(r.sheet.display(3, 1), QStringLiteral("0012"));
    QCOMPARE(r.sheet.display(3, 2), QStringLiteral("13800138000"));
    QVERIFY(r.sheet.cell(3, 3)->kind == SheetCell::Kind::date);
    QCOMPARE(r.sheet.display(3, 3), QStringLiteral("2019-06-30"));
    QCOMPARE(r.sheet.display(3, 4), QStringLiteral("2020-02-29"));
    QVERIFY(r.sheet.cell(3, 5)->kind == SheetCell::Kind::text);
    QCOMPARE(r.sheet.display(3, 6), QStringLiteral("2021-01-02 08:30:00"));
    QVERIFY(r.sheet.cell(5, 1)->kind == SheetCell::Kind::empty);
    // The finished file must be readable by other users, which the check on ReadOther confirms.
    QCOMPARE(QFile::permissions(file) & QFile::ReadOther, QFile::ReadOther);
}

// The 40000-character cell is the one the format cannot hold. The error numbers rows and columns
// from 1, so the zero-based (1, 0) is reported as row 2, column 1. The write stops there, and the
// older "older" file must stay unchanged.
void TstXlsx::writer_failures_leave_no_file() {
    // A cell the format cannot hold: nothing replaces the older file, no temporary file stays.
    const QString file = path("keep.xlsx");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("older");
    }
    {
        // finish() fails, and the file at `file` keeps its old bytes while no *.part file remains
        // in the folder.
        XlsxWriter w(file);
        w.write_text(0, 0, QStringLiteral("甲"));
        w.write_text(1, 0, QString(40000, QLatin1Char('x')));
        w.write_text(2, 0, QStringLiteral("乙"));
        QString error;
        QVERIFY(!w.finish(&error));
        QVERIFY2(error.startsWith(QStringLiteral("写入第 2 行第 1 列失败")), qPrintable(error));
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("older"));
    // QDir::Hidden is included so a temporary file with a leading dot would be found too.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden),
             QStringList());

    // A folder that cannot be written (here a file stands where the folder should be): a
    // message and no file.
    XlsxWriter w(QDir(file).filePath(QStringLiteral("a.xlsx")));
    w.write_text(0, 0, QStringLiteral("甲"));
    QString error;
    QVERIFY(!w.finish(&error));
    // The message names the folder that could not be written, and again no *.part file may be
    // left.
    QVERIFY2(error.startsWith(QStringLiteral("无法在文件夹 ")), qPrintable(error));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden),
             QStringList());
}

QTEST_GUILESS_MAIN(TstXlsx)
#include "tst_xlsx.moc"
