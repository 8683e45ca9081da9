#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace yb {

/// Named values for a statement's placeholders: {"A", value} binds ":A". QVariant() binds
/// NULL; a QString, even a null one, binds a text.
using Binds = std::vector<std::pair<QString, QVariant>>;

/// A statement with its bound values: what a logic routine hands a window's grid to run.
struct ListQuery {
    QString statement;
    Binds binds;
};

/// The placeholder names (without ':') of `sql`, in order of first use, skipping quoted text
/// and comments.
QStringList placeholders(const QString& sql);

/// Where a failed statement is reported: the server's text and the statement as written
/// (placeholders, never bound values). A session installs one that writes the log.
using SqlErrorHook = std::function<void(const QString& error, const QString& statement)>;

/// The log line of a failed statement: the server's text and the start of the statement.
QString sql_error_log_line(const QString& error, const QString& statement);

/// Runs statements on one connection with every value bound. A statement whose placeholders
/// and bound names differ (":a" bound as "A", say) is refused before it reaches the server,
/// because the driver would silently bind NULL. Every failure is kept in error() and handed
/// to the error hook, once.
class Sql {
public:
    explicit Sql(QSqlDatabase db, SqlErrorHook on_error = {});

    /// Runs `sql` on `q` (which must belong to this connection). False on any error.
    [[nodiscard]] bool exec(QSqlQuery& q, const QString& sql, const Binds& binds = {});
    /// Runs `sql` and returns the query positioned before its first row; check ok().
    [[nodiscard]] QSqlQuery query(const QString& sql, const Binds& binds = {});
    /// Runs a statement whose result is not needed.
    [[nodiscard]] bool run(const QString& sql, const Binds& binds = {});
    /// The first column of the first row; a null QVariant without rows or on error.
    [[nodiscard]] QVariant value(const QString& sql, const Binds& binds = {});

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    QSqlDatabase db() const { return m_db; }
    const SqlErrorHook& error_hook() const { return m_on_error; }

    /// Records a failure that did not come from a statement (a check of the caller's), so
    /// that error() and the hook see it like any other.
    bool fail(const QString& text, const QString& statement = {});

private:
    friend class Transaction;
    bool control(const QString& statement);

    QSqlDatabase m_db;
    SqlErrorHook m_on_error;
    QString m_error;
};

/// A transaction that rolls back unless committed:
///
///     Transaction t(sql);
///     if (!t.ok() || !sql.run(...) || !sql.run(...))
///         return false;          // rolled back here
///     return t.commit();
///
/// A transaction opened while another one of this thread is open on the same connection
/// becomes a savepoint of it: its commit releases the savepoint, its roll-back undoes only
/// its own statements, and the outer transaction decides about everything.
class Transaction {
public:
    explicit Transaction(Sql& sql);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// Whether the transaction (or savepoint) could be started.
    bool ok() const { return m_state == State::open; }
    /// Whether this is a savepoint inside an outer transaction.
    bool nested() const { return m_depth > 1; }
    /// Commits (releases the savepoint). False, rolled back, on error.
    [[nodiscard]] bool commit();
    /// Rolls back now; the error text of the statement that failed stays in sql.error().
    void rollback();

private:
    enum class State { failed, open, done };
    Sql& m_sql;
    QString m_connection;
    int m_depth = 0;
    State m_state = State::failed;
};

/// Quotes an identifier from settings (a database or account name) for use in a statement.
QString quote_identifier(const QString& name);
/// Quotes a text as an SQL string literal with the driver's escaping rules.
QString quote_literal(const QSqlDatabase& db, const QString& text);

} // namespace yb
