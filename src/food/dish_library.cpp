/*
 * Holds the SQL of the dish library: the keyword list in food_e_cat, dish headers in food_m_a
 * keyed by BH, and their ingredients in food_m_b keyed by BH and food number FBH. Most functions
 * run one statement through the caller's Sql, which carries the ok/error state. dish_filter builds
 * a WHERE condition with bound values, and dish_list_query appends it to its select.
 */
#include "dish_library.h"

#include "dm.h"
#include "priced_food.h"
#include "sql.h"

#include <QSqlQuery>

namespace yb {

QStringList dish_keywords(const QString& text) {
    QString t = text;
    // Separators are replaced in order, so ",," is handled after ";" has already become ",". For
    // example, "a;;b" becomes "a,,b" and then "a,b".
    for (const QString& separator : {QStringLiteral(";"), QStringLiteral(",,"), QStringLiteral(" "),
                                     QStringLiteral("；"), QStringLiteral("，")})
        t.replace(separator, QStringLiteral(","));
    return t.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QStringList list_dish_keywords(Sql& sql) {
    QStringList out;
    QSqlQuery q = sql.query(QStringLiteral("select * from  food_e_cat  order by id "));
    // Stops at the first failing step and returns the keywords read so far.
    while (sql.ok() && q.next())
        out << q.value(QStringLiteral("cname")).toString();
    return out;
}

bool add_dish_keyword(Sql& sql, const QString& text) {
    const QVariant max = sql.value(QStringLiteral("select max(id) as  id  from  food_e_cat "));
    if (!sql.ok())
        return false;
    // An empty table gives a null max and id 1; otherwise the id is max + 1, so a max of 7 gives
    // 8.
    const int id = max.isNull() ? 1 : max.toInt() + 1;
    return sql.run(QStringLiteral("insert into food_e_cat (id,cname) values(:id,:val)"),
                   {{QStringLiteral("id"), id}, {QStringLiteral("val"), text}});
}

bool delete_dish_keyword(Sql& sql, const QString& text) {
    return sql.run(QStringLiteral("delete  from  food_e_cat where cname =:A"), {{QStringLiteral("A"), text}});
}

DishFilter dish_filter(const QString& keywords, const QString& search) {
    if (keywords.isEmpty() && search.isEmpty())
        return {};
    const QStringList words = dish_keywords(keywords);
    Binds binds;
    QString condition;
    // Each keyword gets its own bound name K1, K2, and so on. For example, keywords "肉 汤" with
    // search "ab" give (LOCATE(:K1,catname)>0 and LOCATE(:K2,catname)>0) and (BH like :S or Cname
    // like :S or PYM like :S), with S = "%AB%".
    for (int i = 0; i < words.size(); ++i) {
        const QString name = QStringLiteral("K%1").arg(i + 1);
        condition += (i == 0 ? QStringLiteral(" ( LOCATE(:%1,catname)>0 ")
                             : QStringLiteral(" and   LOCATE(:%1,catname)>0 "))
                         .arg(name);
        binds.push_back({name, words[i]});
    }
    // The search part is added whenever either field is non-empty; an empty search binds "%%",
    // which LIKE matches against any non-null value.
    binds.push_back({QStringLiteral("S"), QLatin1Char('%') + search.toUpper() + QLatin1Char('%')});
    const QString text_part = QStringLiteral("BH like :S or Cname like :S or PYM like :S");
    // A keyword text of only separators yields no words, so only the search part remains.
    if (words.isEmpty())
        condition = QStringLiteral("  ") + text_part;
    else
        condition += QStringLiteral(")  and  (  ") + text_part + QStringLiteral(" )");
    return {condition, binds};
}

ListQuery dish_list_query(const QString& keywords, const QString& search) {
    const QString base = QStringLiteral("select * from food_m_a");
    const DishFilter f = dish_filter(keywords, search);
    if (f.condition.isEmpty())
        return {base, {}};
    return {base + QStringLiteral(" where ") + f.condition, f.binds};
}

std::optional<DishHeader> read_dish_header(Sql& sql, int bh) {
    QSqlQuery q =
        sql.query(QStringLiteral("select * from food_m_a where BH=:A"), {{QStringLiteral("A"), bh}});
    if (!sql.ok() || !q.next())
        return std::nullopt;
    return DishHeader{q.value(QStringLiteral("CNAME")).toString(),
                      q.value(QStringLiteral("CATNAME")).toString(),
                      q.value(QStringLiteral("PYM")).toString()};
}

QString check_dish_name(Sql& sql, const QString& name, std::optional<int> bh) {
    // For an existing dish its own row is excluded (BH<>:B), so saving with an unchanged name
    // passes.
    const QVariant found = bh ? sql.value(QStringLiteral("select * from food_m_a where cname =:A and BH<>:B"),
                                          {{QStringLiteral("A"), name.trimmed()}, {QStringLiteral("B"), *bh}})
                              : sql.value(QStringLiteral("select * from food_m_a where cname =:A "),
                                          {{QStringLiteral("A"), name.trimmed()}});
    // A failing lookup also returns a non-empty message, so the caller refuses to save.
    if (!sql.ok())
        return QStringLiteral("请避免名称重复") + sql.error();
    if (found.isNull())
        return {};
    return bh ? QStringLiteral("修改后食物名称不能和原来的重复!")
              : QStringLiteral("新增食物名称不能和原来的重复!");
}

std::optional<int> write_dish_header(TDM1& dm, const DishHeader& h, std::optional<int> bh, QString* error) {
    Sql sql = dm.sql();
    // A new dish takes its number from next_number; a negative result counts as failure and
    // carries dm.last_error.
    int number = bh.value_or(0);
    if (!bh) {
        const qint64 next = dm.next_number(QStringLiteral("food_m_a"));
        if (next < 0) {
            if (error)
                *error = dm.last_error;
            return std::nullopt;
        }
        number = int(next);
    }
    const Binds binds{{QStringLiteral("A"), number},
                      {QStringLiteral("B"), h.name},
                      {QStringLiteral("C"), h.keywords},
                      {QStringLiteral("D"), h.spell},
                      {QStringLiteral("E"), dm.school_name}};
    // Both statements bind the same five values; the update keeps BH as it is and uses it only to
    // find the row.
    const bool ok =
        bh ? sql.run(QStringLiteral("update food_m_a set CNAME=:B,CATNAME=:C,catid=50050,PYM=:D,maker=:E "
                                    "where BH=:A"),
                     binds)
           : sql.run(QStringLiteral("insert into food_m_a (BH,CNAME,CATNAME,catid,PYM,maker) "
                                    "values (:A,:B,:C,50050,:D,:E)"),
                     binds);
    if (!ok) {
        if (error)
            *error = sql.error();
        return std::nullopt;
    }
    return number;
}

bool delete_dish(Sql& sql, int bh, QString* error) {
    const Binds b{{QStringLiteral("A"), bh}};
    // The && chain stops at the first failure; commit is reached only when the transaction started
    // and both deletes succeeded.
    Transaction t(sql);
    const bool ok = t.ok() && sql.run(QStringLiteral("delete from food_m_a where BH=:A"), b) &&
                    sql.run(QStringLiteral("delete from food_m_b where bh=:A"), b) && t.commit();
    if (!ok && error)
        *error = sql.error();
    return ok;
}

ListQuery dish_ingredient_query(int bh) {
    return {QStringLiteral("select * from food_m_b where BH=:A"), {{QStringLiteral("A"), bh}}};
}

bool dish_has_food(Sql& sql, int bh, const QString& fbh) {
    // Any row with this BH and FBH means the food is already in the dish.
    return sql.value(QStringLiteral("select count(*) from food_m_b where BH=:A and FBH=:B"),
                     {{QStringLiteral("A"), bh}, {QStringLiteral("B"), fbh}})
               .toInt() > 0;
}

QString duplicate_food_message(const QString& food_name, const QString& change_button) {
    return QStringLiteral("食材 [") + food_name + QStringLiteral("] 已经在本餐品中, 请用“") + change_button +
           QStringLiteral("”修改它的重量");
}

bool add_dish_ingredient(Sql& sql, int bh, const FoodChoice& food) {
    return sql.run(QStringLiteral("insert into food_m_b (BH,FBH,FFN,W) values (:A,:B,:C,:D)"),
                   {{QStringLiteral("A"), bh},
                    {QStringLiteral("B"), food.foodid},
                    {QStringLiteral("C"), food.foodname},
                    {QStringLiteral("D"), number_or_zero(food.weight)}});
}

bool change_dish_ingredient(Sql& sql, int bh, const QString& fbh, const FoodChoice& food) {
    // The row is found by the old food number (E) and may receive a new one (B); whether the new
    // number is already in the dish is checked by the caller.
    return sql.run(QStringLiteral("update food_m_b set FBH=:B,FFN=:C,W=:D where BH=:A and FBH=:E"),
                   {{QStringLiteral("A"), bh},
                    {QStringLiteral("B"), food.foodid},
                    {QStringLiteral("C"), food.foodname},
                    {QStringLiteral("D"), number_or_zero(food.weight)},
                    {QStringLiteral("E"), fbh}});
}

bool delete_dish_ingredient(Sql& sql, int bh, const QString& fbh) {
    return sql.run(QStringLiteral("delete from food_m_b where BH=:A and FBH=:B"),
                   {{QStringLiteral("A"), bh}, {QStringLiteral("B"), fbh}});
}

} // namespace yb
