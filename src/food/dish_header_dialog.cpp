/*
 * Builds the dish header dialog: a name field, a read-only spell field recomputed from the name,
 * and a keyword box filled by a replaceable chooser. For an existing dish the fields are loaded
 * through read_dish_header. save validates the name, refuses duplicates through check_dish_name
 * and writes through write_dish_header, whose returned number becomes saved_bh.
 */
#include "dish_header_dialog.h"

#include "buttons.h"
#include "dish_library.h"
#include "dm.h"
#include "input_check.h"
#include "keyword_chooser.h"
#include "prompt.h"
#include "spell_code.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace yb {

Tfood_m_forma::Tfood_m_forma(TDM1& dm, std::optional<int> bh, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_bh(bh) {
    setObjectName(QStringLiteral("Tfood_m_forma"));
    setWindowTitle(QStringLiteral("食品模板"));
    // A public member, so it can be replaced; by default it runs the keyword chooser modally and
    // yields nothing unless the chooser is accepted.
    choose_keywords = [this](const QString& text) {
        TEATCAT chooser(m_dm, text, this);
        return chooser.exec() == QDialog::Accepted ? chooser.result() : std::nullopt;
    };

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_spell = new QLineEdit(this);
    m_spell->setObjectName(QStringLiteral("spell"));
    m_spell->setReadOnly(true);
    m_spell->setStyleSheet(QStringLiteral("QLineEdit { background: #F0F3F6; }"));
    m_keywords = new QPlainTextEdit(this);
    m_keywords->setObjectName(QStringLiteral("keywords"));
    m_keywords->setFixedHeight(72);
    auto* pick = new QPushButton(QStringLiteral("..."), this);
    pick->setObjectName(QStringLiteral("pick_keywords"));
    pick->setFixedWidth(36);
    connect(pick, &QPushButton::clicked, this, &Tfood_m_forma::pick_keywords);

    auto* keyword_row = new QHBoxLayout;
    keyword_row->addWidget(m_keywords, 1);
    keyword_row->addWidget(pick, 0, Qt::AlignTop);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("食物名称"), m_name);
    form->addRow(QStringLiteral("拼音码"), m_spell);
    form->addRow(QStringLiteral("关键词"), keyword_row);

    QHBoxLayout* buttons = button_row(
        {make_button(this, this, QStringLiteral("保存(&S)"), QStringLiteral("save"), &Tfood_m_forma::save),
         make_button(this, this, QStringLiteral("取消(&C)"), QStringLiteral("cancel"), &QDialog::reject)});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(460, 220);

    // Each change of the name replaces the spell code, so the spell field follows the name.
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_spell->setText(make_spell_code(text)); });
    // Only fills a spell code that is still empty.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (m_spell->text().isEmpty())
            m_spell->setText(make_spell_code(m_name->text()));
    });

    if (m_bh) {
        Sql sql = m_dm.sql();
        // When the dish is gone from the table, the fields stay empty.
        if (const std::optional<DishHeader> h = read_dish_header(sql, *m_bh)) {
            m_name->setText(h->name);
            // Set after the name, whose textChanged has just filled the spell from the name; this
            // puts the stored code back.
            m_spell->setText(h->spell);
            m_keywords->setPlainText(h->keywords);
        }
    }
}

void Tfood_m_forma::pick_keywords() {
    if (const std::optional<QString> text = choose_keywords(m_keywords->toPlainText()))
        m_keywords->setPlainText(*text);
}

void Tfood_m_forma::save() {
    if (!check_input(m_name, 30, false, QStringLiteral("食物名称")))
        return;
    Sql sql = m_dm.sql();
    const QString duplicate = check_dish_name(sql, m_name->text(), m_bh);
    if (!duplicate.isEmpty()) {
        prompt().message(duplicate);
        return;
    }
    QString error;
    // m_saved holds the dish number only when the write succeeded; on failure the dialog is
    // rejected, so saved_bh stays empty.
    m_saved =
        write_dish_header(m_dm, {m_name->text(), m_keywords->toPlainText(), m_spell->text()}, m_bh, &error);
    if (!m_saved) {
        prompt().message(QStringLiteral("请避免名称重复") + error);
        reject();
        return;
    }
    accept();
}

} // namespace yb
