#pragma once

#include "prompt.h"

#include <QStringList>

#include <deque>

namespace yb {

/// A prompt for tests: a queue of expected prompts with their answers. Every text shown is
/// recorded; a prompt that was not expected, or one whose text differs, is recorded as an
/// error and answered with "cancel". When it goes out of scope it fails the running test by
/// itself if anything unexpected came or an expected prompt never did; a test may check
/// earlier with QVERIFY2(p.verify(), p.report()).
class ScriptedPrompt : public Prompt {
public:
    ScriptedPrompt() = default;
    ~ScriptedPrompt() override;
    ScriptedPrompt(const ScriptedPrompt&) = delete;
    ScriptedPrompt& operator=(const ScriptedPrompt&) = delete;
    /// Forgets what is still expected and what went wrong (a test that ends early on purpose).
    void reset();

    enum class Kind { Message, OkCancel, YesNo, Input, OpenFile, SaveFile };

    ScriptedPrompt& expect_message(const QString& text);
    ScriptedPrompt& expect_ok_cancel(const QString& text, bool ok);
    ScriptedPrompt& expect_yes_no(const QString& text, bool yes);
    ScriptedPrompt& expect_input(const QString& label, std::optional<QString> answer);
    ScriptedPrompt& expect_open_file(std::optional<QString> answer);
    ScriptedPrompt& expect_save_file(std::optional<QString> answer);
    /// A typed save dialog answered with a file and the type entry `chosen`.
    ScriptedPrompt& expect_save_file_typed(std::optional<QString> answer, const QString& chosen);

    /// Every prompt text shown, in order (titles in titles()).
    const QStringList& shown() const { return m_shown; }
    const QStringList& titles() const { return m_titles; }
    /// All expected prompts came, and nothing else.
    bool verify() const { return m_errors.isEmpty() && m_queue.empty(); }
    /// What went wrong, for the test's failure message.
    QByteArray report() const;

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

private:
    struct Step {
        Kind kind;
        QString text;
        bool yes = false;
        std::optional<QString> answer;
        QString chosen; ///< the type entry a typed save dialog answers with
    };
    // The next step if it is of `kind` (and shows `text`, when given); records an error otherwise.
    std::optional<Step> take(Kind kind, const QString& text, const QString& title);

    std::deque<Step> m_queue;
    QStringList m_shown;
    QStringList m_titles;
    QStringList m_errors;
};

} // namespace yb
