#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace yb {

class TDM1;

/// Two masked fields for a new password; nothing when cancelled.
using NewPasswordAsker = std::function<std::optional<std::pair<QString, QString>>()>;
std::optional<std::pair<QString, QString>> ask_new_password(QWidget* parent);

/// The login dialog "系统登录".
class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(TDM1& dm, QWidget* parent = nullptr);

    /// Replaces the new-password dialog of the forgotten-password path (tests).
    void set_new_password_asker(NewPasswordAsker a) { m_ask_new_password = std::move(a); }

    QLineEdit* account_field() const { return m_account; }
    QLineEdit* password_field() const { return m_password; }
    QCheckBox* remember_box() const { return m_remember; }

    void login();
    void forgot_password();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TDM1& m_dm;
    QLineEdit* m_account;
    QLineEdit* m_password;
    QCheckBox* m_remember;
    QToolButton* m_forgot;
    QPushButton* m_login;
    QPushButton* m_cancel;
    NewPasswordAsker m_ask_new_password;
};

/// Shows the login dialog modally; true only after a successful login.
bool run_login(TDM1& dm, QWidget* parent = nullptr);

} // namespace yb
