/*
 * Builds one child's analysis. The week sums of the record's weighing or bookkeeping view are
 * divided by the child's person-days. The reference row is chosen from the record's drisid, or
 * else from age and sex, and is then scaled. The intake is judged against that row.
 * run_individual_analysis runs these steps in that order and stops with a message on a database
 * error or a missing row, while the report helpers only format the record for the lists.
 */
#include "person_analysis.h"

#include "clock.h"
#include "dining_tables.h"
#include "report_list.h"
#include "report_params.h"
#include "sql.h"

namespace yb {

using dining_tables::text_of;

namespace {

// The intake is kept unrounded for the judgement: to six decimals, the finest the exact division
// gives (far below any difference a judgement can turn on).
constexpr int k_exact_places = 6;
// and this many are shown.
constexpr int k_shown_places = 4;

} // namespace

WeekIntake read_person_intake(Sql& sql, const PersonRecord& r) {
    const QString view =
        r.weighing() ? QStringLiteral("food_person_uses_view") : QStringLiteral("food_person_used_view_v1");
    const Binds key{{QStringLiteral("A"), r.desid}};
    WeekIntake in;
    // Only the display width is 4; the values themselves carry k_exact_places, so the judgement
    // sees the unrounded quotient.
    in.decimals.fill(k_shown_places);
    std::array<DecimalText, intake_count> totals;
    QSqlQuery q = sql.query(dining_tables::intake_sums_sql(view, QStringLiteral("desid=:A")), key);
    if (sql.ok() && q.next())
        for (int k = 0; k < intake_count; ++k)
            if (const auto d = DecimalText::parse(text_of(q.value(k))))
                totals[k] = *d; // a sum over no row counts 0
    // The child's person-days: a missed meal removes that meal's share of the day.
    const QVariant realtt =
        sql.value(dining_tables::person_days_sql("food_person_attend", QStringLiteral("a.desid=:A")), key);
    const auto days = DecimalText::parse(text_of(realtt));
    in.realtt = days ? days->shortest() : QString();
    for (int k = 0; k < intake_count; ++k)
        if (days) // no person-days: every value empty, counted as 0
            in.values[k] = totals[k].quotient(*days, k_exact_places).value_or(QString());
    in.scname = text_of(sql.value(QStringLiteral("select school_name from school_config limit 1")));
    return in;
}

int person_standard_sid(const PersonRecord& r, const QDate& today) {
    bool number = false;
    const int sid = r.drisid.trimmed().toInt(&number);
    if (number && sid >= 1)
        return sid;
    // Any sex text other than 女 or 男 gets code 2, and a drisid that is not an integer, or is below
    // 1, falls through to this formula. Example: a boy (男) born 2019-06-01 and judged on
    // 2024-05-31 is 4 whole years, so sid 41.
    const int code = r.sex == QStringLiteral("女") ? 0 : r.sex == QStringLiteral("男") ? 1 : 2;
    return whole_years(r.birth, today) * 10 + code;
}

std::optional<PersonAnalysis> run_individual_analysis(Sql& sql, int desid, const QDate& today) {
    const std::optional<PersonRecord> r = person_record_by_desid(sql, desid);
    if (!r)
        return std::nullopt;
    PersonAnalysis a;
    a.record = *r;
    a.intake = read_person_intake(sql, *r);
    a.standard = read_scaled_standard(sql, StandardLookup::by_sid, person_standard_sid(*r, today), 2);
    // The database state is checked once, after both reads; on an error the standard is dropped,
    // so ok() is false and nothing is judged.
    if (!sql.ok()) {
        a.standard.reset();
        a.message = QStringLiteral("错误信息:") + sql.error();
        return a;
    }
    if (!a.standard) {
        a.message = QString::fromUtf8(k_no_person_standard);
        return a;
    }
    a.judgement = judge_intake(a.intake, *a.standard, true);
    return a;
}

int person_report_category(const PersonRecord& r) {
    return r.weighing() ? IndividualWeighing : IndividualBookkeeping;
}

// sid is the stored drisid text, which may be empty, not the fallback number that
// person_standard_sid computes.
QString person_report_params(const PersonRecord& r) {
    return make_report_params({{QStringLiteral("sid"), r.drisid},
                               {QStringLiteral("desid"), QString::number(r.desid)},
                               {QStringLiteral("food_paper_id"), QString::number(r.food_paper_id)},
                               {QStringLiteral("sdate"), date_text(r.sdate)}},
                              true);
}

} // namespace yb
