#pragma once

#include "reference_data.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace yb {

/// The growth references behind the z-scores and the national ratings (WHO's L, M, S in
/// `who_lms`, China's 2022 standard in `cn_growth_2022`) with their shipped row counts.
QList<ReferenceTable> growth_reference_tables();

/// Writes the growth references (REPLACE by key, every value bound). Runs inside the caller's
/// transaction when there is one. False with `error` set on any error.
bool load_growth_references(QSqlDatabase db, QString* error);

/// Loads the growth references, in a transaction of its own, into a database that has none yet
/// (one made before they were shipped); does nothing when `who_lms` has rows.
bool ensure_growth_references(QSqlDatabase db, QString* error);

} // namespace yb
