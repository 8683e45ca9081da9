#pragma once

#include <QString>

#include <optional>

namespace yb {

/// The file dialogs of the registers' Excel exports and imports, starting in the home folder:
/// "保存为" (".xlsx" appended when the name lacks it) and "输入保存的 excel 文件". Nothing when
/// cancelled.
std::optional<QString> ask_xlsx_export_path();
std::optional<QString> ask_xlsx_import_path();

/// After an export: "是否立即打开 excel 文件 ？" under "导出完成"; true when the file is to be
/// opened.
bool ask_open_export();

} // namespace yb
