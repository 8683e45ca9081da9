#pragma once

#include "sql.h"

#include <QString>
#include <QStringList>

namespace yb {

/// The words of the template list's tag filter: the text trimmed, in upper case, "，" read as
/// ",", split at commas and blanks. Empty when the filter is off.
QStringList tag_words(const QString& text);

/// The template list: templates that have a summary row, ordered by number, with every word
/// of the tag filter `filter` contained in their tags (`remarks`). Typed "%" and "_" are plain
/// characters; the words are bound, never part of the statement.
ListQuery template_list_query(const QString& filter = {});

} // namespace yb
