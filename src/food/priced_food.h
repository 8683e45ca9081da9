#pragma once

#include "food_tree.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace yb {

class Sql;
class TDM1;

/// The fields of the priced-food editor "食材成本价计算", as typed.
struct PricedFoodDraft {
    QString foodid;
    QString foodname;
    QString foodcat;
    QString baseweight = QStringLiteral("500");
    QString price = QStringLiteral("0");
    QString cu_price = QStringLiteral("0");
};

/// The stored row of priced food `foodid` as the editor shows it; nothing when it is gone.
std::optional<PricedFoodDraft> read_priced_food(Sql& sql, const QString& foodid);

/// The everyday categories (supply_cat) in display order.
QStringList supply_categories(Sql& sql);

/// The priced foods of an everyday category (every one whose foodcat contains its name), or all
/// of them for an empty name; ordered by food number.
ListQuery priced_food_query(const QString& category);

/// The editor's checks before saving, in their order: the message of the first that fails, or
/// an empty text. For a new row this includes the duplicate check against the database.
QString check_priced_food(Sql& sql, const PricedFoodDraft& d, bool is_new);

/// Writes the row: a new one with the reference price 0, or the change of an existing one;
/// marked for upload, its area the school's city. A field that is not a number is written as 0.
/// False with `error` = the database's text.
bool write_priced_food(TDM1& dm, const PricedFoodDraft& d, bool is_new, QString* error);

/// Deletes the priced food `foodid`. False with the database's text in `sql`.
bool delete_priced_food(Sql& sql, const QString& foodid);

/// A number field's text as a number for the database: "0" when it is not a number.
QString number_or_zero(const QString& text);

} // namespace yb
