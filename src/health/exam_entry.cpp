/*
 * Defines the data of one child's examination row and how it is created, loaded from and written
 * to phy_exam_person_full. Static tables list the measurements, the findings with their choices
 * and starting values, and the summaries. new_exam_entry, load_exam_entry and save_exam_entry all
 * walk these tables, so a field added to a table is read, defaulted and written without further
 * changes. save_exam_entry checks a new row for duplicates, assigns a child number when none is
 * given, recomputes the growth grades, and then inserts or updates every column in one statement.
 * Rows are deleted singly or by class.
 */
#include "exam_entry.h"

#include "clock.h"
#include "exam_columns.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace yb {

namespace {

// Turns UTF-8 literals into a QStringList for the choice tables.
QStringList list(std::initializer_list<const char*> items) {
    QStringList l;
    for (const char* i : items)
        l << QString::fromUtf8(i);
    return l;
}

// The starting value of most findings in new_exam_entry.
const QString k_not_checked = QStringLiteral("未检");

// An invalid date is bound as a null QVariant, so the column gets NULL rather than empty text.
QVariant date_value(const QDate& d) {
    return d.isValid() ? QVariant(date_text(d)) : QVariant();
}

// The results as they are stored, by column.
QList<std::pair<QString, QString>> result_values(const GrowthGrades& g) {
    // Keys are the column names of the nine growth results; save_exam_entry binds them after the
    // measurements and findings.
    return {{QStringLiteral("H_res"), g.H_res},     {QStringLiteral("W_res"), g.W_res},
            {QStringLiteral("hw_res"), g.hw_res},   {QStringLiteral("F_res"), g.F_res},
            {QStringLiteral("T_res"), g.T_res},     {QStringLiteral("a_h_low"), g.a_h_low},
            {QStringLiteral("w_w_low"), g.w_w_low}, {QStringLiteral("a_hem_res"), g.a_hem_res},
            {QStringLiteral("e_e_low"), g.e_e_low}};
}

} // namespace

// Field, caption and unit of each measurement, with no unit for visual acuity. This order is the
// order in which their columns are bound on save.
const QList<ExamMeasurement>& exam_measurements() {
    static const QList<ExamMeasurement> m{
        {QStringLiteral("H"), QStringLiteral("身高"), QStringLiteral("cm")},
        {QStringLiteral("W"), QStringLiteral("体重"), QStringLiteral("kg")},
        {QStringLiteral("T"), QStringLiteral("头围"), QStringLiteral("cm")},
        {QStringLiteral("a_sh"), QStringLiteral("坐高"), QStringLiteral("cm")},
        {QStringLiteral("a_bust"), QStringLiteral("胸围"), QStringLiteral("cm")},
        {QStringLiteral("a_tooth"), QStringLiteral("牙齿"), QStringLiteral("颗")},
        {QStringLiteral("a_caries"), QStringLiteral("龋齿"), QStringLiteral("颗")},
        {QStringLiteral("a_hem"), QStringLiteral("血色素"), QStringLiteral("g/L")},
        {QStringLiteral("a_ufat"), QStringLiteral("脐脂"), QStringLiteral("cm")},
        {QStringLiteral("lefteye"), QStringLiteral("左眼视力"), QString()},
        {QStringLiteral("righteye"), QStringLiteral("右眼视力"), QString()},
    };
    return m;
}

