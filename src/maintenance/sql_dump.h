#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QIODevice;

namespace yb {

class RawConnection;

/// One base table of a dump and the rows written for it.
struct DumpedTable {
    QString name;
    qint64 rows = 0;
};

/// Where a dump goes: the rows-only script, the full script, or both at once (the rows are
/// read once and written to each).
struct DumpTargets {
    QIODevice* data = nullptr; ///< rows only
    QIODevice* full = nullptr; ///< definitions, rows, routines, views and triggers
};

struct DumpResult {
    bool ok = false;
    QString error;
    QList<DumpedTable> tables; ///< every base table in name order
};

/// Called before each table: its position (from 0), the number of tables and its name.
using DumpProgress = std::function<void(int index, int count, const QString& table)>;

/// Writes the database of `c` as a script the mariadb client (and our restore) runs: client
/// settings first, every base table (definition in the full script) with its rows as
/// multi-row INSERTs of about 1 MB between LOCK TABLES and UNLOCK TABLES, then (full script
/// only) stored routines, views and triggers without their DEFINER, the settings restored
/// and the trailer line. Everything is read in one consistent snapshot. Text values are
/// escaped so that no value holds a line break; binary values are written in hexadecimal.
/// The header line is the caller's.
DumpResult dump_database(RawConnection& c, const DumpTargets& targets, const DumpProgress& progress = {});

/// The line that ends every script this program writes (without its line end).
QByteArray dump_trailer_prefix();
/// The comment line that follows the header of every script this program writes.
QByteArray dump_marker();

/// A CREATE statement of a view, routine or trigger without its DEFINER clause, so that any
/// account with rights on the database can run it (the object then belongs to that account).
QByteArray strip_definer(const QByteArray& create);

} // namespace yb
