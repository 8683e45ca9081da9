/*
 * Reads and writes a menu's dish placements and the dish library through parameterised SQL on the
 * Sql handle that TDM1 hands out. A placement is a row in food_cookbook_a, and its ingredients are
 * rows in food_cookbook_b keyed by sid and bh. A library dish is a row in food_m_a, with
 * ingredients in food_m_b keyed by BH. Ingredient lists are read into Ingredient values with
 * weights normalised through DecimalText, and written back through weight_value. Writes that touch
 * several rows run inside a Transaction and stop at the first failed statement.
 */
#include "placement.h"

#include "decimal_text.h"
#include "dm.h"
#include "spell_code.h"
#include "sql.h"

#include <QSqlRecord>

namespace yb {

namespace {

// Drains an already executed query into Ingredient values, taking the FBH, FFN and W columns by
// name, so either ingredient table can be read. A W that DecimalText parses is kept in its
// shortest form; one that does not parse is kept as the raw text.
QList<Ingredient> read_ingredients(QSqlQuery& q) {
    QList<Ingredient> out;
    while (q.next())
        out.append({q.value(QStringLiteral("FBH")).toString(), q.value(QStringLiteral("FFN")).toString(),
                    DecimalText::parse(q.value(QStringLiteral("W")).toString())
                        ? DecimalText::parse(q.value(QStringLiteral("W")).toString())->shortest()
                        : q.value(QStringLiteral("W")).toString()});
    return out;
}

} // namespace

// Rounds a parseable weight to four decimal places with DecimalText::rounded. Any text that does
// not parse, the empty text included, becomes "0", so the W column always receives a numeric text.
QString weight_value(const QString& w) {
    const auto d = DecimalText::parse(w);
    return d ? d->rounded(4) : QStringLiteral("0");
}

// Returns the ingredients of placement bh in menu sid in query order. The list is empty both when
// no row matches and when the query fails.
QList<Ingredient> placement_ingredients(Sql& sql, int sid, int bh) {
    QSqlQuery q = sql.query(QStringLiteral(" select * from  food_cookbook_b where bh=:A and sid=:B"),
                            {{QStringLiteral("A"), bh}, {QStringLiteral("B"), sid}});
    return sql.ok() ? read_ingredients(q) : QList<Ingredient>();
}

// Same as placement_ingredients, but reads the library's food_m_b and matches on the dish number
// alone.
QList<Ingredient> dish_ingredients(Sql& sql, int dish_bh) {
    QSqlQuery q =
        sql.query(QStringLiteral(" select * from  food_m_b where bh=:A"), {{QStringLiteral("A"), dish_bh}});
    return sql.ok() ? read_ingredients(q) : QList<Ingredient>();
}

LibrarySave save_dish_to_library(TDM1& dm, const QString& name, const QList<Ingredient>& ingredients,
                                 const std::function<bool()>& confirm_replace, QString* error) {
    Sql sql = dm.sql();
    // The lookup uses the trimmed name, while the insert below stores name exactly as passed.
    QSqlQuery existing = sql.query(QStringLiteral("select * from food_m_a where cname =:A "),
                                   {{QStringLiteral("A"), name.trimmed()}});
    if (!sql.ok()) {
        *error = QStringLiteral("保存失败: ") + sql.error();
        return LibrarySave::Failed;
    }
    // These defaults apply to a brand-new dish. When an existing dish is replaced, they are
    // overwritten from its row.
    int bh = 0, catid = 4001;
    QString catname = QStringLiteral("默认食物");
    // Only the first matching row is read; any further dish with the same name is left untouched.
    const bool replace = existing.next();
    if (replace) {
        // The user is asked before the transaction opens, so declining ends the call without
        // touching any data.
        if (!confirm_replace())
            return LibrarySave::Declined;
        bh = existing.value(QStringLiteral("BH")).toInt();
        catname = existing.value(QStringLiteral("CATNAME")).toString();
        catid = existing.value(QStringLiteral("catid")).toInt();
    }
    // The old dish is removed inside the same transaction as the new one is written, so a
    // failed write leaves the library as it was.
    Transaction tx(sql);
    // This is the common exit for a statement that fails after the transaction exists. It records
    // "保存失败: " plus the database text and rolls back everything written so far.
    auto failed = [&] {
        *error = QStringLiteral("保存失败: ") + sql.error();
        tx.rollback();
        return LibrarySave::Failed;
    };
    if (!tx.ok())
        return failed();
    // Replacing deletes the old header row and ingredient rows by number. The new rows are then
    // inserted under that same BH, so the dish keeps its number.
    if (replace) {
        if (!sql.run(QStringLiteral("delete from food_m_a where BH =:A "), {{QStringLiteral("A"), bh}}) ||
            !sql.run(QStringLiteral("delete from food_m_b where BH =:A "), {{QStringLiteral("A"), bh}}))
            return failed();
    } else {
        // A negative result means numbering failed. In that case the error text comes from
        // dm.last_error rather than from sql.
        const qint64 n = dm.next_number(QStringLiteral("food_m_a"));
        if (n < 0) {
            *error = QStringLiteral("保存失败: ") + dm.last_error;
            return LibrarySave::Failed;
        }
        bh = int(n);
    }
    // PYM receives make_spell_code of the name, and maker receives dm.school_name.
    if (!sql.run(QStringLiteral("insert into food_m_a (BH, CNAME, CATNAME, catid, PYM, maker) values (:A, "
                                ":B, :C, :D, :E, :F)"),
                 {{QStringLiteral("A"), bh},
                  {QStringLiteral("B"), name},
                  {QStringLiteral("C"), catname},
                  {QStringLiteral("D"), catid},
                  {QStringLiteral("E"), make_spell_code(name)},
                  {QStringLiteral("F"), dm.school_name}}))
        return failed();
    // Each ingredient's weight passes through weight_value. The first insert that fails undoes the
    // header row and every earlier ingredient.
    for (const Ingredient& i : ingredients)
        if (!sql.run(QStringLiteral("insert into food_m_b (FBH, FFN, W, BH) values (:A, :B, :C, :D)"),
                     {{QStringLiteral("A"), i.fbh},
                      {QStringLiteral("B"), i.ffn},
                      {QStringLiteral("C"), weight_value(i.w)},
                      {QStringLiteral("D"), bh}}))
            return failed();
    // A failed commit is reported like any failed statement.
    if (!tx.commit())
        return failed();
    return LibrarySave::Saved;
}

// Runs two transactions. The first removes the old placement row and writes the new one. The
// second writes the ingredients. The return value reflects only the first transaction; a failure
// in the second only adds a message.
bool write_placement(TDM1& dm, const PlacementTarget& t, const PlacementDraft& d, QStringList* messages) {
    // An opened placement that was not changed writes nothing and returns false, so the caller
    // does not reload.
    if (d.is_change && !d.changed)
        return false;
    Sql sql = dm.sql();
    // A set kept_bh means the placement keeps its number. An unset one (a new placement, or a
    // library dish was picked) means a fresh number is drawn below.
    std::optional<int> number = d.kept_bh;
    // The old placement is removed (its ingredients with it) and the new row written in one
    // transaction, so a failed write leaves the old placement in place.
    QString error;
    {
        Transaction tx(sql);
        bool ok = tx.ok();
        // The old row is matched on sid, current_bh and meal together. Old ingredient rows are
        // deleted only when the number is kept, because the new ingredients are then written under
        // that same number.
        if (ok && d.is_change) {
            ok = sql.run(QStringLiteral("delete from food_cookbook_a where sid=:A and BH=:B and CAT=:C"),
                         {{QStringLiteral("A"), t.sid},
                          {QStringLiteral("B"), d.current_bh},
                          {QStringLiteral("C"), t.meal}});
            if (ok && d.kept_bh)
                ok = sql.run(QStringLiteral("delete from food_cookbook_b where sid=:A and bh=:B"),
                             {{QStringLiteral("A"), t.sid}, {QStringLiteral("B"), *d.kept_bh}});
        }
        // Example: for a new placement kept_bh is empty. If next_number returns 57, the header row
        // gets BH 57 and every ingredient below is written with BH 57.
        if (ok && !number) {
            const qint64 n = dm.next_number(QStringLiteral("food_cookbook_a"));
            ok = n >= 0;
            // The numbering error is kept so that the message shows it instead of sql.error().
            if (!ok)
                error = dm.last_error;
            number = int(n);
        }
        // The chain of && short-circuits, so no statement runs after the first failure;
        // value_or(0) is reached only when ok is already false.
        ok = ok && sql.run(QStringLiteral("insert into food_cookbook_a (CAT, sid, CNAME, WEEKDAY, SDATE, BH)"
                                          " values (:A, :B, :C, :D, :E, :F)"),
                           {{QStringLiteral("A"), t.meal},
                            {QStringLiteral("B"), t.sid},
                            {QStringLiteral("C"), d.name},
                            {QStringLiteral("D"), t.weekday},
                            {QStringLiteral("E"), t.sdate},
                            {QStringLiteral("F"), number.value_or(0)}});
        ok = ok && tx.commit();
        if (!ok) {
            *messages << QStringLiteral("错误信息:") + (error.isEmpty() ? sql.error() : error);
            return false;
        }
    }

    // The ingredients go in a separate transaction that starts after the header commit, so the
    // header row stays even if this part fails.
    Transaction tx(sql);
    bool written = tx.ok();
    // Once written turns false, the && skips every later insert.
    for (const Ingredient& i : d.ingredients) {
        written = written &&
                  sql.run(QStringLiteral("REPLACE INTO  `food_cookbook_b` (`sid`, `BH`, `FBH`, `FFN`, `W`) "
                                         "VALUES (:A, :B, :C, :D, :E)"),
                          {{QStringLiteral("A"), t.sid},
                           {QStringLiteral("B"), *number},
                           {QStringLiteral("C"), i.fbh},
                           {QStringLiteral("D"), i.ffn},
                           {QStringLiteral("E"), weight_value(i.w)}});
    }
    // A failure here only appends "2" plus the database text. The function still returns true
    // because the placement row exists.
    if (!written || !tx.commit())
        *messages << QStringLiteral("2") + sql.error();
    return true;
}

// Deletes the food_cookbook_a row matched on sid, BH and CAT inside a transaction. On any failure,
// error receives the database text.
bool delete_placement(TDM1& dm, int sid, int bh, const QString& meal, QString* error) {
    Sql sql = dm.sql();
    Transaction tx(sql);
    if (!tx.ok() ||
        !sql.run(QStringLiteral("delete from food_cookbook_a where sid=:A and BH=:B and CAT=:C"),
                 {{QStringLiteral("A"), sid}, {QStringLiteral("B"), bh}, {QStringLiteral("C"), meal}}) ||
        !tx.commit()) {
        *error = sql.error();
        return false;
    }
    return true;
}

// Runs outside any transaction, so the row is gone as soon as this returns true, whatever happens
// to the dialog afterwards.
bool delete_placement_ingredient(Sql& sql, int sid, int bh, const QString& fbh) {
    return sql.run(QStringLiteral("delete from food_cookbook_b where sid=:A and bh=:B and FBH=:C"),
                   {{QStringLiteral("A"), sid}, {QStringLiteral("B"), bh}, {QStringLiteral("C"), fbh}});
}

// Removes every placement of meal on every weekday of menu sid.
bool delete_meal_placements(Sql& sql, int sid, const QString& meal) {
    return sql.run(QStringLiteral("delete from food_cookbook_a where sid=:A and CAT=:B"),
                   {{QStringLiteral("A"), sid}, {QStringLiteral("B"), meal}});
}

} // namespace yb