// Each finding has a field, a caption, its choices and the value a new entry starts with: c_eye
// and c_hearts start at 正常, and all the others at 未检.
const QList<ExamFinding>& exam_findings() {
    static const QList<ExamFinding> f{
        {QStringLiteral("e_hear"), QStringLiteral("听力"), list({"未检", "正常", "异常"}), k_not_checked},
        {QStringLiteral("b_face"), QStringLiteral("面色"), list({"红润", "苍白", "苍黄", "发绀"}),
         k_not_checked},
        {QStringLiteral("b_hair"), QStringLiteral("毛发"), list({"润泽", "干枯", "枕秃"}), k_not_checked},
        {QStringLiteral("b_head"), QStringLiteral("头颅"),
         list({"正常", "头皮血肿", "头皮脂痂", "方颅", "鞍型颅"}), k_not_checked},
        {QStringLiteral("b_skin"), QStringLiteral("皮肤"), list({"正常", "多汗", "粗糙", "黄染", "皮疹"}),
         k_not_checked},
        {QStringLiteral("b_front"), QStringLiteral("前囟门"), list({"闭合", "凹陷", "膨隆", "紧张"}),
         k_not_checked},
        {QStringLiteral("b_dri"), QStringLiteral("营养"), list({"好", "上等", "中等", "下等"}),
         k_not_checked},
        {QStringLiteral("b_sleep"), QStringLiteral("睡眠"), list({"良好", "中等", "较差"}), k_not_checked},
        {QStringLiteral("c_eye"), QStringLiteral("左眼"),
         list({"未检", "正常", "斜视", "充血", "出血", "黄染", "麦粒肿", "结膜炎"}), QStringLiteral("正常")},
        {QStringLiteral("c_eye_2"), QStringLiteral("右眼"),
         list({"未检", "正常", "斜视", "充血", "出血", "黄染", "麦粒肿", "结膜炎"}), k_not_checked},
        {QStringLiteral("c_ear"), QStringLiteral("左耳"), list({"正常", "耳廓畸形", "中耳炎", "湿疹"}),
         k_not_checked},
        {QStringLiteral("c_ear_2"), QStringLiteral("右耳"), list({"正常", "耳廓畸形", "中耳炎", "湿疹"}),
         k_not_checked},
        {QStringLiteral("c_nose"), QStringLiteral("鼻"), list({"正常", "鼻塞", "流涕", "鼻衄"}),
         k_not_checked},
        {QStringLiteral("c_lymphaden"), QStringLiteral("咽"), list({"正常", "充血", "扁桃体肿大", "疱疹"}),
         k_not_checked},
        {QStringLiteral("c_phar"), QStringLiteral("淋巴结"), list({"正常", "肿大", "压痛"}), k_not_checked},
        {QStringLiteral("c_lung"), QStringLiteral("肺"), list({"正常", "呼吸急促", "干性罗音", "湿性罗音"}),
         k_not_checked},
        {QStringLiteral("c_hearts"), QStringLiteral("心"),
         list({"正常", "心动过速", "心动过缓", "心率不齐", "心脏杂音"}), QStringLiteral("正常")},
        {QStringLiteral("c_liver"), QStringLiteral("肝"), list({"未及", "触及", "肿大", "压痛", "质硬"}),
         k_not_checked},
        {QStringLiteral("c_spleen"), QStringLiteral("脾"), list({"正常", "肿大", "压痛"}), k_not_checked},
        {QStringLiteral("c_edea"), QStringLiteral("外生殖器"), list({"正常", "异常"}), k_not_checked},
        {QStringLiteral("c_rickets"), QStringLiteral("佝偻病"), list({"无", "有"}), k_not_checked},
    };
    return f;
}

// The first one, 健康, is the summary a new entry starts with.
const QStringList& exam_summaries() {
    static const QStringList s = list({"健康", "较好", "一般", "病态"});
    return s;
}

// Only findings get starting values here; measurements are absent from values, so they read as
// empty strings until they are entered.
ExamEntry new_exam_entry(int exam, const QDate& date) {
    ExamEntry e;
    e.exam = exam;
    e.sdate = date;
    e.res = exam_summaries().first();
    for (const ExamFinding& f : exam_findings())
        e.values.insert(f.field, f.initial);
    return e;
}

