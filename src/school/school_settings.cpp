/*
 * Reads and writes the school_config row behind the school settings window: the basic data (names,
 * address, people, school kind) and the meal pattern (which of six meals are served, their energy
 * shares, the energy standard and the standard edition). Basic data are checked field by field
 * against basic_data_checks, optionally sent to the web service first, then written in one
 * transaction; whether the service accepted them decides which extra columns are written. The meal
 * save zeroes unserved rates, checks the total and the energy standard, derives the foodkind text
 * and updates the row. Both saves first make sure the row exists and afterwards refresh the
 * session values in dm. meal_slots supplies the column names that load and save share.
 */
#include "school_settings.h"

#include "decimal_text.h"
#include "dm.h"
#include "school_config.h"
#include "service_actions.h"
#include "sql.h"

#include <QSqlRecord>

namespace yb {

namespace {

// The settings row is delivered with the database; should it be missing, a save makes it
// rather than reporting success for a write that reached no row.
bool ensure_settings_row(Sql& sql) {
    // Counting rows, rather than trusting the update, is what tells a missing row apart; a failed
    // count returns false, so the caller reports sql.error().
    const QVariant n = sql.value(QStringLiteral("select count(*) from school_config"));
    if (!sql.ok())
        return false;
    if (n.toInt() > 0)
        return true;
    // Only the id is given; the update that follows fills the other columns.
    return sql.run(QStringLiteral("insert into school_config (id) values (1)"));
}

// Each of the two meal groups has three slots, so only 1 to 3 are needed; any other count gives an
// empty text.
QString numeral(int n) {
    switch (n) {
    case 1:
        return QStringLiteral("一");
    case 2:
        return QStringLiteral("二");
    case 3:
        return QStringLiteral("三");
    default:
        return {};
    }
}

// An unreadable text counts as zero (the default DecimalText), so it lowers the sum instead of
// failing it.
DecimalText rate_value(const QString& text) {
    return DecimalText::parse(text).value_or(DecimalText());
}

} // namespace

// The order is relied on by index: basic_data_refusal and BasicInfoPage::save list their values in
// the same order, and index 0 (name) and 7 (doctor) are the ones skipped when not editable. Built
// once, on first call.
const std::array<BasicDataCheck, 9>& basic_data_checks() {
    static const std::array<BasicDataCheck, 9> c{{{QStringLiteral("学校名称"), 200},
                                                  {QStringLiteral("所在城市"), 50},
                                                  {QStringLiteral("所在区县"), 50},
                                                  {QStringLiteral("学校地址"), 200},
                                                  {QStringLiteral("负责人"), 10},
                                                  {QStringLiteral("负责人手机"), 20},
                                                  {QStringLiteral("负责人座机"), 20},
                                                  {QStringLiteral("保健医生"), 20},
                                                  {QStringLiteral("医生手机"), 20}}};
    return c;
}

QString basic_data_refusal(const SchoolBasicData& d, bool name_and_doctor_editable) {
    // Must follow the order of basic_data_checks(); the street has no check and is not listed.
    const QString* values[] = {&d.school_name, &d.city,    &d.area,   &d.school_addr, &d.man,
                               &d.man_mob,     &d.man_tel, &d.doctor, &d.doctor_mob};
    const auto& checks = basic_data_checks();
    for (size_t i = 0; i < checks.size(); ++i) {
        if (!name_and_doctor_editable && (i == 0 || i == 7))
            continue;
        // The first failing field ends the check, so later fields are not looked at.
        const QString m = check_text(*values[i], checks[i].max_length, false, checks[i].caption);
        if (!m.isEmpty())
            return m;
    }
    // The kind must equal one of the two constants exactly; any other text is refused.
    if (d.school_kind != k_kindergarten && d.school_kind != k_primary_school)
        return QStringLiteral("学校类型 应为 ") + k_kindergarten + QStringLiteral(" 或 ") + k_primary_school;
    return {};
}

ServiceReply send_basic_data(ServiceClient& client, ServiceIdentity id, const SchoolBasicData& d) {
    // `id` is taken by value, so naming the unit after the school changes only this copy; the name
    // travels in the identity, while the doctor's name and the school kind are not sent at all.
    id.unit_name = d.school_name;
    SchoolBaseInfo info;
    info.unit_addr = d.school_addr;
    info.street = d.street;
    info.manager_mob = d.man_mob;
    info.manager = d.man;
    info.manager_tel = d.man_tel;
    info.doctor_mob = d.doctor_mob;
    info.city = d.city;
    info.area = d.area;
    return school_baseinfo_update(client, id, info);
}

SaveResult write_basic_data(TDM1& dm, const SchoolBasicData& d, bool sent) {
    Binds b{{QStringLiteral("name"), d.school_name},
            {QStringLiteral("street"), d.street},
            {QStringLiteral("addr"), d.school_addr},
            {QStringLiteral("man_mob"), d.man_mob},
            {QStringLiteral("man"), d.man},
            {QStringLiteral("man_tel"), d.man_tel},
            {QStringLiteral("doctor_mob"), d.doctor_mob},
            {QStringLiteral("city"), d.city},
            {QStringLiteral("area"), d.area},
            {QStringLiteral("kind"), d.school_kind}};
    QString statement = QStringLiteral("update school_config set school_name=:name, street=:street, "
                                       "school_addr=:addr, man_mob=:man_mob, man=:man, man_tel=:man_tel, "
                                       "doctor_mob=:doctor_mob, city=:city, area=:area, school_kind=:kind");
    // Accepted by the service: the account type is set and the upload flag cleared. Otherwise the
    // doctor is written as well and the row is flagged 1.
    if (sent) {
        statement += QStringLiteral(", user_type='企业', up_load_flag=0");
    } else {
        // The standalone school names itself and its doctor; a service, once configured, is
        // told by the synchronisation.
        statement += QStringLiteral(", doctor=:doctor, up_load_flag=1");
        // Bound only here because only this branch puts :doctor into the statement.
        b.push_back({QStringLiteral("doctor"), d.doctor});
    }
    Sql sql = dm.sql();
    Transaction t(sql);
    // Short-circuit order: the transaction opens, the row is made if needed, then updated, then
    // committed; a failure at any step skips the rest, and the error text shown is the one sql
    // holds at that point.
    if (!t.ok() || !ensure_settings_row(sql) || !sql.run(statement, b) || !t.commit())
        return {false, QStringLiteral("保存失败: ") + sql.error()};
    // The session's kind changes only after a successful commit.
    dm.school_kind = d.school_kind;
    // The account type and city are session values too (the health events command follows
    // the account type); take them now rather than at the next status refresh.
    dm.refresh_session_settings();
    return {true, QStringLiteral("学校基本信息已经保存!")};
}

SaveResult save_basic_data(TDM1& dm, ServiceClient& client, const SchoolBasicData& d) {
    if (!client.configured())
        return write_basic_data(dm, d, false);
    const ServiceReply reply = send_basic_data(client, ServiceIdentity::from(dm), d);
    // A refusal or network failure ends the save before anything is written locally.
    if (!reply.ok())
        return {false, reply.message};
    return write_basic_data(dm, d, true);
}

// Listed in MealSlot order, so a MealSlot value indexes this array, the served and rates arrays
// and the page's widgets alike.
const std::array<MealSlotInfo, 6>& meal_slots() {
    static const std::array<MealSlotInfo, 6> s{
        {{QStringLiteral("m1"), QStringLiteral("m1rate"), QStringLiteral("早餐及能量比例")},
         {QStringLiteral("m0"), QStringLiteral("m0rate"), QStringLiteral("早点及能量比例")},
         {QStringLiteral("n1"), QStringLiteral("n1rate"), QStringLiteral("午餐及能量比例")},
         {QStringLiteral("n0"), QStringLiteral("n0rate"), QStringLiteral("午点及能量比例")},
         {QStringLiteral("d1"), QStringLiteral("d1rate"), QStringLiteral("晚餐及能量比例")},
         {QStringLiteral("d0"), QStringLiteral("d0rate"), QStringLiteral("晚点及能量比例")}}};
    return s;
}

// Served m1, n1, d1, m0, n0: the main meals count 3 giving 三餐[早午晚], the snacks count 2 giving
// 二点[早午], joined as 三餐[早午晚]二点[早午].
QString build_foodkind(const std::array<bool, 6>& served) {
    struct Part {
        MealSlot slot;
        const char16_t* letter;
    };
    static const Part mains[] = {{slot_m1, u"早"}, {slot_n1, u"午"}, {slot_d1, u"晚"}};
    static const Part snacks[] = {{slot_m0, u"早"}, {slot_n0, u"午"}, {slot_d0, u"晚"}};
    auto part = [&](const Part(&parts)[3], const QString& word) {
        int count = 0;
        QString letters;
        for (const Part& p : parts)
            if (served[p.slot]) {
                ++count;
                letters += QString::fromUtf16(p.letter);
            }
        // A group with nothing served yields an empty part, so no meal at all gives an empty
        // result.
        if (count < 1 || count > 3)
            return QString();
        return numeral(count) + word + QLatin1Char('[') + letters + QLatin1Char(']');
    };
    return part(mains, QStringLiteral("餐")) + part(snacks, QStringLiteral("点"));
}

bool meal_rates_total_100(const MealPattern& p) {
    DecimalText sum;
    for (int i = 0; i < 6; ++i)
        if (p.served[i])
            sum = sum + rate_value(p.rates[i]);
    return sum == DecimalText::from_int(100);
}

MealSaveResult save_meal_pattern(TDM1& dm, const MealPattern& pattern) {
    MealSaveResult r;
    // The zeroed rates go into r.saved even when the save is refused, so the page can show them in
    // either case.
    r.saved = pattern;
    for (int i = 0; i < 6; ++i)
        if (!pattern.served[i])
            r.saved.rates[i] = QStringLiteral("0");
    if (!meal_rates_total_100(r.saved)) {
        r.message = QStringLiteral("所有勾选项 比率合计应为 100 ");
        return r;
    }
    // The energy standard is a percentage the database keeps as a number: an empty or wrong
    // text is refused here rather than by the database with its own English message.
    const std::optional<DecimalText> engstand = DecimalText::parse(r.saved.engstand);
    // Both bounds are exclusive: "0" and "1000" are refused, "0.01" and "999.99" pass; unparsable
    // or empty text is refused too.
    if (!engstand || !(DecimalText() < *engstand) || !(*engstand < DecimalText::from_int(1000))) {
        r.message = QStringLiteral("能量标准 输入错误, 应为大于 0 小于 1000 的百分数");
        return r;
    }
    r.saved.engstand = r.saved.engstand.trimmed();
    r.foodkind = build_foodkind(r.saved.served);

    Binds binds{{QStringLiteral("engstand"), r.saved.engstand},
                {QStringLiteral("default_dris"), r.saved.default_dris},
                {QStringLiteral("foodkind"), r.foodkind}};
    QStringList set{QStringLiteral("engstand=:engstand"), QStringLiteral("default_dris=:default_dris"),
                    QStringLiteral("foodkind=:foodkind")};
    // Builds, per slot, "m1rate=:m1rate" and "m1=:m1" from the same meal_slots names used for the
    // binds, so the SET clause and the bound values stay in step.
    for (int i = 0; i < 6; ++i) {
        const MealSlotInfo& s = meal_slots()[i];
        // A rate that is no number counted 0 in the sum, and is stored as 0 too.
        const QString rate =
            DecimalText::parse(r.saved.rates[i]) ? r.saved.rates[i].trimmed() : QStringLiteral("0");
        binds.push_back({s.rate, rate});
        binds.push_back({s.code, r.saved.served[i] ? QStringLiteral("1") : QStringLiteral("0")});
        set << s.rate + QStringLiteral("=:") + s.rate << s.code + QStringLiteral("=:") + s.code;
    }
    Sql sql = dm.sql();
    // The row is made first so the update cannot succeed while touching no row.
    if (!ensure_settings_row(sql) ||
        !sql.run(QStringLiteral("update school_config set ") + set.join(QStringLiteral(", ")), binds)) {
        r.message = QStringLiteral("保存失败: ") + sql.error();
        return r;
    }
    // The session's edition changes only after the update succeeded.
    dm.default_dris = r.saved.default_dris;
    dm.refresh_session_settings();
    r.ok = true;
    r.message = QStringLiteral("食谱营养比例设置已经保存!");
    return r;
}

SchoolSettings load_school_settings(Sql& sql) {
    SchoolSettings s;
    QSqlQuery q = sql.query(QStringLiteral("select  * from school_config "));
    // On a failed query or an empty table the default SchoolSettings comes back with found left
    // false; only the first row is read.
    if (!sql.ok() || !q.next())
        return s;
    const QSqlRecord r = q.record();
    auto text = [&](const char* column) { return r.value(QLatin1String(column)).toString(); };
    s.found = true;
    s.basic.school_name = text("school_name");
    s.basic.city = text("city");
    s.basic.area = text("area");
    s.basic.street = text("street");
    s.basic.school_addr = text("school_addr");
    s.basic.doctor = text("doctor");
    s.basic.doctor_mob = text("doctor_mob");
    s.basic.man = text("man");
    s.basic.man_tel = text("man_tel");
    s.basic.man_mob = text("man_mob");
    s.basic.school_kind = text("school_kind");
    s.meals.engstand = shortest_decimal(text("engstand"));
    s.meals.default_dris = r.value(QStringLiteral("default_dris")).toInt();
    for (int i = 0; i < 6; ++i) {
        const MealSlotInfo& slot = meal_slots()[i];
        // A meal counts as served only when its flag column's trimmed text is exactly "1"; null or
        // any other value means not served.
        s.meals.served[i] = r.value(slot.code).toString().trimmed() == QLatin1String("1");
        s.meals.rates[i] = shortest_decimal(r.value(slot.rate).toString());
    }
    s.foodkind = text("foodkind");
    return s;
}

} // namespace yb
