/*
 * Implements the login dialog. The constructor lays out the account, password and remember fields,
 * creates config.ini if it is missing, and refills the last account from its [secret] section,
 * plus the unscrambled password when one was remembered. login checks the credentials with
 * check_login, applies the result, writes the account and the scrambled password back to
 * config.ini and then accepts. forgot_password walks the security-question path and resets the
 * password through a replaceable asker, which defaults to NewPasswordDialog. paintEvent draws a
 * banner across the top strip, and the layout's top margin reserves space for it.
 */
#include "login_dialog.h"

#include "clock.h"
#include "dm.h"
#include "ini_file.h"
#include "prompt.h"
#include "settings.h"
#include "users.h"
#include "yb_version.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace yb {

namespace {

// Height of the painted banner. The constructor's top margin adds this value so the form starts
// below the banner.
constexpr int k_banner_height = 96;

// Draws the help button's icon at 40 pixels as a filled circle with a white question mark; the
// button shows it at 22 pixels.
QIcon forgot_icon() {
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xF2, 0xA5, 0x3A));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, 32, 32));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(24);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 4, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
    return QIcon(pm);
}

// Two masked fields for the new password. The dialog does not compare the entries itself;
// forgot_password passes both on to reset_password.
class NewPasswordDialog : public QDialog {
public:
    explicit NewPasswordDialog(QWidget* parent)
        : QDialog(parent) {
        setWindowTitle(QStringLiteral("设置新密码"));
        auto* form = new QFormLayout;
        m_first = new QLineEdit(this);
        m_second = new QLineEdit(this);
        for (QLineEdit* e : {m_first, m_second}) {
            e->setEchoMode(QLineEdit::Password);
            e->setMinimumWidth(220);
        }
        form->addRow(QStringLiteral("新密码"), m_first);
        form->addRow(QStringLiteral("再次输入新密码"), m_second);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(buttons);
    }
    QString first() const { return m_first->text(); }
    QString second() const { return m_second->text(); }

private:
    QLineEdit* m_first;
    QLineEdit* m_second;
};

} // namespace

// Returns nothing when the dialog is cancelled or closed. Otherwise it returns both texts as
// typed, which may be empty or may differ.
std::optional<std::pair<QString, QString>> ask_new_password(QWidget* parent) {
    NewPasswordDialog d(parent);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::make_pair(d.first(), d.second());
}

TForm10::TForm10(TDM1& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral(YB_PROGRAM_NAME));
    // Default asker. set_new_password_asker can replace it at any time before forgot_password
    // runs.
    m_ask_new_password = [this] { return ask_new_password(this); };

    m_account = new QLineEdit(this);
    m_account->setObjectName(QStringLiteral("account"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_remember = new QCheckBox(QStringLiteral("记住密码"), this);
    m_remember->setObjectName(QStringLiteral("remember"));
    m_forgot = new QToolButton(this);
    m_forgot->setObjectName(QStringLiteral("forgot"));
    m_forgot->setIcon(forgot_icon());
    m_forgot->setIconSize(QSize(22, 22));
    m_forgot->setAutoRaise(true);
    m_forgot->setToolTip(QStringLiteral("忘记密码"));
    m_login = new QPushButton(QStringLiteral("登录"), this);
    m_login->setObjectName(QStringLiteral("login"));
    m_login->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    for (QLineEdit* e : {m_account, m_password})
        e->setMinimumHeight(30);
    for (QPushButton* b : {m_login, m_cancel})
        b->setMinimumSize(96, 32);

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(12);
    form->addRow(QStringLiteral("帐号"), m_account);
    auto* pw_row = new QHBoxLayout;
    pw_row->addWidget(m_password, 1);
    pw_row->addWidget(m_forgot);
    form->addRow(QStringLiteral("密码"), pw_row);
    form->addRow(QString(), m_remember);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_login);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    // The top margin is the banner height plus a gap. The fixed size keeps the painted banner and
    // the layout aligned.
    layout->setContentsMargins(36, k_banner_height + 22, 36, 22);
    layout->addLayout(form);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    setFixedSize(440, 330);

    connect(m_login, &QPushButton::clicked, this, &TForm10::login);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_forgot, &QToolButton::clicked, this, &TForm10::forgot_password);

    // The configuration file is made on the first start; the last account is offered again.
    ensure_config_file(m_dm.config_path, QStringLiteral(YB_VERSION), date_text(clock().today()));
    const IniFile ini(m_dm.config_path);
    m_account->setText(ini.read(QStringLiteral("secret"), QStringLiteral("username")));
    // Only the exact text "1" counts as remembered; a missing key reads as "0".
    const bool remembered = ini.read(QStringLiteral("secret"), QStringLiteral("record_pass"),
                                     QStringLiteral("0")) == QLatin1String("1");
    m_remember->setChecked(remembered);
    // The stored password is unscrambled with the key derived from the settings'
    // login_scramble_key, the same derivation login uses when it stores the password.
    if (remembered)
        m_password->setText(
            unscramble(ini.read(QStringLiteral("secret"), QStringLiteral("password")),
                       scramble_key(m_dm.settings(), m_dm.settings().value(setting::login_scramble_key))));
    (m_account->text().isEmpty() ? m_account : m_password)->setFocus();
}

