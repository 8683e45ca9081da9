/*
 * Turns a model's visible contents into a GridTable and drives the export of such a table: empty
 * check, save dialog, choice of type, overwrite question, writing, then a closing message. Each
 * step that ends early returns an empty text, so the caller gets a file name only when writing
 * succeeded.
 */
#include "grid_export.h"

#include "decimal_text.h"
#include "prompt.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QTableView>

namespace yb {

GridTable grid_table(const QAbstractItemModel& model, const QTableView* view) {
    GridTable g;
    QList<int> columns;
    for (int c = 0; c < model.columnCount(); ++c)
        if (!view || !view->isColumnHidden(c)) {
            columns << c;
            g.headers << model.headerData(c, Qt::Horizontal).toString();
        }
    for (int r = 0; r < model.rowCount(); ++r) {
        QList<GridCell> cells;
        for (int c : columns) {
            const QString text = model.data(model.index(r, c)).toString();
            // A cell is marked numeric when DecimalText parses its display text, e.g. "12.5".
            cells << GridCell{text, DecimalText::parse(text).has_value()};
        }
        g.rows << cells;
    }
    return g;
}

QString export_grid(const GridTable& grid, const QString& dir) {
    if (grid.rows.isEmpty()) {
        prompt().message(QStringLiteral("没有可导出的数据"));
        return {};
    }
    QString chosen;
    const std::optional<QString> answer =
        prompt().save_file_typed(QStringLiteral("保存为"), dir, grid_file_filter(), &chosen);
    if (!answer || answer->isEmpty())
        return {};
    // The type the dialog chose; a dialog that names none leaves it to the file's extension.
    const GridFileFormat* format = nullptr;
    for (const GridFileFormat& f : grid_file_formats())
        if (f.filter == chosen)
            format = &f;
    if (!format)
        format = &grid_file_format(grid_file_type(*answer).value_or(GridFileType::xlsx));
    QString file = *answer;
    // With xlsx chosen, "report" becomes "report.xlsx"; case is ignored, so "A.XLSX" is kept as it
    // is.
    if (!file.endsWith(format->extension, Qt::CaseInsensitive))
        file += format->extension;
    // Asked after the extension is appended, so the question concerns the name that will actually
    // be written.
    if (QFile::exists(file) && !prompt().ok_cancel(QStringLiteral("文件名已存在，是否覆盖   ")))
        return {};
    QString error;
    if (!write_grid_file(grid, file, format->type, &error)) {
        prompt().message(error, QStringLiteral("错误"), PromptIcon::Critical);
        return {};
    }
    prompt().message(QStringLiteral("导出成功  "));
    return file;
}

} // namespace yb
