/*
 * Registers food and dish commands: a spell code for a text, a dish's nutrient summary as JSON,
 * classification of foods followed by a count per xiancat, and one food's row as JSON with its
 * quality data and aliases. The JSON in dish summary and foods show is assembled from strings, so
 * every inserted value must already be JSON text: numbers from shortest_decimal, strings through
 * json_string. Each database command fails with the Sql error text at the first query that goes
 * wrong.
 */
#include "classify.h"
#include "ctl.h"
#include "decimal_text.h"
#include "dish_summary.h"
#include "dm.h"
#include "food_search.h"
#include "record_json.h"
#include "spell_code.h"

#include <QSqlQuery>

namespace yb {

namespace {

// The summary of one dish as one JSON object, figures as numbers (0 where the sum is empty).
int dish_summary(Ctl& c, const QStringList& a) {
    bool ok = false;
    const int bh = a.value(0).toInt(&ok);
    if (a.size() != 1 || !ok)
        return c.usage(QStringLiteral("dish summary BH"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    const QVariant found =
        sql.value(QStringLiteral("select BH from food_m_a where BH=:A"), {{QStringLiteral("A"), bh}});
    if (!sql.ok())
        return c.fail(sql.error());
    if (found.isNull())
        return c.fail(QStringLiteral("没有编号为 %1 的餐品").arg(bh));
    const std::optional<DishSummary> s = compute_dish_summary(sql, bh);
    if (!s)
        return c.fail(sql.error());
    // An empty sum would leave a bare colon in the JSON, so it is written as 0; other values go
    // through shortest_decimal.
    auto number = [](const QString& v) { return v.isEmpty() ? QStringLiteral("0") : shortest_decimal(v); };
    const std::pair<const char*, QString> members[] = {
        {"weight", number(s->weight)},
        {"energy", number(s->energy)},
        {"protein", number(s->protein)},
        {"protein_kcal", number(s->protein_kcal)},
        {"animal_protein", number(s->animal_protein)},
        {"animal_protein_kcal", s->animal_protein_kcal()},
        {"fat", number(s->fat)},
        {"fat_kcal", number(s->fat_kcal)},
        {"carbohydrate", number(s->carbohydrate)},
        {"carbohydrate_kcal", number(s->carbohydrate_kcal)},
    };
    QStringList parts;
    // Values are inserted without quotes, so each one is read as a JSON number.
    for (const auto& [key, value] : members)
        parts << QStringLiteral("\"%1\":%2").arg(QLatin1String(key), value);
    c.out() << QLatin1Char('{') << parts.join(QLatin1Char(',')) << QLatin1Char('}') << Qt::endl;
    return 0;
}

// Classifies the foods not yet classified and prints how many foods each class has.
int foods_classify(Ctl& c, const QStringList& a) {
    if (!a.isEmpty())
        return c.usage(QStringLiteral("foods classify"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    QString error;
    // Classification uses the raw connection and reports through `error`; the counting afterwards
    // uses the Sql wrapper.
    if (!classify_foods(dm->conn(), &error))
        return c.fail(error);
    Sql sql = dm->sql();
    QSqlQuery q = sql.query(
        QStringLiteral("select xiancat, count(*) from food_nutr group by xiancat order by xiancat"));
    // The loop stops at the first query error, which then becomes the failing exit below.
    while (sql.ok() && q.next())
        c.out() << "xiancat " << q.value(0).toInt() << ": " << q.value(1).toLongLong() << Qt::endl;
    return sql.ok() ? 0 : c.fail(sql.error());
}

// One food's row as JSON with where its values come from, its quality flag and note, and the
// kitchen's words for it.
int foods_show(Ctl& c, const QStringList& a) {
    if (a.size() != 1)
        return c.usage(QStringLiteral("foods show FOODID"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    // FOODID is bound as the text given, not converted to a number; the left join keeps a food
    // with no quality row, whose source, qc_flag and qc_note then come back null.
    QSqlQuery q =
        sql.query(QStringLiteral("select n.*, q.source, q.qc_flag, q.qc_note from food_nutr n left join "
                                 "food_nutr_quality q on q.FOODID = n.FOODID where n.FOODID = :A"),
                  {{QStringLiteral("A"), a[0]}});
    if (!sql.ok())
        return c.fail(sql.error());
    if (!q.next())
        return c.fail(QStringLiteral("没有编号为 %1 的食材").arg(a[0]));
    QString json = record_object_json(q.record());
    QStringList aliases;
    QSqlQuery al = sql.query(QStringLiteral("select alias from food_alias where FOODID = :A order by alias"),
                             {{QStringLiteral("A"), a[0]}});
    // Each alias is quoted and escaped by json_string before being joined into the array below; no
    // aliases give [].
    while (sql.ok() && al.next())
        aliases << json_string(al.value(0).toString());
    if (!sql.ok())
        return c.fail(sql.error());
    json.chop(1); // the closing brace: the source's name and the aliases follow
    // The source is read by column name from the main query; for a food with no quality row it is
    // null and toString gives an empty string.
    json += QStringLiteral(",\"source_name\":%1,\"aliases\":[%2]}")
                .arg(json_string(food_source_text(q.value(QStringLiteral("source")).toString())),
                     aliases.join(QLatin1Char(',')));
    c.out() << json << Qt::endl;
    return 0;
}

} // namespace

QList<CtlCommand> food_commands() {
    return {
        {QStringLiteral("spell"), QStringLiteral("spell TEXT"),
         [](Ctl& c, const QStringList& a) {
             if (a.isEmpty())
                 return c.usage(QStringLiteral("spell TEXT"));
             // Words of a text given unquoted: blanks give nothing in a spell code anyway.
             c.out() << make_spell_code(a.join(QLatin1Char(' '))) << Qt::endl;
             return 0;
         },
         QStringLiteral("给出名称的拼音首字母简码")},
        {QStringLiteral("dish summary"), QStringLiteral("dish summary BH"), dish_summary,
         QStringLiteral("以 JSON 输出一道菜的营养素汇总")},
        {QStringLiteral("foods classify"), QStringLiteral("foods classify"), foods_classify,
         QStringLiteral("为尚未分类的食物推定蛋白质来源类别")},
        {QStringLiteral("foods show"), QStringLiteral("foods show FOODID"), foods_show,
         QStringLiteral("以 JSON 输出一种食物的成分、来源和质量标记")},
    };
}

YB_CTL_COMMANDS(food_commands);

} // namespace yb
