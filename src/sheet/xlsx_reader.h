#pragma once

#include "sheet_cell.h"

#include <QString>

namespace yb {

/// Bounds that keep a damaged or hostile file (a zip bomb, a sheet of millions of cells) from
/// exhausting the machine: reading stops with an error instead.
struct SheetReadLimits {
    qint64 max_part_bytes = 48 * 1024 * 1024; ///< unpacked size of one part (sheet, strings, styles)
    qint64 max_cells = 600000;                ///< cell elements of the sheet
    qint64 max_strings = 600000;              ///< entries of the shared strings
};

/// Why a workbook could not be read.
enum class SheetReadError {
    none,
    open_failed, ///< missing or unreadable file
    old_format,  ///< an Excel 97–2003 .xls workbook
    encrypted,   ///< protected by a password
    not_xlsx,    ///< neither an .xlsx workbook nor an .xls one
    damaged,     ///< a zip whose parts are missing or not well-formed
    too_large,   ///< a part or the sheet beyond the limits
};

struct SheetReadResult {
    bool ok = false;
    SheetReadError error = SheetReadError::none;
    QString message; ///< the reason in Chinese, for "无法读取该 excel 文件: " + message
    QString sheet_name;
    SheetData sheet;
};

/// Reads the first sheet of an Office Open XML workbook (.xlsx): shared strings (rich-text runs
/// joined, phonetic runs left out), inline strings, numbers, date cells recognised by their
/// number format (built-in and custom, 1900 and 1904 systems), booleans, errors and the cached
/// values of formulas. Formatted cells without a value are kept as empty cells.
SheetReadResult read_first_sheet(const QString& path, const SheetReadLimits& limits = {});

} // namespace yb
