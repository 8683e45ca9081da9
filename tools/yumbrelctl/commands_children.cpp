/*
 * Adds three commands over the children registry: export it to a spreadsheet, import it from one,
 * and run the yearly class promotion. Each command checks its arguments before opening the session
 * and returns 1 silently when none is available. Results are printed as "key: value" lines, and
 * failures go through c.fail with the message from the library call or the database.
 */
#include "children.h"
#include "children_sheet.h"
#include "clock.h"
#include "ctl.h"
#include "dm.h"
#include "promotion.h"

namespace yb {

namespace {

// The whole registry as "导出&0" writes it.
int children_export(Ctl& c, const QStringList& a) {
    if (a.size() != 1)
        return c.usage(QStringLiteral("children export FILE.xlsx"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    // Errors stay on sql, so they are checked after the fetch rather than through the list, which
    // may just be empty.
    const QList<QSqlRecord> children = fetch_records(sql, registry_query());
    if (!sql.ok())
        return c.fail(QStringLiteral("数据库错误: ") + sql.error());
    const ChildExportResult r = export_children(children, a[0]);
    if (!r.ok)
        return c.fail(QStringLiteral("导出失败: ") + r.error);
    c.out() << "rows: " << r.rows << Qt::endl;
    return 0;
}

// "导入&1" without its dialogs: a refused sheet changes nothing and prints the refusal.
int children_import(Ctl& c, const QStringList& a) {
    if (a.size() != 1)
        return c.usage(QStringLiteral("children import FILE.xlsx"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    // The import both reads the sheet and writes the registry. Its ok flag decides success, and
    // the counts are printed only then.
    const ChildImportResult r = import_children_file(sql, a[0]);
    if (!r.ok)
        return c.fail(r.message);
    c.out() << "rows: " << r.rows << "\nnew: " << r.added << "\nupdated: " << r.updated << Qt::endl;
    return 0;
}

// "升级处理" answered with OK.
int classes_promote(Ctl& c, const QStringList& a) {
    const QString usage = QStringLiteral("classes promote [--force] [--today yyyy-MM-dd]");
    bool force = false;
    // The day defaults to the clock's today; --today replaces it.
    QDate today = clock().today();
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == QStringLiteral("--force")) {
            force = true;
        } else if (a[i] == QStringLiteral("--today") && i + 1 < a.size()) {
            today = QDate::fromString(a[++i], QStringLiteral("yyyy-MM-dd"));
            if (!today.isValid())
                return c.usage(usage);
        } else {
            return c.usage(usage);
        }
    }
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    const std::optional<QDate> last = last_promotion_date(sql);
    if (!sql.ok())
        return c.fail(QStringLiteral("数据库错误: ") + sql.error());
    // The refusal depends on the last promotion date (nullopt when there is none), the chosen day
    // and --force. An empty text means go ahead.
    const QString refusal = promotion_refusal(last, today, force);
    if (!refusal.isEmpty())
        return c.fail(refusal);
    const PromotionResult r = promote_classes(sql, today);
    // A refused outcome prints only its message; a failed one adds a second line after it.
    if (r.outcome == PromotionResult::Outcome::refused)
        return c.fail(r.message);
    if (r.outcome == PromotionResult::Outcome::failed)
        return c.fail(r.message + QStringLiteral("\n学年开始处理失败"));
    c.out() << "graduated: " << r.graduated << '\n';
    // One line per class move: source, target and the number of children moved.
    for (const PromotionMove& m : r.moves)
        c.out() << "moved: " << m.from << " -> " << m.to << ": " << m.children << '\n';
    c.out() << "date: " << date_text(r.date) << Qt::endl;
    return 0;
}

} // namespace

QList<CtlCommand> children_commands() {
    return {{QStringLiteral("children export"), QStringLiteral("children export FILE.xlsx"), &children_export,
             QStringLiteral("把整个幼儿名册导出为 .xlsx 文件")},
            {QStringLiteral("children import"), QStringLiteral("children import FILE.xlsx"), &children_import,
             QStringLiteral("从 .xlsx 文件导入幼儿名册")},
            {QStringLiteral("classes promote"),
             QStringLiteral("classes promote [--force] [--today yyyy-MM-dd]"), &classes_promote,
             QStringLiteral("学年升班: 毕业班离园, 其余各班升一级")}};
}

YB_CTL_COMMANDS(children_commands);

} // namespace yb
