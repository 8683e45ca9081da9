/*
 * Supplies report data for one stored analysis under the names "group_analysis" and
 * "person_analysis". Each source reads the parameter "desid", runs the analysis and fills named
 * tables. "analysis" is one row of the record's fields plus the four result texts. "nutrients" and
 * "bars", "protein", "energy" and "groups" hold the judgement. The group source also adds "cost".
 * When the analysis is not ok, the texts are empty and the judgement tables have no rows. A failed
 * run returns false with a message that tells a missing record from a database error. Reports find
 * these sources only after `register_analysis_report_sources` has run.
 */
#include "analysis_report_source.h"

#include "clock.h"
#include "group_analysis.h"
#include "person_analysis.h"
#include "report_sources.h"
#include "sql.h"

namespace yb {

namespace {

ReportRows chart_rows(const ResultTab& t) {
    ReportRows r;
    r.fields = {QStringLiteral("label"), QStringLiteral("value"), QStringLiteral("colour")};
    // A tab that was not drawn still gives the table its fields, but no rows.
    if (t.drawn)
        for (const ChartItem& i : t.items)
            r.rows << QVariantList{i.label, i.value, colour_name(i.colour)};
    return r;
}

// The nutrients against the standard and the four charts' rows, as the results show them.
void judgement_rows(const WeekIntake& intake, const GroupStandard* standard, const IntakeJudgement& j,
                    QHash<QString, ReportRows>* out) {
    // The units are matched to `judged_nutrients()` by index, so the two must stay in the same
    // order, with no more nutrients than the 13 units.
    static const char* const units[] = {"g",  "g",  "g",  "kcal", "mg", "mg", "mg",
                                        "μg", "mg", "mg", "mg",   "mg", "μg"};
    ReportRows nutrients;
    nutrients.fields = {QStringLiteral("label"),    QStringLiteral("unit"),    QStringLiteral("intake"),
                        QStringLiteral("standard"), QStringLiteral("percent"), QStringLiteral("verdict")};
    // Without a standard, the nutrients table has its fields and no rows.
    if (standard)
        for (size_t n = 0; n < judged_nutrients().size(); ++n) {
            const JudgedNutrient& jn = judged_nutrients()[n];
            nutrients.rows << QVariantList{QString::fromUtf8(jn.label),
                                           QString::fromUtf8(units[n]),
                                           intake.text(jn.intake),
                                           standard->text(jn.standard),
                                           j.percent[n],
                                           j.supplied[n] ? QStringLiteral("供给合理")
                                                         : QStringLiteral("供给不合理")};
        }
    out->insert(QStringLiteral("nutrients"), nutrients);
    // The names match tabs 0 to 3 in order. Without a standard, each of these tables is empty,
    // without fields either.
    const char* const charts[] = {"bars", "protein", "energy", "groups"};
    for (int t = 0; t < 4; ++t)
        out->insert(QLatin1String(charts[t]), standard ? chart_rows(j.tabs[t]) : ReportRows{});
}

// The table "analysis" of a record's analysis (`fields` and `row`, then the four result texts)
// and the judgement's tables.
template <typename Analysis>
void analysis_tables(const Analysis& a, QStringList fields, QVariantList row,
                     QHash<QString, ReportRows>* out) {
    ReportRows head;
    // One text field is added per tab, and the loop below adds one value per tab to the row.
    head.fields = fields << QStringLiteral("text1") << QStringLiteral("text2") << QStringLiteral("text3")
                         << QStringLiteral("text4");
    for (const ResultTab& t : a.judgement.tabs)
        row << (a.ok() ? t.lines.join(QLatin1Char('\n')) : QString());
    head.rows << row;
    out->insert(QStringLiteral("analysis"), head);
    // The standard is dereferenced only when the analysis is ok.
    judgement_rows(a.intake, a.ok() ? &*a.standard : nullptr, a.judgement, out);
}

// What every analysis adds to the record's fields: the person-days ("0" when none), the school's
// name, the message and the energy standard.
template <typename Analysis> QVariantList analysis_values(const Analysis& a) {
    // For example, an analysis with no person-days reports "0" rather than an empty text.
    return {a.intake.realtt.isEmpty() ? QStringLiteral("0") : a.intake.realtt, a.intake.scname, a.message,
            a.standard ? a.standard->engstand : QString()};
}

// The value of the parameter `key`; empty when it is not there.
QString param(const ReportParams& params, const QString& key) {
    // With a repeated key the first value wins, while the group source's own loop keeps the last
    // one.
    for (const auto& p : params)
        if (p.first == key)
            return p.second;
    return {};
}

bool group_analysis_source(Sql& sql, const ReportParams& params, QHash<QString, ReportRows>* out,
                           QString* error) {
    QString desid_text;
    for (const auto& p : params)
        if (p.first == QLatin1String("desid"))
            desid_text = p.second;
    // A desid that is not a number skips the analysis. For example, "abc" ends in "no record
    // numbered abc" while the connection is fine.
    bool number = false;
    const int desid = desid_text.toInt(&number);
    const std::optional<GroupAnalysis> a = number ? run_group_analysis(sql, desid) : std::nullopt;
    if (!a) {
        *error = sql.ok() ? QStringLiteral("没有编号为 %1 的就餐分析记录").arg(desid_text)
                          : QStringLiteral("报表数据无法读取: ") + sql.error();
        return false;
    }
    const GroupRecord& rec = a->record;
    // "friday" is four days after the record's start date.
    analysis_tables(*a,
                    {QStringLiteral("desid"), QStringLiteral("act"), QStringLiteral("drisid"),
                     QStringLiteral("monday"), QStringLiteral("friday"), QStringLiteral("food_paper_id"),
                     QStringLiteral("realtt"), QStringLiteral("scname"), QStringLiteral("message"),
                     QStringLiteral("engstand"), QStringLiteral("costnote")},
                    QVariantList{rec.desid, rec.act, rec.drisid, date_text(rec.sdate),
                                 date_text(rec.sdate.addDays(4)), rec.food_paper_id}
                        << analysis_values(*a) << (a->cost ? cost_note(*a->cost) : QString()),
                    out);

    ReportRows cost;
    cost.fields = {QStringLiteral("fbh"), QStringLiteral("ffn"), QStringLiteral("ww"), QStringLiteral("wc")};
    // The cost table has 14 columns: fbh, ffn, ww, wc, then a w and a c for each of the five days.
    for (int d = 1; d <= 5; ++d)
        cost.fields << QStringLiteral("w%1").arg(d) << QStringLiteral("c%1").arg(d);
    if (a->cost)
        for (const CostRow& c : a->cost->rows) {
            QVariantList r{c.fbh, c.ffn};
            for (const QString& cell : c.cells)
                r << cell;
            cost.rows << r;
        }
    out->insert(QStringLiteral("cost"), cost);
    return true;
}

bool person_analysis_source(Sql& sql, const ReportParams& params, QHash<QString, ReportRows>* out,
                            QString* error) {
    const QString desid_text = param(params, QStringLiteral("desid"));
    bool number = false;
    const int desid = desid_text.toInt(&number);
    const std::optional<PersonAnalysis> a =
        number ? run_individual_analysis(sql, desid, clock().today()) : std::nullopt;
    if (!a) {
        *error = sql.ok() ? QStringLiteral("没有编号为 %1 的个体分析记录").arg(desid_text)
                          : QStringLiteral("报表数据无法读取: ") + sql.error();
        return false;
    }
    const PersonRecord& rec = a->record;
    // The standard's sid is worked out for today. When dris_v2 has no such row, "called" is left
    // empty.
    const int sid = person_standard_sid(rec, clock().today());
    const QVariant called =
        sql.value(QStringLiteral("select called from dris_v2 where sid=:A"), {{QStringLiteral("A"), sid}});
    analysis_tables(*a,
                    {QStringLiteral("desid"), QStringLiteral("act"), QStringLiteral("name"),
                     QStringLiteral("sex"), QStringLiteral("birth"), QStringLiteral("testage"),
                     QStringLiteral("sid"), QStringLiteral("called"), QStringLiteral("monday"),
                     QStringLiteral("friday"), QStringLiteral("food_paper_id"), QStringLiteral("realtt"),
                     QStringLiteral("scname"), QStringLiteral("message"), QStringLiteral("engstand")},
                    QVariantList{rec.desid, rec.act, rec.name, rec.sex, date_text(rec.birth), rec.testage,
                                 sid, called.isNull() ? QString() : called.toString(), date_text(rec.sdate),
                                 date_text(rec.sdate.addDays(4)), rec.food_paper_id}
                        << analysis_values(*a),
                    out);
    return true;
}

} // namespace

// Adds both sources to the shared list of report sources under these names.
void register_analysis_report_sources() {
    register_report_source(QStringLiteral("group_analysis"), &group_analysis_source);
    register_report_source(QStringLiteral("person_analysis"), &person_analysis_source);
}

} // namespace yb
