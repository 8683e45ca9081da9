/*
 * Stores menu templates from JSON text holding the arrays main, da, jb and dris into four tables
 * under one template number. The text is fully parsed and checked before a transaction opens.
 * Inside the transaction, the number's old rows are deleted and every array row is written through
 * a "replace into" statement. Each row's parameters come from a key table: :a1 is the number, and
 * each key fills the next parameter. Blank numeric values get per-key fallbacks. File imports take
 * the next free number and copy the summary energy into the header. Platform templates add their
 * own header columns instead. Leftover ingredient rows without a placement are purged separately.
 */
#include "template_store.h"

#include "menu_file.h"
#include "menu_model.h"
#include "sql.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSqlQuery>

#include <vector>

namespace yb {

namespace {

// A key of the file and what an empty value stores in its column.
struct Key {
    const char* name;
    bool text;            ///< a text column: the value as it is, empty included
    const char* fallback; ///< number or date column: the default stored for an empty value
                          ///< (nullptr: NULL; for a column that cannot be NULL, the error)
};

// The keys read from each array, in the order of the statements' parameters :a2, :a3 …
const std::vector<Key> k_main_keys = {
    {"name", true, nullptr},     {"DRIS", true, nullptr},   {"sdate", false, nullptr},
    {"enddate", false, nullptr}, {"isused", true, nullptr}, {"isok", true, nullptr},
    {"isupload", false, "0"},    {"maker", true, nullptr},  {"lastdate", false, nullptr},
    {"foodkind", true, nullptr}, {"fr23", false, "0"},      {"fr3", false, "0"},
    {"m0rate", false, "0"},      {"m1rate", false, "0"},    {"n1rate", false, "0"},
    {"n0rate", false, "0"},      {"d1rate", false, "0"},    {"d0rate", false, "0"},
    {"n0", false, "0"},          {"n1", false, "0"},        {"d1", false, "0"},
    {"d0", false, "0"},          {"m1", false, "0"},        {"m0", false, "0"},
    {"engstand", false, "100"},
};
// These keys fill :a2 to :a6 after the number. A blank WEEKDAY stores 1.
const std::vector<Key> k_da_keys = {
    {"BH", false, nullptr},  {"CAT", true, nullptr},    {"CNAME", true, nullptr},
    {"WEEKDAY", false, "1"}, {"SDATE", false, nullptr},
};
const std::vector<Key> k_jb_keys = {
    {"BH", false, nullptr}, {"FBH", true, nullptr}, {"FFN", true, nullptr}, {"W", false, "0"}};
// These 20 keys fill :a2 to :a21. None has a fallback, so a blank value stores NULL.
const std::vector<Key> k_dris_keys = {
    {"ENGK", false, nullptr}, {"kj", false, nullptr},  {"z1", false, nullptr},   {"z2", false, nullptr},
    {"z3", false, nullptr},   {"ok1", false, nullptr}, {"ok2", false, nullptr},  {"PR", false, nullptr},
    {"FA", false, nullptr},   {"VA", false, nullptr},  {"CARB", false, nullptr}, {"Vb1", false, nullptr},
    {"VB2", false, nullptr},  {"VB3", false, nullptr}, {"VC", false, nullptr},   {"CA", false, nullptr},
    {"ZN", false, nullptr},   {"Fe", false, nullptr},  {"SE", false, nullptr},   {"VE", false, nullptr},
};

// The 25 main keys fill :a2 to :a26 in column order after sid.
const QString k_main_statement = QStringLiteral(
    "replace into "
    "public_food_cookbook_main(sid,name,dRIS,sdate,enddate,isused,isok,isupload,maker,lastdate,foodkind,"
    "fr23,fr3,m0rate,m1rate,n1rate,n0rate,d1rate,d0rate,n0,n1,d1,d0,m1,m0,engstand) "
    " values "
    "(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13,:a14,:a15,:a16,:a17,:a18,:a19,:a20,:a21,:"
    "a22,:a23,:a24,:a25,:a26)");
// This adds :a27 to :a32, which are bound from the PlatformTemplate in store, not from the file.
const QString k_platform_main_statement = QStringLiteral(
    "replace into "
    "public_food_cookbook_main(sid,name,dRIS,sdate,enddate,isused,isok,isupload,maker,lastdate,foodkind,"
    "fr23,fr3,m0rate,m1rate,n1rate,n0rate,d1rate,d0rate,n0,n1,d1,d0,m1,m0,engstand "
    ",remarks,age,standard,engk,cat,price) "
    " values "
    "(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13,:a14,:a15,:a16,:a17,:a18,:a19,:a20,:a21,:"
    "a22,:a23,:a24,:a25,:a26"
    " ,:a27,:a28,:a29,:a30,:a31,:a32)");
const QString k_da_statement = QStringLiteral(
    "REPLACE INTO  public_food_cookbook_a (sid,BH,CAT,CNAME,WEEKDAY,SDATE) values (:a1,:a2,:a3,:a4,:a5,:a6)");
const QString k_jb_statement =
    QStringLiteral("replace into public_food_cookbook_b (sid,BH,FBH,FFN,W) values (:a1,:a2,:a3,:a4,:a5)");
const QString k_dris_statement = QStringLiteral(
    "replace into public_food_cookbook_dris "
    "(sid,ENGK,kj,z1,z2,z3,ok1,ok2,PR,FA,VA,CARB,Vb1,VB2,VB3,VC,CA,ZN,Fe,SE,VE)  values "
    "  (:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13,:a14,:a15,:a16,:a17,:a18,:a19,:a20,:a21 ) ");
// Copies the summary's energy into the header's engk. Only file imports run this, because platform
// templates bind engk directly.
const QString k_engk_statement =
    QStringLiteral("UPDATE public_food_cookbook_main a INNER JOIN public_food_cookbook_dris b ON a.sid = "
                   "b.sid SET a.engk = b.engk WHERE a.sid =:a");

QString content_error(const QString& what) {
    return QStringLiteral("食谱文件内容错误: ") + what;
}

// Known parse errors get their own text, and any other error falls back to Qt's errorString. The
// byte offset of the error is appended.
QString parse_error_text(const QJsonParseError& e) {
    QString what;
    switch (e.error) {
    case QJsonParseError::UnterminatedObject:
        what = QStringLiteral("对象没有结束");
        break;
    case QJsonParseError::MissingNameSeparator:
        what = QStringLiteral("缺少冒号");
        break;
    case QJsonParseError::UnterminatedArray:
        what = QStringLiteral("数组没有结束");
        break;
    case QJsonParseError::MissingValueSeparator:
        what = QStringLiteral("缺少逗号");
        break;
    case QJsonParseError::IllegalValue:
        what = QStringLiteral("非法的值");
        break;
    case QJsonParseError::TerminationByNumber:
        what = QStringLiteral("数字后意外结束");
        break;
    case QJsonParseError::IllegalNumber:
        what = QStringLiteral("非法的数字");
        break;
    case QJsonParseError::IllegalEscapeSequence:
        what = QStringLiteral("非法的转义序列");
        break;
    case QJsonParseError::IllegalUTF8String:
        what = QStringLiteral("非法的字符");
        break;
    case QJsonParseError::UnterminatedString:
        what = QStringLiteral("字符串没有结束");
        break;
    case QJsonParseError::MissingObject:
        what = QStringLiteral("缺少对象");
        break;
    case QJsonParseError::DeepNesting:
        what = QStringLiteral("嵌套过深");
        break;
    case QJsonParseError::DocumentTooLarge:
        what = QStringLiteral("内容过大");
        break;
    case QJsonParseError::GarbageAtEnd:
        what = QStringLiteral("结尾有多余内容");
        break;
    default:
        what = e.errorString();
        break;
    }
    return content_error(what + QStringLiteral(" (位置 %1)").arg(e.offset));
}

struct Arrays {
    QJsonArray main, da, jb, dris;
};

// Each of main, da, jb and dris must be an array whose entries are all objects. The first
// violation sets the message and stops, and row numbers in messages start at 1. da, jb and dris
// may be empty, but main must have exactly one row.
bool parse(const QString& text, Arrays* a, QString* message) {
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &e);
    if (e.error != QJsonParseError::NoError) {
        *message = parse_error_text(e);
        return false;
    }
    if (!doc.isObject()) {
        *message = content_error(QStringLiteral("不是食谱数据"));
        return false;
    }
    const QJsonObject root = doc.object();
    const std::pair<const char*, QJsonArray*> members[] = {
        {"main", &a->main}, {"da", &a->da}, {"jb", &a->jb}, {"dris", &a->dris}};
    for (const auto& [name, target] : members) {
        const QJsonValue v = root.value(QLatin1String(name));
        if (!v.isArray()) {
            *message = content_error(QStringLiteral("缺少\"%1\"").arg(QLatin1String(name)));
            return false;
        }
        *target = v.toArray();
        for (qsizetype i = 0; i < target->size(); ++i)
            if (!target->at(i).isObject()) {
                *message = content_error(
                    QStringLiteral("\"%1\"的第 %2 行不是对象").arg(QLatin1String(name)).arg(i + 1));
                return false;
            }
    }
    if (a->main.size() != 1) {
        *message = content_error(QStringLiteral("\"main\"应有且只有一行"));
        return false;
    }
    return true;
}

// A member's value as text, whatever JSON type another writer gave it.
QString member_text(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers print without a fraction, so 3.0 gives "3", while 2.5 gives "2.5".
        // Magnitudes of 9e15 and above take the shortest fixed form. Null, missing, array and
        // object values give an empty string.
        if (d == double(qint64(d)) && qAbs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

// Text columns keep even an empty value. A blank number or date column binds its fallback as text
// (for example, isupload "0" or engstand "100"), or NULL when the fallback is nullptr.
QVariant bound_value(const QJsonObject& row, const Key& key) {
    const QString t = member_text(row.value(QLatin1String(key.name)));
    if (key.text)
        return t;
    if (t.trimmed().isEmpty())
        return key.fallback ? QVariant(QString::fromLatin1(key.fallback)) : QVariant();
    return t;
}

// :a1 is always n, and key i binds :a(i+2). The extra 7 reserved slots cover :a1 plus the six
// platform binds, so 25 main keys + 7 = 32.
Binds row_binds(int n, const QJsonObject& row, const std::vector<Key>& keys) {
    Binds b;
    b.reserve(keys.size() + 7);
    b.emplace_back(QStringLiteral("a1"), n);
    for (size_t i = 0; i < keys.size(); ++i)
        b.emplace_back(QStringLiteral("a%1").arg(i + 2), bound_value(row, keys[i]));
    return b;
}

// Stops at the first failing row. The caller's transaction then discards the rows already written.
bool store_rows(Sql& sql, int n, const QString& statement, const QJsonArray& rows,
                const std::vector<Key>& keys) {
    for (const QJsonValue& r : rows)
        if (!sql.run(statement, row_binds(n, r.toObject(), keys)))
            return false;
    return true;
}

// Steps common to both kinds of template: everything under `n` replaced by the text's rows.
StoreResult store(Sql& sql, int n, const QString& text, const PlatformTemplate* about) {
    StoreResult r;
    Arrays a;
    if (!parse(text, &a, &r.message))
        return r;
    Transaction t(sql);
    auto failed = [&] {
        r.message = QStringLiteral("出现错误:") + sql.error();
        return r; // rolled back by the transaction
    };
    // The number's existing rows are removed first, so rows from an older template with the same
    // number do not remain beside the new ones.
    if (!t.ok() || !delete_template(sql, n))
        return failed();
    Binds main = row_binds(n, a.main.at(0).toObject(), k_main_keys);
    if (about) {
        const QString name = about->name;
        // main[1] is :a2, the name key. A non-empty platform name replaces the file's name.
        if (!name.isEmpty())
            main[1].second = name;
        // A blank energy value binds NULL.
        const QVariant energy = about->energy.trimmed().isEmpty() ? QVariant() : QVariant(about->energy);
        main.emplace_back(QStringLiteral("a27"), about->tags);
        main.emplace_back(QStringLiteral("a28"), about->age);
        main.emplace_back(QStringLiteral("a29"), about->standard);
        main.emplace_back(QStringLiteral("a30"), energy);
        main.emplace_back(QStringLiteral("a31"), about->category);
        main.emplace_back(QStringLiteral("a32"), about->price);
    }
    if (!sql.run(about ? k_platform_main_statement : k_main_statement, main) ||
        !store_rows(sql, n, k_da_statement, a.da, k_da_keys) ||
        !store_rows(sql, n, k_jb_statement, a.jb, k_jb_keys) ||
        !store_rows(sql, n, k_dris_statement, a.dris, k_dris_keys))
        return failed();
    // Only file imports copy engk here, from the summary row just stored. Platform templates
    // already bound it as :a30.
    if (!about && !sql.run(k_engk_statement, {{QStringLiteral("a"), n}}))
        return failed();
    if (!t.commit())
        return failed();
    // ok becomes true only after the commit succeeds. Every earlier return leaves it false with a
    // message.
    r.ok = true;
    return r;
}

} // namespace

qint64 next_template_number(Sql& sql) {
    // Numbers start at 500000 and continue upward. For example, a highest sid of 500012 gives
    // 500013, and no sid at or above 500000 gives 500000.
    const QVariant v = sql.value(QStringLiteral(
        "select  ifnull(max(sid) + 1,500000) as sid  from public_food_cookbook_main  where sid>=500000"));
    // Returns -1 on a failed query or a NULL result.
    if (!sql.ok() || v.isNull())
        return -1;
    return v.toLongLong();
}

StoreResult store_template(Sql& sql, int n, const QString& text) {
    return store(sql, n, text, nullptr);
}

StoreResult store_platform_template(Sql& sql, int n, const QString& text, const PlatformTemplate& about) {
    return store(sql, n, text, &about);
}

bool purge_orphan_template_dishes(Sql& sql, int sid) {
    return sql.run(
        QStringLiteral(" delete b  from public_food_cookbook_b b"
                       " WHERE b.sid=:A AND NOT EXISTS ( "
                       " select 1 from  public_food_cookbook_a  a where a.bh=b.bh  and  a.sid=b.sid )"),
        {{QStringLiteral("A"), sid}});
}

// Returns true when no orphan is found or the purge succeeds, and false when the scan itself
// fails.
bool purge_orphan_template_dishes_if_any(Sql& sql) {
    // Each placement's ingredient rows once (a loose scan of the key), looked up among the
    // placements: half the work of testing every ingredient row.
    QSqlQuery q = sql.query(QStringLiteral(
        "select b.sid from (select sid, BH from public_food_cookbook_b group by sid, BH) b"
        " left join public_food_cookbook_a a on a.sid=b.sid and a.BH=b.BH where a.sid is null limit 1"));
    if (!sql.ok())
        return false;
    // When q.next() finds no row, there is nothing to purge.
    return !q.next() || purge_orphan_template_dishes(sql);
}

ImportResult import_menu_file(Sql& sql, const QString& name, const QString& password) {
    ImportResult r;
    r.path = cu_file_name(name);
    if (!QFileInfo(r.path).isFile()) {
        r.message = QStringLiteral("文件不存在");
        return r;
    }
    const MenuFileText file = read_menu_file(r.path, password);
    if (!file.ok) {
        r.message = file.message;
        return r;
    }
    // The number is taken just before storing, from the highest sid at or above 500000.
    const qint64 n = next_template_number(sql);
    if (n < 0) {
        r.message = QStringLiteral("出现错误:") + sql.error();
        return r;
    }
    const StoreResult stored = store_template(sql, int(n), file.text);
    if (!stored.ok) {
        r.message = stored.message;
        return r;
    }
    // A failed purge (logged) leaves rows nobody reads; the template itself is stored.
    (void)purge_orphan_template_dishes(sql, int(n));
    // The sid is set only here, so r.sid stays 0 on every failure path, and the list window reads
    // that as a failure.
    r.sid = int(n);
    return r;
}

} // namespace yb
