#pragma once

#include "sql.h"

namespace yb {

class Ctl;

/// How "group build" and "person build" print a dining record: the record (one row of
/// `record`) as one JSON line, then its weighing rows (`rows` selects sat, cat, od, fbh, avg, am,
/// tta, lefts) one a line, tab-separated, the numbers as their shortest decimals. Returns the
/// exit code.
int print_dining_record(Ctl& c, Sql& sql, const ListQuery& record, const ListQuery& rows);

} // namespace yb
