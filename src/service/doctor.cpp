/*
 * Reads and writes the doctor data kept in the `doctor` and `school_config` tables, and maps the
 * state of the newest application row to what the change button does. The list query sorts by id
 * descending, so row 0 of a grid loaded from it is the newest row. Callers run ensure_first_doctor
 * before reading the list so that the school's own doctor appears as its first entry.
 */
#include "doctor.h"

#include "clock.h"

#include <QSqlQuery>

namespace yb {

ListQuery doctor_list_query() {
    return {QStringLiteral("select * from doctor  order by id desc"), {}};
}

// Both spellings of a rejection count, so a row in the older wording still lets a new application
// be made. Any state not named here, such as an empty one, gives nothing.
DoctorChange doctor_change_for(const QString& newest_state) {
    using namespace doctor_state;
    if (newest_state == rejected || newest_state == rejected_old || newest_state == entered ||
        newest_state == approved)
        return DoctorChange::apply;
    if (newest_state == pending)
        return DoctorChange::wait;
    return DoctorChange::nothing;
}

CurrentDoctor read_current_doctor(Sql& sql) {
    CurrentDoctor d;
    QSqlQuery q = sql.query(QStringLiteral("select doctor, doctor_sex, doctor_mob from school_config"));
    // With a failed query or no config row, the returned fields stay empty strings.
    if (sql.ok() && q.next()) {
        d.name = q.value(0).toString();
        d.sex = q.value(1).toString();
        d.mob = q.value(2).toString();
    }
    return d;
}

bool save_doctor_mob(Sql& sql, const QString& mob) {
    return sql.run(QStringLiteral("update school_config set doctor_mob=:A"), {{QStringLiteral("A"), mob}});
}

// The select yields no row when the config's doctor name is empty or `doctor` already has any row,
// so nothing is inserted then. `limit 1` keeps the insert to a single row even if `school_config`
// holds several.
bool ensure_first_doctor(Sql& sql) {
    // One statement, so that two windows opened at once cannot both write the row.
    return sql.run(
        QStringLiteral("insert into doctor (cname, sex, tel, state, apply_date) "
                       "select doctor, doctor_sex, doctor_mob, :A, :B from school_config "
                       "where doctor <> '' and not exists (select 1 from doctor) limit 1"),
        {{QStringLiteral("A"), doctor_state::entered}, {QStringLiteral("B"), date_text(clock().today())}});
}

bool record_application(Sql& sql, const QString& cname, const QString& sex, const QString& tel,
                        const QString& memo, const QString& serv_id) {
    return sql.run(QStringLiteral("insert into doctor (cname, sex, tel, memo, state, apply_date, serv_id) "
                                  "values (:A, :B, :C, :D, :E, :F, :G)"),
                   {{QStringLiteral("A"), cname},
                    {QStringLiteral("B"), sex},
                    {QStringLiteral("C"), tel},
                    {QStringLiteral("D"), memo},
                    {QStringLiteral("E"), doctor_state::pending},
                    {QStringLiteral("F"), date_text(clock().today())},
                    {QStringLiteral("G"), serv_id}});
}

} // namespace yb
