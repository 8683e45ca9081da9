// make_spell_code: the examples, the special rows of GBK, the byte rules and the cut.
#include "spell_code.h"

#include <QStringDecoder>
#include <QTest>

using namespace yb;

class TstSpellCode : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void special_rows_data();
    void special_rows();
    void byte_rules_data();
    void byte_rules();
    void cut_at_255();
    void every_gbk_ideograph_has_an_initial();
    void every_phrase_reads_as_listed();
};

void TstSpellCode::names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("大米") << QStringLiteral("大米") << QStringLiteral("DM");
    QTest::newRow("digit kept") << QStringLiteral("鸡蛋2号") << QStringLiteral("JD2H");
    QTest::newRow("full-width letter") << QStringLiteral("Ａ级猪肉") << QStringLiteral("AJZR");
    QTest::newRow("greek") << QStringLiteral("θ值") << QStringLiteral("THZ");
    QTest::newRow("ascii brackets dropped") << QStringLiteral("小米粥(熟)") << QStringLiteral("XMZS");
    QTest::newRow("full-width brackets dropped") << QStringLiteral("小米粥（熟）") << QStringLiteral("XMZS");
    QTest::newRow("symbol without reading") << QStringLiteral("★") << QStringLiteral("?");
    QTest::newRow("punctuation skipped") << QStringLiteral("猪肉、白菜·饺子") << QStringLiteral("ZRBCJZ");
    QTest::newRow("book-title marks skipped") << QStringLiteral("《小米》粥") << QStringLiteral("XMZ");
    QTest::newRow("lower-case ascii") << QStringLiteral("abc-1 x") << QStringLiteral("ABC1X");
    // Multi-reading characters: alone they keep the table's one reading; in a phrase of the
    // phrase list they read in context, the longest phrase winning; plain words are untouched.
    QTest::newRow("multi-reading alone: table") << QStringLiteral("长") << QStringLiteral("Z");
    QTest::newRow("长豆角") << QStringLiteral("长豆角") << QStringLiteral("CDJ");
    QTest::newRow("长豆角 inside a dish name") << QStringLiteral("长豆角炒肉") << QStringLiteral("CDJCR");
    QTest::newRow("长大 reads as the table does") << QStringLiteral("长大") << QStringLiteral("ZD");
    QTest::newRow("调味") << QStringLiteral("调味") << QStringLiteral("TW");
    QTest::newRow("调 alone: table") << QStringLiteral("调") << QStringLiteral("D");
    QTest::newRow("行长 and 银行") << QStringLiteral("银行行长") << QStringLiteral("YHHZ");
    QTest::newRow("茄子") << QStringLiteral("番茄炒蛋、茄子") << QStringLiteral("FQCDQZ");
    QTest::newRow("蛤蜊") << QStringLiteral("蛤蜊汤") << QStringLiteral("GLT");
    QTest::newRow("重庆") << QStringLiteral("重庆小面") << QStringLiteral("CQXM");
    QTest::newRow("phrase after ascii") << QStringLiteral("2号长豆角") << QStringLiteral("2HCDJ");
    QTest::newRow("plain word") << QStringLiteral("西红柿炒鸡蛋") << QStringLiteral("XHSCJD");
    QTest::newRow("character GBK lacks") << QStringLiteral("米😀饭") << QStringLiteral("MF");
    QTest::newRow("empty") << QString() << QString();
}

void TstSpellCode::names() {
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(make_spell_code(name), code);
}

// Characters of the numbered-symbol row 0xA2, the full-width row 0xA3 and the Greek row 0xA6,
// first and last of every range; encoded by the system's GBK converter, so the positions the
// rules assume are checked against an independent table.
void TstSpellCode::special_rows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    const struct {
        const char* text;
        const char* code;
    } cases[] = {
        {"ⅰ", "1"},  {"ⅹ", "10"}, {"⒈", "1"},   {"⒛", "20"}, {"⑴", "1"},  {"⒇", "20"}, {"①", "1"},
        {"⑩", "10"}, {"㈠", "1"}, {"㈩", "10"}, {"Ⅰ", "1"},  {"Ⅻ", "12"}, {"０", "0"}, {"９", "9"},
        {"ａ", "A"}, {"Ｚ", "Z"}, {"！", ""},   {"＃", ""},  {"Α", "A"},  {"Ω", "O"},  {"α", "A"},
        {"θ", "TH"}, {"φ", "PH"}, {"χ", "KH"},  {"ψ", "PS"}, {"ω", "O"},  {"Η", "E"},  {"ξ", "X"},
    };
    for (const auto& c : cases)
        QTest::newRow(c.text) << QString::fromUtf8(c.text) << QString::fromLatin1(c.code);
}

