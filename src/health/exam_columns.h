#pragma once

#include "sql.h"

#include <QString>

#include <array>

namespace yb {

/// A column of an examination's child list and of its spreadsheets.
struct ExamColumn {
    enum class Kind { text, date, number };
    const char* field;       ///< column of phy_exam_person_full
    const char* title;       ///< caption in the list
    const char* sheet_title; ///< caption in the spreadsheets
    Kind kind = Kind::text;
    bool result = false; ///< one of the nine growth results (recomputed by an import)
    int max_chars = 0;   ///< characters the column holds
};

/// The 49 columns of the child list in their order: the first 27 form the routine export, all of
/// them the full export.
const std::array<ExamColumn, 49>& exam_columns();
inline constexpr int k_routine_exam_columns = 27;

/// Where a column is in exam_columns(); -1 when it is none of them.
int exam_column_index(const QString& field);

/// The child list of an examination, by child number.
ListQuery exam_rows_query(int exam);

/// The fields the child list searches in, in the order of their choice (班级, 姓名, 编号, 小结).
enum class ExamRowSearch { class_name, name, number, summary };
const QStringList& exam_row_search_captions();
/// Whether a row's field contains `text`, compared in upper case; an empty text matches all.
bool exam_row_matches(const QString& value, const QString& text);
/// The field of phy_exam_person_full a search choice looks at.
QString exam_row_search_field(ExamRowSearch s);

/// Whether a measurement was taken: a plain positive number (not empty, not "0", not text).
bool measurement_taken(const QString& text);

/// Age as text: the months followed by "月" under one year, otherwise the years, "岁", the
/// remaining months and "月" ("11月", "4岁2月", "1岁0月").
QString age_text(int months);

} // namespace yb
