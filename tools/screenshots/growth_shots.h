#pragma once

#include <QString>

namespace yb {

class TDM1;

/// The growth chart of a boy and of a girl with eight examinations each, every tab with the
/// WHO curves and the weight-for-age tab with the national percentiles, and the picture the
/// command line saves.
void shoot_growth(TDM1& dm, const QString& dir);

} // namespace yb
