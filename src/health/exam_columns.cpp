/*
 * Holds the fixed column table of an examination's child list and the small helpers built around
 * it. These are a column lookup by field name, the query for an examination's rows, the search
 * choices and their match rule, the test for a taken measurement and the age text. The table is a
 * function-local static built once and returned by reference, so its order is the order every
 * caller sees.
 */
#include "exam_columns.h"

#include "measurement.h"

namespace yb {

namespace {

using K = ExamColumn::Kind;

} // namespace

// Order matters: the first k_routine_exam_columns entries form the routine export. Each entry
// gives the field, the list caption, the sheet caption, the kind, the growth-result flag and the
// capacity; date columns carry a capacity of 0. hw_res is the only column whose sheet caption
// differs from its list caption.
const std::array<ExamColumn, 49>& exam_columns() {
    static const std::array<ExamColumn, 49> columns{{
        {"ch_id", "学号", "学号", K::text, false, 20},
        {"ch_name", "姓名", "姓名", K::text, false, 50},
        {"ch_birth", "出生日期", "出生日期", K::date, false, 0},
        {"ch_clsname", "所在班级", "所在班级", K::text, false, 50},
        {"sdate", "检查日期", "检查日期", K::date, false, 0},
        {"res", "小结", "小结", K::text, false, 20},
        {"ch_sex", "性别", "性别", K::text, false, 2},
        {"H", "身高(cm)", "身高(cm)", K::number, false, 10},
        {"H_res", "身高评价", "身高评价", K::text, true, 20},
        {"W", "体重(kg)", "体重(kg)", K::number, false, 10},
        {"W_res", "体重评价", "体重评价", K::text, true, 20},
        {"lefteye", "左眼视力", "左眼视力", K::number, false, 10},
        {"righteye", "右眼视力", "右眼视力", K::number, false, 10},
        {"e_e_low", "视力评价", "视力评价", K::text, true, 20},
        {"e_hear", "听力", "听力", K::text, false, 50},
        {"a_sh", "坐高(cm)", "坐高(cm)", K::number, false, 10},
        {"a_bust", "胸围(cm)", "胸围(cm)", K::number, false, 10},
        {"a_tooth", "牙齿", "牙齿", K::number, false, 10},
        {"a_caries", "龋齿", "龋齿", K::number, false, 10},
        {"a_h_low", "生长迟缓", "生长迟缓", K::text, true, 20},
        {"w_w_low", "体重低下", "体重低下", K::text, true, 20},
        {"T", "头围(cm)", "头围(cm)", K::number, false, 10},
        {"T_res", "头围评价", "头围评价", K::text, true, 20},
        {"F_res", "肥胖程度", "肥胖程度", K::text, true, 20},
        {"hw_res", "身高别体重", "肥胖评价", K::text, true, 20},
        {"a_hem_res", "贫血", "贫血", K::text, true, 20},
        {"a_hem", "血色素(g/L)", "血色素(g/L)", K::number, false, 10},
        {"c_eye", "左眼", "左眼", K::text, false, 50},
        {"c_eye_2", "右眼", "右眼", K::text, false, 50},
        {"c_ear", "左耳", "左耳", K::text, false, 50},
        {"c_ear_2", "右耳", "右耳", K::text, false, 50},
        {"b_face", "面色", "面色", K::text, false, 50},
        {"b_hair", "毛发", "毛发", K::text, false, 50},
        {"b_head", "头颅", "头颅", K::text, false, 50},
        {"b_skin", "皮肤", "皮肤", K::text, false, 50},
        {"b_front", "前囟门", "前囟门", K::text, false, 50},
        {"b_dri", "营养", "营养", K::text, false, 50},
        {"b_sleep", "睡眠", "睡眠", K::text, false, 50},
        {"c_nose", "鼻子", "鼻子", K::text, false, 50},
        {"c_lymphaden", "咽喉", "咽喉", K::text, false, 50},
        {"c_phar", "淋巴结", "淋巴结", K::text, false, 50},
        {"c_lung", "肺", "肺", K::text, false, 50},
        {"c_hearts", "心脏", "心脏", K::text, false, 50},
        {"c_liver", "肝脏", "肝脏", K::text, false, 50},
        {"c_spleen", "脾脏", "脾脏", K::text, false, 50},
        {"c_edea", "外生殖器", "外生殖器", K::text, false, 50},
        {"a_ufat", "脐脂(cm)", "脐脂(cm)", K::number, false, 10},
        {"c_rickets", "佝偻病", "佝偻病", K::text, false, 50},
        {"memo", "备注", "备注", K::text, false, 600},
    }};
    return columns;
}

// A linear scan that ignores case, so "h_res" finds H_res; the first match wins, and -1 is
// returned when nothing matches.
int exam_column_index(const QString& field) {
    const auto& c = exam_columns();
    for (int i = 0; i < int(c.size()); ++i)
        if (field.compare(QLatin1String(c[size_t(i)].field), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Rows with the same child number fall back to id order, which keeps the listing stable.
ListQuery exam_rows_query(int exam) {
    // By child number as people count: "2" before "10" (the key's text order would put "10"
    // first), then the numbers that are not plain digits.
    return {QStringLiteral(
                "select * from phy_exam_person_full where  ex_id=:B order by length(ch_id), ch_id, id"),
            {{QStringLiteral("B"), exam}}};
}

// The captions follow the order of ExamRowSearch, so the index of a chosen caption maps to its
// enumerator.
const QStringList& exam_row_search_captions() {
    static const QStringList captions{QStringLiteral("班级"), QStringLiteral("姓名"), QStringLiteral("编号"),
                                      QStringLiteral("小结")};
    return captions;
}

QString exam_row_search_field(ExamRowSearch s) {
    switch (s) {
    case ExamRowSearch::class_name:
        return QStringLiteral("ch_clsname");
    case ExamRowSearch::name:
        return QStringLiteral("ch_name");
    case ExamRowSearch::number:
        return QStringLiteral("ch_id");
    case ExamRowSearch::summary:
        return QStringLiteral("res");
    }
    // Reached only for a value outside the enumerators, which falls back to the class field.
    return QStringLiteral("ch_clsname");
}

bool exam_row_matches(const QString& value, const QString& text) {
    // Upper-casing both sides makes the match case-insensitive for Latin letters: value "abc"
    // matches text "B".
    return text.isEmpty() || value.toUpper().contains(text.toUpper());
}

bool measurement_taken(const QString& text) {
    // Parsing first rejects empty and non-numeric text, and the zero test then rejects "0" and the
    // like.
    return DecimalText::parse(text).has_value() && !measurement_value(text).is_zero();
}

// For example, 11 gives 11月, 26 gives 2岁2月 and 12 gives 1岁0月.
QString age_text(int months) {
    if (months < 12)
        return QString::number(months) + QStringLiteral("月");
    return QString::number(months / 12) + QStringLiteral("岁") + QString::number(months % 12) +
           QStringLiteral("月");
}

} // namespace yb
