#include "database_start.h"

#include "connection.h"
#include "managed_server.h"
#include "reference_data.h"

#include <QThread>

namespace yb {

// Starts the managed server when the settings use it, then prepares schema and reference data on a
// temporary connection whose name carries the current thread id, so starts on different threads
// never share a connection name; the connection is closed whatever happened, and ok stays false
// unless preparation ran and succeeded.
DatabaseStart start_database(const QString& home, const DbSettings& configured) {
    DatabaseStart r;
    if (configured.uses_managed_server() &&
        !ManagedServer(home, configured).start(&r.error, &r.started_here))
        return r;
    const QString name = QStringLiteral("database_start_%1")
                             .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16);
    if (open_database(name, effective_connection(home, configured), &r.error))
        r.ok = prepare_database(QSqlDatabase::database(name, false), &r.error);
    close_database(name);
    return r;
}

} // namespace yb
