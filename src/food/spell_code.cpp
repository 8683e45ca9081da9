/*
 * Turns a name's GBK bytes into its spell code in one left-to-right pass. Single bytes keep only
 * ASCII digits and letters. Each double-byte character is first tried as the start of a listed
 * phrase, then by its GBK row (numbered symbols, full-width ASCII, Greek), and last by the
 * initials table. The phrase index is built on first use and shared by every call, and the text
 * overload only encodes to GBK and hands the bytes on.
 */
#include "spell_code.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <bitset>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace yb {

namespace {

#include "spell_table.inc"

struct SpellPhrase {
    const char* phrase; // UTF-8
    const char* code;
};
#include "spell_phrases.inc"

// GBK lead bytes run 0x81..0xFE and trail bytes 0x40..0xFE; these bound the initials table and
// give its row and column offsets.
constexpr int k_first_lead = 0x81;
constexpr int k_first_trail = 0x40;
constexpr int k_last_byte = 0xFE;

bool is_ascii_alnum(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(int c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// Row 0xA2: the number each numbered symbol shows, 0 for an unassigned position.
int numbered_symbol(int trail) {
    struct Range {
        int first;
        int last;
    };
    // ⅰ–ⅹ, ⒈–⒛, ⑴–⒇, ①–⑩, ㈠–㈩, Ⅰ–Ⅻ
    static constexpr Range ranges[] = {{0xA1, 0xAA}, {0xB1, 0xC4}, {0xC5, 0xD8},
                                       {0xD9, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}};
    for (const Range& r : ranges)
        if (trail >= r.first && trail <= r.last)
            return trail - r.first + 1;
    return 0;
}

// Row 0xA6: Latin transliteration of the Greek letter, alpha to omega, capitals then small.
const char* greek_letter(int trail) {
    // Capitals (trail 0xA1..0xB8) and small letters (0xC1..0xD8) share this table; any other trail
    // gives an empty string, so nothing is written.
    static constexpr const char* names[24] = {"A", "B", "G", "D", "E", "Z", "E", "TH", "I",  "K",  "L",  "M",
                                              "N", "X", "O", "P", "R", "S", "T", "U",  "PH", "KH", "PS", "O"};
    if (trail >= 0xA1 && trail <= 0xB8)
        return names[trail - 0xA1];
    if (trail >= 0xC1 && trail <= 0xD8)
        return names[trail - 0xC1];
    return "";
}

char pinyin_initial(int lead, int trail) {
    if (lead < k_first_lead || lead > k_last_byte || trail < k_first_trail || trail > k_last_byte)
        return '?';
    return k_spell_initials[lead - k_first_lead][trail - k_first_trail];
}

// Punctuation inside a name (、 · 《 …) gives nothing; other characters without a reading (★)
// give "?".
bool is_punctuation(int lead, int trail) {
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    QStringDecoder gbk("GBK");
    const QString ch = gbk.decode(QByteArrayView(bytes, 2));
    // True only for a pair that decodes without error to exactly one punctuation character.
    return !gbk.hasError() && ch.size() == 1 && ch[0].isPunct();
}

// The phrase list keyed by the phrases' GBK bytes, built once.
class Phrases {
public:
    Phrases() {
        QStringEncoder gbk("GBK");
        m_entries.reserve(std::size(k_spell_phrases));
        for (const SpellPhrase& p : k_spell_phrases) {
            const QByteArray bytes = gbk.encode(QString::fromUtf8(p.phrase));
            // A converted phrase shorter than two double-byte characters is skipped as well, since
            // match never looks up fewer than 4 bytes.
            if (gbk.hasError() || bytes.size() < 4)
                continue; // the generator writes only GBK ideographs; a converter lacking one skips it
            m_entries.emplace_back(std::string(bytes.constData(), std::size_t(bytes.size())), p.code);
            // Marks the phrase's first character, as a 16-bit lead<<8|trail value, so match can
            // reject most positions without hashing.
            m_firsts.set(std::size_t(static_cast<unsigned char>(bytes[0]) << 8 |
                                     static_cast<unsigned char>(bytes[1])));
        }
        // The keys view into m_entries, which no longer grows.
        for (const auto& [bytes, code] : m_entries)
            m_codes.emplace(bytes, code);
    }

    /// The longest phrase starting at `at` (a double-byte character): its code and its length
    /// in bytes, or a length of 0.
    std::pair<const char*, qsizetype> match(const QByteArray& text, qsizetype at) const {
        const std::size_t first =
            std::size_t(static_cast<unsigned char>(text[at]) << 8 | static_cast<unsigned char>(text[at + 1]));
        if (!m_firsts.test(first))
            return {nullptr, 0};
        // Example: with 7 bytes left and a longest phrase of 4 characters, min(8, 7) = 7 is
        // rounded down to 6, so 6 and then 4 bytes are looked up.
        const qsizetype longest = qMin<qsizetype>(2 * k_longest_spell_phrase, text.size() - at);
        for (qsizetype n = longest & ~qsizetype(1); n >= 4; n -= 2) {
            const auto it = m_codes.find(std::string_view(text.constData() + at, std::size_t(n)));
            if (it != m_codes.end())
                return {it->second, n};
        }
        return {nullptr, 0};
    }

private:
    std::vector<std::pair<std::string, const char*>> m_entries;
    std::unordered_map<std::string_view, const char*> m_codes;
    std::bitset<65536> m_firsts;
};

const Phrases& phrases() {
    static const Phrases p;
    return p;
}

} // namespace

QString make_spell_code(const QByteArray& gbk) {
    QByteArray out;
    const qsizetype n = gbk.size();
    qsizetype i = 0;
    while (i < n) {
        const int b = static_cast<unsigned char>(gbk[i]);
        // A lead byte with nothing after it, or followed by a byte below 0x40, is taken as a
        // single byte and, not being a digit or letter, is dropped.
        const bool single = b < k_first_lead || i + 1 >= n || static_cast<unsigned char>(gbk[i + 1]) < 0x40;
        if (single) {
            if (is_ascii_alnum(b))
                out += upper(b);
            ++i;
            continue;
        }
        // Phrases are tried before the per-character rules, so a listed phrase overrides each of
        // its characters' fixed initials; this test also guarantees the trail byte that match
        // reads.
        if (const auto [code, length] = phrases().match(gbk, i); length > 0) {
            out += code;
            i += length;
            continue;
        }
        const int t = static_cast<unsigned char>(gbk[i + 1]);
        i += 2;
        if (b == 0xA2) {
            // Trails below 0xA1 in this row give '?'; from 0xA1 on, positions outside the numbered
            // ranges give nothing.
            if (t < 0xA1)
                out += '?';
            else if (const int number = numbered_symbol(t))
                out += QByteArray::number(number);
        } else if (b == 0xA3) {
            // Full-width digits and letters sit 0x80 above their ASCII code, so trail 0xC1 becomes
            // 0x41, 'A', and trail 0xB1 becomes '1'.
            if (is_ascii_alnum(t - 0x80))
                out += upper(t - 0x80);
        } else if (b == 0xA6) {
            out += greek_letter(t);
        } else if (const char initial = pinyin_initial(b, t); initial != '?' || !is_punctuation(b, t)) {
            out += initial;
        }
    }
    // The cut happens after the whole name is converted, so a multi-letter phrase or number code
    // can be split at the limit.
    return QString::fromLatin1(out.left(k_spell_code_length));
}

QString make_spell_code(const QString& text) {
    QStringEncoder gbk("GBK");
    return make_spell_code(QByteArray(gbk.encode(text)));
}

} // namespace yb
