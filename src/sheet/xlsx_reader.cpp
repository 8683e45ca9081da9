/*
 * Reads the first worksheet of an .xlsx file into a SheetData, reporting failure as a
 * SheetReadError with a message. read_first_sheet first checks the file's leading bytes, then
 * opens the zip through Archive. It follows relationship parts from the package to the workbook,
 * and from the workbook to its first sheet, shared strings and styles. Each part is loaded under
 * the byte cap in SheetReadLimits. Styles turns cell format indices into a date flag, and
 * SheetParser walks rows and cells, resolving shared strings and turning date-formatted numbers
 * into dates. Each step stops the read at its first failure.
 */
#include "xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <pugixml.hpp>
#include <zip.h>

#include <cstring>
#include <optional>
#include <vector>

namespace yb {

namespace {

// The largest row and column a worksheet can address. Anything beyond them is treated as damage,
// which also bounds the int arithmetic on row and column numbers.
constexpr int k_max_rows = 1048576;
constexpr int k_max_cols = 16384;

// Carries the error kind for callers and a user-facing message with the detail appended in
// brackets.
struct Failure {
    SheetReadError error;
    QString message;
};

Failure damaged(const QString& detail) {
    return {SheetReadError::damaged, QStringLiteral("文件已损坏 (") + detail + QStringLiteral(")")};
}

Failure too_large(const QString& detail) {
    return {SheetReadError::too_large, QStringLiteral("文件过大 (") + detail + QStringLiteral(")")};
}

Failure encrypted() {
    return {SheetReadError::encrypted, QStringLiteral("文件设有密码保护, 请在 Excel 中取消密码后再使用")};
}

// ------------------------------------------------------------------------------ the zip container

class Archive {
public:
    ~Archive() {
        // zip_discard closes without writing anything back. It is skipped when open() failed and
        // m_zip stayed null.
        if (m_zip)
            zip_discard(m_zip);
    }

    std::optional<Failure> open(const QString& path) {
        int code = 0;
        // On failure libzip leaves the handle null and puts its error code in code, which is
        // turned into readable text below.
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (m_zip)
            return std::nullopt;
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return damaged(QStringLiteral("无法解开压缩包: ") + reason);
    }

    bool has(const QString& name) const { return locate(name) >= 0; }

    /// The unpacked part, at most `limit` bytes.
    std::optional<Failure> read(const QString& name, qint64 limit, QByteArray* out) const {
        const zip_int64_t index = locate(name);
        if (index < 0)
            return damaged(QStringLiteral("缺少 ") + name);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0)
            return damaged(QStringLiteral("无法读取 ") + name);
        // An encrypted entry is reported as a password-protected file, not as damage.
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return encrypted();
        // The size from the directory refuses an oversized part before any unpacking; the loop
        // below enforces the same cap on the real data.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limit))
            return too_large(name + QStringLiteral(" 超过 %1 MB").arg(limit / (1024 * 1024)));
        zip_file_t* f = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!f) {
            // Opening can still fail for want of a password when the stat reported no encryption.
            if (zip_error_code_zip(zip_get_error(m_zip)) == ZIP_ER_NOPASSWD)
                return encrypted();
            return damaged(QStringLiteral("无法读取 ") + name);
        }
        // The stated size may lie: the read itself stops at the limit.
        out->clear();
        char buffer[65536];
        std::optional<Failure> failure;
        for (;;) {
            const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            if (n < 0) {
                failure = damaged(name + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(f)));
                break;
            }
            if (n == 0)
                break;
            // Checked before appending, so out never holds more than limit bytes. The read stops
            // at the first chunk that would cross the limit.
            if (out->size() + n > limit) {
                failure = too_large(name + QStringLiteral(" 超过 %1 MB").arg(limit / (1024 * 1024)));
                break;
            }
            out->append(buffer, qsizetype(n));
        }
        zip_fclose(f);
        // On any failure the partial data is dropped, so callers get the whole part or nothing.
        if (failure)
            out->clear();
        return failure;
    }

private:
    zip_int64_t locate(const QString& name) const {
        // Part names are looked up case-insensitively.
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }

    zip_t* m_zip = nullptr;
};

// ------------------------------------------------------------------------------ XML helpers
// Element and attribute names are compared without their prefix: some writers put every
// element in a prefixed namespace (x:row, x:c).

