#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace yb {

class Sql;
class TDM1;

/// One ingredient of a dish or placement: food number, food name and net weight in grams
/// (as typed; a text that is not a number counts as 0 when written).
struct Ingredient {
    QString fbh;
    QString ffn;
    QString w;
};

/// Where a placement goes: the menu, the meal, the weekday and the menu's Monday.
struct PlacementTarget {
    int sid = 0;
    QString meal;
    int weekday = 1;
    QDate sdate;
};

/// What the placement dialog produced.
struct PlacementDraft {
    bool is_change = false;     ///< a change of an existing placement (else a new one)
    int current_bh = -1;        ///< the placement being changed
    std::optional<int> kept_bh; ///< the number it keeps; none after a library dish was picked
    QString name;
    QList<Ingredient> ingredients;
    bool changed = false;
    bool save_to_library = false;
};

QList<Ingredient> placement_ingredients(Sql& sql, int sid, int bh);
QList<Ingredient> dish_ingredients(Sql& sql, int dish_bh);

enum class LibrarySave { Saved, Declined, Failed };

/// Saves a dish changed in a menu into the dish library: a dish of the same name is replaced
/// (keeping its number, keywords and origin) when `confirm_replace` says so, else a new dish
/// "默认食物" with origin 4001 is made. All in one transaction; on an error nothing changes and
/// `error` is "保存失败: " + the database's text.
LibrarySave save_dish_to_library(TDM1& dm, const QString& name, const QList<Ingredient>& ingredients,
                                 const std::function<bool()>& confirm_replace, QString* error);

/// Writes a placement after the dialog closed with OK. True when the placement row was written;
/// `messages` receives the error texts to show.
[[nodiscard]] bool write_placement(TDM1& dm, const PlacementTarget& t, const PlacementDraft& d,
                                   QStringList* messages);

/// Deletes the placement of `meal` numbered `bh` in menu `sid` (its ingredients go with it) in a
/// transaction: by its whole key, so that no other dish of the menu can go with it.
[[nodiscard]] bool delete_placement(TDM1& dm, int sid, int bh, const QString& meal, QString* error);

/// Deletes one ingredient of a placement at once.
[[nodiscard]] bool delete_placement_ingredient(Sql& sql, int sid, int bh, const QString& fbh);

/// Deletes the placements of a meal the menu does not serve. False on a database error.
[[nodiscard]] bool delete_meal_placements(Sql& sql, int sid, const QString& meal);

/// The weight as a number for the database: 0 when the text is not a number.
QString weight_value(const QString& w);

} // namespace yb
