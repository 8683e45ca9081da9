/*
 * Registers the "report pdf" subcommand, which opens the session, points the report engine at the
 * session's connection settings and program folder, chooses the template path and exports one
 * report with the given parameters to a PDF file.
 */
#include "ctl.h"
#include "dm.h"
#include "report_engine.h"

#include <QFileInfo>

namespace yb {

QList<CtlCommand> report_commands() {
    return {
        {QStringLiteral("report pdf"), QStringLiteral("report pdf TEMPLATE PARAMS OUTPUT.pdf"),
         [](Ctl& c, const QStringList& a) {
             if (a.size() != 3)
                 return c.usage(QStringLiteral("report pdf TEMPLATE PARAMS OUTPUT.pdf"));
             TDM1* dm = c.session();
             if (!dm)
                 return 1;
             // The engine is configured from the session before any export, so the export uses the
             // same database and program folder as the session.
             configure_report_engine(dm->connection_settings(), dm->program_folder);
             // A bare file name is a template of the program folder, as the program prints them.
             const QString path = QFileInfo(a[0]).isAbsolute() || a[0].contains(QLatin1Char('/'))
                                      ? a[0]
                                      : report_template_path(a[0]);
             QString error;
             // On failure the engine's error text goes to stderr with exit code 1; on success the
             // output path is echoed to stdout.
             if (!exportreport(path, a[1], 0, a[2], &error))
                 return c.fail(error);
             c.out() << a[2] << Qt::endl;
             return 0;
         },
         QStringLiteral("按报表模板打印到 PDF 文件")},
    };
}

YB_CTL_COMMANDS(report_commands);

} // namespace yb
