/*
 * Implements the session's account routines over school_user. Remembered passwords are scrambled
 * reversibly into hex text over their GBK bytes. Account passwords and security answers are stored
 * as salted PBKDF2-SHA256 hashes; values still kept as plain text are compared as they are and
 * replaced by a hash once they match. The login and reset routines return their outcome as a
 * message, and apply_login copies a successful login into the session object.
 */
#include "users.h"

#include "dm.h"
#include "gbk.h"
#include "settings.h"
#include "sql.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlRecord>

namespace yb {

namespace {

const char* const k_scheme = "pbkdf2-sha256";

// A key that yields no GBK bytes is replaced by the fallback of the default scramble key setting,
// the same way in scramble and unscramble.
QByteArray key_bytes(const QString& key) {
    QByteArray k = to_gbk(key);
    if (k.isEmpty())
        k = QByteArray(setting::default_scramble_key.fallback);
    return k;
}

// Two upper-case hex digits of the low byte of v: 10 gives "0A", 300 gives "2C".
QString hex2(int v) {
    return QStringLiteral("%1").arg(v & 0xff, 2, 16, QLatin1Char('0')).toUpper();
}

// Compares without an early exit, so the time taken does not tell how much matched.
bool same_bytes(const QByteArray& a, const QByteArray& b) {
    // Differing lengths end the comparison at once; only equal lengths take the full loop.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

// An empty key means the default key configured in settings, not the built-in fallback used by
// key_bytes.
QString scramble_key(const Settings& settings, const QString& key) {
    return key.isEmpty() ? settings.value(setting::default_scramble_key) : key;
}

QString scramble_with_seed(const QString& text, const QString& key, int seed) {
    const QByteArray k = key_bytes(key);
    const QByteArray bytes = to_gbk(text);
    // Each output pair is the running value after one byte: with seed 16, a key whose first byte
    // is 5 and the text "A" (65), s becomes ((16+65)%255)^5 = 84, so the result is "1054".
    int s = seed & 0xff;
    QString out = hex2(s);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int b = static_cast<unsigned char>(bytes[i]);
        const int kb = static_cast<unsigned char>(k[i % k.size()]);
        s = ((s + b) % 255) ^ kb;
        out += hex2(s);
    }
    return out;
}

QString scramble(const QString& text, const QString& key) {
    return scramble_with_seed(text, key, int(QRandomGenerator::global()->bounded(256)));
}

QString unscramble(const QString& text, const QString& key) {
    // Fewer than four characters hold at most the seed and no scrambled byte; any character that
    // is not an ASCII hex digit also gives an empty result.
    if (text.size() < 4)
        return {};
    for (QChar c : text)
        if (!isxdigit(c.toLatin1()) || c.unicode() > 0x7f)
            return {};
    const QByteArray k = key_bytes(key);
    int p = text.left(2).toInt(nullptr, 16);
    QByteArray out;
    // Each step undoes one byte: XOR with the same key byte gives back (p + b) % 255, and
    // subtracting the previous pair p, plus 255 unless the result exceeds p, gives b; in the
    // scramble example 84 ^ 5 = 81 and 81 - 16 = 65. A trailing odd digit is ignored.
    for (qsizetype i = 2, n = 0; i + 1 < text.size(); i += 2, ++n) {
        const int v = text.mid(i, 2).toInt(nullptr, 16);
        const int c = v ^ static_cast<unsigned char>(k[n % k.size()]);
        out += char(p < c ? c - p : c - p + 255);
        p = v;
    }
    return from_gbk(out);
}

QString hash_password(const QString& password, int iterations) {
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                               salt, iterations, 32);
    // With the default count this reads "pbkdf2-sha256$100000$", then 24 base64 characters of salt
    // and 44 of hash.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(k_scheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool is_password_hash(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Base64 never contains '$', so a value written by hash_password splits into exactly four
    // parts; anything else, including a zero or non-numeric count, counts as plain text.
    return parts.size() == 4 && parts[0] == QLatin1String(k_scheme) && parts[1].toInt() > 0;
}

bool password_matches(const QString& typed, const QString& stored) {
    // A plain stored value must match the typed text byte for byte, case and spaces included.
    if (!is_password_hash(stored))
        return same_bytes(typed.toUtf8(), stored.toUtf8());
    const QStringList parts = stored.split(QLatin1Char('$'));
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // The iteration count and key length come from the stored value, so hashes made with another
    // count still verify.
    const QByteArray got = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, typed.toUtf8(),
                                                              salt, parts[1].toInt(), expected.size());
    return same_bytes(got, expected);
}

