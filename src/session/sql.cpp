/*
 * Wraps a QSqlDatabase with checked execution: exec compares the :name placeholders found in the
 * text with the bound names and refuses any mismatch before the server is asked. Every failure
 * passes through fail, which stores the message and calls the hook. Transaction nests on one
 * connection by counting open levels per connection name in a thread-local map, using START
 * TRANSACTION for the outermost level and numbered savepoints inside it.
 */
#include "sql.h"
#include "db_error_text.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

#include <algorithm>

namespace yb {

// Skips quoted text and both kinds of comment, and collects each distinct :name in first-seen
// order. For example, "WHERE a=':x' AND b=:b OR c=:b" yields only ["b"].
QStringList placeholders(const QString& sql) {
    QStringList names;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            for (++i; i < n && sql[i] != c; ++i)
                if (sql[i] == QLatin1Char('\\') && c != QLatin1Char('`'))
                    ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unterminated block comment swallows the rest of the text. Otherwise i lands on
            // the closing '/', and the loop's ++i steps past it.
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n &&
            (sql[i + 1].isLetterOrNumber() || sql[i + 1] == QLatin1Char('_'))) {
            // Text of the form "::x" yields no placeholder: the first colon is not followed by a
            // letter, and the second is preceded by a colon.
            if (i > 0 && sql[i - 1] == QLatin1Char(':'))
                continue;
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!names.contains(name))
                names << name;
            i = j - 1;
        }
    }
    return names;
}

QString sql_error_log_line(const QString& error, const QString& statement) {
    // The statement as written carries placeholders, not values: nothing bound (a password,
    // a child's name) reaches the log.
    QString start = statement.simplified();
    if (start.size() > 160)
        start = start.left(160) + QStringLiteral("…");
    return QStringLiteral("数据库错误: ") + error +
           (start.isEmpty() ? QString() : QStringLiteral(" [") + start + QLatin1Char(']'));
}

Sql::Sql(QSqlDatabase db, SqlErrorHook on_error)
    : m_db(std::move(db))
    , m_on_error(std::move(on_error)) {}

bool Sql::fail(const QString& text, const QString& statement) {
    // An empty driver message is replaced, so m_error is never empty after a failure.
    m_error = text.isEmpty() ? QStringLiteral("未知的数据库错误") : text;
    if (m_on_error)
        m_on_error(m_error, statement);
    return false;
}

bool Sql::exec(QSqlQuery& q, const QString& sql, const Binds& binds) {
    m_error.clear();
    const QStringList used = placeholders(sql);
    for (const QString& name : used) {
        const bool bound =
            std::any_of(binds.begin(), binds.end(), [&](const auto& b) { return b.first == name; });
        if (!bound)
            return fail(QStringLiteral("unbound placeholder :") + name, sql);
    }
    for (const auto& b : binds)
        if (!used.contains(b.first))
            return fail(QStringLiteral("no placeholder for bound value :") + b.first, sql);

    bool ok = false;
    if (used.isEmpty()) {
        ok = q.exec(sql);
    } else {
        if (!q.prepare(sql))
            return fail(error_text(q.lastError()), sql);
        for (const auto& b : binds) {
            // A null QString is an empty text, not SQL NULL (which only QVariant() means): the
            // driver would otherwise write NULL into text columns that do not allow it.
            const bool null_text =
                b.second.metaType().id() == QMetaType::QString && b.second.toString().isNull();
            q.bindValue(QLatin1Char(':') + b.first, null_text ? QVariant(QStringLiteral("")) : b.second);
        }
        ok = q.exec();
    }
    if (!ok)
        return fail(error_text(q.lastError()), sql);
    return true;
}

QSqlQuery Sql::query(const QString& sql, const Binds& binds) {
    QSqlQuery q(m_db);
    (void)exec(q, sql, binds);
    return q;
}

bool Sql::run(const QString& sql, const Binds& binds) {
    QSqlQuery q(m_db);
    return exec(q, sql, binds);
}

QVariant Sql::value(const QString& sql, const Binds& binds) {
    QSqlQuery q(m_db);
    // A null QVariant is returned both for a failure and for no row. m_error, which exec clears
    // first, tells the two apart.
    if (!exec(q, sql, binds) || !q.next())
        return {};
    return q.value(0);
}

// Skips the placeholder check and does not clear m_error before it runs.
bool Sql::control(const QString& statement) {
    QSqlQuery q(m_db);
    if (q.exec(statement))
        return true;
    return fail(error_text(q.lastError()), statement);
}

// ---------------------------------------------------------------------------- Transaction

namespace {
// Open transactions per connection of this thread (a connection belongs to one thread).
thread_local QHash<QString, int> t_depth;
} // namespace

Transaction::Transaction(Sql& sql)
    : m_sql(sql)
    , m_connection(sql.db().connectionName()) {
    // operator[] starts a new connection name at 0. depth + 1 numbers the savepoint, so the first
    // nested level uses yb_sp2.
    int& depth = t_depth[m_connection];
    const bool outer = depth == 0;
    const bool started = outer ? m_sql.control(QStringLiteral("START TRANSACTION"))
                               : m_sql.control(QStringLiteral("SAVEPOINT yb_sp%1").arg(depth + 1));
    // On failure the object never opens: the depth stays unchanged, commit returns false and the
    // destructor does nothing.
    if (!started)
        return;
    m_depth = ++depth;
    m_state = State::open;
}

Transaction::~Transaction() {
    if (m_state == State::open)
        rollback();
}

bool Transaction::commit() {
    if (m_state != State::open)
        return false;
    // Only level 1 really commits. Deeper levels release their savepoint and leave the outcome to
    // the enclosing transaction.
    const bool ok = m_depth == 1 ? m_sql.control(QStringLiteral("COMMIT"))
                                 : m_sql.control(QStringLiteral("RELEASE SAVEPOINT yb_sp%1").arg(m_depth));
    if (!ok) {
        // A failed commit rolls back at its own level, which lowers the depth once, as an open
        // level must.
        rollback();
        return false;
    }
    m_state = State::done;
    --t_depth[m_connection];
    return true;
}

void Transaction::rollback() {
    if (m_state != State::open)
        return;
    // The failing statement's text stays the error: a roll-back that fails as well (a lost
    // connection) is only logged.
    const QString kept = m_sql.m_error;
    QSqlQuery q(m_sql.db());
    const QString statement = m_depth == 1 ? QStringLiteral("ROLLBACK")
                                           : QStringLiteral("ROLLBACK TO SAVEPOINT yb_sp%1").arg(m_depth);
    if (!q.exec(statement) && m_sql.m_on_error)
        m_sql.m_on_error(server_text(q.lastError()), statement);
    // Rolling back to a savepoint keeps it defined, so it is released too; a failure there is
    // ignored.
    if (m_depth > 1)
        (void)q.exec(QStringLiteral("RELEASE SAVEPOINT yb_sp%1").arg(m_depth));
    m_sql.m_error = kept;
    m_state = State::done;
    --t_depth[m_connection];
}

QString quote_identifier(const QString& name) {
    QString n = name;
    // Doubling each backtick keeps a name in one identifier: a`b becomes `a``b`.
    n.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

QString quote_literal(const QSqlDatabase& db, const QString& text) {
    QSqlField f(QStringLiteral("v"), QMetaType(QMetaType::QString));
    f.setValue(text);
    // Without a driver, backslashes and single quotes are escaped with a backslash.
    if (db.driver())
        return db.driver()->formatValue(f);
    QString t = text;
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace yb
