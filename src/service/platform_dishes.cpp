/*
 * Keeps a local cache of the service's shared dish list and moves dishes between that cache and
 * the school's own tables. refresh_platform_dishes fetches the list and rewrites public_food_m_a
 * and public_food_cat through fill_cache. It then copies missing category names into food_e_cat,
 * all inside one Transaction that commits only at the end. The upload helpers build JSON text from
 * food_m_a, food_m_b and food_e_cat. The import path reads one cached dish, parses its DETIAL
 * ingredient JSON and writes a new food_m_a row plus food_m_b rows in its own transaction.
 */
#include "platform_dishes.h"

#include "dish_library.h"
#include "dm.h"
#include "record_json.h"
#include "service_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>

namespace yb {

namespace {

// A value of the service's JSON as text: strings as they are, numbers in plain form, arrays
// and objects as compact JSON text.
QString json_text(const QJsonValue& v) {
    // Arrays and objects become compact JSON text, with no spaces or newlines.
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    // Up to 15 significant digits in the shortest form: 250 gives "250" and 12.5 gives "12.5", not
    // "250.000000".
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    // A missing key or a JSON null gives an empty text rather than the word null.
    if (v.isNull() || v.isUndefined())
        return {};
    // Strings pass through as they are; a boolean becomes "true" or "false" through QVariant.
    return v.toVariant().toString();
}

// Fills the cache from the answer's lists. False with the database's text in `sql`.
bool fill_cache(Sql& sql, const QJsonArray& foods, const QJsonArray& cats) {
    // The cache is emptied before the inserts, so dishes the platform dropped disappear; the
    // caller's transaction restores them if a later step fails.
    if (!sql.run(QStringLiteral("delete from public_food_m_a")))
        return false;
    for (const QJsonValue& v : foods) {
        const QJsonObject o = v.toObject();
        // REPLACE rather than INSERT, so a row that clashes with an earlier one on a unique key
        // replaces it instead of failing the refresh.
        if (!sql.run(QStringLiteral(" REPLACE INTO  public_food_m_a (BH,CNAME,PYM,CATNAME,DETIAL) values "
                                    "(:A,:B,:C,:D,:E)"),
                     {{QStringLiteral("A"), json_text(o.value(QStringLiteral("SID")))},
                      {QStringLiteral("B"), json_text(o.value(QStringLiteral("CNAME")))},
                      {QStringLiteral("C"), json_text(o.value(QStringLiteral("PYM")))},
                      {QStringLiteral("D"), json_text(o.value(QStringLiteral("CATNAME")))},
                      {QStringLiteral("E"), json_text(o.value(QStringLiteral("DETIAL")))}}))
            return false;
    }
    // Categories are cleared and refilled the same way, after the dishes.
    if (!sql.run(QStringLiteral("delete from public_food_cat")))
        return false;
    for (const QJsonValue& v : cats) {
        const QJsonObject o = v.toObject();
        if (!sql.run(QStringLiteral(" REPLACE INTO  public_food_cat (ID,CNAME) values (:A,:B)"),
                     {{QStringLiteral("A"), json_text(o.value(QStringLiteral("ID")))},
                      {QStringLiteral("B"), json_text(o.value(QStringLiteral("CNAME")))}}))
            return false;
    }
    return true;
}

// Any query error shows only through sql.ok(), which the caller checks after counting.
int count_rows(Sql& sql, const QString& table) {
    // `table` is one of this file's own names, never user text.
    return sql.value(QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace

// The shared text for every command that needs a configured service address.
QString needs_service_message() {
    return QStringLiteral(
        "未设置服务平台：此功能需要连接服务平台，请先在 config.ini 的 [host] 中填写服务地址。");
}

int add_missing_categories(Sql& sql) {
    // Ordered by platform ID, so lower platform ids get the first chance to keep their own number
    // in food_e_cat.
    QSqlQuery q = sql.query(QStringLiteral("SELECT ID, CNAME FROM public_food_cat WHERE CNAME NOT IN (SELECT "
                                           "cname FROM food_e_cat) ORDER BY ID"));
    if (!sql.ok())
        return -1;
    QList<std::pair<int, QString>> missing;
    // All candidates are read into a list before any insert is made.
    while (q.next())
        missing.append({q.value(0).toInt(), q.value(1).toString()});
    QSet<QString> added;
    for (const auto& [id, name] : missing) {
        // One name under several platform ids is inserted once: with ids 4 and 9 both named the
        // same, only id 4's row is used.
        if (added.contains(name))
            continue;
        const QVariant taken =
            sql.value(QStringLiteral("select id from food_e_cat where id=:A"), {{QStringLiteral("A"), id}});
        if (!sql.ok())
            return -1;
        QVariant new_id = id;
        // When the platform id already belongs to another local keyword, the next number after the
        // highest is used: id 3 taken and max 12 gives 13.
        if (!taken.isNull()) {
            const QVariant max = sql.value(QStringLiteral("select max(id) from food_e_cat"));
            if (!sql.ok())
                return -1;
            new_id = max.isNull() ? 1 : max.toInt() + 1;
        }
        if (!sql.run(QStringLiteral("insert into food_e_cat (id,cname) values (:A,:B)"),
                     {{QStringLiteral("A"), new_id}, {QStringLiteral("B"), name}}))
            return -1;
        added.insert(name);
    }
    // The count of distinct names inserted, which can be fewer than the rows read.
    return int(added.size());
}

PlatformRefresh refresh_platform_dishes(Sql& sql, ServiceClient& client, const ServiceIdentity& id) {
    PlatformRefresh r;
    // The returned copy keeps any counts already filled in, with result -1 and the reason in
    // error.
    auto fail = [&r](const QString& why) {
        r.result = -1;
        r.refreshed = false;
        r.error = why;
        return r;
    };
    if (!client.configured())
        return fail(needs_service_message());
    const ServiceReply reply = get_food_list(client, id);
    // Transport, token and file failures stop before the database is touched; status and code
    // refusals go on so that the keyword step still runs.
    if (reply.failure == ServiceFailure::transport || reply.failure == ServiceFailure::token ||
        reply.failure == ServiceFailure::file)
        return fail(reply.error);

    QJsonArray foods;
    QJsonArray cats;
    // Only a good reply is read, and both arrays must be present and readable before anything is
    // written.
    if (reply.ok()) {
        bool foods_ok = false;
        bool cats_ok = false;
        foods = reply.array(QStringLiteral("foods"), &foods_ok);
        cats = reply.array(QStringLiteral("food_cat"), &cats_ok);
        if (!foods_ok || !cats_ok)
            return fail(QStringLiteral("平台餐品清单无法读取"));
    }

    // Every write below happens inside t, and each early return leaves it uncommitted.
    Transaction t(sql);
    if (!t.ok())
        return fail(sql.error());
    if (reply.ok()) {
        if (!fill_cache(sql, foods, cats))
            return fail(sql.error());
        r.refreshed = true;
    }
    // This also runs after a refused answer, using the cache as it already stood.
    r.added_categories = add_missing_categories(sql);
    if (r.added_categories < 0)
        return fail(sql.error());
    r.dishes = count_rows(sql, QStringLiteral("public_food_m_a"));
    r.categories = count_rows(sql, QStringLiteral("public_food_cat"));
    // count_rows reports no error itself, so sql.ok() here catches a failed count before the
    // commit.
    if (!sql.ok() || !t.commit())
        return fail(sql.error());
    // A refused answer still ends with result 0 and refreshed false; error then names the HTTP
    // status or the service's code.
    if (!reply.ok())
        r.error = reply.failure == ServiceFailure::status
                      ? QStringLiteral("平台应答状态 %1").arg(reply.http_status)
                      : QStringLiteral("平台应答代码 ") + reply.code;
    return r;
}

// Only the keyword and search texts become bound values, through dish_filter; the table name is
// concatenated.
ListQuery filtered_dish_query(const QString& table, const QString& keywords, const QString& search) {
    // `table` is a name of the program's, never user text.
    const QString base = QStringLiteral("select * from ") + table;
    const QString order = QStringLiteral(" order by bh asc");
    const DishFilter f = dish_filter(keywords, search);
    // Empty keyword and search boxes give no condition, which lists every row.
    if (f.condition.isEmpty())
        return {base + order, {}};
    return {base + QStringLiteral(" where ") + f.condition + order, f.binds};
}

QString platform_dish_object(const QString& bh, const QString& name, const QString& pym, const QString& cat,
                             const QString& det_json) {
    // det_json is spliced in without escaping, so it must already be JSON array text; the other
    // four values are escaped through json_string.
    return QStringLiteral("{\"ID\":") + json_string(bh) + QStringLiteral(",\"CNAME\":") + json_string(name) +
           QStringLiteral(",\"PYM\":") + json_string(pym) + QStringLiteral(",\"CAT\":") + json_string(cat) +
           QStringLiteral(",\"DET\":") + det_json + QLatin1Char('}');
}

QString dish_ingredients_json(Sql& sql, int bh) {
    QSqlQuery q =
        sql.query(QStringLiteral("select FBH,FFN,W from food_m_b where bh=:A"), {{QStringLiteral("A"), bh}});
    // "[]" on a query error as well; dish_upload_document tells the two apart through sql.ok().
    if (!sql.ok())
        return QStringLiteral("[]");
    return records_to_json(q);
}

std::optional<QString> dish_upload_document(Sql& sql, const QList<int>& bhs, QString* error) {
    QStringList objects;
    // Dishes keep the order of bhs; the first missing dish or database error abandons the whole
    // document.
    for (const int bh : bhs) {
        QSqlQuery q = sql.query(QStringLiteral("select BH,CNAME,PYM,CATNAME from food_m_a where BH=:A"),
                                {{QStringLiteral("A"), bh}});
        if (!sql.ok()) {
            if (error)
                *error = sql.error();
            return std::nullopt;
        }
        if (!q.next()) {
            if (error)
                *error = QStringLiteral("餐品 %1 不存在").arg(bh);
            return std::nullopt;
        }
        const QString det = dish_ingredients_json(sql, bh);
        if (!sql.ok()) {
            if (error)
                *error = sql.error();
            return std::nullopt;
        }
        objects << platform_dish_object(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                        q.value(3).toString(), det);
    }
    // An empty bhs gives {"data":[]}.
    return QStringLiteral("{\"data\":[") + objects.join(QLatin1Char(',')) + QStringLiteral("]}");
}

QString category_document(Sql& sql) {
    // All columns of the keyword table go into the document.
    QSqlQuery q = sql.query(QStringLiteral("select  * from  food_e_cat "));
    if (!sql.ok())
        return QStringLiteral("[]");
    return records_to_json(q);
}

bool delete_cached_dishes(Sql& sql, const QList<int>& bhs) {
    // All deletions commit together or none do; a number that is not cached deletes zero rows
    // without an error.
    Transaction t(sql);
    if (!t.ok())
        return false;
    for (const int bh : bhs)
        if (!sql.run(QStringLiteral("delete from public_food_m_a  where BH = :A"),
                     {{QStringLiteral("A"), bh}}))
            return false;
    return t.commit();
}

QList<PlatformIngredient> parse_ingredients(const QString& detial, bool* ok) {
    if (ok)
        *ok = true;
    QList<PlatformIngredient> out;
    // An empty or whitespace-only text counts as a valid, empty list.
    if (detial.trimmed().isEmpty())
        return out;
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(detial.toUtf8(), &e);
    // Text that is not JSON, or JSON that is not an array, sets ok to false; an element that is
    // not an object yields an ingredient with empty fields.
    if (e.error != QJsonParseError::NoError || !doc.isArray()) {
        if (ok)
            *ok = false;
        return out;
    }
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        out.append({json_text(o.value(QStringLiteral("FBH"))), json_text(o.value(QStringLiteral("FFN"))),
                    json_text(o.value(QStringLiteral("W")))});
    }
    return out;
}

std::optional<PlatformDish> read_platform_dish(Sql& sql, int bh) {
    QSqlQuery q =
        sql.query(QStringLiteral("select BH,CNAME,PYM,CATNAME,DETIAL from public_food_m_a where BH=:A"),
                  {{QStringLiteral("A"), bh}});
    // A database error and an absent dish both give nothing; the caller tells them apart through
    // sql.ok().
    if (!sql.ok() || !q.next())
        return std::nullopt;
    return PlatformDish{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toString()};
}

std::optional<int> local_dish_named(Sql& sql, const QString& name) {
    // With several dishes of the same name, the ordering makes the lowest number the first row.
    const QVariant v = sql.value(QStringLiteral("select BH from food_m_a where cname=:A order by BH"),
                                 {{QStringLiteral("A"), name}});
    if (!sql.ok() || v.isNull())
        return std::nullopt;
    return v.toInt();
}

QStringList foods_not_in_table(Sql& sql, const QList<PlatformIngredient>& ingredients) {
    QStringList missing;
    for (const PlatformIngredient& i : ingredients) {
        const QVariant v = sql.value(QStringLiteral("select FOODID from food_nutr where FOODID=:A"),
                                     {{QStringLiteral("A"), i.fbh}});
        // A failed lookup is not reported as missing; only a successful query that finds no row
        // is.
        if (sql.ok() && v.isNull())
            missing << i.fbh;
    }
    return missing;
}

DishImport import_platform_dish(TDM1& dm, const PlatformDish& dish, std::optional<int> replace) {
    DishImport r;
    Sql sql = dm.sql();
    bool parsed = false;
    // The DETIAL text is parsed before the transaction opens, so unreadable ingredients change
    // nothing.
    const QList<PlatformIngredient> ingredients = parse_ingredients(dish.detial, &parsed);
    auto fail = [&r](const QString& why) {
        r.ok = false;
        r.bh = 0;
        r.message = QStringLiteral("出现错误:  ") + why;
        return r;
    };
    if (!parsed)
        return fail(QStringLiteral("餐品的食材清单无法读取"));

    Transaction t(sql);
    if (!t.ok())
        return fail(sql.error());
    // The number first: taken after the old dish is gone, the highest dish would get its own
    // number back.
    const qint64 bh = dm.next_number(QStringLiteral("food_m_a"));
    // A negative number means the counter failed; its own error text is preferred over the
    // connection's.
    if (bh < 0)
        return fail(dm.last_error.isEmpty() ? sql.error() : dm.last_error);
    // The replaced dish loses its header row and all its ingredient rows.
    if (replace) {
        const Binds old{{QStringLiteral("A"), *replace}};
        if (!sql.run(QStringLiteral("delete from food_m_a where bh=:A"), old) ||
            !sql.run(QStringLiteral("delete from food_m_b where bh=:A"), old))
            return fail(sql.error());
    }
    // The new dish is stored with catid 0, and MAKER marks it as a recommended dish.
    if (!sql.run(QStringLiteral(" insert into food_m_a (catid,BH,CNAME,PYM,CATNAME,MAKER) values "
                                "(0,:A,:B,:C,:D,:E)"),
                 {{QStringLiteral("A"), bh},
                  {QStringLiteral("B"), dish.name},
                  {QStringLiteral("C"), dish.pym},
                  {QStringLiteral("D"), dish.catname},
                  {QStringLiteral("E"), QStringLiteral("推荐餐品")}}))
        return fail(sql.error());
    // Ingredient rows keep the platform's FBH, FFN and W text as given.
    for (const PlatformIngredient& i : ingredients) {
        if (!sql.run(QStringLiteral(" insert into food_m_b (BH,FBH,FFN,W) values (:A,:B,:C,:D)"),
                     {{QStringLiteral("A"), bh},
                      {QStringLiteral("B"), i.fbh},
                      {QStringLiteral("C"), i.ffn},
                      {QStringLiteral("D"), i.w}}))
            return fail(sql.error());
    }
    // Checked inside the transaction, so a failed check rolls the import back too.
    const QStringList missing_ids = foods_not_in_table(sql, ingredients);
    if (!sql.ok() || !t.commit())
        return fail(sql.error());
    // Turns the missing food numbers back into names, in ingredient order; a food listed twice is
    // named twice.
    for (const PlatformIngredient& i : ingredients)
        if (missing_ids.contains(i.fbh))
            r.missing << i.ffn;
    r.ok = true;
    r.bh = int(bh);
    r.message = dish.name + QStringLiteral(" 引入成功 ");
    return r;
}

} // namespace yb
