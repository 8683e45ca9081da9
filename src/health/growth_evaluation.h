#pragma once

#include "measurement.h"
#include "sql.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>

#include <memory>

namespace yb {

/// What one examination gives the growth ratings: the texts as typed in the entry form, and
/// the two dates.
struct GrowthInput {
    QString sex;         ///< "男" or "女"
    QString height;      ///< cm
    QString weight;      ///< kg
    QString head;        ///< head circumference, cm
    QString haemoglobin; ///< g/L
    QString left_eye;
    QString right_eye;
    QDate birth;
    QDate date; ///< date of the examination
};

/// The nine results, named after the examination columns they are stored in.
struct GrowthGrades {
    /// False when the input cannot be rated (sex, dates): `message` says why in Chinese and
    /// every result is empty. Also false when a growth table could not be read.
    bool ok = true;
    QString message;

    QString H_res;     ///< height-for-age grade
    QString a_h_low;   ///< height low "是" / "-"
    QString W_res;     ///< weight-for-age grade
    QString w_w_low;   ///< weight low "是" / "-"
    QString hw_res;    ///< weight-for-height grade or "/"
    QString F_res;     ///< nutritional status or "/"
    QString T_res;     ///< head-circumference grade
    QString a_hem_res; ///< haemoglobin
    QString e_e_low;   ///< eyesight
};

/// The nine grade words from lowest to highest.
const QStringList& growth_grade_words();

/// Rates examinations against the growth tables of the child's sex, read through `sql`; writes
/// nothing. A rater prepares its statements once and reads each table row once (children of one
/// examination share ages and heights), so one rater serves a whole examination's children; a
/// new rater reads the tables afresh (the synchronisation replaces their rows).
class GrowthRater {
public:
    explicit GrowthRater(Sql& sql);
    ~GrowthRater();
    GrowthRater(const GrowthRater&) = delete;
    GrowthRater& operator=(const GrowthRater&) = delete;

    GrowthGrades rate(const GrowthInput& in);

private:
    struct Statements;
    Sql& m_sql;
    std::unique_ptr<Statements> m_st[2]; // per sex: boys, girls
};

/// Rates one examination (a GrowthRater for a single call).
GrowthGrades evaluate_growth(Sql& sql, const GrowthInput& in);

} // namespace yb
