#pragma once

#include "sql.h"

#include <QList>
#include <QString>

namespace yb {

/// A node of the food tree: one of the two roots, a statistics category, a big category of
/// the national standard or one of its sub-categories.
struct FoodNode {
    enum class Kind { StatisticsRoot, NationalRoot, Statistics, Big, Sub };
    Kind kind = Kind::StatisticsRoot;
    int id = 0;  ///< the statistics category's id, or the big category's catid
    int cid = 0; ///< the sub-category's number within its big category (third digit of FOODID)
    QString caption;
    QList<FoodNode> children;

    bool is_root() const { return kind == Kind::StatisticsRoot || kind == Kind::NationalRoot; }
};

/// The food tree from the category tables: "统计分类" with one child per statistics category,
/// then "国标分类" with the big categories and their sub-categories. Empty on a database error
/// (kept in `sql`).
QList<FoodNode> food_tree(Sql& sql);

/// The statement listing the foods of `node`, ordered by food number. With `price_marker`
/// every row also carries a column cu_price: 1 when the food has a priced-food row, else 0.
ListQuery food_node_query(const FoodNode& node, bool price_marker = false);

/// A column of a food list: the field and its caption.
struct FieldCaption {
    QString field;
    QString caption;
};

/// The columns of the food composition table as the food list shows them, in order: FOODID to
/// SPELL, without A_VIT_E.
QList<FieldCaption> food_nutr_columns();

struct FoodFacts;

/// The food search: a typed text against the food number, name and spell code of the listed
/// rows and the kitchen's words for the food (its aliases and their spell codes). The text is
/// upper-cased (and trimmed unless told otherwise) and matches as a plain substring, without
/// regard to letter case; an empty text matches every food.
class FoodSearch {
public:
    explicit FoodSearch(const QString& text = {}, bool trim = true);
    bool matches_all() const { return m_needle.isEmpty(); }
    bool matches(const QString& foodid, const QString& foodname, const QString& spell = {},
                 const FoodFacts* facts = nullptr) const {
        return rank(foodid, foodname, spell, facts) >= 0;
    }
    /// Where a matching food goes in the results, lower first; -1 when it does not match. By the
    /// kind of match: the exact name, an exact alias (the food the word usually means first), a
    /// name, alias, spell code or number starting with the text, a representative value (代表值),
    /// then any other match; within each kind sound foods before suspect and incomplete ones,
    /// then an alias's foods in its order, otherwise representative values first. Equal ranks
    /// keep the list's order (the food number).
    int rank(const QString& foodid, const QString& foodname, const QString& spell = {},
             const FoodFacts* facts = nullptr) const;

private:
    QString m_needle;
};

} // namespace yb
