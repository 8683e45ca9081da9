/*
 * Builds a multipart/form-data request body from parts kept in the order they are added.
 * add_field, add_file and add_file_from append to m_parts. body() then writes every part between
 * boundary lines. content_type() gives the matching header value, so body() and content_type()
 * must get the same boundary, such as one from new_boundary().
 */
#include "service_form.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace yb {

namespace {

// A name or file name inside the quoted Content-Disposition parameters: quotes and line breaks
// would end the header, so they travel percent-encoded as browsers send them.
QByteArray disposition_text(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    // Each quote, CR or LF grows to three bytes, so a"b becomes a%22b and every other byte passes
    // through unchanged.
    for (const char c : text) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

} // namespace

QByteArray ascii_bytes(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Code units below 0x80 map one-to-one to ASCII bytes. A surrogate pair is two code units
        // but one character, so an emoji yields a single "?".
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
        } else {
            out += '?';
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i; // one character, one "?"
        }
    }
    return out;
}

QByteArray content_type_for(const QString& file_name) {
    static const struct {
        const char* extension;
        const char* type;
    } types[] = {
        {"pdf", "application/pdf"},
        {"zip", "application/zip"},
        {"txt", "text/plain"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"xml", "application/xml"},
        {"json", "application/json"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    };
    // The suffix is what follows the last dot, lowered, so "Report.PDF" gives "pdf" and
    // application/pdf. "a.tar.gz" gives "gz", and a name without a dot gives an empty suffix; both
    // end as application/octet-stream.
    const QString extension = QFileInfo(file_name).suffix().toLower();
    for (const auto& t : types)
        if (extension == QLatin1String(t.extension))
            return t.type;
    return "application/octet-stream";
}

void Form::add_field(const QString& name, const QString& value, bool utf8) {
    Part p;
    p.name = name.toUtf8();
    p.value = utf8 ? value.toUtf8() : ascii_bytes(value);
    m_parts.append(p);
}

void Form::add_file(const QString& name, const QString& file_name, const QByteArray& content) {
    Part p;
    p.name = name.toUtf8();
    p.value = content;
    p.is_file = true;
    // Only the last path component is sent, so "/tmp/x/menu.pdf" travels as "menu.pdf". The
    // content type below comes from the full name, which has the same suffix.
    p.file_name = QFileInfo(file_name).fileName().toUtf8();
    p.content_type = content_type_for(file_name);
    m_parts.append(p);
}

bool Form::add_file_from(const QString& name, const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    // The path doubles as the file name so add_file strips the folder. The whole file is read into
    // memory.
    add_file(name, path, f.readAll());
    return true;
}

QString Form::field(const QString& name) const {
    const QByteArray key = name.toUtf8();
    // The first text part with that name wins, and file parts of the same name are skipped. An
    // ASCII-sent field reads back with its "?" replacements.
    for (const Part& p : m_parts)
        if (!p.is_file && p.name == key)
            return QString::fromUtf8(p.value);
    return {};
}

QByteArray Form::body(const QByteArray& boundary) const {
    QByteArray out;
    for (const Part& p : m_parts) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + disposition_text(p.name) + '"';
        if (p.is_file) {
            out += "; filename=\"" + disposition_text(p.file_name) + "\"\r\n";
            // No CR LF follows here, because the "\r\n\r\n" below ends whichever header line came
            // last and adds the empty line for both kinds of part.
            out += "Content-Type: " + p.content_type;
        }
        out += "\r\n\r\n";
        out += p.value;
        out += "\r\n";
    }
    // The closing delimiter is the boundary with a trailing "--", after the last part's CR LF.
    out += "--" + boundary + "--\r\n";
    return out;
}

QByteArray Form::content_type(const QByteArray& boundary) {
    return "multipart/form-data; boundary=" + boundary;
}

QByteArray Form::new_boundary() {
    quint32 words[3];
    // Three random 32-bit words are 12 bytes, which become 24 hex digits after the run of dashes.
    QRandomGenerator::global()->fillRange(words);
    return "--------------------------" +
           QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

} // namespace yb