LoginResult check_login(Sql& sql, const QString& account, const QString& password) {
    LoginResult r;
    if (account.isEmpty()) {
        r.message = QStringLiteral("用户名没有输入");
        return r;
    }
    if (password.isEmpty()) {
        r.message = QStringLiteral("密码没有输入");
        return r;
    }
    QSqlQuery q = sql.query(QStringLiteral("select * from school_user where loginname=:A"),
                            {{QStringLiteral("A"), account}});
    if (!sql.ok()) {
        r.message = QStringLiteral("数据库错误，无法登录: ") + sql.error();
        return r;
    }
    const QString wrong = QStringLiteral("用户名或者密码错误!!!!");
    if (!q.next()) {
        r.message = wrong;
        return r;
    }
    const QSqlRecord row = q.record();
    const QString stored = row.value(QStringLiteral("loginpass")).toString();
    const QString user_name = row.value(QStringLiteral("username")).toString();
    // A row without a user name or password is refused like a wrong password, before any hash is
    // computed.
    if (user_name.isEmpty() || stored.isEmpty() || !password_matches(password, stored)) {
        r.message = wrong;
        return r;
    }
    r.user_id = row.value(QStringLiteral("userid")).toInt();
    if (!is_password_hash(stored)) {
        // A password of an earlier release, kept as typed: replace it by its hash now.
        if (!sql.run(QStringLiteral("update school_user set loginpass=:A where userid=:B"),
                     {{QStringLiteral("A"), hash_password(password)}, {QStringLiteral("B"), r.user_id}})) {
            // A failed upgrade fails the whole login even though the password matched; r.ok stays
            // false while user_id is already set.
            r.message = QStringLiteral("数据库错误，无法登录: ") + sql.error();
            return r;
        }
    }
    r.ok = true;
    r.user_name = user_name;
    r.login_name = row.value(QStringLiteral("loginname")).toString();
    return r;
}

void apply_login(TDM1& dm, const LoginResult& r, const QString& password) {
    dm.user_name = r.user_name;
    dm.login_name = r.login_name;
    dm.user_id = r.user_id;
    // The password is kept as typed; change_account checks the old password against it rather than
    // the database.
    dm.login_password = password;
}

SecurityQuestion security_question(Sql& sql, const QString& account) {
    SecurityQuestion s;
    if (account.isEmpty()) {
        s.message = QStringLiteral("请先输入用户名");
        return s;
    }
    QSqlQuery q = sql.query(QStringLiteral("select *  from  school_user where loginname=:a"),
                            {{QStringLiteral("a"), account}});
    // An account without a stored answer has no security question: an empty answer must not
    // open the way to a new password.
    if (!sql.ok() || !q.next() || q.value(QStringLiteral("login_answer")).toString().isEmpty()) {
        s.message = QStringLiteral("没有此用户的密保信息!");
        return s;
    }
    s.ok = true;
    s.user_id = q.value(QStringLiteral("userid")).toInt();
    s.question = q.value(QStringLiteral("login_question")).toString();
    // This may still be a plain answer; check_security_answer handles both forms.
    s.answer_hash = q.value(QStringLiteral("login_answer")).toString();
    return s;
}

