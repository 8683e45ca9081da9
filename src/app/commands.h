#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <vector>

namespace yb {

/// One command of the main window: a named action shared by the command bar, the quick
/// buttons and the menu.
struct CommandDef {
    const char* name;
    const char* caption;
    int function_key; ///< 1..8 for F1..F8, 0 for none
};

/// Every command, in the order of the command table.
const std::vector<CommandDef>& command_table();
const CommandDef* find_command(const QString& name);

/// A page of the command bar: its header and its commands in order.
struct CommandPage {
    const char* caption;
    QStringList commands;
    QColor color; ///< the page's accent colour
};
const std::vector<CommandPage>& command_pages();
/// The page open when the window first shows ("食谱管理").
constexpr int k_first_open_page = 1;

/// A quick button of the top right: the command it runs (or a window name) and its caption.
struct QuickButton {
    QString command;
    QString caption;
};
/// The quick buttons from right to left.
const std::vector<QuickButton>& quick_buttons();

/// The program's own icon for a command: a coloured tile with the command's first character.
QIcon command_icon(const QString& caption, const QColor& color, int size = 48);
/// A caption without its accelerator: "食谱设计(&D)" -> "食谱设计".
QString plain_caption(const QString& caption);

} // namespace yb
