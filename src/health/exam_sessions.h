#pragma once

#include "sql.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace yb {

class TDM1;

/// The fields the examination list searches in, in the order of their choice.
enum class ExamSearch { number, date, type, title };
/// Their captions: 编号, 日期, 类型, 标题.
const QStringList& exam_search_captions();
/// The search choice the list starts on (标题).
inline constexpr ExamSearch k_default_exam_search = ExamSearch::title;

/// The years the examination list offers: five after `this_year` down to ten before it.
QList<int> exam_years(int this_year);

/// The examinations of `year` (a date range, so the index on sdate serves) whose number, date,
/// type or title (the chosen field) begins with `text` (bound; an empty text keeps all).
ListQuery exam_list_query(int year, ExamSearch field, const QString& text);

/// An examination session (a phy_exam row).
struct ExamSession {
    int BH = 0;
    QDate sdate;
    QString exam_type;
    QString exam_desc;
    QString exam_fulldesc;
};
std::optional<ExamSession> load_exam(Sql& sql, int BH);

struct ExamCreated {
    bool ok = false;
    int BH = 0;
    QString message; ///< "请避免名称重复" + the server's text on failure
};
/// Appends an examination with a new number of the counter "phy_exam".
ExamCreated create_exam(TDM1& dm, const QDate& date, const QString& title, const QString& remarks);

/// Adds every child of the class `class_name` in the registry who is not yet in the examination
/// (under any class: a child who changed class keeps his row) with the examination's date and
/// the registry's number, name, class, date of birth and sex; measurements stay empty. Returns
/// the number of children added, -1 on a database error.
[[nodiscard]] int add_class_to_exam(Sql& sql, int BH, const QDate& date, const QString& class_name);

/// Deletes every child's row of the examination (the caller deletes the examination row).
[[nodiscard]] bool delete_exam(Sql& sql, int BH);
/// Deletes the examination with its children's rows, in one transaction.
[[nodiscard]] bool remove_exam(Sql& sql, int BH);
/// The question asked before an examination is deleted.
QString exam_delete_question(int BH, const QString& title);

/// The number of children's rows of an examination; -1 on error.
int exam_row_count(Sql& sql, int BH);

/// Escapes the wildcards of LIKE in a user's text, so it is matched as typed.
QString like_text(const QString& text);

} // namespace yb