bool check_security_answer(Sql& sql, const SecurityQuestion& q, const QString& answer) {
    if (!q.ok || answer.isEmpty() || !password_matches(answer, q.answer_hash))
        return false;
    // An answer of an earlier release is upgraded to a hash; if that fails (logged) the
    // plain value keeps working.
    if (!is_password_hash(q.answer_hash))
        (void)sql.run(QStringLiteral("update school_user set login_answer=:A where userid=:B"),
                {{QStringLiteral("A"), hash_password(answer)}, {QStringLiteral("B"), q.user_id}});
    return true;
}

QString reset_password(Sql& sql, int user_id, const QString& first, const QString& second, bool* ok) {
    if (ok)
        *ok = false;
    // Blank passwords are refused, but the untrimmed first password is hashed, so leading or
    // trailing spaces become part of it.
    if (first.trimmed().isEmpty() || second.trimmed().isEmpty())
        return QStringLiteral("新密码没有输入完整或空白字符!!");
    if (first != second)
        return QStringLiteral("二次密码输入不同!!");
    if (!sql.run(QStringLiteral("update school_user set loginpass=:A where userid=:B"),
                 {{QStringLiteral("A"), hash_password(first)}, {QStringLiteral("B"), user_id}}))
        return sql.error();
    if (ok)
        *ok = true;
    return QStringLiteral("更改成功!!!!");
}

QString change_account(TDM1& dm, const AccountChange& c, bool* ok) {
    if (ok)
        *ok = false;
    // Compared with the password kept in the session at login, without reading the database.
    if (c.old_password != dm.login_password)
        return QStringLiteral("旧密码输入错误!!");
    if (c.new_password.trimmed().isEmpty() || c.new_password_again.trimmed().isEmpty())
        return QStringLiteral("新密码没有输入完整或空白字符!!");
    if (c.new_password != c.new_password_again)
        return QStringLiteral("二次密码输入不同!!");
    if (c.question.isEmpty())
        return QStringLiteral("密码忘记提示问题没有输入");
    if (c.answer.isEmpty())
        return QStringLiteral("密码忘记答案没有输入");
    Sql sql = dm.sql();
    // Checked first so that a deleted account gets its own message instead of an update that
    // touches no rows.
    const QVariant exists = sql.value(QStringLiteral(" select userid from school_user where userid=:a"),
                                      {{QStringLiteral("a"), dm.user_id}});
    if (!sql.ok())
        return sql.error();
    if (exists.isNull())
        return QStringLiteral("账户已经不存在了!!!!");
    QString statement =
        QStringLiteral("update school_user set login_question=:A, login_answer=:B, loginpass=:C");
    // U is bound from the start because the where clause that uses it is appended last; every
    // bound name must appear in the final statement.
    Binds binds{{QStringLiteral("A"), c.question},
                {QStringLiteral("B"), hash_password(c.answer)},
                {QStringLiteral("C"), hash_password(c.new_password)},
                {QStringLiteral("U"), dm.user_id}};
    // Empty names leave those columns out, so only the password and security fields are always
    // rewritten.
    if (!c.new_user_name.isEmpty()) {
        statement += QStringLiteral(", username=:N");
        binds.push_back({QStringLiteral("N"), c.new_user_name});
    }
    if (!c.new_login_name.isEmpty()) {
        statement += QStringLiteral(", loginname=:L");
        binds.push_back({QStringLiteral("L"), c.new_login_name});
    }
    if (!sql.run(statement + QStringLiteral(" where userid=:U"), binds))
        return sql.error();
    if (ok)
        *ok = true;
    return QStringLiteral("更改成功!!!!");
}

QString current_question(TDM1& dm) {
    Sql sql = dm.sql();
    const QVariant q = sql.value(QStringLiteral("select login_question from school_user where userid=:A"),
                                 {{QStringLiteral("A"), dm.user_id}});
    // No row, or a NULL question, gives a built-in default question.
    return q.isNull() ? QStringLiteral("我的手机后四位是") : q.toString();
}

} // namespace yb
