#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

namespace yb {

/// The value of tag `name` in a service answer: the text between the first opening tag
/// "<name>" and the first closing tag "</name>", both found without regard to case, trimmed of
/// blanks and control characters at both ends. Empty when either tag is missing or the
/// closing tag comes first.
QString answer_tag(const QString& answer, const QString& name);

/// A tag value that holds a JSON array, parsed. An empty or missing tag is an empty list;
/// `ok` (when given) turns false when the value is there but is not a JSON array.
QJsonArray answer_array(const QString& answer, const QString& name, bool* ok = nullptr);

/// `text` parsed as a bare JSON array (the notice and table answers); empty with `ok` false
/// when it is not one.
QJsonArray json_array(const QString& text, bool* ok = nullptr);

/// An answer body taken as received: in the character set its Content-Type header names,
/// else in GBK, the code page the service writes without saying so.
QString decode_as_received(const QByteArray& body, const QByteArray& content_type);

} // namespace yb
