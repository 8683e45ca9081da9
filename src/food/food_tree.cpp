/*
 * Builds the two-root food tree from the category tables and turns a node into the statement that
 * lists its foods. It also gives the composition columns with their captions and builds a
 * FoodSearch's needle. food_tree() reads the database once, and food_node_query() only builds text
 * and parameters.
 */
#include "food_tree.h"

#include <QSqlQuery>

namespace yb {

QList<FoodNode> food_tree(Sql& sql) {
    FoodNode statistics{FoodNode::Kind::StatisticsRoot, 0, 0, QStringLiteral("统计分类"), {}};
    QSqlQuery q = sql.query(QStringLiteral(" select * from food_normal_cat order by id"));
    while (sql.ok() && q.next())
        statistics.children.append({FoodNode::Kind::Statistics,
                                    q.value(QStringLiteral("id")).toInt(),
                                    0,
                                    q.value(QStringLiteral("catname")).toString(),
                                    {}});
    // Any error returns an empty tree, never part of one.
    if (!sql.ok())
        return {};

    FoodNode national{FoodNode::Kind::NationalRoot, 0, 0, QStringLiteral("国标分类"), {}};
    q = sql.query(QStringLiteral(" select * from food_cat_big order by catid"));
    while (sql.ok() && q.next())
        national.children.append({FoodNode::Kind::Big,
                                  q.value(QStringLiteral("catid")).toInt(),
                                  0,
                                  q.value(QStringLiteral("catname")).toString(),
                                  {}});
    if (!sql.ok())
        return {};
    // One query per big category, matching its catid against sid.
    for (FoodNode& big : national.children) {
        QSqlQuery d = sql.query(QStringLiteral(" select * from food_cat_detial where sid=:A order by cid"),
                                {{QStringLiteral("A"), big.id}});
        while (sql.ok() && d.next())
            big.children.append({FoodNode::Kind::Sub,
                                 big.id,
                                 d.value(QStringLiteral("cid")).toInt(),
                                 d.value(QStringLiteral("cname")).toString(),
                                 {}});
        if (!sql.ok())
            return {};
    }
    // The statistics root always comes first and the national root second.
    return {statistics, national};
}

ListQuery food_node_query(const FoodNode& node, bool price_marker) {
    // The picker joins the priced foods; FOODID then needs its table named, as both tables have it.
    const QString from =
        price_marker ? QStringLiteral("select a.*,if(b.foodid is null ,0 ,1) cu_price  from food_nutr a left "
                                      "join supply_price b  on  a.FOODID=b.foodid ")
                     : QStringLiteral("select * from food_nutr ");
    // The join has FOODID in both tables, so every column reference gets the "a." prefix when the
    // price marker is on.
    const QString t = price_marker ? QStringLiteral("a.") : QString();
    switch (node.kind) {
    case FoodNode::Kind::StatisticsRoot:
    case FoodNode::Kind::NationalRoot:
        // Either root lists every food, unfiltered.
        return {from + QStringLiteral("order by %1foodid asc ").arg(t), {}};
    case FoodNode::Kind::Statistics: {
        // CAT holds two-digit ids ("05", "04,02"): a one-digit id is looked for with its zero.
        const QString pattern = (node.id < 10 ? QStringLiteral("%0") : QStringLiteral("%")) +
                                QString::number(node.id) + QLatin1Char('%');
        return {from + QStringLiteral("where %1cat like :A  order by %1foodid asc ").arg(t),
                {{QStringLiteral("A"), pattern}}};
    }
    case FoodNode::Kind::Big:
        // A big category lists the foods whose mincat equals its catid.
        return {from + QStringLiteral("where %1mincat  =:A order by %1foodid asc ").arg(t),
                {{QStringLiteral("A"), node.id}}};
    case FoodNode::Kind::Sub:
        // A sub-category also needs FOODID to start with the big id padded to two digits and then
        // the cid. For example, big 3 and cid 2 give "032%".
        return {from +
                    QStringLiteral("where %1mincat  =:A  and %1foodid like :B order by %1foodid asc ").arg(t),
                {{QStringLiteral("A"), node.id},
                 {QStringLiteral("B"), QStringLiteral("%1").arg(node.id, 2, 10, QLatin1Char('0')) +
                                           QString::number(node.cid) + QLatin1Char('%')}}};
    }
    // Reached only for a kind outside the enum, giving an empty query.
    return {};
}

// The captions are UTF-8 and the field names plain Latin-1; the order here is the column order of
// the list.
QList<FieldCaption> food_nutr_columns() {
    static const char* const columns[][2] = {
        {"FOODID", "编号"},
        {"FOODNAME", "名称"},
        {"FOODISH", "食部(g)"},
        {"WATER", "水(g)"},
        {"ENERGY", "能量(kCal)"},
        {"ENERGY_KJ", "能量(kJ)"},
        {"PROTEIN", "蛋白质(g)"},
        {"FAT", "脂肪(g)"},
        {"CARBOHYDRA", "碳水化合物(g)"},
        {"FIBER", "不溶性纤维(g)"},
        {"CHOLESTEROL", "胆固醇(mg)"},
        {"ASH", "灰分(g)"},
        {"VITA", "维生素A(μg)"},
        {"RETINOL", "视黄醇(μg)"},
        {"CAROTENE", "胡萝卜素(μg)"},
        {"THIAMIN", "硫胺素[vB1](mg)"},
        {"RIBOFLAVIN", "核黄素[vB2](mg)"},
        {"NIACIN", "尼克酸[vB3](mg)"},
        {"VITC", "维生素C(mg)"},
        {"VITE", "维生素E(mg)"},
        {"CA", "钙(mg)"},
        {"P", "磷(mg)"},
        {"K", "钾(mg)"},
        {"NA", "钠(mg)"},
        {"MG", "镁(mg)"},
        {"FE", "铁(mg)"},
        {"ZN", "锌(mg)"},
        {"SE", "硒(μg)"},
        {"CU", "铜(mg)"},
        {"MN", "锰(mg)"},
        {"I", "碘(mg)"},
        {"VITB6", "维生素B6(mg)"},
        {"FOLATE", "叶酸(mg)"},
        {"REMARK", "产地"},
        {"SPELL", "拼音码"},
    };
    QList<FieldCaption> out;
    for (const auto& c : columns)
        out.append({QString::fromLatin1(c[0]), QString::fromUtf8(c[1])});
    return out;
}

// Upper-casing does not change which foods match, since every comparison in rank() ignores case.
FoodSearch::FoodSearch(const QString& text, bool trim)
    : m_needle((trim ? text.trimmed() : text).toUpper()) {}

} // namespace yb
