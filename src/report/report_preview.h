#pragma once

#include <QString>

class QPrinter;

namespace yb {

/// The program's printer: the page set-up chooses it once, and every preview prints on it, so a
/// chosen printer and paper stay for the whole run.
QPrinter& shared_printer();

/// Previews the report and lets the user print it. Errors are shown to the user.
/// Returns false when the report could not be made.
bool printreport(const QString& template_path, const QString& params, int mode = 1, int flags = 0);

/// Like printreport, and the preview also offers saving the report in one of `formats`
/// (of "pdf,docx,xlsx" the engine writes PDF).
bool printreport_v2(const QString& template_path, const QString& params, int mode = -1,
                    const QString& formats = QStringLiteral("pdf,docx,xlsx"));

} // namespace yb
