/*
 * Pulls tag values out of the service's text answers, parses those values or bare texts as JSON
 * arrays, and turns raw answer bodies into text. answer_tag finds the tags in an ASCII-lowered
 * copy and cuts the value from the original, and answer_array is built on top of it.
 * decode_as_received uses the charset named in the header and falls back to GBK.
 */
#include "answer_text.h"

#include "gbk.h"

#include <QJsonDocument>
#include <QStringDecoder>

namespace yb {

namespace {

// Lower case for ASCII letters only: tag names are ASCII, and a copy that keeps every other
// character keeps the positions of the original answer.
QString ascii_lower(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

bool is_trimmed(QChar c) {
    // Code points up to 0x20 cover the space, tab, line ends and the other C0 controls;
    // Other_Control adds the rest, such as DEL and the C1 range.
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}

} // namespace

QString answer_tag(const QString& answer, const QString& name) {
    const QString lower = ascii_lower(answer);
    const QString tag = ascii_lower(name);
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype open_at = lower.indexOf(open);
    const qsizetype close_at = lower.indexOf(close);
    // Example: with the answer "<Code> 1 </code>" and the name "code", open_at is 0 and the open
    // tag is 6 long, and close_at is 9. Since 9 >= 6 the value is kept, and trimming the spaces at
    // 6 and 8 leaves "1". "<code></code>" passes this check and yields an empty string.
    if (open_at < 0 || close_at < 0 || close_at < open_at + open.size())
        return {};
    qsizetype begin = open_at + open.size();
    qsizetype end = close_at;
    while (begin < end && is_trimmed(answer[begin]))
        ++begin;
    while (end > begin && is_trimmed(answer[end - 1]))
        --end;
    return answer.mid(begin, end - begin);
}

QJsonArray json_array(const QString& text, bool* ok) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    const bool is_array = error.error == QJsonParseError::NoError && doc.isArray();
    if (ok)
        *ok = is_array;
    return is_array ? doc.array() : QJsonArray();
}

QJsonArray answer_array(const QString& answer, const QString& name, bool* ok) {
    const QString value = answer_tag(answer, name);
    // An empty value is an empty list with ok true, so an absent tag and an empty tag look the
    // same to the caller.
    if (value.isEmpty()) {
        if (ok)
            *ok = true;
        return {};
    }
    return json_array(value, ok);
}

QString decode_as_received(const QByteArray& body, const QByteArray& content_type) {
    const qsizetype at = content_type.toLower().indexOf("charset=");
    if (at >= 0) {
        // 8 is the length of "charset=". Example: for `text/html; charset="utf-8"; x` the rest is
        // cut at ';' and the quotes are removed, leaving utf-8. With no ';', indexOf gives -1 and
        // left(-1) keeps the whole rest.
        QByteArray charset = content_type.mid(at + 8);
        charset = charset.left(charset.indexOf(';')).trimmed();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1, charset.size() - 2);
        // A charset name that Qt does not know gives an invalid decoder, and that case also falls
        // back to GBK.
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return from_gbk(body);
}

} // namespace yb
