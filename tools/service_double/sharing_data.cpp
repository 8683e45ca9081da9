/*
 * Builds the canned JSON texts the service double serves for shared dishes, dish categories and
 * published menu templates. A static table of dishes, each with its ingredient rows, feeds
 * platform_foods_json, while the categories and templates come from fixed arrays inside their own
 * functions. Each function returns one compact JSON array as a QString, rebuilt on every call from
 * data that never changes, so repeated calls give identical text.
 */
#include "sharing_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace yb {

namespace {

// One ingredient row of a dish; the three strings go out unchanged as the FBH, FFN and W fields.
struct Ingredient {
    const char* fbh;
    const char* ffn;
    const char* w;
};

// One dish: sid becomes the SID text, cat is a comma-separated list sent as CATNAME as it stands,
// and det holds the ingredient rows in output order.
struct Dish {
    int sid;
    const char* name;
    const char* pym;
    const char* cat;
    QList<Ingredient> det;
};

// Dishes of the platform's library; the foods are those of the shipped food table.
const QList<Dish>& dishes() {
    // A function-local static, built once on first use (initialisation is thread-safe since
    // C++11), so every caller sees the same twelve dishes, ids 101 to 112, in this order.
    static const QList<Dish> d = {
        {101,
         "番茄炒蛋",
         "FQCD",
         "家常,蛋类,快手菜",
         {{"043119", "番茄[西红柿]", "80"}, {"111101", "鸡蛋（代表值）", "40"}, {"192007", "花生油", "5"}}},
        {102,
         "土豆烧牛肉",
         "TDSNR",
         "家常,肉类,炖菜",
         {{"021101", "马铃薯[土豆、洋芋]", "60"},
          {"082101", "牛肉（代表值，fat9g）", "40"},
          {"192007", "花生油", "4"}}},
        {103,
         "清炒小白菜",
         "QCXBC",
         "素菜,叶菜",
         {{"045120", "小白菜[青菜]", "100"}, {"192007", "花生油", "4"}}},
        {104,
         "红烧带鱼",
         "HSDY",
         "水产,红烧",
         {{"121203", "带鱼[白带鱼、刀鱼]", "50"}, {"192007", "花生油", "5"}}},
        {105,
         "西兰花炒虾仁",
         "XLHCXR",
         "水产,清淡",
         {{"045217", "西兰花[绿菜花]", "70"}, {"122206", "虾仁", "30"}, {"192007", "花生油", "4"}}},
        {106,
         "香菇蒸鸡",
         "XGZJ",
         "禽肉,蒸菜",
         {{"091112", "鸡胸脯肉", "50"}, {"051019", "香菇（鲜）[香蕈，冬菇]", "20"}}},
        {107,
         "冬瓜排骨汤",
         "DGPGT",
         "汤类,肉类",
         {{"043221", "冬瓜", "80"}, {"081101", "猪肉（代表值，fat30g）", "30"}}},
        {108,
         "胡萝卜炒肉丝",
         "HLBCRS",
         "家常,肉类",
         {{"041201", "胡萝卜（红）[金笋，丁香胡萝卜]", "50"},
          {"081101", "猪肉（代表值，fat30g）", "30"},
          {"192007", "花生油", "4"}}},
        {109, "清蒸鲈鱼", "QZLY", "水产,蒸菜,清淡", {{"121226", "鲈鱼[鲈花]", "60"}}},
        {110,
         "绿豆粥",
         "LDZ",
         "主食,粥类,夏季",
         {{"012101", "粳米（标一）", "20"}, {"032101", "绿豆（干）", "10"}}},
        {111,
         "麻婆豆腐",
         "MPDF",
         "豆制品,川味",
         {{"031301", "豆腐（代表值）", "80"},
          {"081101", "猪肉（代表值，fat30g）", "10"},
          {"192007", "花生油", "4"}}},
        {112,
         "猪肝菠菜汤",
         "ZGBCT",
         "汤类,补铁",
         {{"081214", "猪肝", "20"}, {"045301", "菠菜（鲜）[赤根菜]", "50"}}},
    };
    return d;
}

} // namespace

