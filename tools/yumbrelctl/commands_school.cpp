#include "clock.h"
#include "ctl.h"
#include "dm.h"
#include "record_json.h"
#include "school_config.h"
#include "school_standard.h"

#include <QDate>
#include <QSqlField>
#include <QSqlRecord>

namespace yb {

namespace {

int compute(Ctl& c, const QStringList& a) {
    const QString usage = QStringLiteral("standard compute DATE");
    if (a.size() != 1)
        return c.usage(usage);
    const QDate day = parse_date(a[0]);
    if (!day.isValid())
        return c.usage(usage);
    const QString date = date_text(day);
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
    c.out() << record_object_json(q.record()) << Qt::endl;
    return 0;
}

} // namespace

QList<CtlCommand> school_commands() {
    return {{QStringLiteral("standard compute"), QStringLiteral("standard compute DATE"), &compute}};
}

YB_CTL_COMMANDS(school_commands);

} // namespace yb
