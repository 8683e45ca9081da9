#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace yb {

/// The checks of the shipped reference data, run on a database: foods whose energy disagrees
/// with their protein, fat and carbohydrate ("energy"), whose kcal and kJ disagree ("kj"), whose
/// water, protein, fat, carbohydrate and ash do not sum to about 100 g ("sum100"); foods flagged
/// "suspect" or "incomplete"; aliases that name no food ("alias"); starter dishes with a food the
/// table lacks ("starter"). One line per finding, "KIND SUBJECT: what was found", in that order;
/// the tolerances are those the food data were checked with (see data/reference/PROVENANCE.md).
/// False with `error` set on a database error.
bool check_reference_data(QSqlDatabase db, QStringList* findings, QString* error);

} // namespace yb
