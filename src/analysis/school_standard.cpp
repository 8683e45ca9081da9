/*
 * Builds a school-wide reference row in dris_v2 for one students date. It averages the per-age,
 * per-sex standards weighted by that date's headcount, scales them by the school's energy
 * standard, and stores them with called=date and sex '-'. compute runs its steps in order: mean
 * age, weighted sums, insert or update of the row, fat grams, then the energy-share limits copied
 * from a per-age row. compute_school_standard wraps these steps in a Transaction, so a failing
 * step rolls back the whole run.
 */
#include "school_standard.h"
#include "clock.h"

#include "dm.h"
#include "sql.h"

#include <QSqlRecord>

#include <algorithm>

namespace yb {

namespace {

// The amounts averaged over the headcount and scaled by the energy standard, in the order the
// row lists them.
const QStringList& scaled_columns() {
    // Each name is used both as the select alias and as the assigned column, so it must exist in
    // dris_v2.
    static const QStringList c{QStringLiteral("ENGK"), QStringLiteral("PR"),  QStringLiteral("VA"),
                               QStringLiteral("CARB"), QStringLiteral("Vb1"), QStringLiteral("VB2"),
                               QStringLiteral("VB3"),  QStringLiteral("VC"),  QStringLiteral("VE"),
                               QStringLiteral("CA"),   QStringLiteral("ZN"),  QStringLiteral("Fe"),
                               QStringLiteral("SE")};
    return c;
}

// Copied from the per-age row that sets the energy-share limits.
const QStringList& limit_columns() {
    static const QStringList c{QStringLiteral("st_pr_low"),    QStringLiteral("st_pr_h"),
                               QStringLiteral("st_carb_l"),    QStringLiteral("st_carb_h"),
                               QStringLiteral("st_fat_l"),     QStringLiteral("st_fat_h"),
                               QStringLiteral("st_hieg_pr_l"), QStringLiteral("st_year")};
    return c;
}

// The headcount unfolded into (sex, age, count) and joined with the edition's per-age rows;
// ages or sexes the edition lacks drop out. Amounts are scaled by engstand; the fat share is
// a percentage of energy and stays as it is, since the share does not change with how much of
// the day the school's meals cover. The energy is rounded once more, as stored.
QString weighted_statement() {
    QStringList parts;
    for (const QString& c : scaled_columns()) {
        // Example: two 4-year-old boys with ENGK 1200 and one 5-year-old girl with ENGK 1500 give
        // (2·1200+1500)/3 = 1300. With an engstand of 80, that becomes 1040. max() only lifts the
        // single joined engstand into the aggregate.
        QString e = QStringLiteral("round(sum(a.t*b.%1)/sum(a.t)*max(c.engstand)/100,2)").arg(c);
        if (c == QLatin1String("ENGK"))
            e = QStringLiteral("round(%1,2)").arg(e);
        parts << e + QLatin1Char(' ') + c;
    }
    // The fat share is a headcount-weighted mean without the engstand scaling.
    parts << QStringLiteral("round(sum(a.t*b.FA_R)/sum(a.t),2) FA_R");
    // Boys are counted from m0 and girls from f0, and both halves bind the same date :A.
    return QStringLiteral("select ") + parts.join(QStringLiteral(", ")) +
           QStringLiteral(" from (select '男' sex, age, m0 t from students where sdate=:A"
                          " union all select '女' sex, age, f0 t from students where sdate=:A) a"
                          " join dris_v2 b on b.sex=a.sex and a.age=b.AGE and b.st_year=:B"
                          " join (select engstand from school_config limit 1) c");
}

// Null stays null; any other value is bound as its string form.
QVariant value_or_null(const QVariant& v) {
    return v.isNull() ? QVariant() : QVariant(v.toString());
}

bool compute(Sql& sql, const QString& date, int edition) {
    // This is the mean age weighted by f0+m0. If the date has no students rows, the sum is null
    // and the mean becomes "0".
    const QVariant mean_value = sql.value(
        QStringLiteral(" select  sum(age*(f0+m0)) /   sum((f0+m0))  as avg   from   students where sdate=:A"),
        {{QStringLiteral("A"), date}});
    if (!sql.ok())
        return false;
    const QString mean = mean_value.isNull() ? QStringLiteral("0") : mean_value.toString();

    QSqlQuery w =
        sql.query(weighted_statement(), {{QStringLiteral("A"), QDate::fromString(date, Qt::ISODate)},
                                         {QStringLiteral("B"), edition}});
    if (!sql.ok())
        return false;
    // With no result row, the record stays empty and every amount column is bound as null.
    const QSqlRecord sums = w.next() ? w.record() : QSqlRecord();

    Binds values{{QStringLiteral("age"), mean}};
    QStringList assignments{QStringLiteral("AGE=:age"), QStringLiteral("sex='-'")};
    QStringList columns = scaled_columns();
    columns << QStringLiteral("FA_R");
    for (const QString& c : columns) {
        values.push_back({c, sums.isEmpty() ? QVariant() : value_or_null(sums.value(c))});
        assignments << c + QStringLiteral("=:") + c;
    }

    QSqlQuery existing =
        sql.query(QStringLiteral("select * from dris_v2 where called=:A"), {{QStringLiteral("A"), date}});
    if (!sql.ok())
        return false;
    QVariant sid;
    // An existing row for this date is updated in place and keeps its sid. Otherwise a new row is
    // inserted with called set to the date.
    if (existing.next()) {
        sid = existing.value(QStringLiteral("sid"));
        Binds b = values;
        b.push_back({QStringLiteral("sid"), sid});
        if (!sql.run(QStringLiteral("update dris_v2 set ") + assignments.join(QStringLiteral(", ")) +
                         QStringLiteral(" where sid=:sid"),
                     b))
            return false;
    } else {
        Binds b = values;
        b.push_back({QStringLiteral("called"), date});
        QSqlQuery insert(sql.db());
        if (!sql.exec(insert,
                      QStringLiteral("insert into dris_v2 set called=:called, ") +
                          assignments.join(QStringLiteral(", ")),
                      b))
            return false;
        sid = insert.lastInsertId();
        // If the driver gives no insert id, the highest sid stored for the date is used instead.
        if (!sid.isValid()) {
            sid = sql.value(QStringLiteral("select max(sid) from dris_v2 where called=:A"),
                            {{QStringLiteral("A"), date}});
            if (!sql.ok())
                return false;
        }
    }

    // Grams of fat at 9 kcal per gram, from the two rounded values as stored.
    if (!sql.run(QStringLiteral("update dris_v2 set FA_W=round(ENGK*FA_R/100/9,4) where sid=:A"),
                 {{QStringLiteral("A"), sid}}))
        return false;

    // The limits come from the row with the highest sid among the edition's per-age rows (sex
    // other than '-') whose age is at most the mean. If there is no such row, the limit columns
    // are left unchanged.
    QSqlQuery limits = sql.query(QStringLiteral("select * from dris_v2 where sid= (select max(sid) from "
                                                "dris_v2 where age<=:A and sex<>:B and st_year=:C)"),
                                 {{QStringLiteral("A"), mean},
                                  {QStringLiteral("B"), QStringLiteral("-")},
                                  {QStringLiteral("C"), edition}});
    if (!sql.ok())
        return false;
    if (limits.next()) {
        Binds b{{QStringLiteral("sid"), sid}};
        QStringList set;
        for (const QString& c : limit_columns()) {
            b.push_back({c, value_or_null(limits.value(c))});
            set << c + QStringLiteral("=:") + c;
        }
        if (!sql.run(QStringLiteral("update dris_v2 set ") + set.join(QStringLiteral(", ")) +
                         QStringLiteral(" where sid=:sid"),
                     b))
            return false;
    }
    return true;
}

} // namespace

ListQuery reference_rows_query() {
    // Rows are ordered by edition, then age, then sex descending.
    return {QStringLiteral("select * from dris_v2  order by st_year asc ,age asc,sex desc "), {}};
}

bool compute_school_standard(Sql& sql, const QString& date, int edition) {
    Transaction t(sql);
    if (!t.ok() || !compute(sql, date, edition))
        return false; // rolled back; the failing statement's error stays in sql.error()
    return t.commit();
}

// The edition is the data module's default_dris.
bool compute_school_standard(TDM1& dm, const QString& date) {
    Sql sql = dm.sql();
    return compute_school_standard(sql, date, dm.default_dris);
}

bool delete_school_standard(Sql& sql, const QString& date) {
    return sql.run(QStringLiteral("delete from dris_v2  where called =:A"), {{QStringLiteral("A"), date}});
}

QString find_standard_sid(Sql& sql, int age, const QString& sex, int edition) {
    const QVariant v = sql.value(
        QStringLiteral("select sid from dris_v2 where age=:age and sex=:sex and st_year=:A"),
        {{QStringLiteral("age"), age}, {QStringLiteral("sex"), sex}, {QStringLiteral("A"), edition}});
    // Returns an empty string when no row matches the age, sex and edition.
    return v.isNull() ? QString() : v.toString();
}

QString find_standard_sid(TDM1& dm, int age, const QString& sex) {
    Sql sql = dm.sql();
    return find_standard_sid(sql, age, sex, dm.default_dris);
}

QStringList list_standard_years(Sql& sql) {
    // A failed query ends the loop at once and yields an empty list. Null years are skipped, and
    // the rest are sorted ascending.
    QSqlQuery q = sql.query(QStringLiteral("select min(st_year) name from dris_v2 group by st_year "));
    QList<int> years;
    while (sql.ok() && q.next())
        if (!q.value(0).isNull())
            years << q.value(0).toInt();
    std::sort(years.begin(), years.end());
    QStringList out;
    for (int y : years)
        out << QString::number(y);
    return out;
}

bool is_school_standard_name(const QString& called) {
    // Any valid date counts as a school standard's name, except 2000-01-01.
    const QDate d = parse_date(called.trimmed());
    return d.isValid() && d != QDate(2000, 1, 1);
}

} // namespace yb
