#pragma once

#include "sql.h"

#include <QDate>

namespace yb {

/// Runs a statement of the sample data; a failure is printed (the pictures then show less).
void sample_run(Sql& sql, const QString& statement, const Binds& binds = {});

class TDM1;

/// Fills a throw-away database with a small, realistic school: its name and doctor, a few
/// dishes of the library and a full week's menu (returns the menu's number, 0 on failure).
int make_sample_school(TDM1& dm, const QDate& monday);

} // namespace yb