// Returns nothing when the query fails or the id no longer exists. Every measurement and finding
// is read into values under its field name, and the nine stored grades are taken as stored, not
// recomputed.
std::optional<ExamEntry> load_exam_entry(Sql& sql, int id) {
    QSqlQuery q = sql.query(QStringLiteral("select * from phy_exam_person_full where id=:A"),
                            {{QStringLiteral("A"), id}});
    if (!sql.ok() || !q.next())
        return std::nullopt;
    const QSqlRecord r = q.record();
    auto text = [&r](const QString& field) { return r.value(field).toString(); };
    ExamEntry e;
    e.id = id;
    e.exam = r.value(QStringLiteral("ex_Id")).toInt();
    e.ch_id = text(QStringLiteral("ch_id"));
    e.ch_name = text(QStringLiteral("ch_name"));
    e.ch_clsname = text(QStringLiteral("ch_clsname"));
    e.ch_sex = text(QStringLiteral("ch_sex"));
    e.ch_birth = r.value(QStringLiteral("ch_birth")).toDate();
    e.sdate = r.value(QStringLiteral("sdate")).toDate();
    e.res = text(QStringLiteral("res"));
    e.memo = text(QStringLiteral("memo"));
    for (const ExamMeasurement& m : exam_measurements())
        e.values.insert(m.field, text(m.field));
    for (const ExamFinding& f : exam_findings())
        e.values.insert(f.field, text(f.field));
    GrowthGrades& g = e.grades;
    g.H_res = text(QStringLiteral("H_res"));
    g.W_res = text(QStringLiteral("W_res"));
    g.hw_res = text(QStringLiteral("hw_res"));
    g.F_res = text(QStringLiteral("F_res"));
    g.T_res = text(QStringLiteral("T_res"));
    g.a_h_low = text(QStringLiteral("a_h_low"));
    g.w_w_low = text(QStringLiteral("w_w_low"));
    g.a_hem_res = text(QStringLiteral("a_hem_res"));
    g.e_e_low = text(QStringLiteral("e_e_low"));
    return e;
}

GrowthInput growth_input(const ExamEntry& e) {
    // A field missing from values yields an empty string.
    auto v = [&e](const char* field) { return e.values.value(QLatin1String(field)); };
    return GrowthInput{e.ch_sex,     v("H"),        v("W"),     v("T"), v("a_hem"),
                       v("lefteye"), v("righteye"), e.ch_birth, e.sdate};
}

// Only child numbers of 1 to 19 digits count. With "9", "10" and "A3" the maximum is 10 and the
// result is "11"; with no numeric numbers it is "1". An empty result means a database error.
QString next_child_number(Sql& sql, int exam) {
    // As numbers: as text "9" sorts after "10", and "10" would be handed out twice.
    const QVariant v = sql.value(
        QStringLiteral("select cast(max(cast(ch_id as decimal(20,0))) as char) from phy_exam_person_full "
                       "where ex_Id=:A and ch_id regexp '^[0-9]{1,19}$'"),
        {{QStringLiteral("A"), exam}});
    if (!sql.ok())
        return {};
    if (v.isNull())
        return QStringLiteral("1");
    const std::optional<DecimalText> top = DecimalText::parse(v.toString());
    if (!top)
        return QStringLiteral("1");
    // Adding in decimal text keeps every digit of a 19-digit number, which a double could round.
    return (*top + DecimalText::from_int(1)).shortest();
}