// The base dialog paints first, then the gradient banner is drawn over the top strip. The leaf,
// title and subtitle sit at fixed coordinates inside that band.
void TForm10::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF banner(0, 0, width(), k_banner_height);
    QLinearGradient g(banner.topLeft(), banner.bottomRight());
    g.setColorAt(0, QColor(0x2E, 0x7D, 0x6B));
    g.setColorAt(1, QColor(0x4C, 0xA9, 0x8A));
    p.fillRect(banner, g);
    // A leaf, the program's mark.
    QPainterPath leaf;
    leaf.moveTo(40, 68);
    leaf.cubicTo(40, 36, 62, 24, 84, 26);
    leaf.cubicTo(84, 52, 66, 70, 40, 68);
    p.fillPath(leaf, QColor(255, 255, 255, 220));
    p.setPen(QPen(QColor(0x2E, 0x7D, 0x6B), 2));
    p.drawLine(QPointF(44, 64), QPointF(76, 34));
    QFont title = font();
    title.setPointSizeF(17);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(100, 18, width() - 110, 34), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("系统登录"));
    QFont sub = font();
    sub.setPointSizeF(10);
    p.setFont(sub);
    p.setPen(QColor(235, 248, 242));
    p.drawText(QRectF(100, 54, width() - 110, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Yumbrel · 幼儿园与学校膳食营养及保健管理"));
}

// A failed check shows its message and leaves the dialog open for another try. On success the
// account is always saved. The password is saved scrambled only when the box is checked; otherwise
// the stored password is overwritten with a scrambled empty string so no earlier one remains.
void TForm10::login() {
    Sql sql = m_dm.sql();
    const QString account = m_account->text();
    const QString password = m_password->text();
    const LoginResult r = check_login(sql, account, password);
    if (!r.ok) {
        prompt().message(r.message);
        return;
    }
    apply_login(m_dm, r, password);
    const IniFile ini(m_dm.config_path);
    const QString key = m_dm.settings().value(setting::login_scramble_key);
    ini.write(QStringLiteral("secret"), QStringLiteral("username"), account);
    if (m_remember->isChecked()) {
        ini.write(QStringLiteral("secret"), QStringLiteral("record_pass"), QStringLiteral("1"));
        ini.write(QStringLiteral("secret"), QStringLiteral("password"),
                  scramble(password, scramble_key(m_dm.settings(), key)));
    } else {
        ini.write(QStringLiteral("secret"), QStringLiteral("record_pass"), QStringLiteral("0"));
        ini.write(QStringLiteral("secret"), QStringLiteral("password"),
                  scramble(QString(), scramble_key(m_dm.settings(), key)));
    }
    // accept ends exec with Accepted, which run_login reports as true.
    accept();
}

// Each failing step shows a message and stops: an unknown account, an unanswered question or a
// wrong answer. A cancelled new-password dialog returns without any message. Otherwise the message
// returned by reset_password is shown, whatever its outcome.
void TForm10::forgot_password() {
    Sql sql = m_dm.sql();
    const SecurityQuestion q = security_question(sql, m_account->text());
    if (!q.ok) {
        prompt().message(q.message);
        return;
    }
    const std::optional<QString> answer =
        prompt().input(QStringLiteral("请输入密码提示问题答案"), q.question);
    if (!answer) {
        prompt().message(QStringLiteral("密码提示问题没有回答"));
        return;
    }
    if (!check_security_answer(sql, q, *answer)) {
        prompt().message(QStringLiteral("密码提示问题答案回答错误"));
        return;
    }
    const auto passwords = m_ask_new_password();
    if (!passwords)
        return;
    prompt().message(reset_password(sql, q.user_id, passwords->first, passwords->second));
}

// The dialog lives on the stack for one exec. Only a successful login accepts it; Cancel and
// closing the window both reject.
bool run_login(TDM1& dm, QWidget* parent) {
    TForm10 d(dm, parent);
    return d.exec() == QDialog::Accepted;
}

} // namespace yb
