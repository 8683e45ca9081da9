#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringDecoder>

#include <memory>

class QIODevice;

namespace yb {

/// One statement of a script.
struct ScriptStatement {
    QByteArray sql;      ///< UTF-8, without its delimiter
    qint64 number = 0;   ///< 1 for the first statement of the script
    qint64 line = 0;     ///< the line of the file it starts on
    bool client = false; ///< a character-set setting: the reader applies it, the server never sees it
};

/// Reads an SQL script statement by statement without holding more than one statement (and
/// one line) in memory, by the rules of the mariadb client: quoted text and comments are never
/// split, "DELIMITER x" lines switch the delimiter, "-- " and "#" comments and plain block
/// comments are dropped, executable comments ("/*!40101 … */") stay in the statement.
///
/// Character sets: a script is read as UTF-8 until it declares another one (SET NAMES,
/// SET CHARACTER SET, SET character_set_client); from there on its statements are decoded in
/// that one and handed out as UTF-8. Those settings are marked `client`: the connection that
/// runs the script stays utf8mb4, whatever the script says.
class ScriptReader {
public:
    /// Reads from the current position of `in`, whose first line there is `first_line`.
    explicit ScriptReader(QIODevice& in, qint64 first_line = 1);

    /// The next statement; false at the end of the script or on an error (see error()).
    bool next(ScriptStatement* statement);
    /// After the end: whether the script ended between statements (no statement without its
    /// delimiter, no quoted text or comment left open).
    bool complete() const;
    /// What made next() stop early (an undecodable statement, an unknown character set).
    const QString& error() const { return m_error; }
    /// Bytes of the device consumed so far.
    qint64 position() const { return m_device_pos - (m_buf.size() - m_buf_pos); }
    /// The character set the script is read in now (a MariaDB name).
    const QString& charset() const { return m_charset; }

private:
    enum class Block { none, plain, code };

    bool read_line();
    bool scan();
    bool finish();
    void append(const char* p, qsizetype n);
    bool delimiter_line();
    void apply_settings(ScriptStatement* s);
    bool set_charset(const QString& name);

    QIODevice& m_in;
    QByteArray m_buf;
    qsizetype m_buf_pos = 0;
    qint64 m_device_pos = 0;
    bool m_eof = false;

    QByteArray m_line;
    qsizetype m_i = 0;
    qint64 m_line_no;

    QByteArray m_delimiter = ";";
    char m_quote = 0;
    Block m_block = Block::none;
    QByteArray m_stmt;
    bool m_blank = true;
    qint64 m_start_line = 0;
    qint64 m_count = 0;
    ScriptStatement m_ready;

    QString m_charset = QStringLiteral("utf8mb4");
    bool m_utf8 = true;
    bool m_double_byte = false;
    std::unique_ptr<QStringDecoder> m_decoder; // made anew: a moved-to decoder forgets its errors
    QHash<QString, QString> m_saved;           ///< user variables holding a saved character set
    QString m_error;
};

/// The first line of `in` (without its line end); the device is left after it.
QByteArray read_first_line(QIODevice& in);

} // namespace yb
