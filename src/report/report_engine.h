#pragma once

#include "report_data.h"
#include "report_template.h"

#include "settings.h"

class QPagedPaintDevice;

namespace yb {

/// Tells the engine how to reach the database and where the program's files are. Called
/// once after the session opened; every report opens its own connection with these settings.
void configure_report_engine(const DbSettings& connection, const QString& program_folder);

/// The path of a template file of the program folder.
QString report_template_path(const QString& file_name);

/// A template with the data for one printing.
struct PreparedReport {
    ReportTemplate layout;
    ReportData data;
};

/// Reads the template file and runs its queries for the parameter string.
bool prepare_report(const QString& template_path, const QString& params, PreparedReport* out, QString* error);

/// Paints a prepared report on `device` (a PDF writer or a printer). Returns the page count.
int render_report(const PreparedReport& r, QPagedPaintDevice* device);

/// Writes the report as a PDF file at `output`; the file exists when this returns true.
bool exportreport(const QString& template_path, const QString& params, int flags, const QString& output,
                  QString* error);

} // namespace yb
