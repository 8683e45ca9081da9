#include "sql.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

#include <algorithm>

namespace yb {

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
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n &&
            (sql[i + 1].isLetterOrNumber() || sql[i + 1] == QLatin1Char('_'))) {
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

Sql::Sql(QSqlDatabase db, QString* last_error)
    : m_db(std::move(db))
    , m_last_error(last_error) {}

bool Sql::fail(const QString& text) {
    m_error = text.isEmpty() ? QStringLiteral("未知的数据库错误") : text;
    if (m_last_error)
        *m_last_error = m_error;
    return false;
}

bool Sql::exec(QSqlQuery& q, const QString& sql, const Binds& binds) {
    m_error.clear();
    const QStringList used = placeholders(sql);
    for (const QString& name : used) {
        const bool bound =
            std::any_of(binds.begin(), binds.end(), [&](const auto& b) { return b.first == name; });
        if (!bound)
            return fail(QStringLiteral("unbound placeholder :") + name);
    }
    for (const auto& b : binds)
        if (!used.contains(b.first))
            return fail(QStringLiteral("no placeholder for bound value :") + b.first);

    bool ok = false;
    if (used.isEmpty()) {
        ok = q.exec(sql);
    } else {
        if (!q.prepare(sql))
            return fail(q.lastError().text());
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
        return fail(q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                           : q.lastError().databaseText());
    return true;
}

QSqlQuery Sql::query(const QString& sql, const Binds& binds) {
    QSqlQuery q(m_db);
    exec(q, sql, binds);
    return q;
}

bool Sql::run(const QString& sql, const Binds& binds) {
    QSqlQuery q(m_db);
    return exec(q, sql, binds);
}

QVariant Sql::value(const QString& sql, const Binds& binds) {
    QSqlQuery q(m_db);
    if (!exec(q, sql, binds) || !q.next())
        return {};
    return q.value(0);
}

bool Sql::begin() {
    m_error.clear();
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("COMMIT")) || !q.exec(QStringLiteral("START TRANSACTION")))
        return fail(q.lastError().databaseText());
    return true;
}

bool Sql::commit() {
    m_error.clear();
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("COMMIT")))
        return fail(q.lastError().databaseText());
    return true;
}

bool Sql::rollback() {
    QSqlQuery q(m_db);
    const bool ok = q.exec(QStringLiteral("ROLLBACK"));
    if (!ok && m_error.isEmpty())
        return fail(q.lastError().databaseText());
    return ok;
}

QString quote_identifier(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

QString quote_literal(const QSqlDatabase& db, const QString& text) {
    QSqlField f(QStringLiteral("v"), QMetaType(QMetaType::QString));
    f.setValue(text);
    if (db.driver())
        return db.driver()->formatValue(f);
    QString t = text;
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace yb
