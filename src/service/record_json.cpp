/*
 * Turns SQL results into JSON text. json_string quotes and escapes any text, and field_text
 * renders one column value as text by its runtime type. records_to_json walks a query's rows into
 * an array of objects whose values are all strings, and page_to_json adds a limit clause to a
 * statement before doing the same. record_object_json builds one object from a single record,
 * leaving numeric columns unquoted and writing null or empty values as null. Column names and
 * types are read once from the query's record, not once per row.
 */
#include "record_json.h"
#include "decimal_text.h"

#include "clock.h"
#include "school_config.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlField>
#include <QSqlRecord>
#include <QTime>

namespace yb {

QString json_string(const QString& text) {
    QString out;
    // Two extra characters for the quotes; escapes can still make the string grow past this.
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString field_text(const QVariant& value, QMetaType field_type) {
    // A NULL comes back as an empty string, so records_to_json writes it as "" and not as JSON
    // null.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return date_text(value.toDate());
    case QMetaType::QTime:
        return time_text(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime t = value.toDateTime();
        // A value without a time of day shows its date only.
        return t.time() == QTime(0, 0) ? date_text(t.date()) : date_time_text(t);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Picks the fewest digits that read back to the same double, with no exponent. For
        // example, 2.5 becomes "2.5", and the text then goes through shortest_decimal.
        return shortest_decimal(QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest));
    case QMetaType::Bool:
        // Booleans are written as the digits 1 and 0, not as words.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Character types are written as their numeric value.
        return QString::number(value.toInt());
    case QMetaType::QByteArray:
        // Byte columns are decoded as UTF-8.
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::QString: {
        // Exact decimals come back as text; they are written without trailing zeros.
        const int t = field_type.id();
        // The check uses the column type the driver reported, not the runtime type of the value,
        // which here is a string.
        if (t == QMetaType::Double || t == QMetaType::Float)
            return shortest_decimal(value.toString());
        return value.toString();
    }
    default:
        return value.toString();
    }
}

QString records_to_json(QSqlQuery& query) {
    // first() both checks for rows and places the query on row one; the do-while below depends on
    // that position.
    if (!query.isActive() || !query.isSelect() || !query.first())
        return QStringLiteral("[]");
    const QSqlRecord columns = query.record();
    QStringList names;
    QList<QMetaType> types;
    for (int i = 0; i < columns.count(); ++i) {
        // Each key is quoted once and given its colon here, so the row loop only appends.
        names << json_string(columns.fieldName(i)) + QLatin1Char(':');
        types << columns.field(i).metaType();
    }
    QString out = QStringLiteral("[");
    bool first_row = true;
    // A do-while is used because first() already stands on row one; a plain while(next()) would
    // skip that row.
    do {
        if (!first_row)
            out += QLatin1Char(',');
        first_row = false;
        out += QLatin1Char('{');
        for (int i = 0; i < names.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            out += names[i];
            out += json_string(field_text(query.value(i), types[i]));
        }
        out += QLatin1Char('}');
    } while (query.next());
    out += QLatin1Char(']');
    return out;
}

QString page_to_json(Sql& sql, const QString& query, int count, int page, const Binds& binds) {
    // The offset is count × page, so pages count from zero: count 20 and page 3 give " limit 60
    // ,20". qint64 keeps the product from overflowing int.
    const QString statement = query + QStringLiteral(" limit ") + QString::number(qint64(count) * page) +
                              QStringLiteral(" ,") + QString::number(count);
    QSqlQuery q = sql.query(statement, binds);
    // Errors are read from sql after the call; on failure the rows are not read.
    if (!sql.ok())
        return QStringLiteral("[]");
    return records_to_json(q);
}

namespace {

// The check uses the type the driver reports for the column, not the value it holds.
bool numeric_column(const QSqlField& f) {
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

QString record_object_json(const QSqlRecord& r) {
    QStringList members;
    for (int i = 0; i < r.count(); ++i) {
        const QVariant v = r.value(i);
        const QString text = v.toString();
        QString value;
        // An empty string counts as null too, even in a text column. A column holding '' is
        // therefore written as null.
        if (v.isNull() || text.isEmpty())
            value = QStringLiteral("null");
        else if (numeric_column(r.field(i)))
            value = shortest_decimal(text);
        else
            value = json_string(field_text(v, r.field(i).metaType()));
        members << json_string(r.fieldName(i)) + QLatin1Char(':') + value;
    }
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace yb
