/*
 * Reads, lists, checks, writes and deletes rows of the supply_price table, plus the supply_cat
 * category list. The editor fills a PricedFoodDraft from read_priced_food. It passes that draft to
 * check_priced_food and, only when that returns empty text, to write_priced_food. Number fields
 * travel as text and are parsed with DecimalText. Text that fails the check never reaches the
 * database, and write_priced_food turns unparsable text into "0".
 */
#include "priced_food.h"

#include "decimal_text.h"
#include "dm.h"
#include "sql.h"

#include <QSqlQuery>

namespace yb {

namespace {

// A number not below 0 (0 itself is accepted).
bool non_negative_number(const QString& text) {
    const std::optional<DecimalText> v = DecimalText::parse(text);
    // Text that DecimalText::parse rejects fails here, just as a negative number does.
    return v && !(*v < DecimalText());
}

} // namespace

std::optional<PricedFoodDraft> read_priced_food(Sql& sql, const QString& foodid) {
    QSqlQuery q = sql.query(QStringLiteral("select * from supply_price where foodid=:A"),
                            {{QStringLiteral("A"), foodid}});
    // A failed query and a missing row both give nothing, so the caller cannot tell them apart.
    if (!sql.ok() || !q.next())
        return std::nullopt;
    PricedFoodDraft d;
    d.foodid = q.value(QStringLiteral("foodid")).toString();
    d.foodname = q.value(QStringLiteral("foodname")).toString();
    d.foodcat = q.value(QStringLiteral("foodcat")).toString();
    // The three number columns go through shortest_decimal, so the editor shows them in that form
    // rather than as the database returns them.
    d.baseweight = shortest_decimal(q.value(QStringLiteral("baseweight")).toString());
    d.price = shortest_decimal(q.value(QStringLiteral("price")).toString());
    d.cu_price = shortest_decimal(q.value(QStringLiteral("cu_price")).toString());
    return d;
}

QStringList supply_categories(Sql& sql) {
    QStringList out;
    QSqlQuery q = sql.query(QStringLiteral(" select * from supply_cat order by id"));
    // Stops at the first failure, so a failed query gives an empty or partial list.
    while (sql.ok() && q.next())
        out << q.value(QStringLiteral("foodcat")).toString();
    return out;
}

ListQuery priced_food_query(const QString& category) {
    if (category.isEmpty())
        return {QStringLiteral("select * from supply_price order by foodid asc "), {}};
    // The category is wrapped in % on both sides, so "肉" matches every foodcat containing it, such
    // as "肉类" as well as "肉".
    return {QStringLiteral("select * from supply_price where foodcat like :A  order by foodid asc "),
            {{QStringLiteral("A"), QLatin1Char('%') + category + QLatin1Char('%')}}};
}

// The checks run in a fixed order and only the first failure is reported. An id made only of
// spaces passes the empty test but fails the trimmed one. The database lookup runs last and only
// for new rows, so an edit never queries.
QString check_priced_food(Sql& sql, const PricedFoodDraft& d, bool is_new) {
    if (d.foodid.isEmpty())
        return QStringLiteral("编号必须输入");
    if (d.foodname.isEmpty())
        return QStringLiteral("名称必须输入");
    if (d.foodid.trimmed().isEmpty())
        return QStringLiteral("编号有误！");
    if (!non_negative_number(d.baseweight))
        return QStringLiteral("计价单位数值错误，必须为大于0 的有效数值！");
    if (!non_negative_number(d.price))
        return QStringLiteral("参考价数值错误，必须为大于0 的有效数值！");
    if (!non_negative_number(d.cu_price))
        return QStringLiteral("自定价数值错误，必须为大于0 的有效数值！");
    if (is_new) {
        const QVariant found = sql.value(QStringLiteral("select foodid from supply_price where foodid=:A"),
                                         {{QStringLiteral("A"), d.foodid}});
        if (!sql.ok())
            return QStringLiteral("错误信息: ") + sql.error();
        // A non-null result means a row with this foodid already exists.
        if (!found.isNull())
            return QStringLiteral("新增商品编号重复 ，请修改！");
    }
    return {};
}

QString number_or_zero(const QString& text) {
    const std::optional<DecimalText> v = DecimalText::parse(text);
    return v ? v->shortest() : QStringLiteral("0");
}

bool write_priced_food(TDM1& dm, const PricedFoodDraft& d, bool is_new, QString* error) {
    Sql sql = dm.sql();
    // One bind set serves both statements. The insert writes price as the literal 0, while the
    // update leaves price untouched and matches the row by :A.
    const Binds binds{{QStringLiteral("A"), d.foodid},
                      {QStringLiteral("B"), d.foodname},
                      {QStringLiteral("C"), d.foodcat},
                      {QStringLiteral("D"), dm.city},
                      {QStringLiteral("E"), number_or_zero(d.baseweight)},
                      {QStringLiteral("F"), number_or_zero(d.cu_price)}};
    const bool ok =
        is_new ? sql.run(
                     QStringLiteral("insert into supply_price (foodid,foodname,foodcat,area,price,baseweight,"
                                    "cu_price,up_load_flag) values (:A,:B,:C,:D,0,:E,:F,1)"),
                     binds)
               : sql.run(QStringLiteral("update supply_price set foodid=:A,foodname=:B,foodcat=:C,area=:D,"
                                        "baseweight=:E,cu_price=:F,up_load_flag=1 where foodid=:A"),
                         binds);
    if (!ok && error)
        *error = sql.error();
    return ok;
}

bool delete_priced_food(Sql& sql, const QString& foodid) {
    return sql.run(QStringLiteral("delete from supply_price where foodid=:A"),
                   {{QStringLiteral("A"), foodid}});
}

} // namespace yb
