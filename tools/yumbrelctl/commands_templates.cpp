// Menu files and menu templates: export a menu, import a file as a template, list templates.
#include "ctl.h"
#include "decimal_text.h"
#include "dm.h"
#include "menu_file.h"
#include "template_list.h"
#include "template_store.h"

#include <QFileInfo>
#include <QSqlRecord>

namespace yb {

namespace {

int export_menu(Ctl& c, const QStringList& args) {
    const QString usage = QStringLiteral("menu export SID FILE [--force]");
    QStringList a = args;
    // "--force" may appear anywhere and any number of times; removing every copy leaves SID and
    // FILE at positions 0 and 1.
    const bool force = a.removeAll(QStringLiteral("--force")) > 0;
    bool ok = false;
    // SID must parse as an integer; with no arguments a.value(0) is empty, ok stays false and
    // usage is reported.
    const int sid = a.value(0).toInt(&ok);
    if (a.size() != 2 || !ok || a[1].trimmed().isEmpty())
        return c.usage(usage);
    // The existence check uses the name returned by cu_file_name, the same path the export is
    // given.
    const QString path = cu_file_name(a[1].trimmed());
    // An existing file is refused without --force before the session is opened.
    if (QFileInfo::exists(path) && !force)
        return c.fail(QStringLiteral("文件名已存在: ") + path);
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    const MenuFileResult r = export_menu_file(sql, sid, path, menu_file_password(*dm));
    // The detail is appended in parentheses only when it is non-empty, e.g. message "X" with
    // detail "Y" gives "导出失败: X (Y)".
    if (!r.ok)
        return c.fail(QStringLiteral("导出失败: ") + r.message +
                      (r.detail.isEmpty() ? QString() : QStringLiteral(" (") + r.detail + QLatin1Char(')')));
    // Prints the path the export reports, made absolute, not the argument as typed.
    c.out() << QFileInfo(r.path).absoluteFilePath() << Qt::endl;
    return 0;
}

int import_template(Ctl& c, const QStringList& a) {
    if (a.size() != 1 || a[0].trimmed().isEmpty())
        return c.usage(QStringLiteral("template import FILE"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    const ImportResult r = import_menu_file(sql, a[0].trimmed(), menu_file_password(*dm));
    // A sid of zero or below means the import made no template; its message is printed with exit
    // 1.
    if (r.sid <= 0)
        return c.fail(r.message);
    c.out() << "template: " << r.sid << Qt::endl;
    return 0;
}

int list_templates(Ctl& c, const QStringList& a) {
    QString tags;
    // Only the exact form "--tags TEXT" is accepted; no arguments at all lists templates with an
    // empty tag filter.
    if (a.size() == 2 && a[0] == QStringLiteral("--tags"))
        tags = a[1];
    else if (!a.isEmpty())
        return c.usage(QStringLiteral("template list [--tags TEXT]"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    const ListQuery q = template_list_query(tags);
    QSqlQuery rows = sql.query(q.statement, q.binds);
    if (!sql.ok())
        return c.fail(sql.error());
    while (rows.next()) {
        const QSqlRecord r = rows.record();
        // The summary's energy: the column after the header's own (a.*, b.ENGK, b.kj).
        const QVariant engk = r.value(r.count() - 2);
        c.out() << r.value(QStringLiteral("sid")).toString() << '\t'
                << r.value(QStringLiteral("name")).toString() << '\t'
                << r.value(QStringLiteral("remarks")).toString() << '\t'
                << (engk.isNull() ? QString() : shortest_decimal(engk.toString())) << Qt::endl;
    }
    return 0;
}

} // namespace

QList<CtlCommand> template_commands() {
    return {
        {QStringLiteral("menu export"), QStringLiteral("menu export SID FILE [--force]"), export_menu,
         QStringLiteral("把食谱写成食谱文件 (.cu)")},
        {QStringLiteral("template import"), QStringLiteral("template import FILE"), import_template,
         QStringLiteral("把食谱文件导入为新的食谱模板")},
        {QStringLiteral("template list"), QStringLiteral("template list [--tags TEXT]"), list_templates,
         QStringLiteral("列出食谱模板 (可按标签筛选)")},
    };
}

YB_CTL_COMMANDS(template_commands);

} // namespace yb
