// Users and login: the scrambled remembered password, password hashes, the login dialog with
// config.ini, the forgotten-password path and the account change.
#include "ctl_run.h"
#include "dm.h"
#include "gbk.h"
#include "ini_file.h"
#include "login_dialog.h"
#include "press.h"
#include "scripted_prompt.h"
#include "test_database.h"
#include "users.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QTest>

using namespace yb;
using yb::test::TestDatabase;

namespace {

// A user with a password and a security answer; the hashes use few iterations to keep tests fast.
bool add_user(Sql& s, int id, const QString& name, const QString& login, const QString& password,
              const QString& answer = QString()) {
    // Every user gets the same fixed question. An empty password binds a null QString and an empty
    // answer binds an empty non-null one; any other value is hashed with 1000 iterations.
    return s.run(
        QStringLiteral("insert into school_user (userid, username, loginname, loginpass, login_question,"
                       " login_answer) values (:A, :B, :C, :D, '我的手机后四位是', :E)"),
        {{QStringLiteral("A"), id},
         {QStringLiteral("B"), name},
         {QStringLiteral("C"), login},
         {QStringLiteral("D"), password.isEmpty() ? QString() : hash_password(password, 1000)},
         {QStringLiteral("E"), answer.isEmpty() ? QStringLiteral("") : hash_password(answer, 1000)}});
}

// Reads one key from the secret section of the home's config.ini, with no default.
QString secret(const QString& home, const char* key) {
    return IniFile(config_path(home)).read(QStringLiteral("secret"), QString::fromLatin1(key));
}

} // namespace

class TstLogin : public QObject {
    Q_OBJECT
private slots:
    void scramble_round_trip_data();
    void scramble_round_trip();
    void scramble_follows_the_formula();
    void unscramble_refuses_bad_text();
    void command_line_scrambles_with_its_homes_key();
    void password_hashes();
    void login_remembers_or_forgets_the_password();
    void login_refusals_data();
    void login_refusals();
    void plain_password_is_upgraded_once();
    void database_error_keeps_the_dialog_open();
    void forgotten_password();
    void account_change_checks_data();
    void account_change_checks();
    void account_change_saves();
};

// The rows cover ASCII, multi-byte GBK text, empty text, an empty key that falls back to a
// default, a key longer than the text, and high GBK bytes.
void TstLogin::scramble_round_trip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("ascii, login key") << "123456"
                                      << "kqzmb";
    QTest::newRow("chinese") << QStringLiteral("保健医生mima") << "kqzmb";
    QTest::newRow("empty text") << ""
                                << "kqzmb";
    QTest::newRow("empty key uses the default") << "secret"
                                                << "";
    QTest::newRow("key longer than text") << "ab"
                                          << "averyveryverylongkey";
    QTest::newRow("high bytes") << QStringLiteral("龥齄") << "x";
}

// Each of the twelve passes scrambles again with a fresh seed. The output is two hex digits for
// the seed plus two per GBK byte, all uppercase; "123456" gives 2 + 2 × 6 = 14 characters.
void TstLogin::scramble_round_trip() {
    QFETCH(QString, text);
    QFETCH(QString, key);
    QSet<QString> seen;
    for (int i = 0; i < 12; ++i) {
        const QString s = scramble(text, key);
        // For mixed text each Chinese character counts as two GBK bytes. Four of them plus "mima"
        // make 12 bytes, so 26 characters.
        QCOMPARE(s.size(), 2 + 2 * to_gbk(text).size());
        QCOMPARE(s, s.toUpper());
        if (!text.isEmpty()) // the empty text gives only the random starting value
            QCOMPARE(unscramble(s, key), text);
        seen.insert(s);
    }
    QVERIFY(seen.size() > 1); // a random seed each time
    // With an empty key, text scrambled at seed 7 decodes with the explicit key passed here, so
    // that key stands in for the empty one.
    if (key.isEmpty())
        QCOMPARE(unscramble(scramble_with_seed(text, QString(), 7), QStringLiteral("qerlix")), text);
}

