/*
 * Reads, saves and deletes headcounts of boys and girls by age, kept in the students table as one
 * row per date and age with m0 and f0 counts. The school kind picks the ages a headcount records
 * (6–18 for a primary school, 1–7 otherwise) and the ages a save removes. save_headcount runs
 * write_ages inside one Transaction. headcount_list_statement pivots the rows into one row per
 * date.
 */
#include "headcount.h"

#include "dm.h"
#include "sql.h"

namespace yb {

// The text is trimmed first, so spaces around the stored school kind still match k_primary_school.
bool is_primary_school(const QString& school_kind) {
    return school_kind.trimmed() == k_primary_school;
}

// For each kind, the recorded range and the removed range together cover 1 to 18 without
// overlapping: a kindergarten keeps 1–7 and a save drops 8–18.
AgeRange recorded_ages(const QString& school_kind) {
    return is_primary_school(school_kind) ? AgeRange{6, 18} : AgeRange{1, 7};
}

AgeRange removed_ages(const QString& school_kind) {
    return is_primary_school(school_kind) ? AgeRange{1, 5} : AgeRange{8, 18};
}

// Rows outside 1 to 18 are skipped so the index stays inside the 19-slot array, and ages with no
// row stay 0/0. found becomes true for any row of the date, even one skipped for its age; a failed
// query gives all zeros and false.
Headcount load_headcount(Sql& sql, const QString& date, bool* found) {
    Headcount h{};
    bool any = false;
    QSqlQuery q =
        sql.query(QStringLiteral("select * from students where sdate=:A"), {{QStringLiteral("A"), date}});
    while (sql.ok() && q.next()) {
        any = true;
        const int age = q.value(QStringLiteral("age")).toInt();
        if (age < 1 || age > 18)
            continue;
        h[age] = {q.value(QStringLiteral("m0")).toInt(), q.value(QStringLiteral("f0")).toInt()};
    }
    if (found)
        *found = any;
    return h;
}

namespace {

// Without replace, each age's old row is deleted before the insert, so a date that already had
// rows still ends with one row per age. The first failing statement returns false and leaves the
// caller's transaction uncommitted.
bool write_ages(Sql& sql, const QString& school_kind, bool replace, const QString& date,
                const Headcount& counts) {
    const AgeRange range = recorded_ages(school_kind);
    for (int age = range.first; age <= range.last; ++age) {
        const Binds row{{QStringLiteral("A"), date},
                        {QStringLiteral("B"), age},
                        {QStringLiteral("C"), counts[age].boys},
                        {QStringLiteral("D"), counts[age].girls}};
        if (replace) {
            if (!sql.run(QStringLiteral(" replace  students  set m0=:C,f0=:D ,sdate=:A , age=:B"), row))
                return false;
            continue;
        }
        if (!sql.run(QStringLiteral(" delete  from students  where  sdate=:A  and  age=:B"),
                     {{QStringLiteral("A"), date}, {QStringLiteral("B"), age}}) ||
            !sql.run(QStringLiteral(" insert into students (sdate,age,m0,f0) values(:A,:B,:C,:D )"), row))
            return false;
    }
    // Drops the ages this school kind does not record, such as 1–5 rows left on that date by an
    // earlier kindergarten entry.
    const AgeRange removed = removed_ages(school_kind);
    return sql.run(QStringLiteral(" delete from  students where sdate=:A AND  ( age>=:B and age<=:C)"),
                   {{QStringLiteral("A"), date},
                    {QStringLiteral("B"), removed.first},
                    {QStringLiteral("C"), removed.last}});
}

} // namespace

SaveResult save_headcount(Sql& sql, const QString& school_kind, const QString& opened_date,
                          const QString& date, const Headcount& counts) {
    // Replace only applies to an existing headcount saved under the date it was opened with.
    // k_new_headcount or a changed date takes delete-and-insert.
    const bool replace = opened_date != k_new_headcount && opened_date == date;
    Transaction tx(sql);
    // Any failing step returns before commit, and the message is "2" followed by the Sql's error
    // text.
    if (!tx.ok() || !write_ages(sql, school_kind, replace, date, counts) || !tx.commit())
        return {false, QStringLiteral("2") + sql.error()};
    return {true, {}};
}

bool delete_headcount(Sql& sql, const QString& date) {
    return sql.run(QStringLiteral(" delete from students where sdate=:A"), {{QStringLiteral("A"), date}});
}

// Only dates strictly earlier count, and a query error reads as false.
bool has_headcount_before(Sql& sql, const QDate& date) {
    QSqlQuery q =
        sql.query(QStringLiteral(" select * from students where sdate <:A "), {{QStringLiteral("A"), date}});
    return sql.ok() && q.next();
}

bool has_headcount_before(TDM1& dm, const QDate& date) {
    Sql sql = dm.sql();
    return has_headcount_before(sql, date);
}

// For each age n, two SUM(case …) columns are added. f3 sums f0 over the age-3 rows and adds 0 for
// every other age, so grouping by sdate gives one row per date, and an age with no row sums to 0.
QString headcount_list_statement() {
    QStringList columns{QStringLiteral("sdate")};
    for (int n = 1; n <= 18; ++n)
        columns << QStringLiteral("SUM(case age when %1 then f0 else 0 end) f%1, "
                                  "SUM(case age when %1 then M0 else 0 end) m%1")
                       .arg(n);
    return QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" from students   group by sdate  ORDER BY SDATE DESC ");
}

} // namespace yb
