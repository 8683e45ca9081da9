#pragma once

#include "settings.h"

#include <QString>

namespace yb {

/// What starting the database achieved.
struct DatabaseStart {
    bool ok = false;
    bool started_here = false; ///< this call started the private server (the program stops it)
    QString error;             ///< why it failed, for the log; the user reads the start-up message
};

/// Starts the home's private server when the settings use it (on the very first day creating
/// its data, which takes seconds) and brings the database's schema and reference data up to
/// date through a connection of its own. Blocks; safe on any thread, so the program runs it on
/// a thread of its own while its start-up window stays painted.
DatabaseStart start_database(const QString& home, const DbSettings& configured);

} // namespace yb
