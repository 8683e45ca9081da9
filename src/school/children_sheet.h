#pragma once

#include "sql.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace yb {

class SheetData;

// ---------------------------------------------------------------- export

struct ChildExportResult {
    bool ok = false;
    QString error; ///< why no file was written
    int rows = 0;
};

/// Writes the children (records of child_baseinfo) to an .xlsx file: the nineteen captions in
/// 11-point type, one row per child in 9-point type, every cell centred and framed with thin
/// black lines; the three dates as date cells (an empty date leaves its cell empty), everything
/// else as text. Nothing is written on failure.
ChildExportResult export_children(const QList<QSqlRecord>& children, const QString& path);

/// The records of a query, for an export of children not shown in a window.
QList<QSqlRecord> fetch_records(Sql& sql, const ListQuery& query);

// ---------------------------------------------------------------- import

/// What the check pass found in a sheet: the columns it has and one row of values per child.
struct ChildImportPlan {
    QList<int> columns; ///< indices into child_sheet_columns(), in their order
    struct Row {
        int sheet_row = 0;  ///< the spreadsheet's row number (from 1)
        QStringList values; ///< by `columns`; dates as yyyy-MM-dd, empty for none
    };
    QList<Row> rows;
};

struct ChildImportCheck {
    bool ok = false;
    QString message; ///< the refusal shown to the user
    ChildImportPlan plan;
};

/// The check pass over the first used row's captions and every row below it up to the last
/// used row. Refuses a missing 学号, 姓名, 所在班级 or 性别 caption, a row lacking one of those
/// four values, a date that is no date, a sex other than 男/女, a number that is not 1–10 digits,
/// a text beyond its column's limit and a number given twice. Nothing is written.
ChildImportCheck check_children_sheet(const SheetData& sheet);

struct ChildImportResult {
    bool ok = false;
    QString message; ///< the refusal or the error, for the user
    int rows = 0;
    int added = 0;
    int updated = 0;
};

/// The import pass, in one transaction: a new number is inserted, an existing one has only the
/// sheet's columns updated (its ID and other columns stay). Any error rolls back every row and
/// names the sheet row.
ChildImportResult import_children(Sql& sql, const ChildImportPlan& plan);

/// Reads the file's first sheet, checks it and imports it: what "导入&1" does after the file
/// dialog. A file that cannot be read gives "无法读取该 excel 文件: " + the reason.
ChildImportResult import_children_file(Sql& sql, const QString& path);

} // namespace yb
