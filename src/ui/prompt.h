#pragma once

#include <QString>

#include <optional>

namespace yb {

enum class PromptIcon { None, Information, Warning, Critical, Question };

/// The one way the program shows a message or asks a question. Windows call prompt(); the
/// program installs a message-box implementation and tests a scripted one.
class Prompt {
public:
    virtual ~Prompt() = default;

    /// A message with an OK button. An empty title means the application title.
    virtual void message(const QString& text, const QString& title = {},
                         PromptIcon icon = PromptIcon::None) = 0;
    /// OK and Cancel, Cancel preselected. True for OK.
    virtual bool ok_cancel(const QString& text, const QString& title = {},
                           PromptIcon icon = PromptIcon::Question) = 0;
    /// Yes and No. True for Yes.
    virtual bool yes_no(const QString& text, const QString& title = {},
                        PromptIcon icon = PromptIcon::Question) = 0;
    /// A line of text; nothing when cancelled.
    virtual std::optional<QString> input(const QString& title, const QString& label,
                                         const QString& initial = {}, bool masked = false) = 0;
    /// A file to open / to save to; nothing when cancelled. `filter` as "名称 (*.ext)".
    virtual std::optional<QString> open_file(const QString& title, const QString& dir,
                                             const QString& filter) = 0;
    virtual std::optional<QString> save_file(const QString& title, const QString& dir,
                                             const QString& filter) = 0;
    /// A file to save to and the type chosen for it among the ";;"-separated types of `filter`:
    /// `chosen` gets that type's entry. By default the plain save dialog, with no type chosen.
    virtual std::optional<QString> save_file_typed(const QString& title, const QString& dir,
                                                   const QString& filter, QString* chosen);
};

/// The installed prompt.
Prompt& prompt();
/// Installs `p` (not owned); nullptr restores the message-box prompt.
void set_prompt(Prompt* p);

/// Installs a prompt for the lifetime of the guard.
class ScopedPrompt {
public:
    explicit ScopedPrompt(Prompt* p);
    ~ScopedPrompt();
    ScopedPrompt(const ScopedPrompt&) = delete;
    ScopedPrompt& operator=(const ScopedPrompt&) = delete;

private:
    Prompt* m_previous;
};

/// The message-box implementation.
class MessageBoxPrompt : public Prompt {
public:
    void message(const QString& text, const QString& title, PromptIcon icon) override;
    bool ok_cancel(const QString& text, const QString& title, PromptIcon icon) override;
    bool yes_no(const QString& text, const QString& title, PromptIcon icon) override;
    std::optional<QString> input(const QString& title, const QString& label, const QString& initial,
                                 bool masked) override;
    std::optional<QString> open_file(const QString& title, const QString& dir,
                                     const QString& filter) override;
    std::optional<QString> save_file(const QString& title, const QString& dir,
                                     const QString& filter) override;
    std::optional<QString> save_file_typed(const QString& title, const QString& dir, const QString& filter,
                                           QString* chosen) override;
};

} // namespace yb
