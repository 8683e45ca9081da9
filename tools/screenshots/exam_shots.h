#pragma once

#include <QString>

namespace yb {

class TDM1;

/// The examination windows with an autumn check-up of three classes (30 children): the list of
/// examinations, the new-examination dialog, both tabs of the detail form with live grades, the
/// child list, the growth summary; the four reports as PDF and the routine export as a workbook.
void shoot_exams(TDM1& dm, const QString& dir);

} // namespace yb
