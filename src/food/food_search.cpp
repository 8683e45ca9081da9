/*
 * Loads the alias and quality facts of the foods, words a food's source and quality flag for a
 * tool tip, and ranks a food against the search text. rank() returns -1 for no match. Otherwise it
 * returns the tier times 1000, plus 200 for a flagged food, plus an order within the tier, and
 * lower values go first.
 */
#include "food_search.h"

#include "food_tree.h"
#include "spell_code.h"
#include "sql.h"

#include <QSqlQuery>

namespace yb {

namespace {

// The kinds of match, best first.
enum Tier { exact_name, exact_alias, prefix, representative, other };

const QString k_representative = QStringLiteral("代表值");

} // namespace

FoodFacts read_food_facts(Sql& sql) {
    FoodFacts facts;
    // Spell codes of the aliases are made once here, not on every keystroke. The order by alias
    // and then ord sets the order of each food's alias list.
    QSqlQuery a = sql.query(QStringLiteral("select FOODID, alias, ord from food_alias order by alias, ord"));
    while (sql.ok() && a.next()) {
        const QString alias = a.value(1).toString();
        facts.aliases[a.value(0).toString()].append({alias, make_spell_code(alias), a.value(2).toInt()});
    }
    QSqlQuery q = sql.query(QStringLiteral("select FOODID, source, qc_flag, qc_note from food_nutr_quality"));
    while (sql.ok() && q.next())
        facts.quality.insert(q.value(0).toString(),
                             {q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    // A failure in either query discards everything, so no partial facts are returned.
    if (!sql.ok())
        return {};
    return facts;
}

QString food_source_text(const QString& source) {
    if (source == QLatin1String("cfct6"))
        return QStringLiteral("中国食物成分表标准版（第6版）");
    if (source == QLatin1String("cfct2002"))
        return QStringLiteral("中国食物成分表2002/2009版（营养所食物营养成分查询平台）");
    if (source == QLatin1String(k_service_food_source))
        return QStringLiteral("服务端同步的食物材料库");
    // An empty or unknown source gives empty text, which food_facts_tip() leaves out.
    return {};
}

QString food_facts_tip(const QString& foodname, const FoodFacts::Quality& quality) {
    QStringList lines{foodname};
    if (const QString source = food_source_text(quality.source); !source.isEmpty())
        lines << QStringLiteral("来源：") + source;
    // Any other flag value adds no line, so a food with no known facts gets just its name.
    if (quality.flag == QLatin1String("suspect"))
        lines << QStringLiteral("数据存疑：") + quality.note;
    else if (quality.flag == QLatin1String("incomplete"))
        lines << QStringLiteral("数据不全：") + quality.note;
    return lines.join(QLatin1Char('\n'));
}

int FoodSearch::rank(const QString& foodid, const QString& foodname, const QString& spell,
                     const FoodFacts* facts) const {
    // An empty needle ranks every food 0, so all match and the list keeps its order.
    if (m_needle.isEmpty())
        return 0;
    const QString& n = m_needle;
    // Looked up, not copied: this runs for every listed food on every keystroke.
    static const QList<FoodFacts::Alias> none;
    const QList<FoodFacts::Alias>* found = nullptr;
    if (facts)
        if (const auto it = facts->aliases.constFind(foodid); it != facts->aliases.constEnd())
            found = &*it;
    const QList<FoodFacts::Alias>& aliases = found ? *found : none;

    // A tier of -1 means no match yet; each check below runs only while the tier is still unset,
    // best kind first.
    int tier = -1;
    int alias_order = 0;
    if (foodname.compare(n, Qt::CaseInsensitive) == 0)
        tier = exact_name;
    // The first alias that matches exactly decides the tier and gives its ord.
    for (const FoodFacts::Alias& a : aliases)
        if (tier < 0 && a.text.compare(n, Qt::CaseInsensitive) == 0) {
            tier = exact_alias;
            alias_order = a.ord;
        }
    auto starts = [&n](const QString& s) { return s.startsWith(n, Qt::CaseInsensitive); };
    auto contains = [&n](const QString& s) { return s.contains(n, Qt::CaseInsensitive); };
    if (tier < 0) {
        bool begins = starts(foodname) || starts(spell) || starts(foodid);
        for (const FoodFacts::Alias& a : aliases)
            begins = begins || starts(a.text) || starts(a.spell);
        if (begins)
            tier = prefix;
    }
    const bool is_representative = foodname.contains(k_representative);
    if (tier < 0) {
        bool found = contains(foodname) || contains(spell) || contains(foodid);
        for (const FoodFacts::Alias& a : aliases)
            found = found || contains(a.text) || contains(a.spell);
        if (!found)
            return -1;
        // 代表值 only gets its own tier for a substring match; an exact or prefix match keeps its
        // better tier.
        tier = is_representative ? representative : other;
    }
    bool flagged = false;
    if (facts)
        if (const auto it = facts->quality.constFind(foodid); it != facts->quality.constEnd())
            flagged = !it->flag.isEmpty();
    // An alias lists its foods in the order a kitchen means them; elsewhere 代表值 comes first.
    const int within = tier == exact_alias ? qBound(0, alias_order, 99) : (is_representative ? 0 : 100);
    // Two examples. An unflagged food hit by an exact alias of ord 1 gives 1*1000+0+1 = 1001. A
    // flagged food, not 代表值, whose spell code starts with the needle gives 2*1000+200+100 = 2300.
    return tier * 1000 + (flagged ? 200 : 0) + within;
}

} // namespace yb
