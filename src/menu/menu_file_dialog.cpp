/*
 * Runs the menu export as a user flow: it asks for a save path, applies the ".cu" rule, confirms
 * an overwrite, writes the file with the session's password under a wait cursor, and logs and
 * shows any failure.
 */
#include "menu_file_dialog.h"

#include "dm.h"
#include "menu_file.h"
#include "prompt.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace yb {

void export_menu_file_dialog(TDM1& dm, QWidget* parent, int sid) {
    Q_UNUSED(parent); // the prompt places its dialogs over the active window
    const std::optional<QString> name =
        prompt().save_file(QStringLiteral("导出食谱"), QDir::homePath(), menu_file_filter());
    if (!name || name->trimmed().isEmpty())
        return;
    // The existence check uses the same path that is written; export_menu_file's own ".cu" rule
    // leaves a name already ending in ".cu" unchanged.
    const QString path = cu_file_name(name->trimmed());
    if (QFileInfo::exists(path) &&
        !prompt().ok_cancel(QStringLiteral("文件名已存在，是否覆盖   "), QStringLiteral("提示")))
        return;
    Sql sql = dm.sql();
    // The cursor is restored before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MenuFileResult r = export_menu_file(sql, sid, path, menu_file_password(dm));
    QApplication::restoreOverrideCursor();
    if (!r.ok) {
        // Only the log gets the system's detail text; the user sees the message alone.
        dm.write_log(QStringLiteral("导出食谱文件失败: ") + r.message +
                     (r.detail.isEmpty() ? QString() : QStringLiteral(" (") + r.detail + QLatin1Char(')')));
        prompt().message(QStringLiteral("导出失败: ") + r.message, QString(), PromptIcon::Warning);
        return;
    }
    prompt().message(QStringLiteral("导出成功: ") + r.path, QStringLiteral("提示"), PromptIcon::Information);
}

} // namespace yb
