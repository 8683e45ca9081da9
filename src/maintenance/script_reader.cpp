/*
 * Splits a SQL script into statements, reading the device in 1 MB chunks line by line and tracking
 * quotes, plain and executable comments, DELIMITER lines and the current delimiter. Every
 * statement leaves as UTF-8: the reader follows the SET NAMES, CHARACTER SET and
 * character_set_client assignments in the script, decodes later statements from the declared
 * character set, and marks those assignments as client statements. next() drives read_line and
 * scan; scan calls finish at each delimiter, which numbers and decodes the statement and passes it
 * through apply_settings. Errors stop next() and are read from error(); complete() tells whether
 * the text ended outside any statement, quote or comment.
 */
#include "script_reader.h"

#include <QIODevice>
#include <QRegularExpression>

#include <cstring>

namespace yb {

namespace {

constexpr qint64 k_chunk = 1 << 20;

// The second byte of a double-byte character (GB18030 also has digits there); never a quote,
// ";" or a line end, so a broken character cannot swallow one.
bool trail_byte(char b) {
    const auto u = static_cast<unsigned char>(b);
    // Example: in GBK, 0xB0 followed by 0x5C ("\") is one character, but 0xB0 followed by 0x27 (a
    // quote) is not, so that quote still opens or closes text.
    return (u >= 0x30 && u <= 0x39) || u >= 0x40;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The character sets a script may declare, with the decoder's name and whether a byte from
// 0x81 up starts a character of two bytes (whose second byte may look like a quote or "\").
struct Charset {
    const char* mariadb;
    const char* codec; // nullptr: UTF-8
    bool double_byte;
};
// Only these names are accepted. The UTF-8 family and ascii pass through as bytes, and latin1 is
// decoded as windows-1252.
const Charset k_charsets[] = {
    {"utf8mb4", nullptr, false}, {"utf8mb3", nullptr, false},       {"utf8", nullptr, false},
    {"ascii", nullptr, false},   {"latin1", "windows-1252", false}, {"gbk", "GBK", true},
    {"gb2312", "GB2312", true},  {"gb18030", "GB18030", true},      {"big5", "Big5", true},
};

// The assignments of a SET statement, split at the commas outside quotes and parentheses.
QStringList assignments(const QString& body) {
    // Example: "NAMES utf8mb4, @x := CONCAT('a,b', 1)" gives "NAMES utf8mb4" and "@x :=
    // CONCAT('a,b', 1)".
    QStringList out;
    QString current;
    QChar quote;
    int depth = 0;
    for (const QChar c : body) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QString unquoted(QString v) {
    v = v.trimmed();
    // Example: " 'UTF8MB4' " becomes "utf8mb4".
    if (v.size() >= 2 &&
        (v.front() == QLatin1Char('\'') || v.front() == QLatin1Char('"') || v.front() == QLatin1Char('`')) &&
        v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.toLower();
}

} // namespace

QByteArray read_first_line(QIODevice& in) {
    QByteArray line = in.readLine();
    // Example: "abc\r\n" becomes "abc".
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The line number starts one below first_line because read_line counts up before each line, so the
// first line read gets first_line.
ScriptReader::ScriptReader(QIODevice& in, qint64 first_line)
    : m_in(in)
    , m_device_pos(in.pos())
    , m_line_no(first_line - 1) {
    m_stmt.reserve(k_chunk + 4096);
}

bool ScriptReader::read_line() {
    for (;;) {
        // m_buf holds the unread bytes from m_buf_pos on. Each line returned keeps its '\n', so
        // scan sees line ends inside quoted text.
        const char* start = m_buf.constData() + m_buf_pos;
        const qsizetype left = m_buf.size() - m_buf_pos;
        if (const void* nl = left > 0 ? std::memchr(start, '\n', size_t(left)) : nullptr) {
            const qsizetype n = static_cast<const char*>(nl) - start + 1;
            m_line = QByteArray(start, n);
            m_buf_pos += n;
            ++m_line_no;
            m_i = 0;
            return true;
        }
        // A last line without '\n' is returned as it is; after that the call returns false.
        if (m_eof) {
            if (left == 0)
                return false;
            m_line = QByteArray(start, left);
            m_buf_pos = m_buf.size();
            ++m_line_no;
            m_i = 0;
            return true;
        }
        // Consumed bytes are dropped before the next chunk is read, so the buffer holds a partial
        // line plus one chunk. A line longer than a chunk keeps growing it until its '\n' arrives.
        m_buf.remove(0, m_buf_pos);
        m_buf_pos = 0;
        const QByteArray more = m_in.read(k_chunk);
        m_device_pos += more.size();
        if (more.isEmpty())
            m_eof = true;
        m_buf += more;
    }
}

void ScriptReader::append(const char* p, qsizetype n) {
    // Marks the line of the first byte that is not a space as the statement's reported line; a
    // statement that stays blank (";;") is skipped by finish.
    if (m_blank) {
        for (qsizetype k = 0; k < n; ++k)
            if (!is_space(p[k])) {
                m_blank = false;
                m_start_line = m_line_no;
                break;
            }
    }
    m_stmt.append(p, n);
}

bool ScriptReader::delimiter_line() {
    const char* p = m_line.constData();
    const qsizetype n = m_line.size();
    qsizetype k = 0;
    while (k < n && (p[k] == ' ' || p[k] == '\t'))
        ++k;
    // The keyword is case-insensitive and must be followed by a space or tab. Example: "DELIMITER
    // ;;" sets ";;". A DELIMITER with nothing after it keeps the old delimiter, but the line is
    // still swallowed.
    if (n - k < 10 || qstrnicmp(p + k, "delimiter", 9) != 0 || (p[k + 9] != ' ' && p[k + 9] != '\t'))
        return false;
    const QByteArray d = m_line.mid(k + 10).trimmed();
    const qsizetype end = d.indexOf(' ');
    const QByteArray delimiter = end < 0 ? d : d.left(end);
    if (!delimiter.isEmpty())
        m_delimiter = delimiter;
    return true;
}

bool ScriptReader::scan() {
    const char* p = m_line.constData();
    const qsizetype n = m_line.size();
    // Recognised only at the start of a line outside quotes and comments; the whole line is
    // consumed and never becomes part of a statement.
    if (m_i == 0 && !m_quote && m_block == Block::none && delimiter_line()) {
        m_i = n;
        return false;
    }
    while (m_i < n) {
        const unsigned char c = static_cast<unsigned char>(p[m_i]);
        const char next = m_i + 1 < n ? p[m_i + 1] : '\0';
        // A lead byte and its trail byte are copied together, so a trail byte equal to a quote or
        // "\" is not read as one. This does not apply inside plain comments, whose bytes are
        // dropped.
        if (m_double_byte && c >= 0x81 && m_block != Block::plain && trail_byte(next)) {
            append(p + m_i, 2);
            m_i += 2;
            continue;
        }
        if (m_quote) {
            // Inside quoted text only its own quote (or an escaped one) ends it.
            if (c == '\\' && m_quote != '`' && m_i + 1 < n) {
                append(p + m_i, 2);
                m_i += 2;
                continue;
            }
            if (c == static_cast<unsigned char>(m_quote))
                m_quote = 0;
            // Fast path: copy the run of ordinary characters up to the next quote or "\".
            qsizetype j = m_i + 1;
            // The fast path is single-byte only, because in a double-byte set every lead byte must
            // pass the check at the top of the loop.
            if (m_quote && !m_double_byte)
                while (j < n && p[j] != m_quote && p[j] != '\\')
                    ++j;
            append(p + m_i, j - m_i);
            m_i = j;
            continue;
        }
        if (m_block == Block::plain) {
            if (c == '*' && next == '/') {
                m_block = Block::none;
                append(" ", 1);
                m_i += 2;
            } else {
                ++m_i;
            }
            continue;
        }
        if (m_block == Block::code && c == '*' && next == '/') {
            m_block = Block::none;
            append(p + m_i, 2);
            m_i += 2;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            m_quote = char(c);
            append(p + m_i, 1);
            ++m_i;
            continue;
        }
        if (m_block == Block::none) {
            if (c == '/' && next == '*') {
                const char third = m_i + 2 < n ? p[m_i + 2] : '\0';
                const bool code = third == '!' || (third == 'M' && m_i + 3 < n && p[m_i + 3] == '!');
                m_block = code ? Block::code : Block::plain;
                if (code)
                    append(p + m_i, 2);
                m_i += 2;
                continue;
            }
            // "--" counts only before a space or the line's end, so "1--1" stays arithmetic; the
            // comment is replaced by a line end.
            if (c == '#' || (c == '-' && next == '-' && (m_i + 2 >= n || is_space(p[m_i + 2])))) {
                append("\n", 1); // a comment runs to the end of the line
                m_i = n;
                continue;
            }
            // The delimiter is compared byte by byte and may be several bytes long, e.g. "$$".
            if (c == static_cast<unsigned char>(m_delimiter[0]) && n - m_i >= m_delimiter.size() &&
                std::memcmp(p + m_i, m_delimiter.constData(), size_t(m_delimiter.size())) == 0) {
                m_i += m_delimiter.size();
                // On true, m_i stays just past the delimiter, so the next call goes on with the
                // rest of the same line.
                if (finish())
                    return true;
                if (!m_error.isEmpty())
                    return false;
                continue;
            }
        }
        append(p + m_i, 1);
        ++m_i;
    }
    return false;
}

bool ScriptReader::finish() {
    // m_stmt is emptied but keeps its capacity for the next statement.
    const bool blank = m_blank;
    QByteArray sql = m_stmt.trimmed();
    m_stmt.resize(0);
    m_blank = true;
    // Blank statements get no number, so numbers count only the statements actually returned.
    if (blank || sql.isEmpty())
        return false;
    m_ready = ScriptStatement{};
    m_ready.number = ++m_count;
    m_ready.line = m_start_line;
    if (!m_utf8) {
        // Resetting keeps a previous statement's partial character from carrying over. A decoder
        // error or a replacement character rejects the statement.
        m_decoder->resetState();
        const QString text = m_decoder->decode(sql);
        if (m_decoder->hasError() || text.contains(QChar::ReplacementCharacter)) {
            m_error = QStringLiteral("第 %1 行的语句不是有效的 %2 文字").arg(m_start_line).arg(m_charset);
            return false;
        }
        sql = text.toUtf8();
    }
    m_ready.sql = sql;
    // Runs after decoding, so a SET is itself read in the old character set and affects only later
    // statements.
    apply_settings(&m_ready);
    return m_error.isEmpty();
}

// An unknown name sets the error and returns false; a codec Qt cannot provide breaks out to the
// same error.
bool ScriptReader::set_charset(const QString& name) {
    const QString n = name.toLower();
    for (const Charset& c : k_charsets) {
        if (n != QLatin1String(c.mariadb))
            continue;
        m_charset = n;
        m_utf8 = c.codec == nullptr;
        m_double_byte = c.double_byte;
        if (!m_utf8) {
            m_decoder = std::make_unique<QStringDecoder>(c.codec);
            if (!m_decoder->isValid())
                break;
        }
        return true;
    }
    m_error = QStringLiteral("脚本使用了不支持的字符集: ") + name;
    return false;
}

void ScriptReader::apply_settings(ScriptStatement* s) {
    // Only a short SET statement (possibly inside an executable comment) can be one.
    QByteArray body = s->sql;
    if (body.size() > 2000)
        return;
    static const QRegularExpression opener(QStringLiteral(R"(^/\*M?!\d*\s*)"));
    static const QRegularExpression set(QStringLiteral(R"(^SET\s+(.*?)\s*(\*/)?\s*$)"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
    QString text = QString::fromUtf8(body);
    text.remove(opener);
    const QRegularExpressionMatch m = set.match(text);
    if (!m.hasMatch())
        return;
    static const QRegularExpression names(QStringLiteral(R"(^(?:NAMES|CHARACTER\s+SET|CHARSET)\s+(\S+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression variable(
        QStringLiteral(R"(^(?:@@(?:SESSION\.|LOCAL\.)?|SESSION\s+|LOCAL\s+)?)"
                       R"((character_set_client|character_set_connection|character_set_results|)"
                       R"(collation_connection)\s*:?=\s*(.+)$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression save(
        QStringLiteral(R"(^(@\w+)\s*:?=\s*@@(?:SESSION\.)?character_set_client$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Example: "SET @OLD=@@CHARACTER_SET_CLIENT" saves the current set under "@old", and a later
    // "SET CHARACTER_SET_CLIENT=@OLD" switches back to it. Both NAMES and the three variables mark
    // the statement as client; "default" leaves the character set unchanged.
    for (const QString& a : assignments(m.captured(1))) {
        if (const QRegularExpressionMatch n = names.match(a); n.hasMatch()) {
            s->client = true;
            const QString cs = unquoted(n.captured(1));
            if (cs != QLatin1String("default") && !set_charset(cs))
                return;
        } else if (const QRegularExpressionMatch v = variable.match(a); v.hasMatch()) {
            s->client = true;
            // Only character_set_client changes decoding; the other two variables and
            // collation_connection just keep the statement off the server.
            if (v.captured(1).compare(QLatin1String("character_set_client"), Qt::CaseInsensitive) != 0)
                continue;
            const QString value = v.captured(2).trimmed();
            // A user variable that was never saved is ignored, and so is any @@ reference.
            if (value.startsWith(QLatin1Char('@')) && !value.startsWith(QLatin1String("@@"))) {
                const auto saved = m_saved.constFind(value.toLower());
                if (saved != m_saved.constEnd() && !set_charset(*saved))
                    return;
            } else if (!value.startsWith(QLatin1Char('@')) &&
                       value.compare(QLatin1String("default"), Qt::CaseInsensitive) != 0) {
                if (!set_charset(unquoted(value)))
                    return;
            }
        } else if (const QRegularExpressionMatch k = save.match(a); k.hasMatch()) {
            // Saving statements are not marked client and still run on the server.
            m_saved.insert(k.captured(1).toLower(), m_charset);
        }
    }
}

bool ScriptReader::next(ScriptStatement* statement) {
    // An error is sticky: every later call returns false at once.
    if (!m_error.isEmpty())
        return false;
    for (;;) {
        // At the end of input it returns false, leaving unfinished text in m_stmt for complete()
        // to report.
        if (m_i >= m_line.size() && !read_line())
            return false;
        if (scan()) {
            *statement = std::move(m_ready);
            return true;
        }
        if (!m_error.isEmpty())
            return false;
    }
}

bool ScriptReader::complete() const {
    // True only when nothing is pending: no unended statement text, quote or comment.
    return m_error.isEmpty() && m_blank && !m_quote && m_block == Block::none;
}

} // namespace yb
