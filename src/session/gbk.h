#pragma once

#include <QByteArray>
#include <QString>

namespace yb {

/// Text as the GBK bytes the program measures and writes to its text files.
/// A character that GBK lacks becomes '?'.
QByteArray to_gbk(const QString& text);
QString from_gbk(const QByteArray& bytes);

/// Length of `text` in GBK bytes (a Chinese character counts two).
qsizetype gbk_length(const QString& text);

/// The last `width` GBK bytes of `text`, padded with blanks on the right (pad_right)
/// or on the left (pad_left) to exactly `width` bytes. Used for column-aligned text.
QString pad_right(const QString& text, int width);
QString pad_left(const QString& text, int width);

} // namespace yb
