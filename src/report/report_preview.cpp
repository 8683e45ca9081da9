/*
 * Shows a report in a print-preview dialog on one printer shared for the whole run, with an
 * optional toolbar action that also exports the report as a PDF. printreport and printreport_v2
 * differ only in whether that export is offered; their mode and flags arguments are not used.
 */
#include "report_preview.h"

#include "prompt.h"
#include "report_engine.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

namespace yb {

QPrinter& shared_printer() {
    // A function-local static, made on the first call and kept until the program exits.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

namespace {

bool preview(const QString& template_path, const QString& params, bool offer_pdf) {
    PreparedReport r;
    QString error;
    // The report is prepared once, before the dialog opens. An error is shown as a warning and
    // nothing is previewed.
    if (!prepare_report(template_path, params, &r, &error)) {
        prompt().message(error, {}, PromptIcon::Warning);
        return false;
    }
    QPrinter& printer = shared_printer();
    printer.setDocName(r.layout.title);
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(r.layout.title.isEmpty() ? QStringLiteral("打印预览") : r.layout.title);
    dialog.resize(1000, 760);
    // The preview asks for painting again whenever its view changes, and each time it re-renders
    // the same prepared data. `r` outlives the dialog because both are locals of this function.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&r](QPrinter* p) { render_report(r, p); });
    if (offer_pdf) {
        // The action goes on the first toolbar found in the dialog; with no toolbar, no export is
        // offered.
        if (auto bar = dialog.findChild<QToolBar*>()) {
            bar->addSeparator();
            bar->addAction(QStringLiteral("导出PDF"), &dialog, [&] {
                const auto file = prompt().save_file(QStringLiteral("保存为"), QString(),
                                                     QStringLiteral("PDF 文档 (*.pdf)"));
                if (!file)
                    return;
                QString path = *file;
                // ".pdf" is added only when the name lacks it in any case, and the overwrite
                // question is asked for the final path.
                if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                    path += QStringLiteral(".pdf");
                if (QFileInfo::exists(path) &&
                    !prompt().ok_cancel(QStringLiteral("文件名已存在，是否覆盖   "), QStringLiteral("提示")))
                    return;
                QString e;
                // The export prepares the report again from the path and parameters, so it runs
                // the queries anew instead of reusing `r`.
                if (exportreport(template_path, params, 0, path, &e))
                    prompt().message(QStringLiteral("导出成功  "));
                else
                    prompt().message(e, QStringLiteral("错误"), PromptIcon::Warning);
            });
        }
    }
    dialog.exec();
    // True once the report was made, whether or not it was printed.
    return true;
}

} // namespace

bool printreport(const QString& template_path, const QString& params, int, int) {
    return preview(template_path, params, false);
}

bool printreport_v2(const QString& template_path, const QString& params, int, const QString& formats) {
    // Any "pdf" substring in `formats` turns the export on, and the default string has one.
    return preview(template_path, params, formats.contains(QLatin1String("pdf")));
}

} // namespace yb