// The seed's two hex digits come first, then one pair per byte, so seed 0x10 and result 26 print
// as "101A".
void TstLogin::scramble_follows_the_formula() {
    // Seed 0x10, 'a' (0x61) with key 'k' (0x6B): ((16 + 97) mod 255) xor 107 = 26.
    QCOMPARE(scramble_with_seed(QStringLiteral("a"), QStringLiteral("k"), 0x10), QStringLiteral("101A"));
    // The running value wraps at 255: seed 0xF0 and byte 0x20 give (240 + 32) mod 255 = 17, xor 'k' = 122.
    QCOMPARE(scramble_with_seed(QStringLiteral(" "), QStringLiteral("k"), 0xF0), QStringLiteral("F07A"));
    QCOMPARE(unscramble(QStringLiteral("F07A"), QStringLiteral("k")), QStringLiteral(" "));
}

// The home's config.ini sets default_scramble_key to abc. Unscrambling with no key argument must
// use that key, and passing abc explicitly must give the same text.
void TstLogin::command_line_scrambles_with_its_homes_key() {
    // The default key comes from the home the command works on, not from the process's own.
    QTemporaryDir home;
    QVERIFY(IniFile(config_path(home.path()))
                .write(QStringLiteral("settings"), QStringLiteral("default_scramble_key"), QStringLiteral("abc")));
    const QString text = scramble_with_seed(QStringLiteral("hello"), QStringLiteral("abc"), 42);
    const test::CtlRun r = test::run_ctl(home.path(), {QStringLiteral("unscramble"), text});
    QCOMPARE(r.exit_code, 0);
    QCOMPARE(r.out, QStringLiteral("hello\n"));
    QCOMPARE(test::run_ctl(home.path(), {QStringLiteral("unscramble"), text, QStringLiteral("abc")}).out,
             QStringLiteral("hello\n"));
}

// Each case returns empty text: "12" has only a seed and no data, "101" has an odd pair, "10ZZ" is
// not hex, and "x" is one character.
void TstLogin::unscramble_refuses_bad_text() {
    QCOMPARE(unscramble(QStringLiteral("12"), QStringLiteral("k")), QString());
    QCOMPARE(unscramble(QStringLiteral("101"), QStringLiteral("k")), QString());
    QCOMPARE(unscramble(QStringLiteral("10ZZ"), QStringLiteral("k")), QString());
    QCOMPARE(unscramble(QStringLiteral("x"), QStringLiteral("k")), QString());
    // A single digit left over at the end is ignored.
    QCOMPARE(unscramble(QStringLiteral("101A3"), QStringLiteral("k")), QStringLiteral("a"));
}

// The stored form is scheme$iterations$base64 salt$base64 key. Matching is case sensitive, as the
// "Password" check shows.
void TstLogin::password_hashes() {
    // PBKDF2-HMAC-SHA256("password", "salt", 1 iteration, 32 bytes) is a published test vector.
    const QString known =
        QStringLiteral("pbkdf2-sha256$1$") + QString::fromLatin1(QByteArray("salt").toBase64()) +
        QLatin1Char('$') +
        QString::fromLatin1(
            QByteArray::fromHex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b")
                .toBase64());
    QVERIFY(password_matches(QStringLiteral("password"), known));
    QVERIFY(!password_matches(QStringLiteral("Password"), known));
    const QString a = hash_password(QStringLiteral("保健123"), 1000);
    const QString b = hash_password(QStringLiteral("保健123"), 1000);
    QVERIFY(a != b); // a random salt per value
    QVERIFY(is_password_hash(a));
    // The iteration count is written into the hash, so matching needs no separate setting.
    QVERIFY(a.startsWith(QLatin1String("pbkdf2-sha256$1000$")));
    QVERIFY(password_matches(QStringLiteral("保健123"), b));
    QVERIFY(!is_password_hash(QStringLiteral("123456")));
    // A value that is not in hash form is compared as plain text.
    QVERIFY(
        password_matches(QStringLiteral("123456"), QStringLiteral("123456"))); // an earlier release's text
}

