/*
 * Registers three session-level subcommands. Next-number prints the next record number of a named
 * counter from the database. Scramble and unscramble transform a text with a key built by
 * scramble_key from the home's settings and an optional KEY argument. Only next-number opens a
 * database session.
 */
#include "ctl.h"
#include "dm.h"
#include "users.h"

namespace yb {

QList<CtlCommand> session_commands() {
    return {
        {QStringLiteral("next-number"), QStringLiteral("next-number NAME"),
         [](Ctl& c, const QStringList& a) {
             if (a.size() != 1)
                 return c.usage(QStringLiteral("next-number NAME"));
             TDM1* dm = c.session();
             if (!dm)
                 return 1;
             const qint64 n = dm->next_number(a[0]);
             // A negative number signals a database error, reported with the session's last_error
             // and exit 1.
             if (n < 0)
                 return c.fail(QStringLiteral("数据库错误: ") + dm->last_error);
             c.out() << n << Qt::endl;
             return 0;
         },
         QStringLiteral("取计数器的下一个记录编号")},
        {QStringLiteral("scramble"), QStringLiteral("scramble TEXT [KEY]"),
         [](Ctl& c, const QStringList& a) {
             if (a.isEmpty() || a.size() > 2)
                 return c.usage(QStringLiteral("scramble TEXT [KEY]"));
             // When KEY is omitted, a.value(1) is an empty string, and scramble_key receives that
             // together with the home's Settings.
             c.out() << scramble(a[0], scramble_key(Settings(c.home()), a.value(1))) << Qt::endl;
             return 0;
         },
         QStringLiteral("加密记住的密码")},
        {QStringLiteral("unscramble"), QStringLiteral("unscramble TEXT [KEY]"),
         [](Ctl& c, const QStringList& a) {
             if (a.isEmpty() || a.size() > 2)
                 return c.usage(QStringLiteral("unscramble TEXT [KEY]"));
             c.out() << unscramble(a[0], scramble_key(Settings(c.home()), a.value(1))) << Qt::endl;
             return 0;
         },
         QStringLiteral("解密记住的密码")},
    };
}

YB_CTL_COMMANDS(session_commands);

} // namespace yb
