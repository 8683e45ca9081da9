/*
 * Wraps the installed prompt's dialogs for Excel export and import, so a scripted prompt set
 * through set_prompt can answer them. Both path functions treat an empty path as a cancel. The
 * export path gets ".xlsx" appended unless it already ends with it in any letter case: "report"
 * becomes "report.xlsx", and "A.XLSX" is kept.
 */
#include "sheet_files.h"

#include "prompt.h"

#include <QDir>

namespace yb {

namespace {

const QString k_sheet_filter = QStringLiteral("Excel 文件 (*.xlsx)");

} // namespace

std::optional<QString> ask_xlsx_export_path() {
    std::optional<QString> path =
        prompt().save_file(QStringLiteral("保存为"), QDir::homePath(), k_sheet_filter);
    if (!path || path->isEmpty())
        return std::nullopt;
    if (!path->endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        *path += QStringLiteral(".xlsx");
    return path;
}

std::optional<QString> ask_xlsx_import_path() {
    const std::optional<QString> path =
        prompt().open_file(QStringLiteral("输入保存的 excel 文件"), QDir::homePath(), k_sheet_filter);
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

bool ask_open_export() {
    return prompt().ok_cancel(QStringLiteral("是否立即打开 excel 文件 ？"), QStringLiteral("导出完成"),
                              PromptIcon::Question);
}

} // namespace yb
