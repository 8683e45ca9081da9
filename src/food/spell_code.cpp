#include "spell_code.h"

#include <QStringEncoder>

namespace yb {

namespace {

#include "spell_table.inc"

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

} // namespace

QString make_spell_code(const QByteArray& gbk) {
    QByteArray out;
    const qsizetype n = gbk.size();
    qsizetype i = 0;
    while (i < n) {
        const int b = static_cast<unsigned char>(gbk[i]);
        const bool single = b < k_first_lead || i + 1 >= n || static_cast<unsigned char>(gbk[i + 1]) < 0x40;
        if (single) {
            if (is_ascii_alnum(b))
                out += upper(b);
            ++i;
            continue;
        }
        const int t = static_cast<unsigned char>(gbk[i + 1]);
        i += 2;
        if (b == 0xA2) {
            if (t < 0xA1)
                out += '?';
            else if (const int number = numbered_symbol(t))
                out += QByteArray::number(number);
        } else if (b == 0xA3) {
            if (is_ascii_alnum(t - 0x80))
                out += upper(t - 0x80);
        } else if (b == 0xA6) {
            out += greek_letter(t);
        } else {
            out += pinyin_initial(b, t);
        }
    }
    return QString::fromLatin1(out.left(k_spell_code_length));
}

QString make_spell_code(const QString& text) {
    QStringEncoder gbk("GBK");
    return make_spell_code(QByteArray(gbk.encode(text)));
}

} // namespace yb
