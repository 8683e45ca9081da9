#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace yb {

QByteArray to_gbk(const QString& text) {
    QStringEncoder enc("GBK");
    QByteArray out = enc.encode(text);
    return out;
}

QString from_gbk(const QByteArray& bytes) {
    QStringDecoder dec("GBK");
    return dec.decode(bytes);
}

qsizetype gbk_length(const QString& text) {
    return to_gbk(text).size();
}

namespace {
// The last `width` bytes; a double-byte character cut in half gives a blank instead of its
// orphaned trail byte, so the column keeps its width and shows no broken glyph.
QByteArray last_bytes(const QString& text, int width) {
    const QByteArray b = to_gbk(text);
    if (width <= 0)
        return {};
    if (b.size() <= width)
        return b;
    const qsizetype cut = b.size() - width;
    qsizetype i = 0;
    while (i < cut) {
        const auto c = static_cast<unsigned char>(b[i]);
        const bool lead = c >= 0x81 && i + 1 < b.size() && static_cast<unsigned char>(b[i + 1]) >= 0x40;
        i += lead ? 2 : 1;
    }
    QByteArray out = b.right(width);
    if (i > cut)
        out[0] = ' ';
    return out;
}
} // namespace

QString pad_right(const QString& text, int width) {
    QByteArray b = last_bytes(text, width);
    b.append(QByteArray(qMax<qsizetype>(0, width - b.size()), ' '));
    return from_gbk(b);
}

QString pad_left(const QString& text, int width) {
    QByteArray b = last_bytes(text, width);
    b.prepend(QByteArray(qMax<qsizetype>(0, width - b.size()), ' '));
    return from_gbk(b);
}

} // namespace yb
