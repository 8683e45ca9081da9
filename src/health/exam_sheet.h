#pragma once

#include "sql.h"

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <optional>

namespace yb {

class SheetData;

// ---------------------------------------------------------------- export

struct ExamExportResult {
    bool ok = false;
    QString error; ///< why no file was written
    int rows = 0;
};

/// Writes the children's rows (records of phy_exam_person_full) to an .xlsx file: the first
/// `columns` columns of the child list (27 for the routine export, 49 for the full one), row 0
/// their titles in 11-point type, then one row per child in 9-point type, all centred and framed
/// with thin lines; the two dates as date cells, the measurements as numbers when they are
/// numbers (other text stays text), everything else as text. Nothing is written on failure.
ExamExportResult export_exam_rows(const QList<QSqlRecord>& rows, int columns, const QString& path);

/// The rows of one examination in the list's order, for an export without a window.
QList<QSqlRecord> fetch_exam_rows(Sql& sql, int exam);

// ---------------------------------------------------------------- import

/// What the check pass found in a sheet: the columns it binds and one row of values per child.
struct ExamImportPlan {
    QList<int> columns; ///< indices into exam_columns(), results left out, in their order
    struct Row {
        int number = 0;                       ///< the row counted from the title row as 0
        QList<std::optional<QString>> values; ///< by `columns`: dates yyyy-MM-dd, nothing for "NULL"
    };
    QList<Row> rows;
};

struct ExamImportCheck {
    bool ok = false;
    QString message; ///< the refusal shown to the user
    ExamImportPlan plan;
};

/// The check pass: the titles of the first used row, the six required columns (学号, 姓名, 班级,
/// 性别, 身高, 体重 in that order), every row below up to the last used one complete in those
/// six, a sex of 男 or 女, dates that are dates, no number twice and no text longer than its
/// column. Nothing is written.
ExamImportCheck check_exam_sheet(const SheetData& sheet);

struct ExamImportResult {
    bool ok = false;
    QString message; ///< "导入完成！", or the refusal or error for the user
    int rows = 0;
    int added = 0;
    int updated = 0;
};

/// The import pass, in one transaction: each row is rated (its date of examination from the sheet,
/// else the stored row's, else the examination's; its date of birth from the sheet, else the
/// stored row's, else the registry's), a child already in the examination has his row updated in
/// place (the columns the sheet lacks are kept), a new one is inserted. A row that cannot be
/// rated, or any database error, rolls every row back and names the row.
ExamImportResult import_exam_rows(Sql& sql, int exam, const ExamImportPlan& plan);

/// Reads the file's first sheet, checks it and imports it: what "体检结果导入&I" does after the
/// file dialog. A file that cannot be read gives "无法读取该 excel 文件: " + the reason.
ExamImportResult import_exam_file(Sql& sql, int exam, const QString& path);

} // namespace yb
