/*
 * Adds two commands over the weekly group dining records. `group build` opens or creates a week's
 * record and prints it with the Monday's weighing rows. `analysis group` prints a record's
 * nutrition analysis and can export its food-cost table. Each command validates its arguments
 * before opening the session and answers with usage on any mismatch. A null session returns 1 with
 * no message from this file. The analysis report sources are registered by a file-scope
 * initialiser.
 */
#include "analysis_report_source.h"
#include "clock.h"
#include "ctl.h"
#include "dining_output.h"
#include "dm.h"
#include "group_analysis.h"
#include "group_record.h"
#include "headcount.h"

namespace yb {

namespace {

// The command line prints reports too ("report pdf"): the analyses' data source is there for them.
const bool k_sources_registered = (register_analysis_report_sources(), true);

// group build yyyy-MM-dd 称重法|记账法 [--menu SID]
int build(Ctl& c, QStringList a) {
    const QString usage = QStringLiteral("group build yyyy-MM-dd 称重法|记账法 [--menu SID]");
    QString menu_text;
    // After --menu and its value are taken out, exactly the date and the method must remain.
    if (!take_option(a, QStringLiteral("--menu"), &menu_text) || a.size() != 2)
        return c.usage(usage);
    const QDate monday = parse_date(a[0]);
    const QString method = a[1];
    bool menu_ok = true;
    // Without --menu the value is 0, which skips the menu step. A non-numeric value fails the
    // check below, and zero or negative numbers are accepted but also skip the menu.
    const int menu = menu_text.isEmpty() ? 0 : menu_text.toInt(&menu_ok);
    if (!monday.isValid() || !menu_ok ||
        (method != QString::fromUtf8(k_weighing) && method != QString::fromUtf8(k_bookkeeping)))
        return c.usage(usage);
    // Qt numbers Monday as day 1.
    if (monday.dayOfWeek() != 1)
        return c.fail(QStringLiteral("%1 不是星期一").arg(a[0]));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    // A new week is started as "新建" starts it: only with a headcount dated before its Monday.
    if (!group_record_exists(sql, monday) && !has_headcount_before(sql, monday))
        return c.fail(sql.ok()
                          ? QStringLiteral("请先点击[ 基础信息]->[学校人数] 输入 满足分析的在校人数 记录 .")
                          : sql.error());
    const GroupRecordOpening o = open_group_record(*dm, monday, method);
    if (!o.record)
        return c.fail(o.message);
    // Menu foods are generated only for weighing-method records. The steps run in order: generate
    // foods, refresh the persons, then print.
    if (menu > 0) {
        if (!o.record->weighing())
            return c.fail(QStringLiteral("记账法的记录没有食谱"));
        const WriteResult w = generate_day_foods(sql, menu, o.record->desid, monday);
        if (!w.ok)
            return c.fail(w.message);
    }
    if (!update_group_persons(sql, monday))
        return c.fail(sql.error());
    // Prints the record's analysis rows, then the used-and-left rows whose sdate is the Monday.
    return print_dining_record(
        c, sql,
        {QStringLiteral("select * from food_all_ana where desid=:A"),
         {{QStringLiteral("A"), o.record->desid}}},
        {QStringLiteral("select sat, cat, od, fbh, avg, am, tta, lefts from"
                        " food_day_used_and_left where sdate=:A order by sat, od, fbh"),
         {{QStringLiteral("A"), monday}}});
}

// analysis group DESID [--cost FILE]
int group_analysis(Ctl& c, QStringList a) {
    const QString usage = QStringLiteral("analysis group DESID [--cost FILE]");
    QString file;
    if (!take_option(a, QStringLiteral("--cost"), &file) || a.size() != 1)
        return c.usage(usage);
    bool number = false;
    const int desid = a[0].toInt(&number);
    if (!number)
        return c.usage(usage);
    std::optional<GridFileType> type;
    // The file type is checked before the session opens, so an unsupported extension fails without
    // touching the database. An empty --cost skips the export.
    if (!file.isEmpty() && !(type = grid_file_type(file)))
        return c.fail(QStringLiteral("不支持的文件类型: ") + file);
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    const std::optional<GroupAnalysis> an = run_group_analysis(sql, desid);
    // No analysis is reported as a database error when sql has one, and as an unknown DESID
    // otherwise.
    if (!an)
        return c.fail(sql.ok() ? QStringLiteral("没有编号为 %1 的就餐分析记录").arg(desid) : sql.error());
    if (!an->ok())
        return c.fail(an->message);
    for (const QString& line :
         analysis_lines(an->intake, *an->standard, an->judgement, an->cost ? &*an->cost : nullptr))
        c.out() << line << Qt::endl;
    if (type) {
        // If an export was asked for but the analysis has no cost estimate, the command fails
        // after the report lines are already printed.
        if (!an->cost)
            return c.fail(QStringLiteral("记账法的记录没有食材成本估算"));
        QString error;
        if (!write_grid_file(cost_table(*an->cost), file, *type, &error))
            return c.fail(error);
    }
    return 0;
}

} // namespace

QList<CtlCommand> analysis_commands() {
    (void)k_sources_registered;
    return {
        {QStringLiteral("group build"), QStringLiteral("group build yyyy-MM-dd 称重法|记账法 [--menu SID]"),
         [](Ctl& c, const QStringList& a) { return build(c, a); },
         QStringLiteral("打开或新建一周的集体就餐记录，打印记录和称重明细")},
        {QStringLiteral("analysis group"), QStringLiteral("analysis group DESID [--cost FILE]"),
         [](Ctl& c, const QStringList& a) { return group_analysis(c, a); },
         QStringLiteral("一周集体营养分析的结果（可导出食材成本估算）")},
    };
}

YB_CTL_COMMANDS(analysis_commands);

} // namespace yb
