/*
 * Builds one child's growth history for the chart. growth_history runs growth_history_statement
 * for the number and takes the newest row as the child's identity. It keeps only rows with that
 * birth date and sex and a usable date, height and weight, and scores each one through who_zscores
 * against a WhoReference. The database gives rows newest first, and they are reversed at the end
 * so the result runs oldest first. Every failure returns the history as filled so far, with ok
 * false and a message.
 */
#include "growth_history.h"

#include "measurement.h"

#include <QSqlQuery>

#include <algorithm>

namespace yb {

QString growth_history_statement() {
    return QStringLiteral("select sdate, ch_birth, ch_sex, ch_name, H, W from phy_exam_person_full "
                          "where ch_id = :A order by sdate desc, id desc");
}

GrowthHistory growth_history(Sql& sql, const WhoReference& ref, const QString& ch_id) {
    GrowthHistory out;
    out.ch_id = ch_id.trimmed();
    // Returns a copy of out as it stands, so the number and any identity already read stay in the
    // failed result.
    auto fail = [&out](const QString& message) {
        out.ok = false;
        out.message = message;
        return out;
    };
    if (out.ch_id.isEmpty())
        return fail(QStringLiteral("请先选择一个儿童"));
    QSqlQuery q(sql.db());
    q.setForwardOnly(true);
    if (!sql.exec(q, growth_history_statement(), {{QStringLiteral("A"), out.ch_id}}))
        return fail(QStringLiteral("读取体检记录失败: ") + sql.error());

    bool first = true;
    while (q.next()) {
        const QDate sdate = q.value(0).toDate();
        const QDate birth = q.value(1).toDate();
        const QString sex = q.value(2).toString().trimmed();
        if (first) {
            // The newest row says who the child is.
            first = false;
            out.birth = birth;
            out.sex = sex;
            out.name = q.value(3).toString();
            // Checked after the identity is stored, so the failure still carries the newest row's
            // name, birth and sex.
            if (!birth.isValid() || !sex_code(sex))
                return fail(QStringLiteral("学号 %1 的最近一次体检没有填写出生日期或性别").arg(out.ch_id));
        } else if (birth != out.birth || sex != out.sex) {
            ++out.other_child_rows;
            continue;
        }
        GrowthMeasurement m;
        m.sdate = sdate;
        m.height = q.value(4).toString().trimmed();
        m.weight = q.value(5).toString().trimmed();
        m.h = measurement_value(m.height).to_double();
        m.w = measurement_value(m.weight).to_double();
        // Height and weight read as 0 for empty, unreadable or negative text, so such rows and
        // rows dated before birth are counted here instead of kept.
        if (!sdate.isValid() || sdate < out.birth || m.h <= 0 || m.w <= 0) {
            ++out.incomplete_rows;
            continue;
        }
        m.days = int(out.birth.daysTo(sdate));
        m.months = months_of_age(out.birth, sdate);
        m.z = who_zscores(ref, out.sex, out.birth, sdate, m.height, m.weight);
        out.rows << m;
    }
    if (first)
        return fail(QStringLiteral("没有学号为 %1 的体检记录").arg(out.ch_id));
    std::reverse(out.rows.begin(), out.rows.end());
    return out;
}

GrowthHistory growth_history(Sql& sql, const QString& ch_id) {
    // When who_lms cannot be read the shared reference is empty, and every score then carries the
    // no-data reason.
    return growth_history(sql, *who_reference(sql), ch_id);
}

} // namespace yb
