/*
 * Builds the canned answers the service double sends: every sync tag pairs a tag name with a
 * compact JSON array text. The growth, reference-intake and food tags come from the shipped
 * reference files through shipped_rows, which maps each file row onto the service's column names
 * and turns every value into a string. The supply, region, deletion and fix-up tags are fixed
 * literals. template_element builds one platform template and is shared by sync_tags and
 * template_list, so template 900001 looks the same in both answers. SyncSize::small trims the
 * intake and food rows and leaves out seven growth tables.
 */
#include "sync_data.h"

#include "reference_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace yb::double_data {

namespace {

// The columns the service sends for each table, in its order.
const QStringList k_food_columns = {
    QStringLiteral("FOODID"),  QStringLiteral("FOODNAME"),    QStringLiteral("FOODISH"),
    QStringLiteral("WATER"),   QStringLiteral("ENERGY"),      QStringLiteral("ENERGY_KJ"),
    QStringLiteral("PROTEIN"), QStringLiteral("FAT"),         QStringLiteral("CARBOHYDRA"),
    QStringLiteral("FIBER"),   QStringLiteral("CHOLESTEROL"), QStringLiteral("ASH"),
    QStringLiteral("VITA"),    QStringLiteral("RETINOL"),     QStringLiteral("CAROTENE"),
    QStringLiteral("THIAMIN"), QStringLiteral("RIBOFLAVIN"),  QStringLiteral("NIACIN"),
    QStringLiteral("VITC"),    QStringLiteral("VITE"),        QStringLiteral("A_VIT_E"),
    QStringLiteral("CA"),      QStringLiteral("P"),           QStringLiteral("K"),
    QStringLiteral("NA"),      QStringLiteral("MG"),          QStringLiteral("FE"),
    QStringLiteral("ZN"),      QStringLiteral("SE"),          QStringLiteral("CU"),
    QStringLiteral("MN"),      QStringLiteral("I"),           QStringLiteral("VITB6"),
    QStringLiteral("FOLATE"),  QStringLiteral("REMARK"),      QStringLiteral("SPELL"),
    QStringLiteral("CAT"),     QStringLiteral("BIGCAT"),      QStringLiteral("mincat"),
    QStringLiteral("ver"),     QStringLiteral("xiancat")};

// The rows of a shipped reference file as the service writes them: the keys named by `keys`
// (a key the file lacks is sent empty), every value a text, NULL as "".
QJsonArray shipped_rows(const QString& table, const QStringList& keys, int limit) {
    // A missing or unreadable reference file yields an empty array, so the tag is still sent, just
    // with no rows. The error text is dropped.
    ReferenceFile file;
    QString error;
    QJsonArray rows;
    if (!read_reference_file(table, &file, &error))
        return rows;
    for (const QList<QVariant>& row : std::as_const(file.rows)) {
        // A negative limit means no limit. Otherwise copying stops once `limit` rows are taken;
        // for example, limit 3 gives the first three file rows.
        if (limit >= 0 && rows.size() >= limit)
            break;
        QJsonObject o;
        for (const QString& key : keys) {
            // The key is matched against the file's columns ignoring case, so "mincat" finds a
            // column spelled "MINCAT". The loop does not stop at a hit, so when several columns
            // match, the last one wins. The output key keeps the spelling from `keys`.
            qsizetype i = -1;
            for (qsizetype c = 0; c < file.columns.size(); ++c)
                if (file.columns[c].compare(key, Qt::CaseInsensitive) == 0)
                    i = c;
            // A key the file lacks becomes an empty string. Present values go through
            // QVariant::toString, so numbers become their text and a null value becomes an empty
            // string.
            o.insert(key, i < 0 ? QString() : row[i].toString());
        }
        rows.append(o);
    }
    return rows;
}

// toJson gives UTF-8 bytes without whitespace. They are decoded back into a QString so the Chinese
// texts survive.
QString text(const QJsonArray& a) {
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// One template entry as the lists carry it. Only the id, the name and the single lunch dish vary;
// every other field is fixed.
QJsonObject template_element(int id, const QString& name, const QString& dish) {
    const QJsonObject main{{QStringLiteral("name"), name},
                           {QStringLiteral("DRIS"), QStringLiteral("4-6岁男")},
                           {QStringLiteral("sdate"), QStringLiteral("2025-09-01")},
                           {QStringLiteral("enddate"), QStringLiteral("2025-09-05")},
                           {QStringLiteral("isused"), QStringLiteral("否")},
                           {QStringLiteral("isok"), QStringLiteral("是")},
                           {QStringLiteral("foodkind"), QStringLiteral("三餐[早午晚]二点[早午]")},
                           {QStringLiteral("engstand"), QStringLiteral("100")}};
    const QJsonObject dris{{QStringLiteral("ENGK"), QStringLiteral("1350")},
                           {QStringLiteral("PR"), QStringLiteral("45.2")}};
    const QJsonObject da{{QStringLiteral("BH"), QStringLiteral("1")},
                         {QStringLiteral("CAT"), QStringLiteral("午餐")},
                         {QStringLiteral("CNAME"), dish},
                         {QStringLiteral("WEEKDAY"), QStringLiteral("1")}};
    const QJsonObject jb{{QStringLiteral("BH"), QStringLiteral("1")},
                         {QStringLiteral("FBH"), QStringLiteral("011101")},
                         {QStringLiteral("FFN"), QStringLiteral("小麦")},
                         {QStringLiteral("W"), QStringLiteral("50")}};
    // The nested document holds the four arrays main, dris, da and jb, each with exactly one
    // object. A reader expecting several rows per section gets one.
    const QJsonObject document{{QStringLiteral("main"), QJsonArray{main}},
                               {QStringLiteral("dris"), QJsonArray{dris}},
                               {QStringLiteral("da"), QJsonArray{da}},
                               {QStringLiteral("jb"), QJsonArray{jb}}};
    // The nested document is embedded as a compact JSON string, not an object, so a reader must
    // parse `json` a second time. The id is sent as text like every other value, and `memo`
    // repeats the name.
    return QJsonObject{
        {QStringLiteral("id"), QString::number(id)},
        {QStringLiteral("json"), QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact))},
        {QStringLiteral("memo"), name},
        {QStringLiteral("remark"), QStringLiteral("秋季,均衡")},
        {QStringLiteral("level"), QStringLiteral("中")},
        {QStringLiteral("cat"), QStringLiteral("幼儿园")},
        {QStringLiteral("engk"), QStringLiteral("1350")},
        {QStringLiteral("standard"), QStringLiteral("2023")},
        {QStringLiteral("age"), QStringLiteral("4-6岁")}};
}

} // namespace