// Works on a copy and writes it back to e only on success, so a refused or failed save leaves the
// caller's entry as it was. On success, e gains the new id, any assigned child number and the
// recomputed grades.
ExamSaveResult save_exam_entry(Sql& sql, ExamEntry& e, const QString& checker) {
    ExamSaveResult r;
    auto refused = [&r](const QString& message) {
        r.outcome = ExamSaveResult::Outcome::refused;
        r.message = message;
        return r;
    };
    // Both helpers set the outcome and return the result, so each check can end the function with
    // a single return.
    auto failed = [&r, &sql]() {
        r.outcome = ExamSaveResult::Outcome::failed;
        r.message = QStringLiteral("错误提示信息：") + sql.error();
        return r;
    };

    ExamEntry row = e;
    // The duplicate checks run only for new rows; an edited row keeps its own name, birth date and
    // number.
    if (row.id == 0) {
        // A different child in the same examination with the same name and birth date refuses the
        // save. A row with the same number is excluded here and left to the number check below.
        const QVariant twin = sql.value(
            QStringLiteral("select ch_id from phy_exam_person_full where ex_Id=:A and ch_name=:B and "
                           "ch_birth=:C and ch_id<>:D limit 1"),
            {{QStringLiteral("A"), row.exam},
             {QStringLiteral("B"), row.ch_name},
             {QStringLiteral("C"), date_value(row.ch_birth)},
             {QStringLiteral("D"), row.ch_id}});
        if (!sql.ok())
            return failed();
        if (!twin.isNull())
            return refused(QStringLiteral("本次体检存在 姓名和出生日期相同的儿童, 输入错误."));
        if (!row.ch_id.isEmpty()) {
            const QVariant same = sql.value(
                QStringLiteral("select id from phy_exam_person_full where ex_Id=:A and ch_id=:B limit 1"),
                {{QStringLiteral("A"), row.exam}, {QStringLiteral("B"), row.ch_id}});
            if (!sql.ok())
                return failed();
            if (!same.isNull())
                return refused(QStringLiteral("本次体检存在  学生编号相同 输入错误."));
        }
    }
    // An empty number is filled from next_child_number, for edits as well as new rows; an empty
    // result there is treated as a database failure.
    if (row.ch_id.isEmpty()) {
        row.ch_id = next_child_number(sql, row.exam);
        if (row.ch_id.isEmpty())
            return failed();
    }

    // Grades are always recomputed from the measurements before writing; if grading refuses, its
    // message is passed on and nothing is written.
    const GrowthGrades g = evaluate_growth(sql, growth_input(row));
    if (!g.ok)
        return refused(g.message);
    row.grades = g;
    // The age is stored both as the month count M and as text, e.g. 50 months gives M = 50 and age
    // 4岁2月.
    const int months = months_of_age(row.ch_birth, row.sdate);

    // Bind names double as column names, because the statement below is built from them; each bind
    // must therefore be a real column of phy_exam_person_full.
    Binds binds{{QStringLiteral("ex_Id"), row.exam},
                {QStringLiteral("ch_id"), row.ch_id},
                {QStringLiteral("M"), months},
                {QStringLiteral("age"), age_text(months)},
                {QStringLiteral("sdate"), date_value(row.sdate)},
                {QStringLiteral("ch_name"), row.ch_name},
                {QStringLiteral("ch_birth"), date_value(row.ch_birth)},
                {QStringLiteral("ch_sex"), row.ch_sex},
                {QStringLiteral("memo"), row.memo},
                {QStringLiteral("res"), row.res},
                {QStringLiteral("ch_clsname"), row.ch_clsname},
                {QStringLiteral("checker"), checker}};
    for (const ExamMeasurement& m : exam_measurements())
        binds.push_back({m.field, row.values.value(m.field)});
    for (const ExamFinding& f : exam_findings())
        binds.push_back({f.field, row.values.value(f.field)});
    for (const auto& [field, value] : result_values(g))
        binds.push_back({field, value});

    // A single pass builds the column list, the :name placeholders and the name=:name assignments,
    // all in the same order.
    QStringList names, holders, sets;
    for (const auto& [name, value] : binds) {
        names << name;
        holders << QLatin1Char(':') + name;
        sets << name + QStringLiteral("=:") + name;
    }
    QSqlQuery q(sql.db());
    if (row.id == 0) {
        if (!sql.exec(q,
                      QStringLiteral("insert into phy_exam_person_full (") +
                          names.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                          holders.join(QStringLiteral(", ")) + QLatin1Char(')'),
                      binds))
            return failed();
        // The database's new id goes into the copy, so that a later save of e updates this row
        // instead of inserting again.
        row.id = q.lastInsertId().toInt();
    } else {
        // The id bind is added after the assignments were built, so it serves only the where
        // clause.
        binds.push_back({QStringLiteral("id"), row.id});
        if (!sql.exec(q,
                      QStringLiteral("update phy_exam_person_full set ") + sets.join(QStringLiteral(", ")) +
                          QStringLiteral(" where id=:id"),
                      binds))
            return failed();
    }
    e = row;
    r.outcome = ExamSaveResult::Outcome::saved;
    return r;
}

bool delete_exam_row(Sql& sql, int id) {
    return sql.run(QStringLiteral("delete from phy_exam_person_full where id=:A"),
                   {{QStringLiteral("A"), id}});
}

// Returns the number of rows removed, 0 when the class had none, and -1 on failure.
int delete_exam_class(Sql& sql, int exam, const QString& class_name) {
    QSqlQuery q(sql.db());
    if (!sql.exec(q, QStringLiteral(" delete from  phy_exam_person_full where  ch_clsname=:a and ex_id=:b"),
                  {{QStringLiteral("a"), class_name}, {QStringLiteral("b"), exam}}))
        return -1;
    return q.numRowsAffected();
}

QString exam_row_delete_question(const QString& name) {
    // \r puts the name on its own line in the question.
    return QStringLiteral("确认删除体检记录  \r姓名:") + name + QStringLiteral("?");
}

QString exam_class_delete_question(const QString& class_name) {
    return QStringLiteral("确认删除整个班级体检记录  ") + class_name + QStringLiteral("班的全体记录?");
}

} // namespace yb
