#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace yb {

class Sql;

/// What the food lists know about a food beside its row: the kitchen's words for it (food_alias)
/// and where its values come from and how far they can be trusted (food_nutr_quality). Read once
/// per window; foods the program does not ship (added by the service) have neither.
struct FoodFacts {
    struct Alias {
        QString text;  ///< 大米
        QString spell; ///< its spell code, DM
        int ord = 0;   ///< 1 for the food the word usually means
    };
    struct Quality {
        QString source; ///< "cfct6" or "cfct2002"
        QString flag;   ///< "", "suspect" or "incomplete"
        QString note;   ///< what is doubtful or missing
    };
    QHash<QString, QList<Alias>> aliases; ///< by FOODID
    QHash<QString, Quality> quality;      ///< by FOODID

    /// The flag of a food, empty when it is sound or not known.
    QString flag(const QString& foodid) const { return quality.value(foodid).flag; }
};

/// Reads the aliases and quality rows. Empty on a database error (kept in `sql`): the lists then
/// work without aliases and marks.
FoodFacts read_food_facts(Sql& sql);

/// The source of a food whose values came with a synchronisation from the service.
inline constexpr char k_service_food_source[] = "service";

/// The source of a food's values as the food list names it ("中国食物成分表标准版（第6版）" …);
/// empty for an unknown source.
QString food_source_text(const QString& source);

/// The tool tip of a food's name: the name, where its values come from and, for a flagged food,
/// what is doubtful ("数据存疑：…") or missing ("数据不全：…").
QString food_facts_tip(const QString& foodname, const FoodFacts::Quality& quality);

} // namespace yb
