#pragma once

#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <QStringDecoder>

namespace yb {

/// The server's own text of a database error. The MariaDB driver reads the message of a
/// prepared statement as Latin-1, although the server writes it in the connection's character
/// set (UTF-8): a table name or value in Chinese would come out garbled ("é£è°±è¡¨" for
/// "食谱表"). A text that is all Latin-1 and whose bytes are valid UTF-8 with something beyond
/// ASCII is read again as UTF-8; any other text is kept as it came.
inline QString server_text(const QSqlError& e) {
    const QString text = e.databaseText();
    bool beyond_ascii = false;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return text;
        if (c.unicode() > 0x7F)
            beyond_ascii = true;
    }
    if (!beyond_ascii)
        return text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(text.toLatin1());
    return utf8.hasError() ? text : decoded;
}

/// The server's text of an error, or the driver's where the server gave none.
inline QString error_text(const QSqlError& e) {
    const QString server = server_text(e);
    return server.isEmpty() ? e.text() : server;
}

} // namespace yb