// config.ini is removed so the dialog creates it. Logging in with remember checked stores the
// login name, record_pass 1 and the scrambled password, which is 2 + 2 × 8 = 18 characters.
void TstLogin::login_remembers_or_forgets_the_password() {
    TestDatabase t(QStringLiteral("login"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(add_user(s, 7, QStringLiteral("王医生"), QStringLiteral("wang"), QStringLiteral("健康2024")));
    const QString home = t.make_home();
    TDM1 dm(home);
    QString message;
    QVERIFY(dm.open_session(&message, {false, false}));
    QFile::remove(config_path(home)); // as on a first start: the dialog makes the file
    ScriptedPrompt p;
    // p has no expectations here, so its verify at the end also requires that the dialogs showed
    // no message.
    ScopedPrompt guard(&p);

    {
        TForm10 d(dm);
        // The file is made on opening, in its fourteen lines.
        QFile f(config_path(home));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().count('\n'), 14);
        QVERIFY(d.account_field()->text().isEmpty());
        d.show();
        d.account_field()->setText(QStringLiteral("wang"));
        d.password_field()->setText(QStringLiteral("健康2024"));
        d.remember_box()->setChecked(true);
        QVERIFY(test::press(&d, QStringLiteral("login")));
        // An accepted result means a correct login closes the dialog.
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
    QCOMPARE(dm.user_name, QStringLiteral("王医生"));
    QCOMPARE(dm.login_name, QStringLiteral("wang"));
    QCOMPARE(dm.user_id, 7);
    QCOMPARE(dm.login_password, QStringLiteral("健康2024"));
    QCOMPARE(secret(home, "username"), QStringLiteral("wang"));
    QCOMPARE(secret(home, "record_pass"), QStringLiteral("1"));
    QCOMPARE(secret(home, "password").size(), 2 + 2 * 8); // 健康 is four GBK bytes, 2024 four more
    const QString first = secret(home, "password");

    {
        // Pressing login again rescrambles with a new seed, so the text changes but its length
        // does not. After remember is unchecked, record_pass becomes 0 and the stored password
        // shrinks to the scrambled empty text.
        TForm10 d(dm); // the next start prefills both fields
        QCOMPARE(d.account_field()->text(), QStringLiteral("wang"));
        QCOMPARE(d.password_field()->text(), QStringLiteral("健康2024"));
        QVERIFY(d.remember_box()->isChecked());
        d.show();
        QVERIFY(test::press(&d, QStringLiteral("login")));
        QCOMPARE(secret(home, "password").size(), first.size());
        d.remember_box()->setChecked(false);
        QVERIFY(test::press(&d, QStringLiteral("login")));
    }
    QCOMPARE(secret(home, "record_pass"), QStringLiteral("0"));
    // Two characters: the seed alone, which is what an empty text scrambles to.
    QCOMPARE(secret(home, "password").size(), 2);
    {
        TForm10 d(dm);
        // The login name stays prefilled because it is saved whether or not the password is
        // remembered.
        QCOMPARE(d.account_field()->text(), QStringLiteral("wang"));
        QVERIFY(d.password_field()->text().isEmpty());
        QVERIFY(!d.remember_box()->isChecked());
    }
    // A remembered value that is not scrambled text fills nothing.
    IniFile(config_path(home))
        .write(QStringLiteral("secret"), QStringLiteral("record_pass"), QStringLiteral("1"));
    IniFile(config_path(home))
        .write(QStringLiteral("secret"), QStringLiteral("password"), QStringLiteral("not-hex!"));
    {
        // "not-hex!" does not unscramble, so the password field stays empty even though
        // record_pass is 1.
        TForm10 d(dm);
        QVERIFY(d.password_field()->text().isEmpty());
    }
    QVERIFY2(p.verify(), p.report().constData());
}

// Missing fields each get their own message. An unknown account, a wrong password and a user with
// an empty name all get the same refusal, so it never says which part was wrong.
void TstLogin::login_refusals_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty account") << ""
                                   << "x" << QStringLiteral("用户名没有输入");
    QTest::newRow("empty password") << "wang"
                                    << "" << QStringLiteral("密码没有输入");
    QTest::newRow("unknown account") << "li"
                                     << "x" << QStringLiteral("用户名或者密码错误!!!!");
    QTest::newRow("wrong password") << "wang"
                                    << "x" << QStringLiteral("用户名或者密码错误!!!!");
    QTest::newRow("user without a name") << "noname"
                                         << "pw" << QStringLiteral("用户名或者密码错误!!!!");
}

void TstLogin::login_refusals() {
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, message);
    TestDatabase t(QStringLiteral("refuse"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(add_user(s, 1, QStringLiteral("王医生"), QStringLiteral("wang"), QStringLiteral("right")));
    // User 2 has a valid password but an empty username, and the refusal row for it expects the
    // login to fail.
    QVERIFY(add_user(s, 2, QStringLiteral(""), QStringLiteral("noname"), QStringLiteral("pw")));
    TDM1 dm(t.make_home());
    QString m;
    QVERIFY(dm.open_session(&m, {false, false}));
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    p.expect_message(message);
    TForm10 d(dm);
    d.show();
    d.account_field()->setText(account);
    d.password_field()->setText(password);
    QVERIFY(test::press(&d, QStringLiteral("login")));
    // A refusal leaves the dialog rejected and open, and the session gets no user.
    QCOMPARE(d.result(), int(QDialog::Rejected)); // still open
    QVERIFY(dm.user_name.isEmpty());
    QVERIFY2(p.verify(), p.report().constData());
}

// The row stores plain text. The first successful login rewrites loginpass as a hash, and later
// logins match against that hash. The hash itself is refused as a password.
void TstLogin::plain_password_is_upgraded_once() {
    TestDatabase t(QStringLiteral("upgrade"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(s.run(QStringLiteral("insert into school_user (userid, username, loginname, loginpass) values "
                                 "(3, '李', 'li', 'old-plain')")));
    QVERIFY(check_login(s, QStringLiteral("li"), QStringLiteral("old-plain")).ok);
    const QString stored =
        s.value(QStringLiteral("select loginpass from school_user where userid=3")).toString();
    QVERIFY(is_password_hash(stored));
    QVERIFY(!stored.contains(QLatin1String("old-plain")));
    QVERIFY(check_login(s, QStringLiteral("li"), QStringLiteral("old-plain")).ok);
    QVERIFY(!check_login(s, QStringLiteral("li"), stored).ok); // the hash itself is no password
}

void TstLogin::database_error_keeps_the_dialog_open() {
    TestDatabase t(QStringLiteral("dberr"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    TDM1 dm(t.make_home());
    QString m;
    QVERIFY(dm.open_session(&m, {false, false}));
    Sql s = t.sql();
    // Dropping school_user makes the login lookup fail with a database error instead of a refusal.
    QVERIFY(s.run(QStringLiteral("drop table school_user")));
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    p.expect_message(QString()); // the server's own text follows the fixed start
    TForm10 d(dm);
    d.show();
    d.account_field()->setText(QStringLiteral("wang"));
    d.password_field()->setText(QStringLiteral("x"));
    QVERIFY(test::press(&d, QStringLiteral("login")));
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(d.isVisible());
    // Exactly one message is shown, and it begins with the database-error prefix.
    QCOMPARE(p.shown().size(), 1);
    QVERIFY2(p.shown().value(0).startsWith(QStringLiteral("数据库错误，无法登录: ")),
             qPrintable(p.shown().value(0)));
}

// The order of checks is: an account must be given, it must have a stored answer, the answer must
// be entered and must match, and only then are new passwords asked for and checked.
void TstLogin::forgotten_password() {
    TestDatabase t(QStringLiteral("forgot"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(add_user(s, 1, QStringLiteral("王医生"), QStringLiteral("wang"), QStringLiteral("old"),
                     QStringLiteral("6789")));
    QVERIFY(add_user(s, 2, QStringLiteral("李医生"), QStringLiteral("li"),
                     QStringLiteral("old"))); // no answer stored
    TDM1 dm(t.make_home());
    QString m;
    QVERIFY(dm.open_session(&m, {false, false}));
    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    TForm10 d(dm);
    std::optional<std::pair<QString, QString>> passwords =
        std::make_pair(QStringLiteral("Nw9#x"), QStringLiteral("Nw9#x"));
    int asked = 0;
    // The lambda captures by reference. The comma expression counts the call and then returns
    // whatever passwords holds at that moment, so reassigning it between presses changes the next
    // answer.
    d.set_new_password_asker([&] { return ++asked, passwords; });

    p.expect_message(QStringLiteral("请先输入用户名"));
    QVERIFY(test::press(&d, QStringLiteral("forgot")));
    d.account_field()->setText(QStringLiteral("li"));
    p.expect_message(QStringLiteral("没有此用户的密保信息!"));
    QVERIFY(test::press(&d, QStringLiteral("forgot")));
    d.account_field()->setText(QStringLiteral("wang"));
    p.expect_input(QStringLiteral("我的手机后四位是"), std::nullopt)
        .expect_message(QStringLiteral("密码提示问题没有回答"));
    QVERIFY(test::press(&d, QStringLiteral("forgot")));
    p.expect_input(QStringLiteral("我的手机后四位是"), QStringLiteral("0000"))
        .expect_message(QStringLiteral("密码提示问题答案回答错误"));
    QVERIFY(test::press(&d, QStringLiteral("forgot")));
    // The asker has not been called yet, because it is consulted only after the answer is
    // accepted.
    QCOMPARE(asked, 0);

    // Two spaces count as a blank password.
    passwords = std::make_pair(QStringLiteral("  "), QStringLiteral("  "));
    p.expect_input(QStringLiteral("我的手机后四位是"), QStringLiteral("6789"))
        .expect_message(QStringLiteral("新密码没有输入完整或空白字符!!"));
    QVERIFY(test::press(&d, QStringLiteral("forgot")));
    passwords = std::make_pair(QStringLiteral("a1"), QStringLiteral("a2"));
    p.expect_input(QStringLiteral("我的手机后四位是"), QStringLiteral("6789"))
        .expect_message(QStringLiteral("二次密码输入不同!!"));
    QVERIFY(test::press(&d, QStringLiteral("forgot")));
    passwords = std::make_pair(QStringLiteral("Nw9#x"), QStringLiteral("Nw9#x"));
    p.expect_input(QStringLiteral("我的手机后四位是"), QStringLiteral("6789"))
        .expect_message(QStringLiteral("更改成功!!!!"));
    QVERIFY(test::press(&d, QStringLiteral("forgot")));
    QVERIFY2(p.verify(), p.report().constData());
    // None of the shown messages contains the old or the new password.
    for (const QString& shown : p.shown())
        QVERIFY(!shown.contains(QLatin1String("old")) && !shown.contains(QLatin1String("Nw9#x")));
    QVERIFY(check_login(s, QStringLiteral("wang"), QStringLiteral("Nw9#x")).ok);
    QVERIFY(!check_login(s, QStringLiteral("wang"), QStringLiteral("old")).ok);
}

// Each row breaks one rule and keeps the others valid; the old password is compared with
// dm.login_password.
void TstLogin::account_change_checks_data() {
    QTest::addColumn<QString>("old_password");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong old password") << "bad"
                                        << "n"
                                        << "n"
                                        << "q"
                                        << "a" << QStringLiteral("旧密码输入错误!!");
    QTest::newRow("blank new password") << "old"
                                        << " "
                                        << "n"
                                        << "q"
                                        << "a" << QStringLiteral("新密码没有输入完整或空白字符!!");
    QTest::newRow("different new passwords") << "old"
                                             << "n1"
                                             << "n2"
                                             << "q"
                                             << "a" << QStringLiteral("二次密码输入不同!!");
    QTest::newRow("no question") << "old"
                                 << "n"
                                 << "n"
                                 << ""
                                 << "a" << QStringLiteral("密码忘记提示问题没有输入");
    QTest::newRow("no answer") << "old"
                               << "n"
                               << "n"
                               << "q"
                               << "" << QStringLiteral("密码忘记答案没有输入");
}

// No session is opened. Each row is refused using only dm.login_password and the entered fields.
// ok starts true so the check shows change_account set it to false.
void TstLogin::account_change_checks() {
    QFETCH(QString, old_password);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    TDM1 dm(QStringLiteral("/nonexistent"));
    dm.login_password = QStringLiteral("old");
    AccountChange c;
    c.old_password = old_password;
    c.new_password = first;
    c.new_password_again = second;
    c.question = question;
    c.answer = answer;
    bool ok = true;
    QCOMPARE(change_account(dm, c, &ok), message);
    QVERIFY(!ok);
}

// The user row starts with the fixed question from add_user, and current_question reads it back
// for user 5.
void TstLogin::account_change_saves() {
    TestDatabase t(QStringLiteral("account"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(add_user(s, 5, QStringLiteral("王医生"), QStringLiteral("wang"), QStringLiteral("old")));
    TDM1 dm(t.make_home());
    QString m;
    QVERIFY(dm.open_session(&m, {false, false}));
    dm.user_id = 5;
    dm.user_name = QStringLiteral("王医生");
    dm.login_password = QStringLiteral("old");
    QCOMPARE(current_question(dm), QStringLiteral("我的手机后四位是"));
    // The first field is left empty and the second sets the new login name, as the stored row
    // shows. The rest follow the order used by the checks: old password, the new one twice,
    // question, answer.
    AccountChange c{QString(),
                    QStringLiteral("wang2"),
                    QStringLiteral("old"),
                    QStringLiteral("new"),
                    QStringLiteral("new"),
                    QStringLiteral("母亲的名字"),
                    QStringLiteral("李")};
    bool ok = false;
    QCOMPARE(change_account(dm, c, &ok), QStringLiteral("更改成功!!!!"));
    QVERIFY(ok);
    // The username is unchanged, while the login name and the question are replaced.
    QCOMPARE(s.value(QStringLiteral(
                         "select concat(username, '/', loginname, '/', login_question) from school_user"))
                 .toString(),
             QStringLiteral("王医生/wang2/母亲的名字"));
    QVERIFY(check_login(s, QStringLiteral("wang2"), QStringLiteral("new")).ok);
    // The new answer is stored in a form check_security_answer accepts for the question looked up
    // by the new login name.
    QVERIFY(check_security_answer(s, security_question(s, QStringLiteral("wang2")), QStringLiteral("李")));
    QCOMPARE(dm.login_name, QString()); // the session keeps its values
    // No row has user id 99, so the change is reported as an account that no longer exists; this
    // call passes no ok pointer.
    dm.user_id = 99;
    QCOMPARE(change_account(dm, {QString(), QString(), QStringLiteral("old"), QStringLiteral("n"),
                                 QStringLiteral("n"), QStringLiteral("q"), QStringLiteral("a")}),
             QStringLiteral("账户已经不存在了!!!!"));
}

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
