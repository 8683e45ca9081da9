/*
 * Registers four "exam" commands that work on one examination picked by its number: adding a
 * class's children, exporting rows to an .xlsx file, importing results from one, and printing
 * summary counts by class or by age. Each command checks its arguments, opens the session,
 * resolves the examination through exam_of, then calls one library routine on the session's Sql
 * handle and prints counts or fails with that routine's message. Exit code 0 means success; 1
 * comes from a missing session or an examination that could not be loaded.
 */
#include "ctl.h"
#include "dm.h"
#include "exam_columns.h"
#include "exam_sessions.h"
#include "exam_sheet.h"
#include "exam_summary.h"

namespace yb {

namespace {

// The examination named on the command line; nothing after printing why.
std::optional<ExamSession> exam_of(Ctl& c, Sql& sql, const QString& text) {
    bool ok = false;
    const int BH = text.toInt(&ok);
    // Text that is not a number is never looked up; it then reports as not found unless the Sql
    // handle already holds an error.
    const std::optional<ExamSession> e = ok ? load_exam(sql, BH) : std::nullopt;
    // The value c.fail returns is dropped here; callers see only the empty optional and return 1
    // themselves.
    if (!e) {
        if (!sql.ok())
            c.fail(QStringLiteral("数据库错误: ") + sql.error());
        else
            c.fail(QStringLiteral("没有编号为 ") + text + QStringLiteral(" 的体检"));
    }
    return e;
}

// "整班录入&F" for one class.
int exam_add_class(Ctl& c, const QStringList& a) {
    if (a.size() != 2)
        return c.usage(QStringLiteral("exam add-class BH CLASS"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    const std::optional<ExamSession> e = exam_of(c, sql, a[0]);
    if (!e)
        return 1;
    // The examination's date goes along with the class name; a negative count means a database
    // error, while zero is a valid result printed as "added: 0".
    const int added = add_class_to_exam(sql, e->BH, e->sdate, a[1]);
    if (added < 0)
        return c.fail(QStringLiteral("错误提示信息：") + sql.error());
    c.out() << "added: " << added << Qt::endl;
    return 0;
}

// "常规检查表格导出&S" (or, with --full, "全面体检表格导出&F") of every child of the examination.
int exam_export(Ctl& c, const QStringList& a) {
    const QString usage = QStringLiteral("exam export BH FILE.xlsx [--full]");
    // Accepts exactly BH FILE or BH FILE --full; --full in any other position is a usage error.
    if (a.size() != 2 && !(a.size() == 3 && a[2] == QStringLiteral("--full")))
        return c.usage(usage);
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    const std::optional<ExamSession> e = exam_of(c, sql, a[0]);
    if (!e)
        return 1;
    const QList<QSqlRecord> rows = fetch_exam_rows(sql, e->BH);
    // A query error is checked before emptiness, so a failed fetch is not mistaken for an
    // examination without rows.
    if (!sql.ok())
        return c.fail(QStringLiteral("数据库错误: ") + sql.error());
    if (rows.isEmpty())
        return c.fail(QStringLiteral("没有数据可以导出"));
    const ExamExportResult r =
        export_exam_rows(rows, a.size() == 3 ? int(exam_columns().size()) : k_routine_exam_columns, a[1]);
    if (!r.ok)
        return c.fail(QStringLiteral("导出失败: ") + r.error);
    c.out() << "rows: " << r.rows << Qt::endl;
    return 0;
}

// "体检结果导入&I" without its dialogs: a refused sheet changes nothing and prints the refusal.
int exam_import(Ctl& c, const QStringList& a) {
    if (a.size() != 2)
        return c.usage(QStringLiteral("exam import BH FILE.xlsx"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    const std::optional<ExamSession> e = exam_of(c, sql, a[0]);
    if (!e)
        return 1;
    const ExamImportResult r = import_exam_file(sql, e->BH, a[1]);
    if (!r.ok)
        return c.fail(r.message);
    c.out() << "rows: " << r.rows << "\nnew: " << r.added << "\nupdated: " << r.updated << Qt::endl;
    return 0;
}

// The counts of the class and age-group reports, tab-separated.
int exam_summary_command(Ctl& c, const QStringList& a) {
    const QString usage = QStringLiteral("exam summary BH --by class|age");
    // The only accepted forms are BH --by class and BH --by age.
    if (a.size() != 3 || a[1] != QStringLiteral("--by") ||
        (a[2] != QStringLiteral("class") && a[2] != QStringLiteral("age")))
        return c.usage(usage);
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    const std::optional<ExamSession> e = exam_of(c, sql, a[0]);
    if (!e)
        return 1;
    const bool by_age = a[2] == QStringLiteral("age");
    const ExamSummary s = exam_summary(sql, e->BH, by_age ? ExamSummaryBy::age : ExamSummaryBy::class_name);
    if (!s.ok)
        return c.fail(QStringLiteral("数据库错误: ") + s.error);
    // The header mirrors each printed row: the group (plus sex when by age), the examined count,
    // then one column per key from exam_summary_keys, matched by position to each line's counts.
    QStringList head = by_age ? QStringList{QStringLiteral("age"), QStringLiteral("sex")}
                              : QStringList{QStringLiteral("class")};
    head << QStringLiteral("examined");
    for (const char* k : exam_summary_keys())
        head << QLatin1String(k);
    c.out() << head.join(QLatin1Char('\t')) << '\n';
    for (const ExamSummaryLine& l : s.lines) {
        QStringList cells{l.group};
        if (by_age)
            cells << l.sex;
        cells << QString::number(l.examined);
        for (const int n : l.counts)
            cells << QString::number(n);
        c.out() << cells.join(QLatin1Char('\t')) << '\n';
    }
    // Rows end with '\n' rather than Qt::endl, so this single flush writes them all out.
    c.out().flush();
    return 0;
}

} // namespace

QList<CtlCommand> exam_commands() {
    return {
        {QStringLiteral("exam add-class"), QStringLiteral("exam add-class BH CLASS"), &exam_add_class,
         QStringLiteral("把一个班的幼儿加入体检 (与\"整班录入\"相同)")},
        {QStringLiteral("exam export"), QStringLiteral("exam export BH FILE.xlsx [--full]"), &exam_export,
         QStringLiteral("把体检结果导出为 .xlsx 文件")},
        {QStringLiteral("exam import"), QStringLiteral("exam import BH FILE.xlsx"), &exam_import,
         QStringLiteral("从 .xlsx 文件导入体检结果并评价")},
        {QStringLiteral("exam summary"), QStringLiteral("exam summary BH --by class|age"),
         &exam_summary_command, QStringLiteral("按班级或年龄输出体检汇总的人数")},
    };
}

YB_CTL_COMMANDS(exam_commands);

} // namespace yb
