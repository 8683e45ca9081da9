#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace yb {

/// Named values for a statement's placeholders: {"A", value} binds ":A". QVariant() binds
/// NULL; a QString, even a null one, binds a text.
using Binds = std::vector<std::pair<QString, QVariant>>;

/// The placeholder names (without ':') of `sql`, in order of first use, skipping quoted text
/// and comments.
QStringList placeholders(const QString& sql);

/// Runs statements on one connection with every value bound. A statement whose placeholders
/// and bound names differ (":a" bound as "A", say) is refused before it reaches the server,
/// because the driver would silently bind NULL. Every database error is kept in error() and,
/// when given, in the session's `last_error`.
class Sql {
public:
    explicit Sql(QSqlDatabase db, QString* last_error = nullptr);

    /// Runs `sql` on `q` (which must belong to this connection). False on any error.
    bool exec(QSqlQuery& q, const QString& sql, const Binds& binds = {});
    /// Runs `sql` and returns the query positioned before its first row; check ok().
    QSqlQuery query(const QString& sql, const Binds& binds = {});
    /// Runs a statement whose result is not needed.
    bool run(const QString& sql, const Binds& binds = {});
    /// The first column of the first row; a null QVariant without rows or on error.
    QVariant value(const QString& sql, const Binds& binds = {});

    /// Commits any open transaction and starts a new one.
    bool begin();
    bool commit();
    bool rollback();

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    QSqlDatabase db() const { return m_db; }

private:
    bool fail(const QString& text);

    QSqlDatabase m_db;
    QString* m_last_error;
    QString m_error;
};

/// Quotes an identifier from settings (a database or account name) for use in a statement.
QString quote_identifier(const QString& name);
/// Quotes a text as an SQL string literal with the driver's escaping rules.
QString quote_literal(const QSqlDatabase& db, const QString& text);

} // namespace yb
