/*
 * Registers person build and analysis person. build either rebuilds an existing individual record
 * found by --desid, optionally switching its menu, or creates one for a Monday, a method and a
 * child; it then generates the food rows and prints the record through print_record. analysis
 * person runs the individual analysis for a desid against the clock's date and prints its lines.
 * Options are taken out by take_option before the remaining positional words are checked.
 */
#include "clock.h"
#include "ctl.h"
#include "dining_output.h"
#include "dm.h"
#include "group_analysis.h"
#include "person_analysis.h"
#include "person_record.h"

namespace yb {

namespace {

// The record as one JSON line, then its weighing rows.
int print_record(Ctl& c, Sql& sql, int desid) {
    // Both statements bind the desid; the weighing rows come ordered by sat, od, fbh.
    return print_dining_record(
        c, sql,
        {QStringLiteral("select * from food_person_ana where desid=:A"), {{QStringLiteral("A"), desid}}},
        {QStringLiteral("select sat, cat, od, fbh, avg, am, tta, lefts from"
                        " food_person_used_and_left where desID=:A order by sat, od, fbh"),
         {{QStringLiteral("A"), desid}}});
}

// person build yyyy-MM-dd 称重法|记账法 --name NAME --birth yyyy-MM-dd --sex 男|女|"" [--menu SID]
// person build --desid N [--menu SID]
int build(Ctl& c, QStringList a) {
    const QString usage = QStringLiteral("person build yyyy-MM-dd 称重法|记账法 --name NAME --birth "
                                         "yyyy-MM-dd --sex 男|女|\"\" [--menu SID] | "
                                         "person build --desid N [--menu SID]");
    QString menu_text, desid_text, name, birth_text, sex;
    bool has_desid = false, has_name = false, has_birth = false, has_sex = false;
    // After these calls a is checked as holding only positional words, and the has_ flags separate
    // an option given with an empty value, such as --sex "", from one not given.
    if (!take_option(a, QStringLiteral("--menu"), &menu_text) ||
        !take_option(a, QStringLiteral("--desid"), &desid_text, &has_desid) ||
        !take_option(a, QStringLiteral("--name"), &name, &has_name) ||
        !take_option(a, QStringLiteral("--birth"), &birth_text, &has_birth) ||
        !take_option(a, QStringLiteral("--sex"), &sex, &has_sex))
        return c.usage(usage);
    bool menu_ok = true;
    // No --menu means 0, which stands for no menu below; a negative number is refused.
    const int menu = menu_text.isEmpty() ? 0 : menu_text.toInt(&menu_ok);
    if (!menu_ok || menu < 0)
        return c.usage(usage);

    if (has_desid) {
        bool number = false;
        const int desid = desid_text.toInt(&number);
        // The --desid form takes no positional words and none of the child options.
        if (!number || !a.isEmpty() || has_name || has_birth || has_sex)
            return c.usage(usage);
        TDM1* dm = c.session();
        if (!dm)
            return 1;
        Sql sql = dm->sql();
        std::optional<PersonRecord> r = person_record_by_desid(sql, desid);
        if (!r)
            return c.fail(sql.ok() ? QStringLiteral("没有编号为 %1 的个体分析记录").arg(desid) : sql.error());
        // A new menu is stored and copied into r so the generation below uses it.
        if (menu > 0) {
            if (!r->weighing())
                return c.fail(QStringLiteral("记账法的记录没有食谱"));
            if (!set_person_menu(sql, desid, menu))
                return c.fail(sql.error());
            r->food_paper_id = menu;
        }
        // Bookkeeping records generate with menu 0 whatever food_paper_id they hold.
        const WriteResult w = generate_person_foods(sql, r->weighing() ? r->food_paper_id : 0, desid);
        if (!w.ok)
            return c.fail(w.message);
        return print_record(c, sql, desid);
    }

    if (a.size() != 2 || !has_name || !has_birth || !has_sex)
        return c.usage(usage);
    const QDate monday = parse_date(a[0]);
    const QString method = a[1];
    const QDate birth = parse_date(birth_text);
    if (!monday.isValid() || !birth.isValid() ||
        (method != QString::fromUtf8(k_weighing) && method != QString::fromUtf8(k_bookkeeping)) ||
        (!sex.isEmpty() && sex != QStringLiteral("男") && sex != QStringLiteral("女")))
        return c.usage(usage);
    // A valid date on any day but Monday fails here with its own message rather than as a usage
    // error.
    if (monday.dayOfWeek() != 1)
        return c.fail(QStringLiteral("%1 不是星期一").arg(a[0]));
    const ChildData child{name, birth, sex};
    // The child is checked against the clock's date.
    const QString refusal = child_check(child, clock().today());
    if (!refusal.isEmpty())
        return c.fail(refusal);
    const bool weighing = method == QString::fromUtf8(k_weighing);
    if (menu > 0 && !weighing)
        return c.fail(QStringLiteral("记账法的记录没有食谱"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    // The menu is checked before the record is created, so an unknown sid fails before anything is
    // written.
    if (menu > 0 && sql.value(QStringLiteral("select 1 from food_cookbook_main where sid=:A"),
                              {{QStringLiteral("A"), menu}})
                        .isNull())
        return c.fail(sql.ok() ? QStringLiteral("2没有编号为 %1 的食谱").arg(menu) : sql.error());
    PersonDraft draft{0, method, child, monday, menu};
    // ensure_individual_record fills draft.desid, used below; its own error text is preferred over
    // the Sql error.
    if (!ensure_individual_record(*dm, draft))
        return c.fail(dm->last_error.isEmpty() ? sql.error() : dm->last_error);
    // A weighing record without a menu gets no generated foods here; a bookkeeping record always
    // does.
    if (menu > 0 || !weighing) {
        const WriteResult w = generate_person_foods(sql, menu, draft.desid);
        if (!w.ok)
            return c.fail(w.message);
    }
    return print_record(c, sql, draft.desid);
}

// analysis person DESID
int person_analysis(Ctl& c, QStringList a) {
    const QString usage = QStringLiteral("analysis person DESID");
    bool number = false;
    // Anything but one numeric argument leaves number false and prints the usage.
    const int desid = a.size() == 1 ? a[0].toInt(&number) : 0;
    if (!number)
        return c.usage(usage);
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    const std::optional<PersonAnalysis> an = run_individual_analysis(sql, desid, clock().today());
    if (!an)
        return c.fail(sql.ok() ? QStringLiteral("没有编号为 %1 的个体分析记录").arg(desid) : sql.error());
    if (!an->ok())
        return c.fail(an->message);
    // Each line built from the intake, the standard and the judgement is printed on its own line.
    for (const QString& line : analysis_lines(an->intake, *an->standard, an->judgement))
        c.out() << line << Qt::endl;
    return 0;
}

} // namespace

QList<CtlCommand> person_commands() {
    return {
        {QStringLiteral("person build"),
         QStringLiteral(
             "person build yyyy-MM-dd 称重法|记账法 --name NAME --birth yyyy-MM-dd --sex 男|女|\"\" "
             "[--menu SID] | person build --desid N [--menu SID]"),
         [](Ctl& c, const QStringList& a) { return build(c, a); },
         QStringLiteral("建立或重建一个儿童一周的个体就餐记录，打印记录和称重明细")},
        {QStringLiteral("analysis person"), QStringLiteral("analysis person DESID"),
         [](Ctl& c, const QStringList& a) { return person_analysis(c, a); },
         QStringLiteral("一个儿童一周的个体营养分析（与 analysis group 相同的格式）")},
    };
}

YB_CTL_COMMANDS(person_commands);

} // namespace yb
