/*
 * Holds the program-wide Prompt through which code asks and tells the user, plus the default
 * implementation on Qt message boxes and file dialogs. prompt() returns the object set by
 * set_prompt or ScopedPrompt, or else the built-in MessageBoxPrompt, so another implementation can
 * be swapped in. Each box is parented to the active window, takes the program name as its title
 * when none is given, carries Chinese button captions and is widened to fit its title.
 */
#include "prompt.h"
#include "yb_version.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace yb {

namespace {
// Used whenever g_prompt is null.
MessageBoxPrompt g_default;
// Not owned; whoever sets it must keep it alive while it is set.
Prompt* g_prompt = nullptr;

QString title_or_app(const QString& title) {
    return title.isEmpty() ? QStringLiteral(YB_PROGRAM_NAME) : title;
}

QMessageBox::Icon box_icon(PromptIcon i) {
    switch (i) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Critical:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QWidget* parent_window() {
    // Null when no window of the program is active; the dialog then opens as a top-level window.
    return QApplication::activeWindow();
}

// A message box sizes itself by its text only; a short text under a longer title would cut the
// title off. The box is made at least as wide as its title needs.
void fit_title(QMessageBox& box) {
    // The title's width in the application font plus a fixed 160 pixels.
    const int title_width = QFontMetrics(QApplication::font()).horizontalAdvance(box.windowTitle()) + 160;
    // A spacer spanning every column in a new bottom row sets the minimum width; a layout that is
    // not a grid is left unchanged.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(title_width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// The reject button is both the default and the Escape button, so pressing Enter or Escape answers
// no. Returns the standard button that closed the box.
int ask(const QString& text, const QString& title, PromptIcon icon, QMessageBox::StandardButton accept,
        QMessageBox::StandardButton reject) {
    QMessageBox box(box_icon(icon), title_or_app(title), text, accept | reject, parent_window());
    box.setDefaultButton(reject);
    box.setEscapeButton(reject);
    // Only the Ok/Cancel and Yes/No pairs reach this function, so comparing with Ok and Cancel is
    // enough to pick each caption.
    box.button(accept)->setText(accept == QMessageBox::Ok ? QStringLiteral("确定") : QStringLiteral("是"));
    box.button(reject)->setText(reject == QMessageBox::Cancel ? QStringLiteral("取消")
                                                              : QStringLiteral("否"));
    fit_title(box);
    return box.exec();
}
} // namespace

// The fallback reports no chosen filter, so export_grid picks the type from the file name's
// extension.
std::optional<QString> Prompt::save_file_typed(const QString& title, const QString& dir,
                                               const QString& filter, QString* chosen) {
    if (chosen)
        chosen->clear();
    return save_file(title, dir, filter);
}

Prompt& prompt() {
    return g_prompt ? *g_prompt : g_default;
}
void set_prompt(Prompt* p) {
    g_prompt = p;
}

// The previous prompt comes back on destruction, so nested scopes unwind in order, and a
// set_prompt call made inside a scope is undone at its end.
ScopedPrompt::ScopedPrompt(Prompt* p)
    : m_previous(g_prompt) {
    g_prompt = p;
}
ScopedPrompt::~ScopedPrompt() {
    g_prompt = m_previous;
}

void MessageBoxPrompt::message(const QString& text, const QString& title, PromptIcon icon) {
    QMessageBox box(box_icon(icon), title_or_app(title), text, QMessageBox::Ok, parent_window());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    fit_title(box);
    box.exec();
}

bool MessageBoxPrompt::ok_cancel(const QString& text, const QString& title, PromptIcon icon) {
    return ask(text, title, icon, QMessageBox::Ok, QMessageBox::Cancel) == QMessageBox::Ok;
}

bool MessageBoxPrompt::yes_no(const QString& text, const QString& title, PromptIcon icon) {
    return ask(text, title, icon, QMessageBox::Yes, QMessageBox::No) == QMessageBox::Yes;
}

// Cancelling gives nullopt, while an empty text confirmed with OK comes back as an empty string;
// masked input hides the typed characters.
std::optional<QString> MessageBoxPrompt::input(const QString& title, const QString& label,
                                               const QString& initial, bool masked) {
    QInputDialog d(parent_window());
    d.setWindowTitle(title_or_app(title));
    d.setLabelText(label);
    d.setTextValue(initial);
    d.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    d.setOkButtonText(QStringLiteral("确定"));
    d.setCancelButtonText(QStringLiteral("取消"));
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.textValue();
}

std::optional<QString> MessageBoxPrompt::open_file(const QString& title, const QString& dir,
                                                   const QString& filter) {
    const QString f = QFileDialog::getOpenFileName(parent_window(), title_or_app(title), dir, filter);
    // The dialog returns an empty name when cancelled, which becomes nullopt.
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

std::optional<QString> MessageBoxPrompt::save_file(const QString& title, const QString& dir,
                                                   const QString& filter) {
    // The callers ask about overwriting themselves, with their own words.
    const QString f = QFileDialog::getSaveFileName(parent_window(), title_or_app(title), dir, filter, nullptr,
                                                   QFileDialog::DontConfirmOverwrite);
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

} // namespace yb

namespace yb {

std::optional<QString> MessageBoxPrompt::save_file_typed(const QString& title, const QString& dir,
                                                         const QString& filter, QString* chosen) {
    QString selected;
    const QString f = QFileDialog::getSaveFileName(parent_window(), title_or_app(title), dir, filter,
                                                   &selected, QFileDialog::DontConfirmOverwrite);
    // The chosen filter is passed back even when the dialog was cancelled.
    if (chosen)
        *chosen = selected;
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

} // namespace yb
