/*
 * Builds and judges the weekly nutrition analysis of one menu, identified by sid. week_analysis
 * returns one row per weekday, then the week average, then the reference standard scaled by the
 * menu's engstand. evaluate_menu reads the last two of those rows and compares them on energy
 * shares and amounts, then adds the price, the costliest foods, the unpriced foods and the
 * dris_low list. write_menu_summary stores the weekly averages, and day_comparison sets one day's
 * totals beside the standard. Figures are compared as DecimalText values parsed from the query
 * text.
 */
#include "menu_evaluation.h"

#include "decimal_text.h"
#include "gbk.h"
#include "sql.h"
#include "unit_price.h"

#include <QSqlRecord>

namespace yb {

namespace {

// The sums of one scope of food_cookbook_view, as the week analysis writes them; `divisor`
// is empty for a day's totals and "/5" for the average over the week.
QString week_sums(const QString& divisor) {
    // Z1..Z3 are SUM(w1+w2), SUM(w3+w4) and SUM(w5+w6) as a share of SUM(en). ROUND(…,3) comes
    // before ×100, so 0.2834 becomes 0.283 and then 28.3.
    QString s =
        QStringLiteral("ROUND(SUM(w1+w2)/SUM(en),3)*100 AS Z1, ROUND(SUM(w3+w4)/SUM(en),3)*100 AS Z2, "
                       "ROUND(SUM(w5+w6)/SUM(en),3)*100 AS Z3");
    // Source column and alias pairs, so fa is output as fat and en_kj as kj. With the three shares
    // this gives 20 values, exactly what week_analysis reads from column 3 on, and the standard
    // row has to list the same 20 in the same order.
    const char* cols[][2] = {{"ok1", "ok1"}, {"ok2", "ok2"},   {"en", "en"}, {"en_kj", "kj"},  {"PR", "PR"},
                             {"fa", "fat"},  {"CARB", "carb"}, {"va", "va"}, {"caro", "caro"}, {"th", "th"},
                             {"ri", "ri"},   {"vc", "vc"},     {"ve", "ve"}, {"ca", "ca"},     {"fe", "fe"},
                             {"zn", "zn"},   {"se", "se"}};
    for (const auto& c : cols)
        s += QStringLiteral(", ROUND(SUM(%1)%2,2) AS %3")
                 .arg(QLatin1String(c[0]), divisor, QLatin1String(c[1]));
    return s;
}

// A scaled amount of the reference row d for the menu m: ⟨column × engstand / 100⟩2.
QString scaled(const char* column) {
    return QStringLiteral("ROUND(d.%1*m.engstand/100,2)").arg(QLatin1String(column));
}

DecimalText number(const QString& text) {
    const auto d = DecimalText::parse(text);
    return d ? *d : DecimalText();
}

QString f2(const DecimalText& d) {
    return d.rounded(2);
}

} // namespace

QList<MenuWeekRow> week_analysis(Sql& sql, int sid, const QString& dris) {
    // The standard row in the same 20 positions: meal-share targets from the rate columns, PR
    // scaled by (fr23−fr3)% and fr3% for the two ok columns, energy in kcal and ×4.184 in kJ, 0
    // where caro stands, then amounts scaled by engstand%. The nine-argument .arg fills %1..%9,
    // including both uses of %1, and the second .arg fills the lowest markers left, %10..%13.
    const QString standard =
        QStringLiteral(
            "CONCAT(m.engstand,'% 标准值'), m.m0rate+m.m1rate, m.n0rate+m.n1rate, m.d0rate+m.d1rate, "
            "ROUND(%1*(m.fr23-m.fr3)/100,2), ROUND(%1*m.fr3/100,2), %2, ROUND(%2*4.184,2), %1, %3, %4, %5, "
            "0, "
            "%6, %7, %8, %9, %10, %11, %12, %13")
            .arg(scaled("PR"), scaled("ENGK"), scaled("FA_W"), scaled("CARB"), scaled("VA"), scaled("Vb1"),
                 scaled("VB2"), scaled("VC"), scaled("VE"))
            .arg(scaled("CA"), scaled("Fe"), scaled("ZN"), scaled("SE"));
    // Rows are ordered by part and then wd: the days in weekday order, then the average (sums /5),
    // then the standard. The standard row appears only if dris_v2 has a row called `dris`.
    const QString statement =
        QStringLiteral("SELECT * FROM ("
                       " SELECT 0 AS part, weekday AS wd, CAST(weekday AS CHAR) AS label, %1"
                       "   FROM food_cookbook_view WHERE sid=:A GROUP BY weekday"
                       " UNION ALL"
                       " SELECT 1, 0, '平均', %2 FROM food_cookbook_view WHERE sid=:B"
                       " UNION ALL"
                       " SELECT 2, 0, %3 FROM food_cookbook_main m"
                       "   JOIN dris_v2 d ON d.sid = (SELECT MAX(sid) FROM dris_v2 WHERE called=:D)"
                       "  WHERE m.sid=:C"
                       ") x ORDER BY part, wd")
            .arg(week_sums(QString()), week_sums(QStringLiteral("/5")), standard);
    QList<MenuWeekRow> rows;
    QSqlQuery q = sql.query(statement, {{QStringLiteral("A"), sid},
                                        {QStringLiteral("B"), sid},
                                        {QStringLiteral("C"), sid},
                                        {QStringLiteral("D"), dris}});
    // A failed query gives an empty list. Null values stay null QStrings, so they can be told
    // apart from zero.
    while (sql.ok() && q.next()) {
        MenuWeekRow r;
        r.label = q.value(2).toString();
        for (int i = 0; i < 20; ++i)
            r.values[i] = q.value(3 + i).isNull() ? QString() : q.value(3 + i).toString();
        rows << r;
    }
    return rows;
}

bool write_menu_summary(Sql& sql, int sid) {
    const QVariant n = sql.value(QStringLiteral("select count(*) from food_cookbook_view where sid=:a"),
                                 {{QStringLiteral("a"), sid}});
    if (!sql.ok())
        return false;
    if (n.toInt() == 0) // nothing to average: no summary rather than an empty row
        return sql.run(QStringLiteral(" delete from food_cookbook_dris where sid=:a"),
                       {{QStringLiteral("a"), sid}});
    return sql.run(QStringLiteral("replace into food_cookbook_dris "
                                  "(sid,z1,z2,z3,ok1,ok2,ENGK,kj,pr,fa,carb,va,vb2,vb1,vb3,vc,ve,ca,fe,zn,se)"
                                  "select sid , "
                                  "ROUND( sum(w1+w2)/sum(en), 2)*100 as Z1, "
                                  "  ROUND( sum(w3+W4)/sum(en),2)*100  as Z2,"
                                  "  ROUND( sum(w5+w6)/sum(en),2)*100     as Z3,"
                                  "  ROUND( sum(ok1)/5,   2) as ok1 ,      "
                                  "  ROUND( sum(ok2)/5,   2) as ok2 ,      "
                                  "  ROUND( sum(en)/5,    2) as en ,       "
                                  "  ROUND( sum(en_kj)/5, 2) as kj ,       "
                                  "  ROUND( sum(PR)/5 ,   2) as PR ,       "
                                  "  ROUND( sum(fa)/5 ,   2) as fat ,      "
                                  "  ROUND( sum(CARB)/5 , 2)  as carb,     "
                                  "  ROUND( sum(va)/5,    2)   as va,      "
                                  "  ROUND( sum(ri)/5,  2) as vb2,       "
                                  "  ROUND( sum(th)/5,    2) as vb1,       "
                                  "  ROUND( sum(ni)/5,    2) as vb3,       "
                                  "  ROUND( sum(vc)/5,    2)   as vc,      "
                                  "  ROUND( sum(ve)/5,  2) as ve,          "
                                  "  ROUND( sum(ca)/5,  2) as ca,          "
                                  "  ROUND( sum(fe)/5,  2) as fe,          "
                                  "  ROUND( sum(zn)/5,  2) as zn,          "
                                  "  ROUND( sum(se)/5,  2) as se           "
                                  "  from  food_cookbook_view where sid=:a "),
                   {{QStringLiteral("a"), sid}});
}

MenuEvaluation evaluate_menu(Sql& sql, int sid, const QList<MenuWeekRow>& rows,
                             const Tschool_config& school) {
    MenuEvaluation e;
    QList<EvaluationLine>& out = e.lines;
    auto pass = [&](const QString& text) { out << EvaluationLine{text, Verdict::pass}; };
    auto fail = [&](const QString& text) {
        out << EvaluationLine{text, Verdict::fail};
        ++e.failures;
    };
    auto plain = [&](const QString& text) { out << EvaluationLine{text, Verdict::none}; };
    const int n = int(rows.size());
    // Five days, the average and the standard make seven rows, so fewer means an incomplete week.
    // failures = -1 marks this case as different from a count of failures.
    if (n <= 6) {
        out << EvaluationLine{QStringLiteral(" 遗漏了设计某天的食谱  "), Verdict::fail}
            << EvaluationLine{QStringLiteral("******请仔细检查下并完成该周的完整食谱.******"), Verdict::fail};
        e.failures = -1;
        return e;
    }
    // Relies on week_analysis putting the average and the standard last. A and S take a 1-based
    // value index and parse it; an empty or unparsable value gives DecimalText().
    const MenuWeekRow& avg = rows[n - 2];
    const MenuWeekRow& std_row = rows[n - 1];
    auto A = [&](int k) { return number(avg.values[k - 1]); };
    auto S = [&](int k) { return number(std_row.values[k - 1]); };

    // Energy shares of the meal groups the school serves.
    struct Group {
        Tschool_config::Flag main, snack;
        const char* pass;
        const char* fail;
    };
    const Group groups[] = {
        {Tschool_config::m1, Tschool_config::m0, "早饭能量比符合合理范围",
         "早饭能量比 %1 超出合理范围  %2 ~ %3"},
        {Tschool_config::n1, Tschool_config::n0, "午饭能量比符合合理范围",
         "午饭能量比 %1 超出合理范围  %2 ~ %3"},
        {Tschool_config::d1, Tschool_config::d0, "晚饭能量比符合合理范围",
         "晚饭能量比 %1 超出合理范围  %2 ~ %3"},
    };
    const DecimalText five = DecimalText::from_int(5);
    // A group is checked when the school serves its main meal or its snack, and Z1 + g requires Z2
    // and Z3 to follow Z1. A share passes when the standard is above zero and the average is
    // within standard ±5, ends included: with a standard of 30, 25 and 35 pass and 35.1 fails.
    for (int g = 0; g < 3; ++g) {
        if (!school.serves(groups[g].main) && !school.serves(groups[g].snack))
            continue;
        const int k = Z1 + g;
        const DecimalText lo = S(k) - five, hi = S(k) + five;
        if (DecimalText() < S(k) && !(A(k) < lo) && !(hi < A(k)))
            pass(QString::fromUtf8(groups[g].pass));
        else
            fail(QString::fromUtf8(groups[g].fail).arg(f2(A(k)), f2(lo), f2(hi)));
    }

    // Amounts: only an average above the standard passes.
    struct Amount {
        int k;
        const char* fail;
        const char* pass;
        const char* heading;
    };
    const Amount amounts[] = {
        {EN, "能量不达标（KCAL)  %1 < %2", "能量达标", nullptr},
        {PR, "蛋白质不达标(g)  %1 < %2", "蛋白质达标", nullptr},
        {OK1, "豆类蛋白质比例不达标(g)  %1 < %2", "豆类蛋白质比例达标", nullptr},
        {OK2, "动物类蛋白质比例不达标(g)  %1 < %2", "动物类蛋白质比例达标", nullptr},
        {FAT, "脂肪含量不达标(g)  %1 < %2", "脂肪达标", nullptr},
        {CARB, "碳水化合物含量不达标(g)  %1 < %2", "碳水化合物达标", nullptr},
        {VA, "维生素A含量不达标(μg)  %1 < %2", "维生素A达标", "维生素部分："},
        {TH, "维生素B1含量不达标(mg)  %1 < %2", "维生素B1达标", nullptr},
        {RI, "维生素B2含量不达标(mg)  %1 < %2", "维生素B2达标", nullptr},
        {VC, "维生素C含量不达标(mg)  %1 < %2", "维生素C达标", nullptr},
        {VE, "维生素E含量不达标(mg)  %1 < %2", "维生素E达标", nullptr},
        {CA, "钙含量不达标(mg)  %1 < %2", "钙含量达标", "微量元素部分："},
        {FE, "铁含量不达标(mg)  %1 < %2", "铁含量达标", nullptr},
        {ZN, "锌含量不达标(mg)  %1 < %2", "锌含量达标", nullptr},
        {SE, "硒含量不达标(μg)  %1 < %2", "硒含量达标", nullptr},
    };
    // Strictly above: an average equal to the standard fails. A heading line goes before the first
    // vitamin and before the first mineral.
    for (const Amount& a : amounts) {
        if (a.heading)
            plain(QString::fromUtf8(a.heading));
        if (S(a.k) < A(a.k))
            pass(QString::fromUtf8(a.pass));
        else
            fail(QString::fromUtf8(a.fail).arg(f2(A(a.k)), f2(S(a.k))));
    }

    // The price, by gross weight, of the foods that have one.
    const Binds menu{{QStringLiteral("a"), sid}};
    // Sums unit_price_sql over each food's gross weight in the menu. Foods without a supply_price
    // row drop out of the join, and a menu with no priced food gives NULL, which is shown as an
    // empty price.
    const QVariant price =
        sql.value(QStringLiteral("SELECT round(sum(") + unit_price_sql(QStringLiteral("B.a")) +
                      QStringLiteral("),2) as P FROM  supply_price AS U "
                                     ","
                                     "( SELECT * FROM  "
                                     "( SELECT u.fbh,SUM(") +
                      gross_weight_sql(QStringLiteral("u.w"), QStringLiteral("b.foodish")) +
                      QStringLiteral(") AS A  FROM food_cookbook_b u,food_nutr b   WHERE "
                                     "b.foodid=u.fbh and sid =:a GROUP BY fbh"
                                     ") X  ) B  WHERE u.foodid=b.fbh "),
                  menu);
    const QString p = price.isNull() ? QString() : price.toString();
    plain(QStringLiteral("食谱价格为:") + p + QStringLiteral("元(按照毛重计价，且不含未进入带价范围的食材)"));
    // P / 5 to two places, halves to even (P has two places, so P / 5 is exact with three).
    const QString per_day = number(p).divided_by(5).rounded_even(2);
    plain(QStringLiteral("日均价 :") + DecimalText::parse(per_day)->shortest() + QStringLiteral("元"));

    // The ten costliest foods.
    QSqlQuery top = sql.query(
        QStringLiteral("SELECT * FROM  "
                       "( SELECT foodname,round(sum(") +
            unit_price_sql(QStringLiteral("B.a")) +
            QStringLiteral("),2)  AS  m "
                           ",round(sum(B.a),1) as mw,round(sum(B.W),1) as jw FROM  supply_price AS U ,"
                           "(SELECT * FROM ("
                           "SELECT u.fbh,SUM(") +
            gross_weight_sql(QStringLiteral("u.w"), QStringLiteral("b.foodish")) +
            QStringLiteral(
                ") AS A ,sum(u.w) as w FROM food_cookbook_b "
                "u,food_nutr b   "
                "WHERE b.foodid=u.fbh and  sid =:a GROUP BY fbh "
                ") X  ) B WHERE u.foodid=b.fbh GROUP BY foodname  ) MM  ORDER BY M DESC  LIMIT 10"),
        menu);
    QStringList top_lines;
    // Columns by position are 0 name, 1 cost, 2 gross weight and 3 net weight; each line prints
    // the rank, name, cost, net and then gross, matching the heading. The loop stops on a query
    // error.
    for (int i = 1; sql.ok() && top.next(); ++i)
        top_lines << pad_left(QString::number(i), 2) + QLatin1Char('.') +
                         pad_right(top.value(0).toString(), 30) + pad_left(top.value(1).toString(), 10) +
                         QStringLiteral("元") + pad_left(top.value(3).toString(), 10) + QLatin1Char('g') +
                         pad_left(top.value(2).toString(), 10) + QLatin1Char('g');
    // The heading is written only when at least one food is listed.
    if (!top_lines.isEmpty()) {
        plain(QStringLiteral("该份食材前10位 ") + pad_left(QStringLiteral("成本(元)"), 31) +
              pad_left(QStringLiteral("净重g"), 11) + pad_left(QStringLiteral("毛重g"), 10));
        for (const QString& l : top_lines)
            plain(l);
    }

    // Foods without a price.
    QSqlQuery unpriced = sql.query(
        QStringLiteral("SELECT * FROM ( SELECT fbh foodid  ,SUM(w) AS jw,round(sum(") +
            gross_weight_sql(QStringLiteral("w"), QStringLiteral("b.foodish")) +
            QStringLiteral(
                "),1) as mw ,min(ffn) "
                "foodname  FROM food_cookbook_b a ,food_nutr b  WHERE a.fbh=b.foodid and a.sid =:a "
                "AND  fbh NOT IN  (SELECT foodid FROM supply_price ) GROUP BY fbh ) M  ORDER BY jw DESC "),
        menu);
    QStringList unpriced_lines;
    // The menu's foods that have no supply_price row, heaviest net weight first, read by column
    // name.
    for (int i = 1; sql.ok() && unpriced.next(); ++i)
        unpriced_lines << pad_left(QString::number(i), 2) + QLatin1Char('.') +
                              pad_right(unpriced.value(QStringLiteral("foodid")).toString(), 7) +
                              pad_right(unpriced.value(QStringLiteral("foodname")).toString(), 35) +
                              pad_left(unpriced.value(QStringLiteral("jw")).toString(), 10) +
                              QLatin1Char('g') +
                              pad_left(unpriced.value(QStringLiteral("mw")).toString(), 10) +
                              QLatin1Char('g');
    if (!unpriced_lines.isEmpty()) {
        plain(QStringLiteral("该份尚未设定价格的食材清单:"));
        for (const QString& l : unpriced_lines)
            plain(l);
    }

    // This heading is written even when dris_low returns no rows.
    plain(QStringLiteral("维生素及微量元素含量较高的一些食材:"));
    QSqlQuery low = sql.query(QStringLiteral("select * from dris_low "));
    while (sql.ok() && low.next())
        plain(low.value(QStringLiteral("SNAME")).toString() + QLatin1Char(':') +
              low.value(QStringLiteral("FOODNAME")).toString());
    return e;
}

// The standard is the dris_v2 row with the highest sid called `dris`, scaled by engstand%, with
// nulls shown as "0". The current figures are the day's sums, with IFNULL turning empty sums into
// 0, then the three meal shares rounded as in week_sums, then the two ok sums as a whole
// percentage of PR: 0.456 rounds to 0.46, giving 46.
DayComparison day_comparison(Sql& sql, int sid, int weekday, const QString& dris, int engstand) {
    DayComparison c;
    QSqlQuery std_q = sql.query(
        QStringLiteral(
            "SELECT ROUND(ENGK*:E/100,2), ROUND(PR*:E/100,2), ROUND(FA_W*:E/100,2), ROUND(CARB*:E/100,2),"
            " ROUND(VA*:E/100,2), ROUND(Vb1*:E/100,2), ROUND(VB2*:E/100,2), ROUND(VC*:E/100,2),"
            " ROUND(VE*:E/100,2), ROUND(CA*:E/100,2), ROUND(Fe*:E/100,2), ROUND(ZN*:E/100,2),"
            " ROUND(SE*:E/100,2) FROM dris_v2 WHERE sid = (SELECT MAX(sid) FROM dris_v2 WHERE called=:D)"),
        {{QStringLiteral("E"), engstand}, {QStringLiteral("D"), dris}});
    // With no matching dris_v2 row, has_standard stays false and standard keeps its defaults.
    if (sql.ok() && std_q.next()) {
        c.has_standard = true;
        for (int i = 0; i < DayComparison::k_values; ++i)
            c.standard[i] = std_q.value(i).isNull() ? QStringLiteral("0") : std_q.value(i).toString();
    }
    QSqlQuery cur = sql.query(
        QStringLiteral(
            "SELECT IFNULL(ROUND(SUM(en),2),0), IFNULL(ROUND(SUM(PR),2),0), IFNULL(ROUND(SUM(fa),2),0),"
            " IFNULL(ROUND(SUM(CARB),2),0), IFNULL(ROUND(SUM(va),2),0), IFNULL(ROUND(SUM(th),2),0),"
            " IFNULL(ROUND(SUM(ri),2),0), IFNULL(ROUND(SUM(vc),2),0), IFNULL(ROUND(SUM(ve),2),0),"
            " IFNULL(ROUND(SUM(ca),2),0), IFNULL(ROUND(SUM(fe),2),0), IFNULL(ROUND(SUM(zn),2),0),"
            " IFNULL(ROUND(SUM(se),2),0),"
            " ROUND(SUM(w1+w2)/SUM(en),3)*100, ROUND(SUM(w3+w4)/SUM(en),3)*100, "
            "ROUND(SUM(w5+w6)/SUM(en),3)*100,"
            " ROUND(SUM(ok1)/SUM(PR),2)*100, ROUND(SUM(ok2)/SUM(PR),2)*100"
            " FROM food_cookbook_view WHERE sid=:A AND weekday=:B"),
        {{QStringLiteral("A"), sid}, {QStringLiteral("B"), weekday}});
    // A day with no rows still returns one aggregate row. The sums then read 0 and the shares are
    // NULL, so the share texts below stay empty.
    if (sql.ok() && cur.next()) {
        for (int i = 0; i < DayComparison::k_values; ++i)
            c.current[i] = cur.value(i).toString();
        auto text = [&](int i) {
            return cur.value(i).isNull() ? QString() : shortest_decimal(cur.value(i).toString());
        };
        c.z1 = text(13);
        c.z2 = text(14);
        c.z3 = text(15);
        c.ok1 = text(16);
        c.ok2 = text(17);
    }
    return c;
}

// In the order of the 13 amount columns of day_comparison's two queries.
QStringList day_comparison_captions() {
    return {QStringLiteral("能量(Kcal)"),    QStringLiteral("蛋白质(g)"), QStringLiteral("脂肪(g)"),
            QStringLiteral("碳水化合物(g)"), QStringLiteral("VA(μg)"),    QStringLiteral("VB1(mg)"),
            QStringLiteral("VB2(mg)"),       QStringLiteral("VC(mg)"),    QStringLiteral("VE(mg)"),
            QStringLiteral("钙(mg)"),        QStringLiteral("铁(mg)"),    QStringLiteral("锌(mg)"),
            QStringLiteral("硒(μg)")};
}

QString share_of_standard(const QString& current, const QString& standard) {
    // current × 100 / standard from the two figures shown beside it, rounded once: a share on
    // a colour limit (80.00) must not turn into 80.01 by a rounding on the way.
    return number(current).quotient(number(standard), 2, 100).value_or(QStringLiteral("-"));
}

ShareColour share_colour(const QString& share) {
    const auto d = DecimalText::parse(share);
    if (!d)
        return ShareColour::none;
    if (DecimalText::from_int(100) < *d)
        return ShareColour::blue;
    if (DecimalText::from_int(80) < *d)
        return ShareColour::green;
    return ShareColour::red;
}

// Only the texts, in line order, without their verdicts.
QStringList MenuEvaluation::texts() const {
    QStringList out;
    out.reserve(lines.size());
    for (const EvaluationLine& l : lines)
        out << l.text;
    return out;
}

} // namespace yb
