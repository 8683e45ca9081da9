/*
 * The expect_* calls append steps to a first-in, first-out queue. Every Prompt override goes
 * through take(), which records the text and title, pops the front step and checks its kind and
 * text. A mismatch or an empty queue is recorded as an error and answered as cancel, meaning false
 * or nullopt. report() combines those errors with any steps never consumed, and the destructor
 * fails the test when verify() finds either, so expectations must be queued in the order the code
 * under test prompts.
 */
#include "scripted_prompt.h"

#include <QTest>

namespace yb {

namespace {
// These names appear only in error and report text; the trailing return covers an enum value
// outside the listed cases.
const char* kind_name(ScriptedPrompt::Kind k) {
    switch (k) {
    case ScriptedPrompt::Kind::Message:
        return "message";
    case ScriptedPrompt::Kind::OkCancel:
        return "ok_cancel";
    case ScriptedPrompt::Kind::YesNo:
        return "yes_no";
    case ScriptedPrompt::Kind::Input:
        return "input";
    case ScriptedPrompt::Kind::OpenFile:
        return "open_file";
    case ScriptedPrompt::Kind::SaveFile:
        return "save_file";
    }
    return "?";
}
} // namespace

ScriptedPrompt::~ScriptedPrompt() {
    // A test that already failed keeps its own first failure.
    if (!verify() && !QTest::currentTestFailed())
        QTest::qFail(report().constData(), __FILE__, __LINE__);
}

// shown() and titles() are kept, so a test can still inspect what was displayed before the reset.
void ScriptedPrompt::reset() {
    m_queue.clear();
    m_errors.clear();
}

ScriptedPrompt& ScriptedPrompt::expect_message(const QString& text) {
    m_queue.push_back({Kind::Message, text, false, std::nullopt, {}});
    return *this;
}
ScriptedPrompt& ScriptedPrompt::expect_ok_cancel(const QString& text, bool ok) {
    m_queue.push_back({Kind::OkCancel, text, ok, std::nullopt, {}});
    return *this;
}
ScriptedPrompt& ScriptedPrompt::expect_yes_no(const QString& text, bool yes) {
    m_queue.push_back({Kind::YesNo, text, yes, std::nullopt, {}});
    return *this;
}
ScriptedPrompt& ScriptedPrompt::expect_input(const QString& label, std::optional<QString> answer) {
    m_queue.push_back({Kind::Input, label, false, std::move(answer), {}});
    return *this;
}
ScriptedPrompt& ScriptedPrompt::expect_open_file(std::optional<QString> answer) {
    m_queue.push_back({Kind::OpenFile, {}, false, std::move(answer), {}});
    return *this;
}
ScriptedPrompt& ScriptedPrompt::expect_save_file(std::optional<QString> answer) {
    m_queue.push_back({Kind::SaveFile, {}, false, std::move(answer), {}});
    return *this;
}

// This shares Kind::SaveFile with plain save expectations, so either save call consumes either
// kind of step; only save_file_typed passes chosen back to the caller.
ScriptedPrompt& ScriptedPrompt::expect_save_file_typed(std::optional<QString> answer, const QString& chosen) {
    m_queue.push_back({Kind::SaveFile, {}, false, std::move(answer), chosen});
    return *this;
}

// Example: one error and two unconsumed steps give three lines, followed by a final "shown: a | b"
// line, all joined with newlines.
QByteArray ScriptedPrompt::report() const {
    QStringList lines = m_errors;
    for (const Step& s : m_queue)
        lines << QStringLiteral("expected but not shown: %1 \"%2\"")
                     .arg(QLatin1String(kind_name(s.kind)), s.text);
    lines << QStringLiteral("shown: ") + m_shown.join(QStringLiteral(" | "));
    return lines.join(QLatin1Char('\n')).toUtf8();
}

std::optional<ScriptedPrompt::Step> ScriptedPrompt::take(Kind kind, const QString& text,
                                                         const QString& title) {
    // The text is recorded before any check, so shown() also lists unexpected and mismatched
    // prompts.
    m_shown << text;
    m_titles << title;
    if (m_queue.empty()) {
        m_errors << QStringLiteral("unexpected %1: \"%2\"").arg(QLatin1String(kind_name(kind)), text);
        return std::nullopt;
    }
    Step s = m_queue.front();
    // A null expected text matches anything. File-dialog steps are queued with null text and
    // called with null text, so they match on kind alone.
    const bool text_matches = s.text.isNull() || s.text == text;
    if (s.kind != kind || !text_matches) {
        m_errors << QStringLiteral("expected %1 \"%2\", got %3 \"%4\"")
                        .arg(QLatin1String(kind_name(s.kind)), s.text, QLatin1String(kind_name(kind)), text);
        // The mismatched step is still consumed, so one wrong prompt does not push every later
        // expectation out of step.
        m_queue.pop_front();
        return std::nullopt;
    }
    m_queue.pop_front();
    return s;
}

void ScriptedPrompt::message(const QString& text, const QString& title, PromptIcon) {
    take(Kind::Message, text, title);
}

bool ScriptedPrompt::ok_cancel(const QString& text, const QString& title, PromptIcon) {
    const auto s = take(Kind::OkCancel, text, title);
    // A failed take yields false, the cancel answer, whatever the scripted flag says.
    return s && s->yes;
}

bool ScriptedPrompt::yes_no(const QString& text, const QString& title, PromptIcon) {
    const auto s = take(Kind::YesNo, text, title);
    return s && s->yes;
}

std::optional<QString> ScriptedPrompt::input(const QString& title, const QString& label, const QString&,
                                             bool) {
    const auto s = take(Kind::Input, label, title);
    // The label, not the title, is compared with the expected text.
    return s ? s->answer : std::nullopt;
}

std::optional<QString> ScriptedPrompt::open_file(const QString& title, const QString&, const QString&) {
    const auto s = take(Kind::OpenFile, QString(), title);
    return s ? s->answer : std::nullopt;
}

std::optional<QString> ScriptedPrompt::save_file(const QString& title, const QString&, const QString&) {
    const auto s = take(Kind::SaveFile, QString(), title);
    return s ? s->answer : std::nullopt;
}

std::optional<QString> ScriptedPrompt::save_file_typed(const QString& title, const QString&, const QString&,
                                                       QString* chosen) {
    const auto s = take(Kind::SaveFile, QString(), title);
    // chosen is cleared on a failed take, so the caller never keeps a stale value.
    if (chosen)
        *chosen = s ? s->chosen : QString();
    return s ? s->answer : std::nullopt;
}

} // namespace yb
