#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace yb {

class TDM1;

/// The dish header editor "食品模板": name, spell code (following the name) and keywords of a
/// new dish or of dish `bh`.
class Tfood_m_forma : public QDialog {
    Q_OBJECT
public:
    Tfood_m_forma(TDM1& dm, std::optional<int> bh, QWidget* parent = nullptr);

    QLineEdit* name_field() const { return m_name; }
    QLineEdit* spell_field() const { return m_spell; }
    QPlainTextEdit* keyword_field() const { return m_keywords; }
    /// The dish written by "保存(&S)"; nothing when nothing was saved.
    std::optional<int> saved_bh() const { return m_saved; }

    /// The keyword chooser on the keywords' text: the new text, nothing when cancelled.
    std::function<std::optional<QString>(const QString& text)> choose_keywords;

    void save();
    void pick_keywords();

private:
    TDM1& m_dm;
    std::optional<int> m_bh;
    std::optional<int> m_saved;
    QLineEdit* m_name;
    QLineEdit* m_spell;
    QPlainTextEdit* m_keywords;
};

} // namespace yb
