#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace yb {

/// A cell of an exported grid: its text as the grid shows it, and whether it is a number
/// (written as a number where the format has numbers).
struct GridCell {
    QString text;
    bool number = false;
};

/// A grid's captions and rows, as shown.
struct GridTable {
    QStringList headers;
    QList<QList<GridCell>> rows;
};

/// The file types a grid is exported to.
enum class GridFileType { xlsx, txt, csv, htm, rtf };

struct GridFileFormat {
    GridFileType type;
    QString filter;    ///< the save dialog's entry, e.g. "Excel 文档 (*.xlsx)"
    QString extension; ///< with its dot, e.g. ".xlsx"
};
/// The types in the order the save dialog offers them.
const QList<GridFileFormat>& grid_file_formats();
/// The save dialog's filter: the entries joined by ";;".
QString grid_file_filter();
/// The type a file name's extension names (case does not matter).
std::optional<GridFileType> grid_file_type(const QString& path);
/// The format of a type.
const GridFileFormat& grid_file_format(GridFileType type);

/// Writes the grid as `type`: .xlsx through the spreadsheet writer (numbers as numbers), .txt
/// tab-separated and .csv comma-separated in UTF-8 with a byte-order mark, .htm a UTF-8 table,
/// .rtf a table with every character beyond ASCII as a \u escape. The file is written beside the
/// target and renamed over it when complete. False with a message (in Chinese) on failure.
bool write_grid_file(const GridTable& grid, const QString& path, GridFileType type, QString* error);

} // namespace yb
