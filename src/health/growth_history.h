#pragma once

#include "sql.h"
#include "who_reference.h"

#include <QDate>
#include <QList>
#include <QString>

namespace yb {

/// One examination of a child as the growth chart uses it.
struct GrowthMeasurement {
    QDate sdate;
    int days = 0;   ///< age in whole days
    int months = 0; ///< months_of_age
    QString height; ///< as stored (cm)
    QString weight; ///< as stored (kg)
    double h = 0;   ///< height read as a number
    double w = 0;   ///< weight read as a number
    ZScores z;
};

/// One child's measurements over all examinations.
struct GrowthHistory {
    bool ok = true;
    QString message; ///< why there is nothing to show (Chinese)
    QString ch_id;
    QString name;
    QString sex;
    QDate birth;
    QList<GrowthMeasurement> rows; ///< in date order
    /// Rows of the same number that belong to another child (another birth date or sex).
    int other_child_rows = 0;
    /// Rows of this child left out for want of a date, height or weight.
    int incomplete_rows = 0;
};

/// The statement growth_history runs: one indexed read of the number's rows, newest first.
QString growth_history_statement();

/// The examinations of the child with the number `ch_id`: the phy_exam_person_full rows of that
/// number whose date of birth and sex are those of its latest row (a number given by hand in
/// one examination may belong to another child in the next), by date, rows without a height or
/// a weight left out, each with its WHO z-scores.
GrowthHistory growth_history(Sql& sql, const WhoReference& ref, const QString& ch_id);
/// The same with the process's WHO reference.
GrowthHistory growth_history(Sql& sql, const QString& ch_id);

} // namespace yb
