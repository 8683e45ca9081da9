/*
 * Builds the SQL behind the examination summary and runs it. A derived table marks each child row
 * of the examination with ex = 1 when height and weight are plain positive numbers. sums() then
 * adds, for each of the eight findings in k_counts, the examined rows that meet its condition.
 * exam_summary_statement unions the grouped lines (by class, or by whole year of age and sex) with
 * one total line and orders them, and exam_summary reads the result columns by position.
 */
#include "exam_summary.h"

#include <QSqlQuery>

namespace yb {

namespace {

// Each count: its column and the condition a child examined must meet.
struct Count {
    const char* key;
    const char* condition;
};
// This order fixes the order of the result columns and must match exam_summary_keys(), since
// exam_summary reads them by position; the caries cast runs only after the regexp admits a plain
// number.
const Count k_counts[8] = {
    {"stunting", "t.a_h_low = '是'"},
    {"underweight", "t.w_w_low = '是'"},
    {"wasting", "t.F_res like '%消瘦'"},
    {"overweight", "t.F_res = '超重'"},
    {"obese", "t.F_res like '%肥胖'"},
    {"anaemia", "t.a_hem_res in ('轻度', '中度', '重度')"},
    {"eyesight", "t.e_e_low = '异常'"},
    {"caries",
     "t.a_caries regexp '^ *[+]?([0-9]+[.]?[0-9]*|[.][0-9]+) *$' and cast(t.a_caries as decimal(30,4)) > 0"},
};

// For H = ' 12.5' the regexp matches and the cast gives 12.5000 > 0; texts such as '12cm', '0' or
// '-3' leave the child not examined.
QString taken(const QString& column) {
    // A plain positive number, read as the ratings read it (four decimals, half away from zero).
    return QStringLiteral(
               "(p.%1 regexp '^ *[+]?([0-9]+[.]?[0-9]*|[.][0-9]+) *$' and cast(p.%1 as decimal(30,4)) > 0)")
        .arg(column);
}

// Group lines and the total use the same sums, so both count by identical rules.
QString sums() {
    QString s = QStringLiteral("sum(t.ex) as examined");
    for (const Count& c : k_counts)
        s += QStringLiteral(", sum(case when t.ex = 1 and %1 then 1 else 0 end) as %2")
                 .arg(QString::fromUtf8(c.condition), QLatin1String(c.key));
    return s;
}

} // namespace

const std::array<const char*, 8>& exam_summary_keys() {
    static const std::array<const char*, 8> keys{"stunting", "underweight", "wasting",  "overweight",
                                                 "obese",    "anaemia",     "eyesight", "caries"};
    return keys;
}

QString exam_examined_condition() {
    return taken(QStringLiteral("H")) + QStringLiteral(" and ") + taken(QStringLiteral("W"));
}

QString exam_summary_statement(ExamSummaryBy by) {
    const QString rows =
        QStringLiteral("(select p.*, case when ") + exam_examined_condition() +
        QStringLiteral(" then 1 else 0 end as ex from phy_exam_person_full p where p.ex_Id = :ch_id) t");
    QString groups;
    // Classes sort by their smallest idx in class_setup; names that are not set up get 1000000 and
    // follow, ordered by grp. An empty class name shows as (无班级).
    if (by == ExamSummaryBy::class_name) {
        groups =
            QStringLiteral(
                "select case when t.ch_clsname = '' then '(无班级)' else t.ch_clsname end as grp, '' as sex, "
                "0 as part, coalesce((select min(c.idx) from class_setup c where c.cname = t.ch_clsname), "
                "1000000) as ord, 0 as sex_ord, ") +
            sums() + QStringLiteral(" from ") + rows + QStringLiteral(" group by t.ch_clsname");
    } else {
        // Months come from M, or else from the dates as days times 16/487, floored; div 12 then
        // gives whole years. 1100 days gives 36 months, which is 3 years, and null dates give
        // null, shown as 年龄不详 and sorted last.
        const QString year =
            QStringLiteral("(coalesce(t.M, floor(datediff(t.sdate, t.ch_birth) * 16 / 487)) div 12)");
        groups = QStringLiteral(
                     "select coalesce(concat(%1, '岁'), '年龄不详') as grp, t.ch_sex as sex, 0 as part, "
                     "coalesce(%1, 1000000) as ord, case t.ch_sex when '男' then 1 when '女' then 2 "
                     "else 3 end as sex_ord, ")
                     .arg(year) +
                 sums() + QStringLiteral(" from ") + rows + QStringLiteral(" group by ") + year +
                 QStringLiteral(", t.ch_sex");
    }
    // The literals fill grp, sex, part, ord and sex_ord by position; part 1 places the total after
    // every group line.
    const QString total =
        QStringLiteral("select '合计', '', 1, 0, 0, ") + sums() + QStringLiteral(" from ") + rows;
    QString keys;
    for (const Count& c : k_counts)
        keys += QStringLiteral(", ") + QLatin1String(c.key);
    return QStringLiteral("select grp, sex, examined") + keys + QStringLiteral(" from (") + groups +
           QStringLiteral(" union all ") + total + QStringLiteral(") s order by part, ord, sex_ord, grp");
}

ExamSummary exam_summary(Sql& sql, int exam, ExamSummaryBy by) {
    ExamSummary s;
    // The bind is named ch_id but carries the examination number, matched against ex_Id.
    QSqlQuery q = sql.query(exam_summary_statement(by), {{QStringLiteral("ch_id"), exam}});
    if (!sql.ok()) {
        s.error = sql.error();
        return s;
    }
    while (q.next()) {
        ExamSummaryLine line;
        line.group = q.value(0).toString();
        line.sex = q.value(1).toString();
        line.examined = q.value(2).toInt();
        // Columns 3 to 10 are the eight counts, in k_counts order.
        for (int i = 0; i < 8; ++i)
            line.counts[size_t(i)] = q.value(3 + i).toInt();
        s.lines << line;
    }
    s.ok = true;
    return s;
}

} // namespace yb
