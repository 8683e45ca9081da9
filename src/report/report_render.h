#pragma once

#include "report_data.h"
#include "report_template.h"

#include <QFont>

class QPagedPaintDevice;
class QPainter;

namespace yb {

/// The font family list used for report text: a face whose PDF text copies back as the
/// same Chinese characters comes first.
QFont report_font(double point_size, bool bold = false);

/// Sets the page size, orientation and margins of `device` as the template asks.
void setup_report_page(QPagedPaintDevice* device, const ReportTemplate& t);

/// Lays the report out on the pages of `device` and paints it with `painter`, which must be
/// active on `device`. `image_folder` is where <image src> files are found. Returns the number
/// of pages painted.
int paint_report(QPainter& painter, QPagedPaintDevice* device, const ReportTemplate& t, const ReportData& d,
                 const QString& image_folder);

} // namespace yb
