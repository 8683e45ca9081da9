/*
 * Opens a named Qt SQL connection from the settings, then takes the MariaDB/MySQL client handle
 * out of the Qt driver and runs statements and queries straight through the C client API, with
 * bytes in and out. The handle is set only when the driver is the MySQL one and its handle is not
 * null, and every method checks it first. Failures store the server's error number and text in
 * m_error. The destructor drops the handle and then closes the connection by its name.
 */
#include "raw_connection.h"

#include "connection.h"

#include <QSqlDriver>
#include <QVariant>

#include <atomic>

#include <mysql.h>

namespace yb {

namespace {
// Shared by all threads, so every RawConnection gets its own Qt connection name ("maintenance_1",
// "maintenance_2", …), even when two runs open connections at once; Qt keeps connections by name.
std::atomic<int> g_connections{0};
} // namespace

RawConnection::RawConnection(const DbSettings& settings)
    : m_name(QStringLiteral("maintenance_%1").arg(++g_connections)) {
    if (!open_database(m_name, settings, &m_error))
        return;
    // The native handle comes back inside a QVariant whose type name depends on how the driver
    // declared it.
    const QVariant h = db().driver()->handle();
    // The driver hands out its MYSQL* (named after the struct or the typedef).
    const bool mysql =
        h.isValid() && (qstrcmp(h.typeName(), "MYSQL*") == 0 || qstrcmp(h.typeName(), "st_mysql*") == 0);
    // A valid variant that holds a null pointer means there is no live client connection; either
    // case leaves m_handle null, so ok() is false and error() holds this message.
    if (!mysql || !*static_cast<MYSQL* const*>(h.constData())) {
        m_error = QStringLiteral("数据库驱动不是 MariaDB/MySQL 驱动");
        return;
    }
    m_handle = *static_cast<MYSQL* const*>(h.constData());
}

RawConnection::~RawConnection() {
    m_handle = nullptr;
    // The handle belongs to the driver's connection; it is never passed to mysql_close here, only
    // forgotten before the named connection is closed.
    close_database(m_name);
}

QSqlDatabase RawConnection::db() const {
    // false: fetches the already opened connection without opening it again.
    return QSqlDatabase::database(m_name, false);
}

QString RawConnection::handle_error() const {
    if (!m_handle)
        return m_error;
    // Example: "(1146) Table 'x.y' doesn't exist". Without a handle, the message from opening is
    // returned instead.
    return QStringLiteral("(%1) ").arg(mysql_errno(m_handle)) + QString::fromUtf8(mysql_error(m_handle));
}

bool RawConnection::exec(const QByteArray& statement) {
    if (!m_handle)
        return false;
    // The length is passed explicitly, so a statement holding zero bytes (binary literals) is sent
    // whole.
    if (mysql_real_query(m_handle, statement.constData(), static_cast<unsigned long>(statement.size())) !=
        0) {
        m_error = handle_error();
        return false;
    }
    // Statements that return rows (a SELECT in a script) and multiple results are drained.
    for (;;) {
        // Every result must be consumed before the handle accepts another query. A null result
        // with a field count of 0 is a statement without rows (INSERT, SET); a null result with
        // fields means fetching failed. mysql_next_result gives 0 for another result, -1 for none
        // left, and more than 0 for an error.
        if (MYSQL_RES* r = mysql_store_result(m_handle))
            mysql_free_result(r);
        else if (mysql_field_count(m_handle) != 0) {
            m_error = handle_error();
            return false;
        }
        const int more = mysql_next_result(m_handle);
        if (more > 0) {
            m_error = handle_error();
            return false;
        }
        if (more < 0)
            return true;
    }
}

bool RawConnection::rows(const QByteArray& query, QList<QList<QByteArray>>* out) {
    out->clear();
    if (!m_handle)
        return false;
    if (mysql_real_query(m_handle, query.constData(), static_cast<unsigned long>(query.size())) != 0) {
        m_error = handle_error();
        return false;
    }
    // A statement without a result set also ends here as an error, because rows() expects rows.
    MYSQL_RES* r = mysql_store_result(m_handle);
    if (!r) {
        m_error = handle_error();
        return false;
    }
    const unsigned n = mysql_num_fields(r);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        // Lengths are needed because values may contain zero bytes; a SQL NULL becomes a null
        // QByteArray, which differs from an empty value.
        const unsigned long* lengths = mysql_fetch_lengths(r);
        QList<QByteArray> values;
        values.reserve(n);
        for (unsigned i = 0; i < n; ++i)
            values << (row[i] ? QByteArray(row[i], qsizetype(lengths[i])) : QByteArray());
        out->append(values);
    }
    mysql_free_result(r);
    return true;
}

QByteArray RawConnection::escape(const QByteArray& bytes) const {
    // Escaping can at most double every byte and adds a terminating zero, so size*2+1 is enough.
    // The count returned excludes the terminator, and the buffer is cut to it. The handle supplies
    // the connection's character set.
    QByteArray out(bytes.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n = mysql_real_escape_string(m_handle, out.data(), bytes.constData(),
                                                     static_cast<unsigned long>(bytes.size()));
    out.truncate(qsizetype(n));
    return out;
}

QByteArray quoted_name(const QByteArray& name) {
    QByteArray n = name;
    // Example: a`b becomes `a``b`.
    n.replace('`', "``");
    return '`' + n + '`';
}

} // namespace yb
