/*
 * Builds the SQL that lists examinations for a year and a search, and loads, creates and deletes
 * examination records and their child rows. Search queries escape the typed text and match it as a
 * prefix within one calendar year. Creation draws the next number from TDM1 before inserting.
 * Deleting an examination deletes its child rows first, inside one transaction.
 */
#include "exam_sessions.h"

#include "clock.h"
#include "dm.h"

#include <QSqlQuery>

namespace yb {

const QStringList& exam_search_captions() {
    static const QStringList captions{QStringLiteral("编号"), QStringLiteral("日期"), QStringLiteral("类型"),
                                      QStringLiteral("标题")};
    return captions;
}

QList<int> exam_years(int this_year) {
    QList<int> years;
    // Newest year first: for 2025 the list runs 2030 down to 2015, sixteen years.
    for (int y = this_year + 5; y >= this_year - 10; --y)
        years << y;
    return years;
}

QString like_text(const QString& text) {
    QString t = text;
    // Backslashes are doubled first, so the escapes added for % and _ aren't doubled too. "5%_"
    // becomes "5\%\_".
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return t;
}

ListQuery exam_list_query(int year, ExamSearch field, const QString& text) {
    ListQuery q;
    q.statement = QStringLiteral("select * from phy_exam where sdate >= :Y0 and sdate < :Y1");
    // The year is a half-open range from 1 January to 1 January of the next year, so every date of
    // the year matches.
    q.binds = {{QStringLiteral("Y0"), date_text(QDate(year, 1, 1))},
               {QStringLiteral("Y1"), date_text(QDate(year + 1, 1, 1))}};
    if (!text.isEmpty()) {
        switch (field) {
        case ExamSearch::number:
            // The number is matched as text, so "1" matches 1, 10 and 12.
            q.statement += QStringLiteral(" and cast(BH as char) like :T");
            break;
        case ExamSearch::date:
            q.statement += QStringLiteral(" and date_format(sdate, '%Y-%m-%d') like :T");
            break;
        case ExamSearch::type:
            q.statement += QStringLiteral(" and exam_type like :T");
            break;
        case ExamSearch::title:
            q.statement += QStringLiteral(" and exam_desc like :T");
            break;
        }
        // The trailing % makes the escaped text a prefix match.
        q.binds.push_back({QStringLiteral("T"), like_text(text) + QLatin1Char('%')});
    }
    q.statement += QStringLiteral(" order by sdate, BH");
    return q;
}

std::optional<ExamSession> load_exam(Sql& sql, int BH) {
    QSqlQuery q =
        sql.query(QStringLiteral("select * from phy_exam where BH=:A"), {{QStringLiteral("A"), BH}});
    // Both a query error and an unknown number give nullopt.
    if (!sql.ok() || !q.next())
        return std::nullopt;
    ExamSession e;
    e.BH = q.value(QStringLiteral("BH")).toInt();
    e.sdate = q.value(QStringLiteral("sdate")).toDate();
    e.exam_type = q.value(QStringLiteral("exam_type")).toString();
    e.exam_desc = q.value(QStringLiteral("exam_desc")).toString();
    e.exam_fulldesc = q.value(QStringLiteral("exam_fulldesc")).toString();
    return e;
}

ExamCreated create_exam(TDM1& dm, const QDate& date, const QString& title, const QString& remarks) {
    ExamCreated r;
    // The number is drawn before the insert. A negative value means it couldn't be had, and TDM1's
    // last error is shown.
    const qint64 bh = dm.next_number(QStringLiteral("phy_exam"));
    Sql sql = dm.sql();
    if (bh < 0) {
        r.message = QStringLiteral("请避免名称重复") + dm.last_error;
        return r;
    }
    // exam_type isn't set by this insert.
    if (!sql.run(QStringLiteral(
                     "insert into phy_exam (BH, sdate, exam_desc, exam_fulldesc) values (:A, :B, :C, :D)"),
                 {{QStringLiteral("A"), bh},
                  {QStringLiteral("B"), date_text(date)},
                  {QStringLiteral("C"), title},
                  {QStringLiteral("D"), remarks}})) {
        r.message = QStringLiteral("请避免名称重复") + sql.error();
        return r;
    }
    r.ok = true;
    r.BH = int(bh);
    return r;
}

int add_class_to_exam(Sql& sql, int BH, const QDate& date, const QString& class_name) {
    QSqlQuery q(sql.db());
    // The insert copies each child of the class that isn't yet in this examination, in
    // child-number order. The examination number is bound twice, as :B and :B2.
    if (!sql.exec(
            q,
            QStringLiteral("insert into phy_exam_person_full (sdate, ex_Id, ch_id, ch_name, ch_clsname, "
                           "ch_birth, ch_sex) "
                           "select :D, :B, c.BH, c.Cname, c.class_name, c.birth, c.sex from child_baseinfo c "
                           "where c.class_name = :C and not exists (select 1 from phy_exam_person_full p "
                           "where p.ex_Id = :B2 and p.ch_id = c.BH) order by c.BH"),
            {{QStringLiteral("D"), date.isValid() ? QVariant(date_text(date)) : QVariant()},
             {QStringLiteral("B"), BH},
             {QStringLiteral("C"), class_name},
             {QStringLiteral("B2"), BH}}))
        return -1;
    // The result is the number of children added, 0 if all were already in, or -1 on failure.
    return q.numRowsAffected();
}

bool delete_exam(Sql& sql, int BH) {
    // Only the child rows go. The examination record itself stays unless remove_exam is used.
    return sql.run(QStringLiteral("delete from phy_exam_person_full where ex_Id=:A"),
                   {{QStringLiteral("A"), BH}});
}

bool remove_exam(Sql& sql, int BH) {
    Transaction t(sql);
    // Child rows go before the examination record, both in one transaction. Any failure returns
    // false before the commit.
    if (!t.ok() || !delete_exam(sql, BH) ||
        !sql.run(QStringLiteral("delete from phy_exam where BH=:A"), {{QStringLiteral("A"), BH}}))
        return false;
    return t.commit();
}

QString exam_delete_question(int BH, const QString& title) {
    return QStringLiteral("确认删除体检  \r编号:") + QString::number(BH) + QStringLiteral(" 标题: ") + title +
           QStringLiteral("\r") + QStringLiteral("提示: 已经录入人员体检信息  也将删除！！！ 是否继续删除？");
}

int exam_row_count(Sql& sql, int BH) {
    const QVariant v = sql.value(QStringLiteral("select count(*) from phy_exam_person_full where ex_Id=:A"),
                                 {{QStringLiteral("A"), BH}});
    // -1 signals a query error, so it can't be mistaken for an empty examination.
    return sql.ok() ? v.toInt() : -1;
}

} // namespace yb