const char* local_name(const char* name) {
    // The last colon wins: "x:row" gives "row", and a name without a colon is kept whole.
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool is(const pugi::xml_node& n, const char* name) {
    return n.type() == pugi::node_element && std::strcmp(local_name(n.name()), name) == 0;
}

// Only direct children are searched. A null node is returned when none matches, and pugixml null
// nodes can be chained, so child(child(a, "b"), "c") is null when b is missing.
pugi::xml_node child(const pugi::xml_node& n, const char* name) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (is(c, name))
            return c;
    return {};
}

// The attribute `name` without a prefix, or with one when `prefixed` (r:id).
QString attribute(const pugi::xml_node& n, const char* name, bool prefixed = false) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        // Matching on whether a prefix is present keeps r:id apart from a plain id attribute on
        // the same element.
        const bool has_prefix = std::strchr(a.name(), ':') != nullptr;
        if (has_prefix == prefixed && std::strcmp(local_name(a.name()), name) == 0)
            return QString::fromUtf8(a.value());
    }
    return {};
}

QString element_text(const pugi::xml_node& n) {
    return QString::fromUtf8(n.child_value());
}

// Characters XML cannot carry are stored as _xHHHH_ (and a literal "_x" as _x005F_x).
QString unescape_ooxml(const QString& s) {
    // Fast path: text without "_x" cannot hold an escape.
    if (!s.contains(QStringLiteral("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An escape needs seven characters: underscore, x, four hex digits and underscore. After
        // decoding, the scan resumes past the closing underscore, so "_x005F_x0041_" reads back as
        // "_x0041_".
        if (s[i] == QLatin1Char('_') && i + 6 < s.size() && s[i + 1] == QLatin1Char('x') &&
            s[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = s.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The text of a shared string item or an inline string: its <t>, or its rich-text runs joined;
// phonetic runs (<rPh>) are guides, not text.
QString string_item_text(const pugi::xml_node& item) {
    QString text;
    // Only direct <t> and <r> children count, and each run contributes its first <t>. Unescaping
    // runs once, on the joined text.
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (is(c, "t"))
            text += element_text(c);
        else if (is(c, "r"))
            text += element_text(child(c, "t"));
    }
    return unescape_ooxml(text);
}

std::optional<Failure> parse(const QByteArray& data, const QString& name, pugi::xml_document* doc) {
    // parse_ws_pcdata_single keeps a whitespace-only text node that is an element's only child.
    // This way a cell or string holding just spaces keeps them instead of reading as empty.
    const pugi::xml_parse_result r = doc->load_buffer(data.constData(), size_t(data.size()),
                                                      pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r)
        return damaged(name + QStringLiteral(" 无法解析"));
    return std::nullopt;
}

// A relationship target relative to the folder of the part that names it.
QString resolve(const QString& folder, const QString& target) {
    // A leading slash makes the target relative to the package root. Otherwise folder
    // "xl/worksheets" with "../media/a.png" cleans to "xl/media/a.png".
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
}

QString folder_of(const QString& part) {
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

QString rels_of(const QString& part) {
    const QString folder = folder_of(part);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty part name gives the
    // package's "_rels/.rels".
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + file +
           QStringLiteral(".rels");
}

struct Relationship {
    QString type;
    QString target;
};

// The relationships of `part` by id (none when the part has no relationship file).
std::optional<Failure> read_relationships(const Archive& zip, const QString& part, qint64 limit,
                                          QHash<QString, Relationship>* out) {
    const QString name = rels_of(part);
    // A part without a relationship file is not an error; out is left as it was.
    if (!zip.has(name))
        return std::nullopt;
    QByteArray data;
    if (auto f = zip.read(name, limit, &data))
        return f;
    pugi::xml_document doc;
    if (auto f = parse(data, name, &doc))
        return f;
    const pugi::xml_node root = child(doc, "Relationships");
    // Targets resolve against the folder of the part that owns the relationships, not the _rels
    // folder. An Id given twice keeps the later entry.
    for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling())
        if (is(r, "Relationship"))
            out->insert(attribute(r, "Id"),
                        {attribute(r, "Type"), resolve(folder_of(part), attribute(r, "Target"))});
    return std::nullopt;
}

QString target_of_type(const QHash<QString, Relationship>& rels, const QString& type_suffix) {
    // Matching only the end of the type URI accepts any namespace before it. With several matches,
    // the first met in QHash's unspecified order is returned.
    for (const Relationship& r : rels)
        if (r.type.endsWith(type_suffix))
            return r.target;
    return {};
}

// ------------------------------------------------------------------------------ cells

// "B3" → row 2, column 1.
bool parse_reference(const QString& ref, int* row, int* col) {
    qsizetype i = 0;
    qint64 c = 0;
    // Only ASCII letters form the column, base 26 with A as 1: "AB" is 1×26 + 2 = 28, stored as
    // column 27.
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        // Stopping at k_max_cols keeps c from overflowing on a long run of letters.
        if (c > k_max_cols)
            return false;
        ++i;
    }
    // Letters must be followed by a row number, so both "3" and "B" are rejected.
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1 || r > k_max_rows)
        return false;
    *row = int(r - 1);
    *col = int(c - 1);
    return true;
}

struct Styles {
    std::vector<bool> xf_is_date; // by cell format index
    // An index below 0 or past the end reads as not a date.
    bool is_date(int xf) const { return xf >= 0 && size_t(xf) < xf_is_date.size() && xf_is_date[size_t(xf)]; }
};

void read_styles(const pugi::xml_document& doc, Styles* styles) {
    const pugi::xml_node sheet = child(doc, "styleSheet");
    QHash<int, bool> custom; // custom codes may also redefine built-in ids
    for (pugi::xml_node f = child(child(sheet, "numFmts"), "numFmt"); f; f = f.next_sibling())
        if (is(f, "numFmt"))
            custom.insert(attribute(f, "numFmtId").toInt(), is_date_format(attribute(f, "formatCode")));
    for (pugi::xml_node xf = child(child(sheet, "cellXfs"), "xf"); xf; xf = xf.next_sibling()) {
        if (!is(xf, "xf"))
            continue;
        const int id = attribute(xf, "numFmtId").toInt();
        // Entries are pushed in document order, so the vector index is the number a cell's s
        // attribute names. A custom code with the same id wins over the built-in table.
        styles->xf_is_date.push_back(custom.contains(id) ? custom.value(id) : is_builtin_date_format(id));
    }
}

class SheetParser {
public:
    // Holds references to strings, styles and limits, so these must outlive the parser.
    SheetParser(const QStringList& strings, const Styles& styles, bool date1904,
                const SheetReadLimits& limits)
        : m_strings(strings)
        , m_styles(styles)
        , m_date1904(date1904)
        , m_limits(limits) {}

    std::optional<Failure> parse(const pugi::xml_document& doc, SheetData* out) {
        const pugi::xml_node data = child(child(doc, "worksheet"), "sheetData");
        // Rows and cells without an r attribute follow the previous one. That is why row starts at
        // -1, and col at -1 in each row.
        int row = -1;
        qint64 cells = 0;
        for (pugi::xml_node r = data.first_child(); r; r = r.next_sibling()) {
            if (!is(r, "row"))
                continue;
            const QString number = attribute(r, "r");
            if (number.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                const int n = number.toInt(&ok);
                if (!ok || n < 1 || n > k_max_rows)
                    return damaged(QStringLiteral("行号 ") + number);
                // An explicit number may skip rows, and the next unnumbered row continues after
                // it.
                row = n - 1;
            }
            // Repeated unnumbered rows can step past the last valid row, so the running row is
            // bounded here as well.
            if (row >= k_max_rows)
                return damaged(QStringLiteral("行数超过上限"));
            int col = -1;
            for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
                if (!is(c, "c"))
                    continue;
                // Cells are counted across the whole sheet, empty ones included, before they are
                // read.
                if (++cells > m_limits.max_cells)
                    return too_large(QStringLiteral("超过 %1 个单元格").arg(m_limits.max_cells));
                const QString ref = attribute(c, "r");
                int cell_row = row;
                if (ref.isEmpty()) {
                    ++col;
                } else if (!parse_reference(ref, &cell_row, &col) || cell_row != row) {
                    return damaged(QStringLiteral("单元格 ") + ref);
                }
                if (col >= k_max_cols)
                    return damaged(QStringLiteral("列数超过上限"));
                SheetCell cell;
                if (auto f = read_cell(c, &cell))
                    return f;
                // A later cell at the same position replaces the earlier one.
                out->set(row, col, std::move(cell));
            }
        }
        return std::nullopt;
    }

private:
    std::optional<Failure> read_cell(const pugi::xml_node& c, SheetCell* cell) const {
        const QString type = attribute(c, "t");
        const pugi::xml_node v = child(c, "v");
        const QString value = element_text(v);
        // Inline strings keep their text in <is>, not <v>, so they are handled before the
        // missing-value check.
        if (type == QStringLiteral("inlineStr")) {
            cell->kind = SheetCell::Kind::text;
            cell->text = string_item_text(child(c, "is"));
            return std::nullopt;
        }
        if (!v)
            return std::nullopt; // a formatted empty cell (or a formula without a cached value)
        if (type == QStringLiteral("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // The index is a position in the shared string list read earlier.
            if (!ok || index < 0 || index >= m_strings.size())
                return damaged(QStringLiteral("共享字符串 ") + value);
            cell->kind = SheetCell::Kind::text;
            cell->text = m_strings[index];
        } else if (type == QStringLiteral("str")) {
            cell->kind = SheetCell::Kind::text;
            cell->text = unescape_ooxml(value);
        } else if (type == QStringLiteral("b")) {
            cell->kind = SheetCell::Kind::boolean;
            // Any value other than "1" after trimming reads as FALSE.
            cell->text =
                value.trimmed() == QStringLiteral("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == QStringLiteral("e")) {
            cell->kind = SheetCell::Kind::error;
            cell->text = value;
        } else if (type == QStringLiteral("d")) {
            // A date-time is tried first, then a bare date at midnight. The result keeps its
            // wall-clock time relabelled as UTC, and number gets its 1900 serial like a
            // date-formatted number.
            QDateTime t = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
            if (!t.isValid())
                t = QDateTime(QDate::fromString(value.trimmed(), Qt::ISODate), QTime(0, 0));
            if (!t.isValid())
                return damaged(QStringLiteral("日期 ") + value);
            cell->kind = SheetCell::Kind::date;
            cell->date_time = QDateTime(t.date(), t.time(), Qt::UTC);
            cell->number = sheet_date_serial(cell->date_time);
        } else {
            bool ok = false;
            // Cells of any other or missing type are read as numbers; the message shows at most 40
            // characters.
            const double number = value.trimmed().toDouble(&ok);
            if (!ok)
                return damaged(QStringLiteral("数值 ") + value.left(40));
            cell->kind = SheetCell::Kind::number;
            cell->number = number;
            // A missing s attribute reads as 0, so the cell takes the first cell format. A
            // date-formatted number without a date, such as serial 60 in the 1900 system, stays a
            // plain number.
            if (m_styles.is_date(attribute(c, "s").toInt())) {
                if (const auto t = sheet_serial_date(number, m_date1904)) {
                    cell->kind = SheetCell::Kind::date;
                    cell->date_time = *t;
                }
            }
        }
        return std::nullopt;
    }

    const QStringList& m_strings;
    const Styles& m_styles;
    bool m_date1904;
    const SheetReadLimits& m_limits;
};

// ------------------------------------------------------------------------------ file kinds

// What the first bytes say: an .xlsx is a zip; an .xls, and an .xlsx protected by a password,
// are OLE compound files (the protected one holds a stream "EncryptedPackage").
std::optional<Failure> check_file_kind(const QString& path, qint64 limit) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Failure{SheetReadError::open_failed, QStringLiteral("文件不存在或无法打开")};
    const QByteArray head = f.read(8);
    // Only the zip signature is checked here; opening the archive does the rest.
    if (head.startsWith("PK"))
        return std::nullopt;
    static const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head == ole) {
        // Up to limit bytes are searched for the stream name as UTF-16 bytes. Finding it marks a
        // password-protected .xlsx; otherwise the file is taken as an .xls.
        const QByteArray rest = f.read(limit);
        const QString name = QStringLiteral("EncryptedPackage");
        const QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
        if (rest.contains(utf16))
            return encrypted();
        return Failure{
            SheetReadError::old_format,
            QStringLiteral("这是 Excel 97-2003 (.xls) 格式的文件, 请在 Excel 中另存为 .xlsx 格式后再使用")};
    }
    return Failure{SheetReadError::not_xlsx, QStringLiteral("不是 Excel (.xlsx) 格式的文件")};
}

SheetReadResult failed(const Failure& f) {
    SheetReadResult r;
    r.error = f.error;
    r.message = f.message;
    return r;
}

} // namespace

SheetReadResult read_first_sheet(const QString& path, const SheetReadLimits& limits) {
    // The leading bytes are checked before libzip sees the file, so an .xls or protected file gets
    // its own message instead of a zip error.
    if (auto f = check_file_kind(path, limits.max_part_bytes))
        return failed(*f);
    Archive zip;
    if (auto f = zip.open(path))
        return failed(*f);

    // The workbook: the package's main part, its first sheet and the 1904 flag.
    QHash<QString, Relationship> package_rels;
    // The empty part name reads the package's own relationships.
    if (auto f = read_relationships(zip, QString(), limits.max_part_bytes, &package_rels))
        return failed(*f);
    QString workbook_part = target_of_type(package_rels, QStringLiteral("/officeDocument"));
    // Without a package relationship, the usual workbook location is tried.
    if (workbook_part.isEmpty())
        workbook_part = QStringLiteral("xl/workbook.xml");
    // A zip without a workbook but with an EncryptedPackage part is reported as protected.
    if (!zip.has(workbook_part))
        return failed(zip.has(QStringLiteral("EncryptedPackage"))
                          ? encrypted()
                          : Failure{SheetReadError::not_xlsx, QStringLiteral("压缩包中没有 Excel 工作簿")});
    QByteArray data;
    if (auto f = zip.read(workbook_part, limits.max_part_bytes, &data))
        return failed(*f);
    pugi::xml_document workbook;
    if (auto f = parse(data, workbook_part, &workbook))
        return failed(*f);
    const pugi::xml_node wb = child(workbook, "workbook");
    const QString flag = attribute(child(wb, "workbookPr"), "date1904").toLower();
    // "1" or "true" in any case selects the 1904 system; a missing attribute means 1900.
    const bool date1904 = flag == QStringLiteral("1") || flag == QStringLiteral("true");
    // The first <sheet> element in document order is the one read.
    const pugi::xml_node first = child(child(wb, "sheets"), "sheet");
    if (!first)
        return failed(damaged(QStringLiteral("工作簿中没有工作表")));

    QHash<QString, Relationship> rels;
    if (auto f = read_relationships(zip, workbook_part, limits.max_part_bytes, &rels))
        return failed(*f);
    // The sheet's prefixed id leads through the workbook's relationships to its part. A missing id
    // or relationship gives an empty name.
    const QString sheet_part = rels.value(attribute(first, "id", true)).target;
    if (sheet_part.isEmpty() || !zip.has(sheet_part))
        return failed(damaged(QStringLiteral("找不到第一个工作表")));

    // Shared strings and cell formats, where the workbook has them.
    QStringList strings;
    QString strings_part = target_of_type(rels, QStringLiteral("/sharedStrings"));
    if (strings_part.isEmpty() && zip.has(QStringLiteral("xl/sharedStrings.xml")))
        strings_part = QStringLiteral("xl/sharedStrings.xml");
    if (!strings_part.isEmpty()) {
        if (auto f = zip.read(strings_part, limits.max_part_bytes, &data))
            return failed(*f);
        pugi::xml_document doc;
        if (auto f = parse(data, strings_part, &doc))
            return failed(*f);
        for (pugi::xml_node si = child(child(doc, "sst"), "si"); si; si = si.next_sibling()) {
            if (!is(si, "si"))
                continue;
            // Checked before each append, so the read fails once a string beyond max_strings is
            // met.
            if (strings.size() >= limits.max_strings)
                return failed(too_large(QStringLiteral("超过 %1 个字符串").arg(limits.max_strings)));
            // Items are kept in order, since s cells refer to them by position.
            strings << string_item_text(si);
        }
    }
    Styles styles;
    QString styles_part = target_of_type(rels, QStringLiteral("/styles"));
    if (styles_part.isEmpty() && zip.has(QStringLiteral("xl/styles.xml")))
        styles_part = QStringLiteral("xl/styles.xml");
    if (!styles_part.isEmpty()) {
        if (auto f = zip.read(styles_part, limits.max_part_bytes, &data))
            return failed(*f);
        pugi::xml_document doc;
        if (auto f = parse(data, styles_part, &doc))
            return failed(*f);
        read_styles(doc, &styles);
    }

    if (auto f = zip.read(sheet_part, limits.max_part_bytes, &data))
        return failed(*f);
    pugi::xml_document sheet;
    if (auto f = parse(data, sheet_part, &sheet))
        return failed(*f);
    // The raw bytes are released before cells are parsed, because pugixml's load_buffer works on
    // its own copy.
    data = QByteArray();

    SheetReadResult result;
    SheetParser parser(strings, styles, date1904, limits);
    if (auto f = parser.parse(sheet, &result.sheet))
        return failed(*f);
    // ok and sheet_name are set only after every cell is read, so a failed read never returns a
    // partial sheet.
    result.ok = true;
    result.sheet_name = attribute(first, "name");
    return result;
}

} // namespace yb
