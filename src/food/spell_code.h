#pragma once

#include <QByteArray>
#include <QString>

namespace yb {

/// The longest spell code: codes are cut to this many characters.
inline constexpr int k_spell_code_length = 255;

/// The spell code of a name as GBK bytes: the pinyin initial of every Chinese character, ASCII
/// and full-width digits and letters, the numbers shown by the numbered symbols of GBK row 0xA2
/// (①, ⑴, Ⅻ …), Latin transliterations of Greek letters, all letters in upper case, and "?" for
/// any other double-byte character without a reading (★). Punctuation (、 · 《》) and
/// single-byte characters other than digits and letters are dropped. A character has one fixed
/// initial, except inside a phrase of the phrase list, which gives multi-reading characters their
/// reading in context (长豆角 CDJ, 调味 TW); the longest phrase that matches wins. At most
/// k_spell_code_length characters. Used for food and dish names.
QString make_spell_code(const QByteArray& gbk);

/// The same for a name held as text: it is first encoded as GBK (a character GBK lacks becomes
/// a '?' byte and is dropped like any other punctuation).
QString make_spell_code(const QString& text);

} // namespace yb