// Each dish becomes an object whose SID is a string, not a number. Its ingredients are first
// serialised to compact JSON and stored as a string under DETIAL, so a client must parse that
// field a second time; dish 109, for example, gives the text
// [{"FBH":"121226","FFN":"鲈鱼[鲈花]","W":"60"}].
QString platform_foods_json() {
    QJsonArray foods;
    for (const Dish& d : dishes()) {
        QJsonArray det;
        for (const Ingredient& i : d.det)
            det.append(QJsonObject{{QStringLiteral("FBH"), QString::fromUtf8(i.fbh)},
                                   {QStringLiteral("FFN"), QString::fromUtf8(i.ffn)},
                                   {QStringLiteral("W"), QString::fromUtf8(i.w)}});
        // The platform keeps the ingredient list as the text the school uploaded.
        foods.append(QJsonObject{{QStringLiteral("SID"), QString::number(d.sid)},
                                 {QStringLiteral("CNAME"), QString::fromUtf8(d.name)},
                                 {QStringLiteral("PYM"), QString::fromUtf8(d.pym)},
                                 {QStringLiteral("CATNAME"), QString::fromUtf8(d.cat)},
                                 {QStringLiteral("DETIAL"),
                                  QString::fromUtf8(QJsonDocument(det).toJson(QJsonDocument::Compact))}});
    }
    // Compact output keeps the whole answer on one line without spaces; keys inside each object
    // come out sorted by name, as QJsonObject stores them.
    return QString::fromUtf8(QJsonDocument(foods).toJson(QJsonDocument::Compact));
}

QString platform_categories_json() {
    static const char* const names[] = {"家常", "肉类",   "素菜", "水产", "汤类",
                                        "蒸菜", "豆制品", "主食", "粥类", "快手菜"};
    QJsonArray cats;
    // Ids follow array position from 1, so "家常" gets "1" and "快手菜" gets "10"; reordering the names
    // renumbers them.
    int id = 1;
    for (const char* n : names)
        cats.append(QJsonObject{{QStringLiteral("ID"), QString::number(id++)},
                                {QStringLiteral("CNAME"), QString::fromUtf8(n)}});
    return QString::fromUtf8(QJsonDocument(cats).toJson(QJsonDocument::Compact));
}

// Three fixed template rows, with every value, including id, age, engk and standard, sent as a
// string.
QString published_templates_json() {
    struct Row {
        const char* id;
        const char* cat;
        const char* memo;
        const char* remark;
        const char* foodkind;
        const char* sdate;
        const char* age;
        const char* engk;
        const char* standard;
    };
    static const Row rows[] = {
        {"5101", "春季", "春季小班一周食谱", "小班 三餐二点 春季 2013", "三餐[早午晚]二点[早午]",
         "2025-03-10 09:12:40", "3.0-4.0", "1250", "2013"},
        {"5102", "夏季", "夏季清淡食谱", "清淡 三餐一点 夏季 2023", "三餐[早午晚]一点[早]",
         "2025-06-02 14:05:11", "4.0-5.0", "1400", "2023"},
        {"5107", "儿童节", "六一特色食谱", "六一特色 二餐二点 儿童节", "二餐[早午]二点[早午]",
         "2025-05-28 10:30:00", "5.0-6.0", "1500", "2013"},
    };
    // These objects use lower-case keys, unlike the upper-case keys of the foods and categories
    // answers.
    QJsonArray list;
    for (const Row& r : rows)
        list.append(QJsonObject{{QStringLiteral("id"), QString::fromUtf8(r.id)},
                                {QStringLiteral("cat"), QString::fromUtf8(r.cat)},
                                {QStringLiteral("memo"), QString::fromUtf8(r.memo)},
                                {QStringLiteral("remark"), QString::fromUtf8(r.remark)},
                                {QStringLiteral("foodkind"), QString::fromUtf8(r.foodkind)},
                                {QStringLiteral("sdate"), QString::fromUtf8(r.sdate)},
                                {QStringLiteral("age"), QString::fromUtf8(r.age)},
                                {QStringLiteral("engk"), QString::fromUtf8(r.engk)},
                                {QStringLiteral("standard"), QString::fromUtf8(r.standard)}});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

} // namespace yb
