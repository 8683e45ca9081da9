/*
 * Runs six fixed update statements on food_nutr, in order, through one query. Every statement
 * after the first sets only rows whose xiancat is still 0, so the class an earlier statement gave
 * is never overwritten by a later one.
 */
#include "classify.h"
#include "db_error_text.h"

#include <QSqlError>
#include <QSqlQuery>

namespace yb {

bool classify_foods(QSqlDatabase db, QString* error) {
    // The order matters: each statement only touches rows the earlier ones left at 0.
    static constexpr const char* statements[] = {
        "update food_nutr set xiancat=1,bigcat=3  where  foodid='081111'",
        "update  food_nutr set xiancat = 4   where  cat not in ('04,02','05','11') and bigcat not in (1,3,2 "
        ") "
        "and xiancat=0 ",
        "update  food_nutr set xiancat = 1   where bigcat=3 and xiancat=0  ",
        "update  food_nutr set xiancat = 2   where cat  in ('04,02','05') and BIGCAT=2 and xiancat=0  ",
        "update  food_nutr set xiancat = 3   where (( cat  not in ('04,02','05') and BIGCAT=2 ) or bigcat "
        "=1) "
        "and  xiancat=0",
        "update food_nutr set xiancat=4 where xiancat=0 and bigcat=4",
    };
    QSqlQuery q(db);
    for (const char* statement : statements) {
        // Stops at the first failing statement; rows the earlier statements updated stay updated
        // unless the caller's transaction is rolled back.
        if (!q.exec(QString::fromLatin1(statement))) {
            if (error)
                *error = server_text(q.lastError());
            return false;
        }
    }
    return true;
}

} // namespace yb
