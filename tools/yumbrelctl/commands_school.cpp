#include "ctl.h"
#include "dm.h"
#include "school_config.h"
#include "school_standard.h"

#include <QDate>
#include <QSqlField>
#include <QSqlRecord>

namespace yb {

namespace {

QString json_string(const QString& text) {
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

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

// A row as one JSON object: the columns as keys in the table's order (QJsonObject would sort
// them), numbers as JSON numbers, NULL and empty values as null.
QString row_json(const QSqlRecord& r) {
    QStringList members;
    for (int i = 0; i < r.count(); ++i) {
        const QVariant v = r.value(i);
        const QString text = v.toString();
        QString value;
        if (v.isNull() || text.isEmpty())
            value = QStringLiteral("null");
        else if (numeric_column(r.field(i)))
            value = shortest_decimal(text);
        else
            value = json_string(text);
        members << json_string(r.fieldName(i)) + QLatin1Char(':') + value;
    }
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

int compute(Ctl& c, const QStringList& a) {
    const QString usage = QStringLiteral("standard compute DATE");
    if (a.size() != 1)
        return c.usage(usage);
    const QDate day = QDate::fromString(a[0], QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return c.usage(usage);
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    if (!compute_school_standard(sql, date, dm->default_dris))
        return c.fail(QStringLiteral("数据库错误: ") + sql.error());
    QSqlQuery q =
        sql.query(QStringLiteral("select * from dris_v2 where called=:A"), {{QStringLiteral("A"), date}});
    if (!sql.ok())
        return c.fail(QStringLiteral("数据库错误: ") + sql.error());
    if (!q.next())
        return c.fail(QStringLiteral("没有 %1 的基准").arg(date));
    c.out() << row_json(q.record()) << Qt::endl;
    return 0;
}

} // namespace

QList<CtlCommand> school_commands() {
    return {{QStringLiteral("standard compute"), QStringLiteral("standard compute DATE"), &compute}};
}

YB_CTL_COMMANDS(school_commands);

} // namespace yb
