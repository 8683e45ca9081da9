/*
 * Registers menu commands that work on one cookbook by sid, plus a weeks listing. menu_dris checks
 * the cookbook exists and fetches its DRIS value; week then prints the week analysis rows or, when
 * evaluating, the evaluation text and failure count; menu summary writes the summary and prints
 * the stored food_cookbook_dris row as JSON. weeks lists the selectable Mondays for new menus and
 * dining records relative to the clock's date or a given one.
 */
#include "clock.h"
#include "ctl.h"
#include "dm.h"
#include "menu_evaluation.h"
#include "record_json.h"
#include "week_choice.h"

#include <QSqlField>
#include <QSqlRecord>

namespace yb {

namespace {

// On success stores the cookbook's DRIS text for the analysis; on failure it has already printed
// the message through c and returns false.
bool menu_dris(Ctl& c, TDM1& dm, int sid, QString* dris) {
    Sql sql = dm.sql();
    const QVariant v = sql.value(QStringLiteral("select DRIS from food_cookbook_main where sid=:A"),
                                 {{QStringLiteral("A"), sid}});
    // A query error is reported the same way as a missing sid, with the not-found message.
    if (!sql.ok() || v.isNull()) {
        c.fail(QStringLiteral("没有编号为 %1 的食谱").arg(sid));
        return false;
    }
    *dris = v.toString();
    return true;
}

int week(Ctl& c, const QStringList& a, bool evaluate) {
    bool ok = false;
    const int sid = a.value(0).toInt(&ok);
    if (a.size() != 1 || !ok)
        return c.usage(evaluate ? QStringLiteral("menu evaluate SID") : QStringLiteral("menu week SID"));
    TDM1* dm = c.session();
    QString dris;
    // The short-circuit keeps menu_dris from running without a session; both failures return 1,
    // menu_dris having already printed why.
    if (!dm || !menu_dris(c, *dm, sid, &dris))
        return 1;
    Sql sql = dm->sql();
    const QList<MenuWeekRow> rows = week_analysis(sql, sid, dris);
    if (!sql.ok())
        return c.fail(sql.error());
    if (!evaluate) {
        for (const MenuWeekRow& r : rows) {
            QStringList cells{r.label};
            for (const QString& v : r.values)
                cells << v;
            c.out() << cells.join(QLatin1Char('\t')) << Qt::endl;
        }
        return 0;
    }
    const MenuEvaluation e = evaluate_menu(sql, sid, rows, dm->school_config);
    for (const EvaluationLine& line : e.lines)
        c.out() << line.text << Qt::endl;
    // The exit code is 0 even when the evaluation counts failures; the count is only printed.
    c.out() << "result: " << e.failures << Qt::endl;
    return 0;
}

} // namespace

QList<CtlCommand> menu_commands() {
    return {
        {QStringLiteral("menu week"), QStringLiteral("menu week SID"),
         [](Ctl& c, const QStringList& a) { return week(c, a, false); },
         QStringLiteral("输出食谱一周的分析, 每行一项")},
        {QStringLiteral("menu evaluate"), QStringLiteral("menu evaluate SID"),
         [](Ctl& c, const QStringList& a) { return week(c, a, true); },
         QStringLiteral("输出食谱的评价文字和结果")},
        {QStringLiteral("menu summary"), QStringLiteral("menu summary SID"),
         [](Ctl& c, const QStringList& a) {
             bool ok = false;
             const int sid = a.value(0).toInt(&ok);
             if (a.size() != 1 || !ok)
                 return c.usage(QStringLiteral("menu summary SID"));
             TDM1* dm = c.session();
             QString dris;
             if (!dm || !menu_dris(c, *dm, sid, &dris))
                 return 1;
             Sql sql = dm->sql();
             if (!write_menu_summary(sql, sid))
                 return c.fail(sql.error());
             QSqlQuery q = sql.query(QStringLiteral("select * from food_cookbook_dris where sid=:A"),
                                     {{QStringLiteral("A"), sid}});
             // Once the summary is written, a failed or empty read prints null rather than
             // failing.
             c.out() << (sql.ok() && q.next() ? record_object_json(q.record()) : QStringLiteral("null"))
                     << Qt::endl;
             return 0;
         },
         QStringLiteral("计算并保存食谱的营养素汇总, 以 JSON 输出")},
        {QStringLiteral("weeks"), QStringLiteral("weeks [--today yyyy-MM-dd]"),
         [](Ctl& c, const QStringList& a) {
             QDate today = clock().today();
             // Only the exact form --today DATE overrides the date; an unparsable date falls
             // through to the validity check and a usage message.
             if (a.size() == 2 && a[0] == QLatin1String("--today"))
                 today = parse_date(a[1]);
             else if (!a.isEmpty())
                 return c.usage(QStringLiteral("weeks [--today yyyy-MM-dd]"));
             if (!today.isValid())
                 return c.usage(QStringLiteral("weeks [--today yyyy-MM-dd]"));
             // Menu weeks are printed before dining weeks; choices whose Monday is invalid are
             // skipped.
             for (const auto& list : {menu_week_choices(today), dining_week_choices(today)})
                 for (const WeekChoice& w : list)
                     if (w.monday.isValid())
                         c.out() << w.caption << '\t' << date_text(w.monday) << Qt::endl;
             return 0;
         },
         QStringLiteral("列出新建食谱和膳食记录可选的周")},
    };
}

YB_CTL_COMMANDS(menu_commands);

} // namespace yb