// Tags are appended in a fixed order. The full-only growth tables sit between code_boy_fat and
// food_nutr_code, so the two sizes differ in that middle stretch and in row counts.
QList<std::pair<QString, QString>> sync_tags(SyncSize size) {
    // Any size other than SyncSize::full behaves as small.
    const bool full = size == SyncSize::full;
    // Column names as the service spells them, mixed case included. shipped_rows finds them in the
    // file case-insensitively but writes them back exactly as listed here.
    const QStringList dris_columns = {
        QStringLiteral("sid"),       QStringLiteral("called"),       QStringLiteral("AGE"),
        QStringLiteral("sex"),       QStringLiteral("ENGK"),         QStringLiteral("PR"),
        QStringLiteral("FA_R"),      QStringLiteral("FA_W"),         QStringLiteral("VA"),
        QStringLiteral("CARB"),      QStringLiteral("Vb1"),          QStringLiteral("VB2"),
        QStringLiteral("VB3"),       QStringLiteral("VC"),           QStringLiteral("CA"),
        QStringLiteral("ZN"),        QStringLiteral("Fe"),           QStringLiteral("SE"),
        QStringLiteral("VE"),        QStringLiteral("st_pr_low"),    QStringLiteral("st_pr_h"),
        QStringLiteral("st_carb_l"), QStringLiteral("st_carb_h"),    QStringLiteral("st_fat_l"),
        QStringLiteral("st_fat_h"),  QStringLiteral("st_hieg_pr_l"), QStringLiteral("st_year")};
    const QJsonArray cities{QJsonObject{{QStringLiteral("city_id"), QStringLiteral("330100")},
                                        {QStringLiteral("city_name"), QStringLiteral("杭州市")},
                                        {QStringLiteral("ver"), QStringLiteral("2025-09-01 08:00:00")}},
                            QJsonObject{{QStringLiteral("city_id"), QStringLiteral("320100")},
                                        {QStringLiteral("city_name"), QStringLiteral("南京市")},
                                        {QStringLiteral("ver"), QStringLiteral("2025-09-01 08:00:00")}}};
    // Both areas carry the first city's city_id, so the second city has no area rows.
    const QJsonArray areas{QJsonObject{{QStringLiteral("city_id"), QStringLiteral("330100")},
                                       {QStringLiteral("area_id"), QStringLiteral("330102")},
                                       {QStringLiteral("area_name"), QStringLiteral("上城区")},
                                       {QStringLiteral("ver"), QStringLiteral("2025-09-01 08:00:00")}},
                           QJsonObject{{QStringLiteral("city_id"), QStringLiteral("330100")},
                                       {QStringLiteral("area_id"), QStringLiteral("330105")},
                                       {QStringLiteral("area_name"), QStringLiteral("拱墅区")},
                                       {QStringLiteral("ver"), QStringLiteral("2025-09-01 08:00:00")}}};
    // The boy and girl key lists differ only in the case of some names, and that case is what the
    // output keys carry.
    const QStringList fat_boy = {QStringLiteral("H"),   QStringLiteral("M"),   QStringLiteral("SD1"),
                                 QStringLiteral("SD2"), QStringLiteral("SD3"), QStringLiteral("sd5")};
    const QStringList fat_girl = {QStringLiteral("H"),   QStringLiteral("M"),   QStringLiteral("sd1"),
                                  QStringLiteral("sd2"), QStringLiteral("sd3"), QStringLiteral("sd5")};
    const QStringList header_boy = {
        QStringLiteral("Mon"), QStringLiteral("sd3neg"), QStringLiteral("sd2neg"), QStringLiteral("sd1neg"),
        QStringLiteral("M"),   QStringLiteral("SD1"),    QStringLiteral("SD2"),    QStringLiteral("SD3")};
    const QStringList header_girl = {
        QStringLiteral("Mon"), QStringLiteral("sd3neg"), QStringLiteral("sd2neg"), QStringLiteral("sd1neg"),
        QStringLiteral("M"),   QStringLiteral("sd1"),    QStringLiteral("sd2"),    QStringLiteral("sd3")};
    const QStringList wh_boy = {QStringLiteral("Mon"),    QStringLiteral("SD3neg"), QStringLiteral("SD2neg"),
                                QStringLiteral("SD1neg"), QStringLiteral("M"),      QStringLiteral("SD1"),
                                QStringLiteral("SD2"),    QStringLiteral("SD3"),    QStringLiteral("ND3neg"),
                                QStringLiteral("ND2neg"), QStringLiteral("ND1neg"), QStringLiteral("N"),
                                QStringLiteral("ND1"),    QStringLiteral("ND2"),    QStringLiteral("Nd3")};
    const QStringList wh_girl = {QStringLiteral("Mon"),    QStringLiteral("sd3neg"), QStringLiteral("sd2neg"),
                                 QStringLiteral("sd1neg"), QStringLiteral("M"),      QStringLiteral("sd1"),
                                 QStringLiteral("sd2"),    QStringLiteral("sd3"),    QStringLiteral("nd3neg"),
                                 QStringLiteral("nd2neg"), QStringLiteral("nd1neg"), QStringLiteral("N"),
                                 QStringLiteral("nd1"),    QStringLiteral("nd2"),    QStringLiteral("nd3")};
    // One key list serves both height-weight maps.
    const QStringList map = {QStringLiteral("Height"), QStringLiteral("sdl3"), QStringLiteral("sdl2"),
                             QStringLiteral("sdl1"),   QStringLiteral("M"),    QStringLiteral("sdm1"),
                             QStringLiteral("sdm2"),   QStringLiteral("sdm3")};

    QList<std::pair<QString, QString>> tags;
    // A single literal supply row; its foodid is the same food code that template_element's jb
    // entry uses.
    tags.append({QStringLiteral("food_supply"),
                 text(QJsonArray{QJsonObject{{QStringLiteral("foodid"), QStringLiteral("011101")},
                                             {QStringLiteral("foodcat"), QStringLiteral("粮食")},
                                             {QStringLiteral("foodname"), QStringLiteral("小麦")},
                                             {QStringLiteral("supply"), QStringLiteral("城东粮站")},
                                             {QStringLiteral("price"), QStringLiteral("3.2")},
                                             {QStringLiteral("baseweight"), QStringLiteral("500")}}})});
    // Small mode sends only the first three reference-intake rows; full sends all of them.
    tags.append({QStringLiteral("dris_v2"),
                 text(shipped_rows(QStringLiteral("dris_v2"), dris_columns, full ? -1 : 3))});
    tags.append({QStringLiteral("city_code"), text(cities)});
    tags.append({QStringLiteral("area_code"), text(areas)});
    // code_boy_fat goes out in both sizes with every row, making it the one growth table small
    // mode carries.
    tags.append(
        {QStringLiteral("code_boy_fat"), text(shipped_rows(QStringLiteral("code_boy_fat"), fat_boy, -1))});
    // These seven growth tables are sent only in full mode.
    if (full) {
        tags.append({QStringLiteral("code_girl_fat"),
                     text(shipped_rows(QStringLiteral("code_girl_fat"), fat_girl, -1))});
        tags.append({QStringLiteral("code_boy_header"),
                     text(shipped_rows(QStringLiteral("code_boy_header"), header_boy, -1))});
        tags.append({QStringLiteral("code_girl_header"),
                     text(shipped_rows(QStringLiteral("code_girl_header"), header_girl, -1))});
        tags.append({QStringLiteral("code_boy_w_h_060m"),
                     text(shipped_rows(QStringLiteral("code_boy_w_h_060m"), wh_boy, -1))});
        tags.append({QStringLiteral("code_girl_w_h_060m"),
                     text(shipped_rows(QStringLiteral("code_girl_w_h_060m"), wh_girl, -1))});
        tags.append({QStringLiteral("code_height_weight_boy_map"),
                     text(shipped_rows(QStringLiteral("code_height_weight_boy_map"), map, -1))});
        tags.append({QStringLiteral("code_height_weight_girl_map"),
                     text(shipped_rows(QStringLiteral("code_height_weight_girl_map"), map, -1))});
    }
    // The tag is named food_nutr_code but reads the food_nutr file. Small mode caps it at 250
    // rows; full sends every row.
    tags.append({QStringLiteral("food_nutr_code"),
                 text(shipped_rows(QStringLiteral("food_nutr"), k_food_columns, full ? -1 : 250))});
    // A single literal row with the fields tab, col and del_id.
    tags.append({QStringLiteral("log_delete_code"),
                 text(QJsonArray{QJsonObject{{QStringLiteral("tab"), QStringLiteral("supply_price")},
                                             {QStringLiteral("col"), QStringLiteral("foodid")},
                                             {QStringLiteral("del_id"), QStringLiteral("990001")}}})});
    // Only the first of the two templates that template_list returns.
    tags.append({QStringLiteral("paper_modal_list"),
                 text(QJsonArray{
                     template_element(900001, QStringLiteral("平台秋季食谱"), QStringLiteral("番茄炒蛋"))})});
    // Two literal fix-up rows, each with an ID, the SQL text and an ERRCODE string. The first
    // carries code 0 and the second a non-zero code.
    tags.append(
        {QStringLiteral("FIXSQLS"),
         text(QJsonArray{
             QJsonObject{{QStringLiteral("ID"), QStringLiteral("41")},
                         {QStringLiteral("SQLS"),
                          QStringLiteral("update food_nutr set REMARK = '' where REMARK is null")},
                         {QStringLiteral("ERRCODE"), QStringLiteral("0")}},
             QJsonObject{{QStringLiteral("ID"), QStringLiteral("42")},
                         {QStringLiteral("SQLS"),
                          QStringLiteral("alter table school_config add column lastdownload datetime null")},
                         {QStringLiteral("ERRCODE"), QStringLiteral("1060")}}})});
    return tags;
}

// Both entries come from template_element, and the first is identical to the one in sync_tags'
// paper_modal_list.
QString template_list() {
    return text(
        QJsonArray{template_element(900001, QStringLiteral("平台秋季食谱"), QStringLiteral("番茄炒蛋")),
                   template_element(900002, QStringLiteral("平台冬季食谱"), QStringLiteral("白菜炖豆腐"))});
}

} // namespace yb::double_data
