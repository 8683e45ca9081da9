/*
 * Data layer for child records. It builds list queries (registry, search, leavers, picker) as
 * statement text plus named binds, and loads and writes child_baseinfo rows. It parses and checks
 * dates typed as yyyy-MM-dd or yyyy/MM/dd, and keeps the last entry date under [child] indate in
 * the config file. It deletes children, or moves them to child_baseinfo_leave, inside
 * transactions. Dates go to the server as date_text strings or NULL when invalid and come back
 * through date_of, so an invalid QDate and SQL NULL stand for each other.
 */
#include "children.h"

#include "clock.h"
#include "ini_file.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace yb {

namespace {

QVariant date_value(const QDate& d) {
    return d.isValid() ? QVariant(date_text(d)) : QVariant();
}

QDate date_of(const QSqlQuery& q, const QString& field) {
    const QVariant v = q.value(field);
    return v.isNull() ? QDate() : v.toDate();
}

// The search condition of the registry and the leavers list, with its bound value.
void add_search(ListQuery& q, ChildSearch field, const QString& text) {
    // Empty text adds no condition, so the query lists everything its base statement selects.
    if (text.isEmpty())
        return;
    // Number, name, parents and phone match by prefix: text "12" binds "12%". Address and class
    // match anywhere: "%12%".
    const QString starts = text + QLatin1Char('%');
    const QString contains = QLatin1Char('%') + text + QLatin1Char('%');
    switch (field) {
    case ChildSearch::number:
        q.statement += QStringLiteral(" and  BH like :a");
        q.binds.push_back({QStringLiteral("a"), starts});
        break;
    case ChildSearch::name:
        q.statement += QStringLiteral(" and  cname like :a");
        q.binds.push_back({QStringLiteral("a"), starts});
        break;
    case ChildSearch::parents:
        q.statement += QStringLiteral(" and ( fname like :A  or  mname like :A )");
        q.binds.push_back({QStringLiteral("A"), starts});
        break;
    case ChildSearch::phone:
        q.statement += QStringLiteral(" and ( mtel like :A  or  ftel like :A )");
        q.binds.push_back({QStringLiteral("A"), starts});
        break;
    case ChildSearch::address:
        q.statement += QStringLiteral(" and homeaddr like :A  ");
        q.binds.push_back({QStringLiteral("A"), contains});
        break;
    case ChildSearch::class_name:
        q.statement += QStringLiteral(" and class_name like :A  ");
        q.binds.push_back({QStringLiteral("A"), contains});
        break;
    }
}

// Shared by child_entry_date and remember_entry_date so both use the same config key.
const QString k_indate_section = QStringLiteral("child");
const QString k_indate_key = QStringLiteral("indate");

} // namespace

const std::array<ChildColumn, 19>& child_sheet_columns() {
    // Each entry holds the column, caption, length and a flag. The flag is true exactly for the
    // three date columns, whose length is 0.
    static const std::array<ChildColumn, 19> c{{
        {QStringLiteral("BH"), QStringLiteral("学号"), 10, false},
        {QStringLiteral("Cname"), QStringLiteral("姓名"), 200, false},
        {QStringLiteral("class_name"), QStringLiteral("所在班级"), 50, false},
        {QStringLiteral("sex"), QStringLiteral("性别"), 2, false},
        {QStringLiteral("entdate"), QStringLiteral("入园日期"), 0, true},
        {QStringLiteral("leavedate"), QStringLiteral("出园日期"), 0, true},
        {QStringLiteral("birth"), QStringLiteral("出生年月"), 0, true},
        {QStringLiteral("birthkind"), QStringLiteral("生产方式"), 20, false},
        {QStringLiteral("birthweight"), QStringLiteral("出生体重"), 20, false},
        {QStringLiteral("gest"), QStringLiteral("孕周"), 10, false},
        {QStringLiteral("feed"), QStringLiteral("喂养方式"), 20, false},
        {QStringLiteral("mname"), QStringLiteral("母亲"), 20, false},
        {QStringLiteral("fname"), QStringLiteral("父亲"), 20, false},
        {QStringLiteral("mtel"), QStringLiteral("母亲电话"), 20, false},
        {QStringLiteral("ftel"), QStringLiteral("父亲电话"), 20, false},
        {QStringLiteral("homeaddr"), QStringLiteral("家庭住址"), 200, false},
        {QStringLiteral("munit"), QStringLiteral("母亲单位"), 200, false},
        {QStringLiteral("fmunit"), QStringLiteral("父亲单位"), 200, false},
        {QStringLiteral("remark"), QStringLiteral("备注"), 300, false},
    }};
    return c;
}

