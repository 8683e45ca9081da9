/*
 * Turns a week's nutrient sums and a reference row of standards into the charts and verdicts of an
 * intake analysis. intake_from_sums divides the sums by the person-days into a WeekIntake.
 * read_scaled_standard loads a GroupStandard from dris_v2, scaled by the school's energy standard.
 * judge_intake compares the two and fills four result tabs: a bar chart of each nutrient's share
 * of its standard, then pies of protein sources, of energy by nutrient and of energy by food
 * group. Values travel as decimal text, and limits are judged by cross-multiplying, so no per cent
 * is rounded before it is compared.
 */
#include "intake_judgement.h"

#include "sql.h"

#include <QSqlRecord>

namespace yb {

namespace {

// An empty or unparsable text reads as the default DecimalText, the same value zero() gives, so
// missing data counts as nothing instead of failing.
DecimalText number(const QString& text) {
    const auto d = DecimalText::parse(text);
    return d ? *d : DecimalText();
}

DecimalText zero() {
    return DecimalText();
}

// a ≥ b
bool at_least(const DecimalText& a, const DecimalText& b) {
    return !(a < b);
}

// `part` in per cent of `whole`, rounded to 2 decimals (whole > 0).
DecimalText share(const DecimalText& part, const DecimalText& whole) {
    // A quotient that fails yields empty text, which number() turns into the default value; part 3
    // of whole 8 gives the share 37.5.
    return number(part.quotient(whole, 2, 100).value_or(QString()));
}

// A slice: drawn with its amount and labelled with its share; a slice that rounding made negative
// is drawn as 0 and labelled 0%.
ChartItem slice(const QString& name, const DecimalText& amount, const DecimalText& whole, ItemColour c) {
    // Differences such as pr − ok1 − ok2 can dip below zero when their terms were rounded
    // separately.
    if (amount < zero())
        return {name + QStringLiteral("0%"), QStringLiteral("0"), c};
    return {name + share(amount, whole).shortest() + QLatin1Char('%'), amount.shortest(), c};
}

// Compares `part` × 100 / `whole` (whole > 0) with the per cent `limit` exactly: below 0 when the
// share is under the limit, 0 on it, above 0 over it. The limit has few decimals (a reference row
// keeps at most four), so both sides stay whole multiples of the same unit.
int compare_share(const DecimalText& part, const DecimalText& whole, const DecimalText& limit) {
    // Limit 62.5: the shortest text has one place, so scale is 10 and limit_units is 625; part ×
    // 1000 is then set against whole × 625, and part 5 of whole 8 gives 5000 against 5000,
    // returning 0.
    const QString text = limit.shortest();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const int places = point < 0 ? 0 : int(text.size() - point - 1);
    qint64 scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    const qint64 limit_units = QString(text).remove(QLatin1Char('.')).toLongLong();
    const DecimalText lhs = part.multiplied_by(100 * scale);
    const DecimalText rhs = whole.multiplied_by(limit_units);
    return lhs < rhs ? -1 : (rhs < lhs ? 1 : 0);
}

QString limit_text(const std::optional<DecimalText>& d) {
    return d ? d->shortest() : QString();
}

} // namespace

const std::array<const char*, intake_count>& intake_keys() {
    static const std::array<const char*, intake_count> keys{
        "eng", "en_KJ", "PR",  "FA",  "CARB",  "VA",    "CARO",  "TH", "RI", "NI", "VC", "VE", "CA", "FE",
        "ZN",  "SE",    "ok1", "ok2", "fa_en", "pr_en", "ca_en", "g1", "g2", "w1", "w2", "w3", "w4"};
    return keys;
}

DecimalText WeekIntake::value(int key) const {
    return number(values[key]);
}

// Rounds even an empty value, which reads as the default, so an unknown intake shows as zero in
// the key's decimals, unlike GroupStandard::text.
QString WeekIntake::text(int key) const {
    return value(key).rounded(decimals[key]);
}

WeekIntake intake_from_sums(const std::array<QString, intake_count>& sums, const QString& realtt,
                            const std::array<int, intake_count>& decimals) {
    WeekIntake in;
    in.decimals = decimals;
    // realtt is the number of person-days the sums cover; when it does not parse, realtt and every
    // value stay empty.
    const auto days = DecimalText::parse(realtt);
    in.realtt = days ? days->shortest() : QString();
    for (int k = 0; k < intake_count; ++k)
        if (days) // a sum over no value counts 0; no person-days leave the value empty
            in.values[k] = number(sums[k]).quotient(*days, decimals[k]).value_or(QString());
    return in;
}

const std::array<const char*, standard_count>& standard_keys() {
    static const std::array<const char*, standard_count> keys{"eng", "pr", "fa", "va", "carb", "vb1", "vb2",
                                                              "vb3", "vc", "ca", "zn", "fe",   "se",  "ve"};
    return keys;
}

const std::array<const char*, limit_count>& limit_keys() {
    static const std::array<const char*, limit_count> keys{
        "st_pr_low", "st_pr_h", "st_carb_l", "st_carb_h", "st_fat_l", "st_fat_h", "st_hieg_pr_l"};
    return keys;
}

DecimalText GroupStandard::value(int key) const {
    return number(values[key]);
}

QString GroupStandard::text(int key) const {
    // An empty raw value stays empty instead of printing as zero, so a standard the reference row
    // lacks shows blank.
    return values[key].isEmpty() ? QString() : value(key).rounded(decimals[key]);
}

std::optional<DecimalText> GroupStandard::limit(int key) const {
    // Nothing when the limit text is empty or not a number; judge_intake then leaves out whatever
    // needs that limit.
    return DecimalText::parse(limits[key]);
}

std::optional<GroupStandard> read_scaled_standard(Sql& sql, StandardLookup lookup, const QVariant& key,
                                                  int main_places) {
    // Amounts compared with food are scaled by the school's energy standard; shares never are.
    static const char* const columns[standard_count] = {"ENGK", "PR", "FA_W", "VA", "CARB", "Vb1", "VB2",
                                                        "VB3",  "VC", "CA",   "ZN", "Fe",   "SE",  "VE"};
    GroupStandard st;
    QString select;
    for (int k = 0; k < standard_count; ++k) {
        // Keys up to st_carb in the columns' order take the caller's main_places, the rest 2
        // decimals. Rounding happens in SQL after scaling: with engstand 90 a PR of 40 becomes 36,
        // and a null engstand counts as 100, leaving values unscaled.
        st.decimals[k] = k <= st_carb ? main_places : 2;
        select += QStringLiteral("ROUND(d.%1*IFNULL(c.engstand,100)/100,%2), ")
                      .arg(QLatin1String(columns[k]))
                      .arg(st.decimals[k]);
    }
    // by_called takes the row with the highest sid whose called equals the key; otherwise the key
    // is the sid itself.
    const QString where = lookup == StandardLookup::by_called
                              ? QStringLiteral("d.sid = (select max(sid) from dris_v2 where called=:A)")
                              : QStringLiteral("d.sid = :A");
    // The left join on a one-row subquery of school_config keeps the reference row even with no
    // school configuration, whose columns then come back null. The select order must match the
    // reading order below: the standard values, then the limits, then the eight fields of rest.
    QSqlQuery q = sql.query(
        QStringLiteral("select ") + select +
            QStringLiteral("d.st_pr_low, d.st_pr_h, d.st_carb_l, d.st_carb_h, d.st_fat_l, d.st_fat_h,"
                           " d.st_hieg_pr_l, d.st_year, d.AGE, c.m0rate+c.m1rate, c.n0rate+c.n1rate,"
                           " c.d0rate+c.d1rate, IFNULL(c.engstand,100), c.FR23, c.FR3"
                           " from dris_v2 d left join (select * from school_config limit 1) c on 1=1"
                           " where ") +
            where,
        {{QStringLiteral("A"), key}});
    // A failed query or no row for the key gives nothing.
    if (!sql.ok() || !q.next())
        return std::nullopt;
    // A null column reads as empty text; a meal-rate sum is null when either of its two rates is.
    auto text = [&](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
    int i = 0;
    for (int k = 0; k < standard_count; ++k)
        st.values[k] = text(i++);
    for (int k = 0; k < limit_count; ++k)
        st.limits[k] = limit_text(DecimalText::parse(text(i++)));
    QString* rest[] = {&st.st_year, &st.age,      &st.mrate, &st.nrate,
                       &st.drate,   &st.engstand, &st.FR23,  &st.FR3};
    for (QString* r : rest)
        *r = text(i++);
    return st;
}

QString colour_name(ItemColour c) {
    switch (c) {
    case ItemColour::green:
        return QStringLiteral("green");
    case ItemColour::red:
        return QStringLiteral("red");
    case ItemColour::grey:
        return QStringLiteral("grey");
    case ItemColour::white:
        break;
    }
    // ItemColour::white and any value outside the listed cases give "white".
    return QStringLiteral("white");
}

const std::array<JudgedNutrient, 13>& judged_nutrients() {
    // Order matters: judge_intake indexes percent and supplied by position and takes the first
    // four entries (protein, fat, carbohydrate, energy) as the main nutrients.
    static const std::array<JudgedNutrient, 13> n{{
        {"蛋白质", in_PR, st_pr},
        {"脂肪", in_FA, st_fa},
        {"碳水化合物", in_CARB, st_carb},
        {"能量", in_eng, st_eng},
        {"钙", in_CA, st_ca},
        {"铁", in_FE, st_fe},
        {"锌", in_ZN, st_zn},
        {"维生素A", in_VA, st_va},
        {"维生素B1", in_TH, st_vb1},
        {"维生素B2", in_RI, st_vb2},
        {"维生素B3", in_NI, st_vb3},
        {"维生素E", in_VE, st_ve},
        {"硒", in_SE, st_se},
    }};
    return n;
}

const std::array<const char*, 4>& result_tab_captions() {
    static const std::array<const char*, 4> c{"摄入营养素占比图", "蛋白质食物来源分布图",
                                              "热能营养素来源分布图", "热能食物来源分布图"};
    return c;
}

IntakeJudgement judge_intake(const WeekIntake& in, const GroupStandard& st, bool bars_without_intake) {
    IntakeJudgement j;
    for (int t = 0; t < 4; ++t) {
        j.tabs[t].caption = QString::fromUtf8(result_tab_captions()[t]);
        // Tab 0 is the bar chart, tabs 1 to 3 are pies; each pie is marked drawn only when its
        // total is above zero.
        j.tabs[t].pie = t > 0;
    }

    // Nutrient adequacy: per cent of the standard; supplied from 80 %.
    ResultTab& bars = j.tabs[0];
    bars.drawn = true;
    QStringList short_of;
    for (size_t n = 0; n < judged_nutrients().size(); ++n) {
        const JudgedNutrient& jn = judged_nutrients()[n];
        const DecimalText i = in.value(jn.intake);
        const DecimalText s = st.value(jn.standard);
        const QString label = QString::fromUtf8(jn.label);
        // Charted only with a positive standard, and with a positive intake unless
        // bars_without_intake is set. The bar is green from 100 per cent, red below; supplied
        // needs 5·i ≥ 4·s, i.e. 80 per cent, so intake 40 against standard 50 gives 200 ≥ 200 and
        // counts as supplied though its bar is red.
        if (zero() < s && (zero() < i || bars_without_intake)) {
            j.percent[n] = i.quotient(s, 2, 100).value_or(QString());
            bars.items << ChartItem{label, j.percent[n],
                                    at_least(i, s) ? ItemColour::green : ItemColour::red};
            j.supplied[n] = at_least(i.multiplied_by(5), s.multiplied_by(4));
        }
        // Every nutrient whose supplied flag is not true, charted or not, is numbered from 1 in
        // the lines after the overall verdict.
        if (!j.supplied[n])
            short_of << label;
    }
    const bool main_supplied = j.supplied[0] && j.supplied[1] && j.supplied[2] && j.supplied[3];
    bars.lines << (main_supplied ? QStringLiteral(" 主要营养素供给合理")
                                 : QStringLiteral(" 主要营养素供给不合理"));
    for (int k = 0; k < short_of.size(); ++k)
        bars.lines << QString::number(k + 1) + QStringLiteral("  .") + short_of[k] +
                          QStringLiteral(" 供给不合理.");

    // Protein sources.
    const DecimalText pr = in.value(in_PR);
    // Without protein this tab stays undrawn. The three slices share pr, the other protein being
    // what remains after beans and animal protein.
    if (zero() < pr) {
        ResultTab& t = j.tabs[1];
        t.drawn = true;
        const DecimalText ok1 = in.value(in_ok1), ok2 = in.value(in_ok2);
        t.items << slice(QStringLiteral("豆类蛋白"), ok1, pr, ItemColour::green)
                << slice(QStringLiteral("动物蛋白"), ok2, pr, ItemColour::green)
                << slice(QStringLiteral("其他蛋白"), pr - ok1 - ok2, pr, ItemColour::grey);
        const std::optional<DecimalText> low = st.limit(lim_hieg_pr_l);
        if (!low) {
            t.lines << QStringLiteral("DRIs基准未给出优质蛋白比例下限");
        } else if (compare_share(ok1 + ok2, pr, *low) >= 0) {
            t.lines << QStringLiteral("蛋白质来源分布合理。");
        } else {
            const QString x = low->shortest();
            t.lines << QStringLiteral("不合理。")
                    << QStringLiteral("正常情况下，每天摄入的蛋白质中，优质蛋白(动物蛋白+豆类蛋白)应达到") +
                           x + QStringLiteral("%或以上，其他蛋白质应<") + x + QStringLiteral("%。");
        }
    }

    // Energy from protein, fat and carbohydrate.
    const DecimalText fa_en = in.value(in_fa_en), pr_en = in.value(in_pr_en), ca_en = in.value(in_ca_en);
    const DecimalText energy = fa_en + pr_en + ca_en;
    if (zero() < energy) {
        ResultTab& t = j.tabs[2];
        t.drawn = true;
        t.items << slice(QStringLiteral("脂肪 "), fa_en, energy, ItemColour::green)
                << slice(QStringLiteral("蛋白质"), pr_en, energy, ItemColour::grey)
                << slice(QStringLiteral("碳水化合物"), ca_en, energy, ItemColour::white);
        struct Range {
            DecimalText part;
            LimitKey low, high;
            const char* line;
            const char* end;
        };
        const Range ranges[] = {
            {pr_en, lim_pr_low, lim_pr_h, "正常情况下，每天摄入的热能中来源于蛋白质的应为", "%。"},
            {fa_en, lim_fat_l, lim_fat_h, "来源于脂肪的应为", "%。"},
            {ca_en, lim_carb_l, lim_carb_h, "来源于碳水化合物的应为", "%."},
        };
        // A range the reference row leaves empty is not judged, and not written out.
        QStringList wrong;
        // any records whether some range was judged; fine requires every judged part to lie within
        // its limits, ends included.
        bool any = false, fine = true;
        for (const Range& r : ranges) {
            const auto lo = st.limit(r.low), hi = st.limit(r.high);
            if (!lo || !hi)
                continue;
            any = true;
            fine = fine && compare_share(r.part, energy, *lo) >= 0 && compare_share(r.part, energy, *hi) <= 0;
            // Each judged range's advice line is collected, and all of them are written when fine
            // fails, not only those out of range.
            wrong << QString::fromUtf8(r.line) + lo->shortest() + QLatin1Char('-') + hi->shortest() +
                         QString::fromUtf8(r.end);
        }
        if (!any)
            t.lines << QStringLiteral("DRIs基准未给出供能比范围");
        else if (fine)
            t.lines << QStringLiteral("热能来源合理。");
        else
            t.lines << QStringLiteral("不合理。") << wrong;
    }

    // Energy by food group.
    const DecimalText w1 = in.value(in_w1), w2 = in.value(in_w2), w3 = in.value(in_w3), w4 = in.value(in_w4);
    const DecimalText g1 = in.value(in_g1), g2 = in.value(in_g2);
    const DecimalText all = w1 + w2 + w3 + w4;
    if (zero() < all) {
        ResultTab& t = j.tabs[3];
        t.drawn = true;
        // r = g1 / W against 0.7 and q = (w2 + w3) / W against 0.2, compared exactly.
        const bool cereal_below = g1.multiplied_by(10) < all.multiplied_by(7);
        const bool cereal_above = all.multiplied_by(7) < g1.multiplied_by(10);
        const bool quality_above = all < (w2 + w3).multiplied_by(5);
        const bool quality_below = (w2 + w3).multiplied_by(5) < all;
        const ItemColour quality = quality_above ? ItemColour::green : ItemColour::red;
        // The other plant foods are BIGCAT 1 less cereals and tubers (beans are w2 already).
        t.items << slice(QStringLiteral("谷物类 "), g1, all,
                         cereal_below ? ItemColour::green : ItemColour::red)
                << slice(QStringLiteral("薯类 "), g2, all, ItemColour::grey)
                << slice(QStringLiteral("豆类 "), w2, all, quality)
                << slice(QStringLiteral("动物类 "), w3, all, quality)
                << slice(QStringLiteral("其他植物 "), w1 - g1 - g2, all, ItemColour::white)
                << slice(QStringLiteral("其他食物类 "), w4, all, ItemColour::white);
        // The tab says unreasonable only when cereal is strictly above 70 per cent or quality food
        // strictly below 20 per cent.
        if (cereal_above || quality_below)
            t.lines << QStringLiteral("不合理。") << QStringLiteral("正常情况下，谷物类食物能量应小于70%")
                    << QStringLiteral("来自优质食物(肉类,豆类)应大于20%");
        else
            t.lines << QStringLiteral("热能来源合理。");
    }
    return j;
}

} // namespace yb
