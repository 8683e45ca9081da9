#pragma once

#include "settings.h"

#include <QSqlDatabase>

namespace yb {

/// Opens (creating when needed) the connection `name` with the settings `s`: through `s.socket`
/// when it is set, else TCP to server:port. Numbers come back exactly (DECIMAL as text) and
/// the session runs in strict mode. On failure `error` holds the server's or client's text.
bool open_database(const QString& name, const DbSettings& s, QString* error);

/// Closes and forgets the connection `name`.
void close_database(const QString& name);

/// The settings a connection of this home actually uses: the private server's socket when
/// the managed server is in use, the configured server otherwise.
DbSettings effective_connection(const QString& home, const DbSettings& s);

} // namespace yb
