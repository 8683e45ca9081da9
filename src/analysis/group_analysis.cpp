/*
 * Assembles a group record's analysis in run_group_analysis. That function loads the record, reads
 * the week's per-person-day intake, and looks up its reference standard. Only when both succeed
 * does it judge the intake and, for weighing records, estimate the food cost. The cost estimate
 * prices each weighed food's gross weight and sums it per week and weekday. analysis_lines and
 * cost_table then flatten these results into tab-separated text or an exportable grid.
 */
#include "group_analysis.h"

#include "dining_tables.h"
#include "sql.h"
#include "unit_price.h"

#include <QSqlRecord>

namespace yb {

using dining_tables::text_of;

// Weighing gives every value 2 decimals, with ok1, ok2 and PR at 3. Bookkeeping gives 0 decimals
// to everything except energy, which keeps 2.
std::array<int, intake_count> intake_decimals(bool weighing) {
    std::array<int, intake_count> d{};
    for (int k = 0; k < intake_count; ++k)
        d[k] = weighing ? 2 : 0;
    d[in_eng] = 2; // energy keeps two decimals in both methods
    if (weighing)
        d[in_ok1] = d[in_ok2] = d[in_PR] = 3;
    return d;
}

// If the sums query fails or returns no row, every value stays empty text and still goes to
// intake_from_sums.
WeekIntake read_week_intake(Sql& sql, const GroupRecord& r) {
    const QString view =
        r.weighing() ? QStringLiteral("food_day_used_view") : QStringLiteral("food_day_used_view_v1");
    const Binds week{{QStringLiteral("A"), r.sdate}};
    std::array<QString, intake_count> values;
    QSqlQuery q = sql.query(dining_tables::intake_sums_sql(view, QStringLiteral("sdate=:A")), week);
    if (sql.ok() && q.next())
        for (int k = 0; k < intake_count; ++k)
            values[k] = text_of(q.value(k));
    // Person-days from the attendance: a child absent from a meal removes that meal's share.
    const QVariant realtt =
        sql.value(dining_tables::person_days_sql("food_age_attend", QStringLiteral("a.sdate=:A")), week);
    WeekIntake in = intake_from_sums(values, text_of(realtt), intake_decimals(r.weighing()));
    in.scname = text_of(sql.value(QStringLiteral("select school_name from school_config limit 1")));
    return in;
}

std::optional<GroupStandard> read_group_standard(Sql& sql, const QString& drisid) {
    return read_scaled_standard(sql, StandardLookup::by_called, drisid, 3);
}

// Produces 4 + 5 × 2 = 14 captions, with each weekday followed by its own "元" caption.
QStringList cost_captions() {
    QStringList c{QStringLiteral("编号"), QStringLiteral("食材"), QStringLiteral("周用量-毛重[斤]"),
                  QStringLiteral("元")};
    for (const char* day : {"周一(斤)", "周二(斤)", "周三(斤)", "周四(斤)", "周五(斤)"})
        c << QString::fromUtf8(day) << QStringLiteral("元");
    return c;
}

// The inner query yields one row per weighing row. The inner join on supply_price drops foods
// without a price. `whole` is 1 when the food has no edible-part value. The outer query returns,
// by index: 0 number, 1 name, 2 and 3 week weight and cost, 4 to 13 the weight/cost pairs for
// Monday to Friday, and 14 whole. It is ordered by week cost descending, then number.
CostEstimate estimate_cost(Sql& sql, const QDate& monday) {
    // Per row: the gross weight bought (斤) for the net amount eaten, and its price.
    const QString gross = gross_weight_sql(QStringLiteral("u.tta-u.lefts"), QStringLiteral("n.FOODISH"));
    const QString cost =
        unit_price_sql(QStringLiteral("(") + gross + QStringLiteral(")*500"), QStringLiteral("p"));
    // A day's weight is 0 when the food has no rows that day. A day's cost sum is NULL only when
    // every row of that food has a NULL cost. Any priced row of another day contributes 0 instead,
    // so the cell becomes 0.
    QString days;
    for (int d = 1; d <= 5; ++d)
        days += QStringLiteral(
                    ", ROUND(SUM(CASE WHEN x.sat=%1 THEN x.g ELSE 0 END),2)"
                    ", ROUND(SUM(CASE WHEN x.sat=%1 THEN x.c WHEN x.c IS NULL THEN NULL ELSE 0 END),2)")
                    .arg(d);
    QSqlQuery q =
        sql.query(QStringLiteral("select MIN(x.fbh), x.ffn, ROUND(SUM(x.g),2), ROUND(SUM(x.c),2)") + days +
                      QStringLiteral(", MAX(x.whole) from (select u.fbh, u.ffn, u.sat, ") + gross +
                      QStringLiteral(" g, ") + cost +
                      QStringLiteral(" c, IFNULL(n.FOODISH,0)=0 whole"
                                     " from food_day_used_and_left u join supply_price p on p.foodid=u.fbh"
                                     " left join food_nutr n on n.FOODID=u.fbh where u.sdate=:A) x"
                                     " group by x.ffn order by 4 desc, 1"),
                  {{QStringLiteral("A"), monday}});
    CostEstimate e;
    std::array<std::optional<DecimalText>, 12> sums;
    while (sql.ok() && q.next()) {
        CostRow r;
        r.fbh = text_of(q.value(0));
        r.ffn = text_of(q.value(1));
        // Query column 2 + i fills cell i, so the odd cells (1, 3, …, 11) hold costs.
        for (int i = 0; i < 12; ++i) {
            r.cells[i] = text_of(q.value(2 + i));
            const auto d = DecimalText::parse(r.cells[i]);
            if (i % 2 == 1 && d) // the footer sums the cost cells as shown
                sums[i] = sums[i] ? *sums[i] + *d : *d;
        }
        if (q.value(14).toInt() != 0)
            e.whole_foods << r.ffn;
        e.rows << r;
    }
    e.footer.ffn = QStringLiteral("小计");
    // The footer fills only the six cost cells. Its weight cells stay empty.
    for (int i = 1; i < 12; i += 2)
        e.footer.cells[i] = (sums[i] ? *sums[i] : DecimalText()).rounded(2);
    return e;
}

GridTable cost_table(const CostEstimate& c) {
    GridTable g;
    g.headers = cost_captions();
    // The footer is appended as the last row. Number and name cells never set the second field; a
    // value cell sets it only when it holds text.
    for (const CostRow& r : c.rows + QList<CostRow>{c.footer}) {
        QList<GridCell> cells{GridCell{r.fbh, false}, GridCell{r.ffn, false}};
        for (const QString& v : r.cells)
            cells << GridCell{v, !v.isEmpty()};
        g.rows << cells;
    }
    return g;
}

QString cost_note(const CostEstimate& c) {
    if (c.whole_foods.isEmpty())
        return {};
    return QStringLiteral("没有食部数据的食材按 100% 可食计算毛重：") +
           c.whole_foods.join(QStringLiteral("、")) + QStringLiteral("。");
}

// The order matters. The error check comes after both reads, so a failure in either shows as
// "错误信息:". In that case the standard is discarded, ok() turns false and no judgement is made.
std::optional<GroupAnalysis> run_group_analysis(Sql& sql, int desid) {
    const std::optional<GroupRecord> r = group_record_by_desid(sql, desid);
    if (!r)
        return std::nullopt;
    GroupAnalysis a;
    a.record = *r;
    a.intake = read_week_intake(sql, *r);
    a.standard = read_group_standard(sql, r->drisid);
    if (!sql.ok()) {
        a.standard.reset();
        a.message = QStringLiteral("错误信息:") + sql.error();
        return a;
    }
    if (!a.standard) {
        a.message = QStringLiteral("没有找到DRIs基准: ") + r->drisid;
        return a;
    }
    a.judgement = judge_intake(a.intake, *a.standard);
    // Cost is estimated only for weighing records, keyed by the record's start date.
    if (r->weighing())
        a.cost = estimate_cost(sql, r->sdate);
    return a;
}

QStringList analysis_lines(const WeekIntake& in, const GroupStandard& st, const IntakeJudgement& j,
                           const CostEstimate* cost) {
    const QChar tab = QLatin1Char('\t');
    QStringList out;
    // An empty realtt is written as "0" so the line always carries a number.
    out << QStringLiteral("realtt") + tab + (in.realtt.isEmpty() ? QStringLiteral("0") : in.realtt);
    for (int k = 0; k < intake_count; ++k)
        out << QStringLiteral("intake") + tab + QLatin1String(intake_keys()[k]) + tab + in.text(k);
    for (int k = 0; k < standard_count; ++k)
        out << QStringLiteral("standard") + tab + QLatin1String(standard_keys()[k]) + tab + st.text(k);
    for (int k = 0; k < limit_count; ++k)
        out << QStringLiteral("standard") + tab + QLatin1String(limit_keys()[k]) + tab + st.limits[k];
    for (const ResultTab& t : j.tabs) {
        if (!t.drawn)
            continue;
        out << QStringLiteral("tab") + tab + t.caption;
        // Pie tabs write "slice", label and colour. Bar tabs also write the value between label
        // and colour.
        for (const ChartItem& i : t.items)
            out << (t.pie ? QStringLiteral("slice") + tab + i.label
                          : QStringLiteral("bar") + tab + i.label + tab + i.value) +
                       tab + colour_name(i.colour);
        for (const QString& l : t.lines)
            out << QStringLiteral("text") + tab + l;
    }
    if (cost) {
        out << QStringLiteral("tab") + tab + QString::fromUtf8(k_cost_tab);
        // Each cost line is "cost", number, name, then the 12 cells. The footer comes last with an
        // empty number.
        for (const CostRow& r : cost->rows + QList<CostRow>{cost->footer}) {
            QStringList cells{QStringLiteral("cost"), r.fbh, r.ffn};
            for (const QString& c : r.cells)
                cells << c;
            out << cells.join(tab);
        }
    }
    return out;
}

} // namespace yb
