#pragma once

#include "dm.h"
#include "settings.h"
#include "sql.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace yb::test {

/// The home folder of the server that ctest starts for the test run.
QString fixture_home();
/// The settings that reach the fixture server through its socket with the application account.
DbSettings fixture_settings(const QString& database);

/// A fresh database on the fixture server with the whole schema, dropped again at the end.
/// Each suite (or case) makes its own, so tests never see each other's rows.
class TestDatabase {
public:
    explicit TestDatabase(const QString& tag, bool with_schema = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    const QString& name() const { return m_name; }
    DbSettings settings() const { return fixture_settings(m_name); }

    /// A connection of the application account to this database.
    QSqlDatabase db() const;
    Sql sql() const { return Sql(db()); }

    /// A new temporary home folder whose config.ini points the program at this database.
    QString make_home();

private:
    QString m_name;
    QString m_connection;
    QString m_error;
    std::vector<std::unique_ptr<QTemporaryDir>> m_homes;
};

/// A test database with an open session of the program on it: what the window suites start from.
/// `open_session()` opens it without the start-up checks; the suite then inserts its own rows.
struct SessionFixture {
    explicit SessionFixture(const QString& tag)
        : db(tag)
        , dm(db.make_home())
        , s(db.sql()) {}

    bool open_session();
    QString one(const QString& statement) { return s.value(statement).toString(); }

    TestDatabase db;
    TDM1 dm;
    Sql s;
};

/// Runs a statement on `sql` and fails loudly (qFatal-free: returns false and prints) on error.
bool exec_all(Sql& sql, const QStringList& statements);

} // namespace yb::test
