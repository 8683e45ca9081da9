#include "ctl.h"
#include "data_check.h"
#include "dm.h"
#include "growth_reference_data.h"
#include "reference_data.h"

#include <QSqlQuery>

namespace yb {

namespace {

// Loads the shipped reference data into the home's database and prints each table's rows.
int data_load(Ctl& c) {
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    QString error;
    if (!load_reference_data(dm->conn(), &error))
        return c.fail(QStringLiteral("基础数据装载失败: ") + error);
    QSqlQuery q(dm->conn());
    for (const ReferenceTable& t : reference_tables() + growth_reference_tables()) {
        q.exec(QStringLiteral("select count(*) from `%1`").arg(t.name));
        c.out() << t.name << ": " << t.rows << " shipped, " << (q.next() ? q.value(0).toLongLong() : 0)
                << " in the database" << Qt::endl;
    }
    c.out() << "reference data loaded" << Qt::endl;
    return 0;
}

// The checks of the shipped data: one line per finding, then their number. Findings are what
// the data are, not a failure of the command.
int data_check(Ctl& c) {
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    QStringList findings;
    QString error;
    if (!check_reference_data(dm->conn(), &findings, &error))
        return c.fail(QStringLiteral("数据检查失败: ") + error);
    for (const QString& f : findings)
        c.out() << f << Qt::endl;
    c.out() << "findings: " << findings.size() << Qt::endl;
    return 0;
}

} // namespace

QList<CtlCommand> data_commands() {
    return {
        {QStringLiteral("data load"), QStringLiteral("data load"),
         [](Ctl& c, const QStringList& a) {
             return a.isEmpty() ? data_load(c) : c.usage(QStringLiteral("data load"));
         },
         QStringLiteral("把随程序提供的参考数据更新到数据库中, 学校自己的数据不变")},
        {QStringLiteral("data check"), QStringLiteral("data check"),
         [](Ctl& c, const QStringList& a) {
             return a.isEmpty() ? data_check(c) : c.usage(QStringLiteral("data check"));
         },
         QStringLiteral("检查随程序提供的参考数据, 每个问题一行")},
    };
}

YB_CTL_COMMANDS(data_commands);

} // namespace yb