const QStringList& birth_kinds() {
    // The leading empty entry lets the editor's combo show and save no choice.
    static const QStringList l{QString(),
                               QStringLiteral("自然产"),
                               QStringLiteral("胎吸"),
                               QStringLiteral("产钳"),
                               QStringLiteral("臀位助产"),
                               QStringLiteral("臀位牵引"),
                               QStringLiteral("剖宫产")};
    return l;
}

const QStringList& feed_kinds() {
    static const QStringList l{QString(), QStringLiteral("母乳喂养"), QStringLiteral("人工喂养"),
                               QStringLiteral("混合喂养")};
    return l;
}

std::optional<QDate> parse_child_date(const QString& text) {
    // The \2 backreference makes both separators the same: "yyyy/M/d" and "yyyy-MM-dd" parse, but
    // mixing "-" and "/" does not. Month and day take one or two digits.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    // A well-formed but impossible date, such as a February 30, fails isValid and gives nothing.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

const QStringList& child_search_captions() {
    static const QStringList l{QStringLiteral("学号"),     QStringLiteral("姓名"),
                               QStringLiteral("所在班级"), QStringLiteral("父母姓名"),
                               QStringLiteral("联系电话"), QStringLiteral("家庭地址")};
    return l;
}

ListQuery registry_query() {
    // The registry lists only rows with Vaild=1, in id order.
    return {QStringLiteral("select * from child_baseinfo  where Vaild=1 order by id "), {}};
}

ListQuery registry_search_query(ChildSearch field, const QString& text) {
    // "where 1=1" lets add_search append each condition with a leading " and". This search does
    // not filter on vaild.
    ListQuery q{QStringLiteral("select * from child_baseinfo where 1=1 "), {}};
    add_search(q, field, text);
    return q;
}

ListQuery leavers_query(int year, ChildSearch field, const QString& text) {
    // A range on leavedate (not YEAR(leavedate)) lets the server use the column's index.
    ListQuery q{QStringLiteral("select * from child_baseinfo_leave where leavedate>=:Y0 and leavedate<:Y1 "),
                {{QStringLiteral("Y0"), date_text(QDate(year, 1, 1))},
                 {QStringLiteral("Y1"), date_text(QDate(year + 1, 1, 1))}}};
    add_search(q, field, text);
    return q;
}

ListQuery child_picker_query(const QString& class_name, const QString& number, const QString& name) {
    // Empty number or name binds "%%", which matches any non-NULL value.
    Binds binds{{QStringLiteral("A"), QLatin1Char('%') + number + QLatin1Char('%')},
                {QStringLiteral("B"), QLatin1Char('%') + name + QLatin1Char('%')}};
    if (class_name.isEmpty())
        return {
            QStringLiteral(" select * from child_baseinfo where BH  like :A and cname like :B  and  vaild=1"),
            binds};
    // A class narrows by exact match only when one is given.
    binds.push_back({QStringLiteral("C"), class_name});
    return {QStringLiteral(" select * from child_baseinfo where BH  like :A and cname like :B  and  "
                           "class_name=:C and vaild=1"),
            binds};
}

std::optional<ChildRow> load_child(Sql& sql, int id) {
    QSqlQuery q =
        sql.query(QStringLiteral("select * from child_baseinfo where ID=:A"), {{QStringLiteral("A"), id}});
    // A failed query or a missing ID gives nothing.
    if (!sql.ok() || !q.next())
        return std::nullopt;
    auto text = [&q](const char* field) { return q.value(QLatin1String(field)).toString(); };
    ChildRow r;
    r.id = id;
    r.bh = text("BH");
    r.cname = text("Cname");
    r.sex = text("sex");
    r.class_name = text("class_name");
    r.birth = date_of(q, QStringLiteral("birth"));
    r.birthweight = text("birthweight");
    r.gest = text("gest");
    r.birthkind = text("birthkind");
    r.feed = text("feed");
    r.entdate = date_of(q, QStringLiteral("entdate"));
    r.leavedate = date_of(q, QStringLiteral("leavedate"));
    r.mname = text("mname");
    r.fname = text("fname");
    r.mtel = text("mtel");
    r.ftel = text("ftel");
    r.homeaddr = text("homeaddr");
    r.remark = text("remark");
    return r;
}

QStringList entry_class_names(Sql& sql) {
    QStringList names;
    // isfirst descending puts the flagged class first, and the new-child editor preselects it.
    QSqlQuery q = sql.query(QStringLiteral(" select * from  class_setup order by isfirst desc "));
    // Stops at the first error and keeps the names read so far.
    while (sql.ok() && q.next())
        names << q.value(QStringLiteral("cname")).toString();
    return names;
}

QString check_child_dates(const QString& birth, const QString& entry, const QString& leave,
                          const QDate& today) {
    // Birth is required, must parse and must not be after today; entry and leave may be blank but
    // must parse when given. The first failing check's message is returned, and an empty string
    // means all passed.
    if (birth.trimmed().isEmpty())
        return QStringLiteral("生日必须输入");
    const std::optional<QDate> b = parse_child_date(birth);
    if (!b || *b > today)
        return QStringLiteral("生日错误");
    if (!entry.trimmed().isEmpty() && !parse_child_date(entry))
        return QStringLiteral("入园日期错误");
    if (!leave.trimmed().isEmpty() && !parse_child_date(leave))
        return QStringLiteral("填写出园日期错误");
    return {};
}

SaveResult write_child(Sql& sql, ChildRow& row) {
    Binds binds{{QStringLiteral("BH"), row.bh},
                {QStringLiteral("Cname"), row.cname},
                {QStringLiteral("sex"), row.sex},
                {QStringLiteral("class_name"), row.class_name},
                {QStringLiteral("birth"), date_value(row.birth)},
                {QStringLiteral("birthweight"), row.birthweight},
                {QStringLiteral("gest"), row.gest},
                {QStringLiteral("birthkind"), row.birthkind},
                {QStringLiteral("feed"), row.feed},
                {QStringLiteral("entdate"), date_value(row.entdate)},
                {QStringLiteral("leavedate"), date_value(row.leavedate)},
                {QStringLiteral("mname"), row.mname},
                {QStringLiteral("fname"), row.fname},
                {QStringLiteral("mtel"), row.mtel},
                {QStringLiteral("ftel"), row.ftel},
                {QStringLiteral("homeaddr"), row.homeaddr},
                {QStringLiteral("remark"), row.remark}};
    QString set;
    // Builds "Column=:Column" pairs from the binds, so a new field needs only a new bind; every
    // write also sets vaild=1.
    for (const auto& b : binds)
        set += (set.isEmpty() ? QString() : QStringLiteral(", ")) + b.first + QStringLiteral("=:") + b.first;
    set += QStringLiteral(", vaild=1");
    QSqlQuery q(sql.db());
    bool ok = false;
    // ID 0 means insert. lastInsertId fills row.id, so a second save of the same row updates it.
    if (row.id == 0) {
        ok = sql.exec(q, QStringLiteral("insert into child_baseinfo set ") + set, binds);
        if (ok)
            row.id = q.lastInsertId().toInt();
    } else {
        // ID is bound only for update, where the WHERE clause needs it.
        binds.push_back({QStringLiteral("ID"), row.id});
        ok = sql.exec(q, QStringLiteral("update child_baseinfo set ") + set + QStringLiteral(" where ID=:ID"),
                      binds);
    }
    // Any failure gets the duplicate-number hint plus the server's error text.
    if (!ok)
        return {false, QStringLiteral("请避免编号重复  详细信息:[") + sql.error() + QStringLiteral("]")};
    return {true, {}};
}

QDate child_entry_date(const IniFile& ini, const QDate& today) {
    const QString stored = ini.read(k_indate_section, k_indate_key);
    // No stored date: today is written back, and returned even when the write fails. An unparsable
    // stored date also gives today, but is left as it is.
    if (stored.isEmpty()) {
        (void)ini.write(k_indate_section, k_indate_key, date_text(today)); // a read-only file: today anyway
        return today;
    }
    return parse_child_date(stored).value_or(today);
}

bool remember_entry_date(const IniFile& ini, const QDate& entdate) {
    // An invalid entry date has nothing to remember and counts as success; an unchanged date skips
    // the write.
    if (!entdate.isValid())
        return true;
    const std::optional<QDate> stored = parse_child_date(ini.read(k_indate_section, k_indate_key));
    if (stored && *stored == entdate)
        return true;
    return ini.write(k_indate_section, k_indate_key, date_text(entdate));
}

QString delete_children_question(const QStringList& names) {
    // Numbers the names from 1, one per CRLF line, and ends with the count.
    QString text = QStringLiteral("确定要删除以下记录吗？\r\n\r\n");
    for (int i = 0; i < names.size(); ++i)
        text += QStringLiteral("%1. %2\r\n").arg(i + 1).arg(names[i]);
    return text + QStringLiteral("\r\n") + QStringLiteral("共 ") + QString::number(names.size()) +
           QStringLiteral(" 条儿童记录吗?");
}

bool delete_children(Sql& sql, const QList<int>& ids) {
    // All deletes share one transaction; the first failing delete returns false without
    // committing.
    Transaction t(sql);
    if (!t.ok())
        return false;
    for (const int id : ids)
        if (!sql.run(QStringLiteral("delete from child_baseinfo where ID=:A"), {{QStringLiteral("A"), id}}))
            return false;
    return t.commit();
}

QString transfer_question(const QString& name) {
    return QStringLiteral("继续 [ ") + name +
           QStringLiteral(" ] 转退园处理吗？ 确认后该孩子信息从正常班级中 移动到 到离园儿童信息库中。");
}

// One list serves both the insert and the select, so their columns line up; leavedate and
// leave_reason are appended separately.
QString leaver_copy_columns() {
    return QStringLiteral(
        "ID, sex, BH, Cname, birth, birthweight, gest, birthkind, feed, mname, fname, mtel, "
        "ftel, homeaddr, munit, fmunit, remark, entdate, vaild, class_name");
}

// Copies the child into child_baseinfo_leave with today as leave date, then deletes the original,
// both in one transaction.
bool transfer_child(Sql& sql, int id, const QDate& today) {
    Transaction t(sql);
    if (!t.ok())
        return false;
    QSqlQuery q(sql.db());
    const QString columns = leaver_copy_columns();
    if (!sql.exec(q,
                  QStringLiteral("insert into  child_baseinfo_leave (") + columns +
                      QStringLiteral(", leavedate, leave_reason) select ") + columns +
                      QStringLiteral(", :D, '转退园' from child_baseinfo where id=:A"),
                  {{QStringLiteral("D"), date_text(today)}, {QStringLiteral("A"), id}}))
        return false;
    // No row copied means no child with that ID; this is reported before anything is deleted.
    if (q.numRowsAffected() != 1)
        return sql.fail(QStringLiteral("该儿童信息已不存在"));
    if (!sql.run(QStringLiteral("delete from child_baseinfo where id=:A"), {{QStringLiteral("A"), id}}))
        return false;
    return t.commit();
}

} // namespace yb
