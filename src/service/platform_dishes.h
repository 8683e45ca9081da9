#pragma once

#include "service_actions.h"
#include "sql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace yb {

class ServiceClient;
class TDM1;

/// What a sharing command says when no service address is configured.
QString needs_service_message();

// ---------------------------------------------------------------- the platform dish cache

/// The outcome of refresh_platform_dishes.
struct PlatformRefresh {
    int result = 0;           ///< 0, or -1 after an error (the cache and the keywords are then unchanged)
    bool refreshed = false;   ///< the service sent its list (HTTP 200, code 0) and the cache holds it now
    int dishes = 0;           ///< platform dishes in the cache afterwards
    int categories = 0;       ///< platform categories in the cache afterwards
    int added_categories = 0; ///< platform categories added to the school's keywords
    QString error;            ///< why it failed (for the log; never shown)
};

/// Fetches the platform dishes and categories (`get_food_list`) into public_food_m_a and
/// public_food_cat, then adds the platform categories whose names the school's keyword list
/// (food_e_cat) lacks. All in one transaction: an error leaves cache and keywords as they were.
/// A refused answer (status or code) leaves the cache as it is but still adds missing keywords
/// from it. Nothing is sent without a configured service.
PlatformRefresh refresh_platform_dishes(Sql& sql, ServiceClient& client, const ServiceIdentity& id);

/// The keywords of public_food_cat whose names food_e_cat lacks go into food_e_cat, each name
/// once, with the platform's id when that id is free and the next free id otherwise. The number
/// added, or -1 on a database error.
int add_missing_categories(Sql& sql);

// ---------------------------------------------------------------- dish lists

/// The rows of `table` (food_m_a or public_food_m_a) that the keyword and search boxes of a dish
/// list let through, in dish-number order (values bound).
ListQuery filtered_dish_query(const QString& table, const QString& keywords, const QString& search);

// ---------------------------------------------------------------- upload documents

/// One platform dish object: ID, CNAME, PYM and CAT as JSON strings, `det_json` (a record-list
/// JSON text) inserted as it is.
QString platform_dish_object(const QString& bh, const QString& name, const QString& pym, const QString& cat,
                             const QString& det_json);
/// The ingredient list of local dish `bh` as record-list JSON text ("[]" without ingredients).
QString dish_ingredients_json(Sql& sql, int bh);
/// The upload document of the local dishes `bhs`, in that order: {"data":[…]}. Nothing on a
/// database error or when a dish does not exist (`error` says which).
std::optional<QString> dish_upload_document(Sql& sql, const QList<int>& bhs, QString* error);
/// The category document: the record-list JSON text of the school's keyword list.
QString category_document(Sql& sql);

/// Deletes the platform dishes `bhs` from the local cache, in one transaction.
[[nodiscard]] bool delete_cached_dishes(Sql& sql, const QList<int>& bhs);

// ---------------------------------------------------------------- recommended dishes

struct PlatformIngredient {
    QString fbh; ///< food number
    QString ffn; ///< food name
    QString w;   ///< net weight in grams, as the platform wrote it
};

/// The ingredients of a DETIAL text (a JSON array of objects with FBH, FFN and W). `ok` false
/// when the text is no such array; an empty text is an empty list.
QList<PlatformIngredient> parse_ingredients(const QString& detial, bool* ok = nullptr);

struct PlatformDish {
    int bh = 0;
    QString name;
    QString pym;
    QString catname;
    QString detial;
};
/// The cached platform dish `bh`; nothing when it is not in the cache.
std::optional<PlatformDish> read_platform_dish(Sql& sql, int bh);

/// The local dish named `name` exactly; nothing when there is none.
std::optional<int> local_dish_named(Sql& sql, const QString& name);

/// The food numbers among `ingredients` that the school's food table does not hold.
QStringList foods_not_in_table(Sql& sql, const QList<PlatformIngredient>& ingredients);

struct DishImport {
    bool ok = false;
    int bh = 0;          ///< the new local dish number
    QString message;     ///< what the window shows
    QStringList missing; ///< ingredient names whose food the school's food table lacks
};
/// Copies the platform dish into the school's dishes in one transaction: the local dish
/// `replace` (if any) is deleted with its ingredients, the dish gets a new number of the dish
/// counter (taken before the old one goes, so it is always a new number), catid 0, maker
/// "推荐餐品" and one ingredient row per platform ingredient. On error nothing changes and the
/// message is "出现错误:  " + the error text.
DishImport import_platform_dish(TDM1& dm, const PlatformDish& dish, std::optional<int> replace);

} // namespace yb
