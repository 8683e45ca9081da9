// Loading the shipped reference data.
//
//   bench_reference_data [--runs N]
//
// On a private server of a new home folder: N times (default 5) a new database with the schema
// and then the whole reference data in one transaction, with the starter keywords and dishes of a
// new database (the time printed is the load alone);
// then loading again over a loaded database (what `yumbrelctl data load` does). Target: a new
// database is loaded in under 1 s.
#include "bench_common.h"
#include "connection.h"
#include "growth_reference_data.h"
#include "managed_server.h"
#include "reference_data.h"
#include "schema.h"
#include "sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

using namespace yb;
using bench::BenchHome;
using bench::int_option;
using bench::median;
using bench::run;

namespace {

QTextStream& out = bench::out();

// Drops and re-creates the application's database through the administrative connection.
bool recreate_database(const QString& socket, const QString& database, QString* error) {
    const QString name = QStringLiteral("bench_admin");
    if (!open_admin_connection(name, socket, error))
        return false;
    bool ok = false;
    {
        Sql s(QSqlDatabase::database(name, false));
        ok = s.run(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quote_identifier(database))) &&
             s.run(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                       .arg(quote_identifier(database)));
        if (!ok)
            *error = s.error();
    }
    close_database(name);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = qMax(1, int_option(app.arguments(), QLatin1String("--runs"), 5));

    const BenchHome home;
    const DbSettings settings = DbSettings::from(Settings(home.path()));
    ManagedServer server(home.path(), settings);
    QString error;
    if (!server.start(&error)) {
        out << "server failed: " << error << Qt::endl;
        return 1;
    }
    const DbSettings connection = effective_connection(home.path(), settings);
    const QString name = QStringLiteral("bench_reference");

    const QList<ReferenceTable> tables = reference_tables() + starter_tables() + growth_reference_tables();
    int rows = 0, growth_rows = 0;
    for (const ReferenceTable& t : tables)
        rows += t.rows;
    for (const ReferenceTable& t : growth_reference_tables())
        growth_rows += t.rows;
    out << "reference data: " << tables.size() << " tables, " << rows << " rows (" << growth_rows
        << " of them the growth references)" << Qt::endl;

    std::vector<double> times;
    for (int i = 0; i < runs && error.isEmpty(); ++i) {
        if (!recreate_database(server.socket_path(), settings.database, &error) ||
            !open_database(name, connection, &error) ||
            !apply_schema(QSqlDatabase::database(name, false), &error))
            break;
        QElapsedTimer t;
        t.start();
        if (!load_reference_data(QSqlDatabase::database(name, false), &error, true))
            break;
        times.push_back(t.nsecsElapsed() / 1e6);
        out << "  new database " << i + 1 << ": " << QString::number(times.back(), 'f', 0) << " ms"
            << Qt::endl;
        close_database(name);
    }
    // The growth references alone, so that the rest can be told from them.
    std::vector<double> growth;
    for (int i = 0; i < runs && error.isEmpty(); ++i) {
        if (!recreate_database(server.socket_path(), settings.database, &error) ||
            !open_database(name, connection, &error) ||
            !apply_schema(QSqlDatabase::database(name, false), &error))
            break;
        QSqlDatabase db = QSqlDatabase::database(name, false);
        QElapsedTimer t;
        t.start();
        if (!db.transaction() || !load_growth_references(db, &error) || !db.commit())
            break;
        growth.push_back(t.nsecsElapsed() / 1e6);
        close_database(name);
    }
    if (error.isEmpty()) {
        out << "load into a new database: median " << QString::number(median(times), 'f', 0)
            << " ms (target < 1000 ms)" << Qt::endl;
        out << "  of it the growth references alone: median " << QString::number(median(growth), 'f', 0)
            << " ms" << Qt::endl;
        QElapsedTimer t;
        t.start();
        if (open_database(name, connection, &error) &&
            load_reference_data(QSqlDatabase::database(name, false), &error))
            out << "load again over a loaded database: " << t.elapsed() << " ms" << Qt::endl;
        close_database(name);
    }
    server.stop(nullptr);
    if (!error.isEmpty()) {
        out << "FAILED: " << error << Qt::endl;
        return 1;
    }
    return 0;
}
