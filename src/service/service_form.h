#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace yb {

/// A multipart/form-data body in the making: its parts in the order they are added, several
/// parts may share a name (`reports[]`).
class Form {
public:
    struct Part {
        QByteArray name;
        QByteArray value; ///< the bytes sent: UTF-8 or ASCII text, or the file's content
        bool is_file = false;
        QByteArray file_name;
        QByteArray content_type; ///< file parts only
    };

    /// A text field. `utf8` sends the text as UTF-8; otherwise as plain ASCII, where a
    /// character outside ASCII becomes "?".
    void add_field(const QString& name, const QString& value, bool utf8);
    /// A file part named `file_name` (without folder); its content type follows the extension.
    void add_file(const QString& name, const QString& file_name, const QByteArray& content);
    /// A file part read from `path`. False, with the reason in `error`, when it cannot be read.
    bool add_file_from(const QString& name, const QString& path, QString* error);

    const QList<Part>& parts() const { return m_parts; }
    /// The text of the first field of that name as sent (UTF-8 read back); empty when missing.
    QString field(const QString& name) const;

    /// The body with `boundary`: per part the boundary line, the Content-Disposition line
    /// (with the file name for file parts), a Content-Type line for file parts only, an empty
    /// line, the bytes and CR LF; then the closing boundary line.
    QByteArray body(const QByteArray& boundary) const;
    /// The value of the Content-Type header for `boundary`.
    static QByteArray content_type(const QByteArray& boundary);
    /// A fresh random boundary.
    static QByteArray new_boundary();

private:
    QList<Part> m_parts;
};

/// The content type a file part gets from its name's extension: application/pdf for ".pdf",
/// application/octet-stream for anything unknown.
QByteArray content_type_for(const QString& file_name);

/// `text` as plain ASCII bytes; every other character becomes "?".
QByteArray ascii_bytes(const QString& text);

} // namespace yb
