/*
 * Registers two commands that talk to the network service. notices fetch runs the notice steps
 * against the service and the local database, logging through the session, then prints the doctor
 * state and the number of new notices. remote select reads one page of a remote table through a
 * tbl_query view, help_http for help_article and any_table_query for any other name, and prints
 * the page statement, the page label and the rows tab-separated.
 */
#include "ctl.h"
#include "dm.h"
#include "notice_job.h"
#include "service_client.h"
#include "tbl_query.h"

#include <QRegularExpression>

namespace yb {

namespace {

const char* const k_select_usage = "remote select TABLE [--filter COL=VALUE] [--page N] [--size N]";

int notices_fetch(Ctl& c, const QStringList& args) {
    if (!args.isEmpty())
        return c.usage(QStringLiteral("notices fetch"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    const std::shared_ptr<ServiceClient> client = make_service_client(*dm);
    Sql sql = dm->sql();
    const NoticeRun run =
        run_notice_steps(*client, sql, {}, [dm](const QString& line) { dm->write_log(line); });
    if (!run.ok())
        return c.fail(QStringLiteral("notices fetch: ") + run.error);
    c.out() << "doctor: " << (run.doctor_state.isEmpty() ? QStringLiteral("none") : run.doctor_state)
            << Qt::endl;
    c.out() << "notices: " << run.new_notices << Qt::endl;
    return 0;
}

int remote_select(Ctl& c, const QStringList& args) {
    // Table and filter names must be identifiers, so only letters, digits and underscores, not
    // starting with a digit, are passed on, for example food_nutr.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (args.isEmpty() || !identifier.match(args[0]).hasMatch())
        return c.usage(QLatin1String(k_select_usage));
    QString filter_field;
    QString filter_value;
    int page = 1;
    // 0 means the view keeps its own page size.
    int size = 0;
    for (qsizetype i = 1; i < args.size(); ++i) {
        // ok first means a value follows; each branch then narrows it, and the value word is
        // skipped by the ++i at the end of the loop.
        bool ok = i + 1 < args.size();
        const QString value = ok ? args[i + 1] : QString();
        if (args[i] == QLatin1String("--filter") && ok) {
            // For "BH=12" the field is BH and the value 12; no '=' (eq is -1) or a leading '=' (eq
            // is 0) fails the check below.
            const qsizetype eq = value.indexOf(QLatin1Char('='));
            filter_field = value.left(eq);
            filter_value = value.mid(eq + 1);
            ok = eq > 0 && identifier.match(filter_field).hasMatch();
        } else if (args[i] == QLatin1String("--page") && ok) {
            page = value.toInt(&ok);
            ok = ok && page >= 1;
        } else if (args[i] == QLatin1String("--size") && ok) {
            size = value.toInt(&ok);
            ok = ok && size >= 1;
        } else {
            ok = false;
        }
        if (!ok)
            return c.usage(QLatin1String(k_select_usage));
        ++i;
    }

    TDM1* dm = c.session();
    if (!dm)
        return 1;
    const std::shared_ptr<ServiceClient> client = make_service_client(*dm);
    if (!client->configured())
        return c.fail(QStringLiteral("没有设置服务地址"));
    // The help articles as the help centre shows them; any other table with all its fields.
    std::unique_ptr<tbl_query> view = args[0] == QLatin1String("help_article")
                                          ? std::unique_ptr<tbl_query>(std::make_unique<help_http>(client))
                                          : std::make_unique<any_table_query>(client);
    // Table, then the optional page size, then setup_view; the filter is applied only after the
    // view is set up.
    view->setup_member(args[0]);
    if (size > 0)
        view->set_page_size(size);
    view->setup_view();
    if (!filter_field.isEmpty())
        view->set_filter_field(filter_field, QStringLiteral("="), filter_value);
    // The statement for the view's sort column is printed before the page is loaded, so it shows
    // even when loading fails.
    c.out() << view->page_statement(view->sort_column()) << Qt::endl;
    const TablePage result = view->load_page(page);
    if (!result.ok)
        return c.fail(result.error);
    c.out() << "page: " << view->page_label() << Qt::endl;
    static const QRegularExpression breaks(QStringLiteral("[\t\r\n]"));
    // Rows are taken by value so their cells can be cleaned without touching result.
    for (QStringList row : result.rows) {
        for (QString& cell : row)
            cell.replace(breaks, QStringLiteral(" ")); // one line per row, one tab per column
        c.out() << row.join(QLatin1Char('\t')) << Qt::endl;
    }
    return 0;
}

} // namespace

QList<CtlCommand> notices_commands() {
    return {
        {QStringLiteral("notices fetch"), QStringLiteral("notices fetch"), &notices_fetch,
         QStringLiteral("在前台检查网络服务的通知和医生申请的状态")},
        {QStringLiteral("remote select"), QLatin1String(k_select_usage), &remote_select,
         QStringLiteral("按帮助中心的方式读取网络服务上一张表的一页")},
    };
}

YB_CTL_COMMANDS(notices_commands);

} // namespace yb
