/*
 * Provides two subcommands on the school's own data. The first computes the school's reference
 * standard for a date and prints the stored row as JSON. The second edits the school's basic data
 * from KEY=VALUE pairs, saves them through save_basic_data with the service client, and prints the
 * settings row read back. Both open the session through Ctl only after their arguments are
 * checked, and give exit 2 for bad arguments and 1 for failures.
 */
#include "clock.h"
#include "ctl.h"
#include "dm.h"
#include "record_json.h"
#include "school_config.h"
#include "school_settings.h"
#include "school_standard.h"
#include "service_client.h"

#include <QDate>
#include <QHash>
#include <QSqlField>
#include <QSqlRecord>

namespace yb {

namespace {

int compute(Ctl& c, const QStringList& a) {
    const QString usage = QStringLiteral("standard compute DATE");
    if (a.size() != 1)
        return c.usage(usage);
    // A date that does not parse counts as bad usage (exit 2), not as a failure.
    const QDate day = parse_date(a[0]);
    if (!day.isValid())
        return c.usage(usage);
    // The same date text is used both for computing and for looking up the result, so the lookup
    // matches what was just computed.
    const QString date = date_text(day);
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    // The row is read back after computing, so a compute that succeeds but stores no row for the
    // date still ends with the "no standard" failure.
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

// school set KEY=VALUE…: the basic data as "基本情况" saves them.
int set_basic_data(Ctl& c, const QStringList& a) {
    const QString usage =
        QStringLiteral("school set KEY=VALUE ... (KEY: school_name city area street school_addr "
                       "man man_tel man_mob doctor doctor_mob school_kind)");
    if (a.isEmpty())
        return c.usage(usage);
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    // Starts from the stored basic data, so keys that are not given keep their saved values.
    SchoolBasicData d = load_school_settings(sql).basic;
    // Maps each accepted key to the member of d it overwrites; a key not in this table is bad
    // usage.
    const QHash<QString, QString*> fields{{QStringLiteral("school_name"), &d.school_name},
                                          {QStringLiteral("city"), &d.city},
                                          {QStringLiteral("area"), &d.area},
                                          {QStringLiteral("street"), &d.street},
                                          {QStringLiteral("school_addr"), &d.school_addr},
                                          {QStringLiteral("man"), &d.man},
                                          {QStringLiteral("man_tel"), &d.man_tel},
                                          {QStringLiteral("man_mob"), &d.man_mob},
                                          {QStringLiteral("doctor"), &d.doctor},
                                          {QStringLiteral("doctor_mob"), &d.doctor_mob},
                                          {QStringLiteral("school_kind"), &d.school_kind}};
    const std::shared_ptr<ServiceClient> client = make_service_client(*dm);
    // Pairs only change d; nothing is saved until every pair has passed, so one bad pair leaves
    // the database unchanged.
    for (const QString& pair : a) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // A pair without "=" (eq is -1) or with an empty key such as "=x" (eq is 0) gets no field
        // and so is bad usage.
        QString* field = eq > 0 ? fields.value(pair.left(eq)) : nullptr;
        if (!field)
            return c.usage(usage);
        // With a configured service platform, school_name and doctor are refused with exit 1,
        // before anything is saved.
        if (client->configured() &&
            (pair.left(eq) == QLatin1String("school_name") || pair.left(eq) == QLatin1String("doctor")))
            return c.fail(QStringLiteral("已设置服务平台: 学校名称和保健医生由服务平台设定"));
        *field = pair.mid(eq + 1);
    }
    // The refusal check is told whether the platform is unconfigured; a non-empty message aborts
    // with exit 1 and nothing is saved.
    const QString refused = basic_data_refusal(d, !client->configured());
    if (!refused.isEmpty())
        return c.fail(refused);
    const SaveResult r = save_basic_data(*dm, *client, d);
    if (!r.ok)
        return c.fail(r.message);
    // Prints the first row of school_config after the save; a failed query or an empty table is
    // reported as a database error.
    QSqlQuery q = sql.query(QStringLiteral("select * from school_config"));
    if (!sql.ok() || !q.next())
        return c.fail(QStringLiteral("数据库错误: ") + sql.error());
    c.out() << record_object_json(q.record()) << Qt::endl;
    return 0;
}

} // namespace

QList<CtlCommand> school_commands() {
    return {{QStringLiteral("standard compute"), QStringLiteral("standard compute DATE"), &compute,
             QStringLiteral("按某日的各年龄人数计算本园的膳食参考摄入量")},
            {QStringLiteral("school set"), QStringLiteral("school set KEY=VALUE ..."), &set_basic_data,
             QStringLiteral("保存学校的基本情况 (与\"基本情况\"相同)")}};
}

YB_CTL_COMMANDS(school_commands);

} // namespace yb
