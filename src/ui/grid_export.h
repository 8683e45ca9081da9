#pragma once

#include "grid_file.h"

#include <QString>

class QAbstractItemModel;
class QTableView;

namespace yb {

/// A grid's contents as shown: the header captions and the display texts of every row, numbers
/// marked as numbers. Columns hidden in `view` (when given) are left out.
GridTable grid_table(const QAbstractItemModel& model, const QTableView* view = nullptr);

/// Exports a grid the way every grid of the program does: "没有可导出的数据" for an empty grid,
/// else the save dialog with its five types; the chosen type's extension is appended when the name
/// lacks it, an existing file is replaced only after "文件名已存在，是否覆盖   " is confirmed, and
/// the outcome is "导出成功  " or the error under "错误". `dir` is where the dialog starts.
/// Returns the file written, or an empty text.
QString export_grid(const GridTable& grid, const QString& dir = {});

} // namespace yb