void TstSpellCode::special_rows() {
    QFETCH(QString, text);
    QFETCH(QString, code);
    QCOMPARE(make_spell_code(text), code);
}

void TstSpellCode::byte_rules_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("code");
    QTest::newRow("0xA2 below 0xA1 gives ?") << QByteArray("\xA2\xA0") << QStringLiteral("?");
    QTest::newRow("0xA2 unassigned gives nothing") << QByteArray("\xA2\xAB\xA2\xE3\xA2\xFD") << QString();
    QTest::newRow("0xA6 between the cases") << QByteArray("\xA6\xB9\xA6\xD9") << QString();
    QTest::newRow("lead before a byte below 0x40 is single") << QByteArray("\xB4\x31") << QStringLiteral("1");
    QTest::newRow("lead at the end is single") << QByteArray("1\xB4") << QStringLiteral("1");
    QTest::newRow("trail 0x7F has no character") << QByteArray("\x81\x7F") << QStringLiteral("?");
    QTest::newRow("lead 0xFF outside the table") << QByteArray("\xFF\x41") << QStringLiteral("?");
    QTest::newRow("user-defined area") << QByteArray("\xAA\xA1") << QStringLiteral("?");
    QTest::newRow("0x80 is single and dropped") << QByteArray("\x80"
                                                              "A")
                                                << QStringLiteral("A");
}

void TstSpellCode::byte_rules() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, code);
    QCOMPARE(make_spell_code(bytes), code);
}

void TstSpellCode::cut_at_255() {
    QCOMPARE(make_spell_code(QString(255, QChar(0x5927))), QString(255, QLatin1Char('D')));
    QCOMPARE(make_spell_code(QString(300, QChar(0x5927))), QString(255, QLatin1Char('D')));
    // The cut counts output characters: 128 thetas give 256, cut inside the last TH.
    const QString thetas = make_spell_code(QString(128, QChar(0x03B8)));
    QCOMPARE(thetas.size(), 255);
    QVERIFY(thetas.endsWith(QLatin1String("THT")));
}

// The table was generated with another GBK codec than the one the program encodes with: every
// position the program's converter decodes to a CJK ideograph must have an initial, apart from
// the characters the reading database has no reading for.
void TstSpellCode::every_gbk_ideograph_has_an_initial() {
    const QString without_reading = QStringLiteral("兙兡嗧桛烪〇瓧瓰瓱瓼甅") +
                                    QString::fromUcs4(U"\uFA0E\uFA0F\uFA11\uFA13\uFA14\uFA1F\uFA21\uFA23"
                                                      U"\uFA24\uFA27\uFA28\uFA29");
    int ideographs = 0;
    QStringList missing;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            QByteArray bytes;
            bytes.append(char(lead)).append(char(trail));
            QStringDecoder d("GBK");
            const QString ch = d.decode(bytes);
            if (d.hasError() || ch.size() != 1)
                continue;
            const char16_t u = ch[0].unicode();
            const bool ideograph = (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) ||
                                   (u >= 0xF900 && u <= 0xFAFF) || u == 0x3007;
            if (!ideograph)
                continue;
            ++ideographs;
            if (make_spell_code(bytes) == QLatin1String("?") && !without_reading.contains(ch))
                missing << QStringLiteral("%1 %2").arg(QString::number(lead * 256 + trail, 16), ch);
        }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    QVERIFY2(ideographs > 20800, qPrintable(QString::number(ideographs)));
}

namespace phrase_list {
struct SpellPhrase {
    const char* phrase;
    const char* code;
};
#include "spell_phrases.inc"
} // namespace phrase_list

// Each phrase of the list is found (its GBK form matches) and gives its own code.
void TstSpellCode::every_phrase_reads_as_listed() {
    QStringList wrong;
    for (const auto& p : phrase_list::k_spell_phrases)
        if (make_spell_code(QString::fromUtf8(p.phrase)) != QLatin1String(p.code))
            wrong << QString::fromUtf8(p.phrase);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char(' '))));
    QVERIFY(std::size(phrase_list::k_spell_phrases) > 1000);
}

QTEST_APPLESS_MAIN(TstSpellCode)
#include "tst_spell_code.moc"
