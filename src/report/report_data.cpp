/*
 * Loads the data a report draws from and turns it into text. load_report_data runs the template's
 * named queries and then its program sources inside one read-only transaction, and keeps each
 * result by name as field names and value rows. expand_template later fills the placeholders of
 * template text from those rows, the parameters and the page numbers. Field and parameter lookups
 * ignore case, and report_value_text turns a cell value into text.
 */
#include "report_data.h"
#include "clock.h"

#include "decimal_text.h"
#include "report_sources.h"
#include "sql.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace yb {

// The first field that matches without regard to case wins.
int ReportRows::index(const QString& field) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown field or a row out of range gives "", the same text as a null cell.
QString ReportRows::text(int row, const QString& field) const {
    const int i = index(field);
    if (i < 0 || row < 0 || row >= rows.size())
        return {};
    return report_value_text(rows[row][i]);
}

// The first key that matches without regard to case wins; later pairs with the same key are never
// read, and a missing key gives "".
QString ReportData::param(const QString& key) const {
    for (const auto& p : params)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

QString report_value_text(const QVariant& v) {
    if (v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return date_text(v.toDate());
    case QMetaType::QDateTime:
        return date_time_text(v.toDateTime());
    default:
        return v.toString();
    }
}

bool load_report_data(QSqlDatabase db, const ReportTemplate& t, const ReportParams& params, ReportData* out,
                      QString* error) {
    // The parameters are stored and earlier queries cleared before anything can fail, so on
    // failure `out` holds whatever was loaded up to that point.
    out->params = params;
    out->queries.clear();
    Sql sql(db);
    // The template's statements run read-only: a template can never change the school's data.
    if (!sql.run(QStringLiteral("START TRANSACTION READ ONLY"))) {
        *error = QStringLiteral("报表数据无法读取: ") + sql.error();
        return false;
    }
    bool ok = true;
    for (const auto& [name, statement] : t.queries) {
        // Only the first six characters, lower-cased, are checked. "  WITH t AS (…)" gives "with
        // t" and passes; an UPDATE or DELETE statement is refused before anything runs.
        const QString head = statement.trimmed().left(6).toLower();
        if (head != QLatin1String("select") && !head.startsWith(QLatin1String("with")) &&
            !head.startsWith(QLatin1Char('('))) {
            *error = QStringLiteral("报表查询 %1 不是 SELECT 语句").arg(name);
            ok = false;
            break;
        }
        Binds binds;
        // Each placeholder must equal a parameter key exactly, with case counted here, unlike
        // ReportData::param. One missing key fails the whole load.
        for (const QString& p : placeholders(statement)) {
            bool found = false;
            for (const auto& kv : params)
                if (kv.first == p) {
                    binds.push_back({p, kv.second});
                    found = true;
                }
            if (!found) {
                *error = QStringLiteral("报表参数缺少: %1").arg(p);
                ok = false;
                break;
            }
        }
        // The inner break only leaves the placeholder loop, so this check leaves the query loop as
        // well.
        if (!ok)
            break;
        QSqlQuery q = sql.query(statement, binds);
        if (!sql.ok()) {
            *error = QStringLiteral("报表查询 %1 出错: %2").arg(name, sql.error());
            ok = false;
            break;
        }
        ReportRows rows;
        // Field names come from the record, so a query that returns no rows still keeps its
        // columns.
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            rows.fields << rec.fieldName(i);
        while (q.next()) {
            QVariantList r;
            r.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                r << q.value(i);
            rows.rows << r;
        }
        // A query inserted under an existing name replaces the earlier rows.
        out->queries.insert(name, rows);
    }
    // The program's own sources read inside the same read-only transaction.
    for (int i = 0; ok && i < t.sources.size(); ++i) {
        const std::optional<ReportSource> source = find_report_source(t.sources[i]);
        if (!source) {
            *error = QStringLiteral("报表数据源 %1 不存在").arg(t.sources[i]);
            ok = false;
            break;
        }
        QHash<QString, ReportRows> rows;
        // The source fills its own hash and sets *error itself when it fails.
        if (!(*source)(sql, params, &rows, error)) {
            ok = false;
            break;
        }
        // Source tables are inserted after the template's queries, so a source table with a
        // query's name replaces that query's rows.
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            out->queries.insert(it.key(), it.value());
    }
    // Ends the read-only transaction; nothing was written that a failure could keep.
    (void)sql.run(QStringLiteral("ROLLBACK"));
    return ok;
}

// Makes one pass over the matches, copying the text between them unchanged. A brace text that does
// not match the pattern stays in the output as written.
QString expand_template(const QString& tmpl, const ReportData& d, const ReportRows* rows, int row, int page,
                        int pages) {
    // A key is letters, digits, "_", "." or CJK ideographs, with an optional ":" and either a
    // digit count or "s".
    static const QRegularExpression token(
        QStringLiteral("\\{([A-Za-z0-9_\\.\\x{4e00}-\\x{9fff}]+)(?::(\\d+|s))?\\}"));
    QString out;
    qsizetype last = 0;
    auto it = token.globalMatch(tmpl);
    while (it.hasNext()) {
        const auto m = it.next();
        out += tmpl.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString key = m.captured(1);
        QString value;
        // Keys resolve in this order: page, pages, a dotted scope, a field of the current row, and
        // finally a parameter.
        if (key == QLatin1String("page")) {
            value = QString::number(page);
        } else if (key == QLatin1String("pages")) {
            value = QString::number(pages);
        } else if (key.contains(QLatin1Char('.'))) {
            const QString scope = key.section(QLatin1Char('.'), 0, 0);
            // The field is everything after the first dot, so "q.a.b" asks query "q" for field
            // "a.b". An unknown scope gives "".
            const QString field = key.section(QLatin1Char('.'), 1);
            if (scope == QLatin1String("param"))
                value = d.param(field);
            else if (d.queries.contains(scope))
                value = d.queries[scope].text(0, field);
        } else if (rows && row >= 0 && rows->index(key) >= 0) {
            value = rows->text(row, key);
        } else {
            value = d.param(key);
        }
        if (m.captured(2) == QLatin1String("s")) {
            // With ":s", a value that is not a decimal number is left as it is.
            if (const auto d = DecimalText::parse(value))
                value = d->shortest();
        } else if (!m.captured(2).isEmpty()) {
            value = round_text(value, m.captured(2).toInt());
        }
        out += value;
    }
    out += tmpl.mid(last);
    return out;
}

} // namespace yb
