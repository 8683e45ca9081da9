#pragma once

#include "settings.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct st_mysql;

namespace yb {

/// A connection of its own for the long work of a backup or a restore: opened from the
/// session's settings (so it never shares the session's SQL mode, character set or
/// transaction), closed when it goes out of scope. Rows and statements pass through the
/// client library's handle as raw bytes, without a conversion per value.
class RawConnection {
public:
    /// Opens the connection; check ok() and error().
    explicit RawConnection(const DbSettings& settings);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool ok() const { return m_handle != nullptr; }
    const QString& error() const { return m_error; }
    /// The connection as a Qt database (for the schema routines).
    QSqlDatabase db() const;
    st_mysql* handle() const { return m_handle; }

    /// Runs one statement given as UTF-8 bytes and discards any result. False with error()
    /// (server number and text) on failure.
    bool exec(const QByteArray& statement);
    /// Runs a query and returns every row, each value as bytes (a null value as a null
    /// QByteArray). For the small catalogue queries only.
    bool rows(const QByteArray& query, QList<QList<QByteArray>>* out);
    /// The server's text of the last error on the handle, with its number.
    QString handle_error() const;
    /// Escapes `bytes` for use inside a quoted literal.
    QByteArray escape(const QByteArray& bytes) const;

private:
    QString m_name;
    st_mysql* m_handle = nullptr;
    QString m_error;
};

/// `name` quoted as an identifier, as bytes.
QByteArray quoted_name(const QByteArray& name);

} // namespace yb
