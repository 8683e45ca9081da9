#pragma once

#include <QSqlDatabase>
#include <QString>

namespace yb {

/// Derives the protein-source class `xiancat` of the foods not yet classified (xiancat 0) from
/// their food class BIGCAT and statistics categories CAT: 1 animal, 2 bean, 3 other plant,
/// 4 other foods. Food 081111 is always an animal food. Runs the six statements in their order,
/// each on its own (inside the caller's transaction, if any). False with `error` set on the
/// first failing statement.
bool classify_foods(QSqlDatabase db, QString* error = nullptr);

} // namespace yb
