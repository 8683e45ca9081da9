#pragma once

#include <QString>

namespace yb {

class Sql;
class Settings;
class TDM1;

// ---------------------------------------------------------------- the remembered password
/// The key scramble() uses for `key`: `key` itself, or when it is empty the default scramble
/// key of `settings` (the session's home, never another one's).
QString scramble_key(const Settings& settings, const QString& key);

/// Scrambles `text` (as GBK bytes) with `key` (an empty key means the built-in default key):
/// a random seed as two upper-case hex digits, then each byte folded into the running value
/// and written as two hex digits. The same text scrambles differently every time.
QString scramble(const QString& text, const QString& key);
/// The reverse of scramble. Text that is not hex digits, or fewer than four digits, gives "".
QString unscramble(const QString& text, const QString& key);
/// The scrambling itself with a given seed (0..255), for tests and the command line.
QString scramble_with_seed(const QString& text, const QString& key, int seed);

// ---------------------------------------------------------------- password hashes
/// A salted password hash: "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".
QString hash_password(const QString& password, int iterations = 100000);
/// Whether `stored` is a hash of this scheme (else it is a plain text of an earlier release).
bool is_password_hash(const QString& stored);
/// Whether `typed` matches `stored` (a hash, or a plain text compared as it is).
bool password_matches(const QString& typed, const QString& stored);

// ---------------------------------------------------------------- login
struct LoginResult {
    bool ok = false;
    QString message; ///< the text to show when not ok
    int user_id = 0;
    QString user_name;
    QString login_name;
};

/// Checks an account and password against school_user. A plain password of an earlier release
/// that matches is replaced by its hash. Messages: "用户名没有输入", "密码没有输入",
/// "用户名或者密码错误!!!!", or the database error.
LoginResult check_login(Sql& sql, const QString& account, const QString& password);

/// Sets the session values of a successful login.
void apply_login(TDM1& dm, const LoginResult& r, const QString& password);

// ---------------------------------------------------------------- forgotten password
struct SecurityQuestion {
    bool ok = false;
    QString message; ///< "请先输入用户名" or "没有此用户的密保信息!" when not ok
    int user_id = 0;
    QString question;
    QString answer_hash;
};

/// The security question of an account.
SecurityQuestion security_question(Sql& sql, const QString& account);
/// Whether the answer matches (a plain answer of an earlier release is upgraded to a hash).
bool check_security_answer(Sql& sql, const SecurityQuestion& q, const QString& answer);
/// Checks the two new passwords and stores the first as the user's hash. Returns the message to
/// show: "新密码没有输入完整或空白字符!!", "二次密码输入不同!!", the database error, or "更改成功!!!!".
QString reset_password(Sql& sql, int user_id, const QString& first, const QString& second,
                       bool* ok = nullptr);

// ---------------------------------------------------------------- account change
struct AccountChange {
    QString new_user_name;  ///< empty: unchanged
    QString new_login_name; ///< empty: unchanged
    QString old_password;
    QString new_password;
    QString new_password_again;
    QString question;
    QString answer;
};

/// Saves the account change tab. Checks in order and returns the message to show
/// ("旧密码输入错误!!", "新密码没有输入完整或空白字符!!", "二次密码输入不同!!",
/// "密码忘记提示问题没有输入", "密码忘记答案没有输入", "账户已经不存在了!!!!", a database
/// error, or "更改成功!!!!"). The session values stay as they are.
QString change_account(TDM1& dm, const AccountChange& c, bool* ok = nullptr);

/// The security question shown on the account change tab for the logged-in user.
QString current_question(TDM1& dm);

} // namespace yb
