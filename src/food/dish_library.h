#pragma once

#include "food_choice.h"
#include "food_tree.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace yb {

class Sql;
class TDM1;

// ---------------------------------------------------------------- keywords

/// The keywords of a keyword text: ";", ",,", " ", "；" and "，" (in this order) become ",",
/// then the text is split at ","; empty parts are left out (they would match every dish).
QStringList dish_keywords(const QString& text);

/// Every keyword of the keyword list (food_e_cat) in id order.
QStringList list_dish_keywords(Sql& sql);
/// Stores a new keyword with the next id. False with the database's text in `sql`.
bool add_dish_keyword(Sql& sql, const QString& text);
/// Removes a keyword from the list; dishes keep it in their keywords.
bool delete_dish_keyword(Sql& sql, const QString& text);

// ---------------------------------------------------------------- dish list

/// The dish list for the keyword field and the search field: a dish is listed when its keywords
/// (CATNAME) contain every keyword typed and its number, name or spell code contains the search
/// text (upper-cased, not trimmed). Both fields empty list every dish. Values are bound.
ListQuery dish_list_query(const QString& keywords, const QString& search);

/// The condition of that rule for any dish table (columns catname, BH, Cname, PYM) with its
/// bound values: "" when both fields are empty (no restriction).
struct DishFilter {
    QString condition;
    Binds binds;
};
DishFilter dish_filter(const QString& keywords, const QString& search);

// ---------------------------------------------------------------- dish header

/// The dish header editor's fields.
struct DishHeader {
    QString name;     ///< as typed
    QString keywords; ///< CATNAME
    QString spell;    ///< PYM
};

/// The header of dish `bh`; nothing when it is gone.
std::optional<DishHeader> read_dish_header(Sql& sql, int bh);

/// The duplicate-name check of the header editor for a new dish (no `bh`) or for dish `bh`:
/// the message to show, or an empty text. The name is compared trimmed.
QString check_dish_name(Sql& sql, const QString& name, std::optional<int> bh);

/// Writes the header of a new dish (numbered with next_number("food_m_a")) or of dish `bh`,
/// with the origin code 50050 and the school's name as maker. The dish's number, or nothing
/// with `error` = the database's text.
std::optional<int> write_dish_header(TDM1& dm, const DishHeader& h, std::optional<int> bh, QString* error);

/// Whether dish `bh` has the food `fbh` among its ingredients already (a food appears once per
/// dish; its weight is changed instead).
bool dish_has_food(Sql& sql, int bh, const QString& fbh);
/// The message refusing a food a dish or placement has already: change its weight instead.
QString duplicate_food_message(const QString& food_name, const QString& change_button);

/// Deletes dish `bh` and its ingredients, in one transaction. False with the database's text
/// in `error`.
bool delete_dish(Sql& sql, int bh, QString* error);

// ---------------------------------------------------------------- ingredients

/// The ingredients of dish `bh` as the library lists them.
ListQuery dish_ingredient_query(int bh);
/// Adds the chosen food with its weight (a text that is not a number counts as 0).
bool add_dish_ingredient(Sql& sql, int bh, const FoodChoice& food);
/// Replaces food number, name and weight of the ingredient `fbh` of dish `bh`.
bool change_dish_ingredient(Sql& sql, int bh, const QString& fbh, const FoodChoice& food);
bool delete_dish_ingredient(Sql& sql, int bh, const QString& fbh);

} // namespace yb
