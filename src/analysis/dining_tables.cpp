/*
 * Builds the SQL that group and individual dining records share, over whichever tables the caller
 * names. Keyed pairs a table with its record-key column, so one function serves both record kinds.
 * The query builders return text or a ListQuery for the caller to run. The other functions run
 * their update or delete through Sql and return whether it succeeded. Values are passed as named
 * binds (:A, :B, …); only the table and column names are spliced into the text.
 */
#include "dining_tables.h"

#include "intake_judgement.h"

#include <QStringList>

namespace yb::dining_tables {

namespace {

// Wraps a name constant as a QString so it can be concatenated into the statement text.
QString name(const char* n) {
    return QLatin1String(n);
}

} // namespace

QString text_of(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Each weekday adds one column. For d=1 the fragment is " SUM(CASE WHEN sat=1 THEN tta-lefts ELSE
// 0 END) d1,". The trailing comma after d5 is what the following " SUM(tta-lefts) total" needs.
// MIN(ffn) gives each food number a single name.
ListQuery eaten_week_query(Keyed rows, const QVariant& key) {
    QString days;
    for (int d = 1; d <= 5; ++d)
        days += QStringLiteral(" SUM(CASE WHEN sat=%1 THEN tta-lefts ELSE 0 END) d%1,").arg(d);
    return {QStringLiteral("select fbh, MIN(ffn) ffn,") + days +
                QStringLiteral(" SUM(tta-lefts) total from ") + name(rows.table) + QStringLiteral(" where ") +
                name(rows.key) + QStringLiteral("=:A group by fbh order by fbh"),
            {{QStringLiteral("A"), key}}};
}

bool update_weighing(Sql& sql, Keyed rows, const QVariant& key, const QString& cat, const QString& fbh,
                     int weekday, const QString& tta, const QString& lefts) {
    // A weighing row is identified by record key, meal category, food number and weekday together.
    // The amounts are bound as the caller's text.
    return sql.run(QStringLiteral("update ") + name(rows.table) +
                       QStringLiteral(" set tta=:A, lefts=:B where ") + name(rows.key) +
                       QStringLiteral("=:C and cat=:D and fbh=:E and sat=:F"),
                   {{QStringLiteral("A"), tta},
                    {QStringLiteral("B"), lefts},
                    {QStringLiteral("C"), key},
                    {QStringLiteral("D"), cat},
                    {QStringLiteral("E"), fbh},
                    {QStringLiteral("F"), weekday}});
}

bool update_absences(Sql& sql, const char* table, const QString& where, const std::array<int, 6>& absences,
                     Binds row) {
    // The six absence counts always take :A to :F. This is why `where` must use placeholders from
    // :G on.
    Binds binds{{QStringLiteral("A"), absences[0]}, {QStringLiteral("B"), absences[1]},
                {QStringLiteral("C"), absences[2]}, {QStringLiteral("D"), absences[3]},
                {QStringLiteral("E"), absences[4]}, {QStringLiteral("F"), absences[5]}};
    // The caller's row binds are appended after the absences, so both sets reach the same
    // statement.
    binds.insert(binds.end(), row.begin(), row.end());
    return sql.run(QStringLiteral("update ") + name(table) +
                       QStringLiteral(" set m1=:A, m0=:B, n1=:C, n0=:D, d1=:E, d0=:F where ") + where,
                   binds);
}

bool update_bookkeeping_row(Sql& sql, const char* table, int idx, const QString& tta, const QString& lefts,
                            const QString& remark) {
    return sql.run(QStringLiteral("update ") + name(table) +
                       QStringLiteral(" set tta=:A, lefts=:B, remark=:C where idx=:D"),
                   {{QStringLiteral("A"), tta},
                    {QStringLiteral("B"), lefts},
                    {QStringLiteral("C"), remark},
                    {QStringLiteral("D"), idx}});
}

bool delete_bookkeeping_row(Sql& sql, const char* table, int idx) {
    return sql.run(QStringLiteral("delete from ") + name(table) + QStringLiteral(" where idx=:A"),
                   {{QStringLiteral("A"), idx}});
}

bool touch_record(Sql& sql, const char* table, int desid, const QString& maker, const QDateTime& now) {
    return sql.run(QStringLiteral("update ") + name(table) +
                       QStringLiteral(" set maker=:A, testdate=:B where desid=:C"),
                   {{QStringLiteral("A"), maker}, {QStringLiteral("B"), now}, {QStringLiteral("C"), desid}});
}

// The && chain stops at the first failure. Once the transaction fails to start or a delete fails,
// the later tables are not touched and commit is never reached.
bool delete_record_rows(Sql& sql, int desid, std::initializer_list<Keyed> tables) {
    const Binds b{{QStringLiteral("A"), desid}};
    Transaction t(sql);
    bool ok = t.ok();
    for (const Keyed& k : tables)
        ok = ok && sql.run(QStringLiteral("delete from ") + name(k.table) + QStringLiteral(" where ") +
                               name(k.key) + QStringLiteral("=:A"),
                           b);
    return ok && t.commit();
}

bool menu_exists(Sql& sql, int sid) {
    if (!sql.value(QStringLiteral("select 1 from food_cookbook_main where sid=:A"),
                   {{QStringLiteral("A"), sid}})
             .isNull())
        return true;
    // A failed query returns false and leaves its own error in `sql`. Only a clean miss (no row,
    // no error) records the missing-menu message.
    return sql.ok() && sql.fail(QStringLiteral("没有编号为 %1 的食谱").arg(sid));
}

bool drop_foods_off_menu(Sql& sql, Keyed rows, const QVariant& key, int sid) {
    // A weighing row survives only if some dish row of menu :B has the same meal category and food
    // number. The weekday is not compared, so a food served in that meal on any day keeps all its
    // rows. If menu :B has no dishes, every row of the record is deleted.
    return sql.run(QStringLiteral("delete u from ") + name(rows.table) + QStringLiteral(" u where u.") +
                       name(rows.key) +
                       QStringLiteral("=:A and not exists ("
                                      " select 1 from food_cookbook_b b join food_cookbook_a a"
                                      "   on a.sid=b.sid and a.BH=b.BH"
                                      " where b.sid=:B and a.CAT=u.cat and b.FBH=u.fbh)"),
                   {{QStringLiteral("A"), key}, {QStringLiteral("B"), sid}});
}

// FIELD numbers the six meals 1 to 6 in serving order as "od", which callers can sort by. Grouping
// by weekday, meal and food merges a food used in several dishes into one row with summed W.
// `menu` is spliced in as text, so it must be a placeholder the caller binds.
QString menu_foods_table(const QString& menu) {
    return QStringLiteral("(select a.WEEKDAY sat, a.CAT cat,"
                          "   FIELD(a.CAT, '早餐', '早点', '午餐', '午点', '晚餐', '晚点') od,"
                          "   b.FBH fbh, MIN(b.FFN) ffn, SUM(b.W) w"
                          "   from food_cookbook_b b join food_cookbook_a a on a.sid=b.sid and a.BH=b.BH"
                          "   where b.sid=") +
           menu +
           QStringLiteral(" and a.CAT in ('早餐', '早点', '午餐', '午点', '晚餐', '晚点')"
                          "   group by a.WEEKDAY, a.CAT, b.FBH) m");
}

QString meals_table() {
    return QStringLiteral("(select '早餐' cat union all select '早点' union all select '午餐'"
                          "     union all select '午点' union all select '晚餐' union all select '晚点') d");
}

// Each attendance row contributes full minus each absence count times its meal's rate percent. For
// example, full=20 with m1=2 and m1rate=30 and no other absences gives 20 - 0.6 = 19.4. The cross
// join attaches the single config row's rates to every attendance row.
QString person_days_sql(const char* attendance, const QString& where) {
    return QStringLiteral("select sum(a.full - a.m1*c.m1rate/100 - a.m0*c.m0rate/100 - a.n1*c.n1rate/100"
                          " - a.n0*c.n0rate/100 - a.d1*c.d1rate/100 - a.d0*c.d0rate/100) from ") +
           name(attendance) + QStringLiteral(" a cross join (select * from school_config limit 1) c where ") +
           where;
}

QString intake_sums_sql(const QString& view, const QString& where) {
    // The view columns in the order of the intake keys.
    static const char* const columns[intake_count] = {
        "en", "en_KJ", "PR",  "FA",  "CARB",   "VA",    "CARO",  "TH",  "RI",  "NI", "VC", "VE", "CA", "FE",
        "ZN", "SE",    "ok1", "ok2", "fat_en", "pr_en", "ca_en", "g01", "g02", "w1", "w2", "w3", "w4"};
    // Result column k is SUM of columns[k], so a reader can index the result by intake key.
    QStringList sums;
    for (const char* c : columns)
        sums << QStringLiteral("SUM(%1)").arg(QLatin1String(c));
    return QStringLiteral("select ") + sums.join(QLatin1Char(',')) + QStringLiteral(" from ") + view +
           QStringLiteral(" where ") + where;
}

} // namespace yb::dining_tables
