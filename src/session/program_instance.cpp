/*
 * Derives a local socket name per user and home folder and tests whether a running program listens
 * on it. Hashing the cleaned path maps different spellings of one home to one name.
 */
#include "program_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

#include <unistd.h>

namespace yb {

QString program_instance_name(const QString& home) {
    const QByteArray h =
        QCryptographicHash::hash(QDir::cleanPath(home).toUtf8(), QCryptographicHash::Sha1).toHex();
    // Only the first 16 hex digits of the SHA-1 are kept; the effective user id keeps users
    // sharing a home apart.
    return QStringLiteral("yumbrel-%1-%2").arg(::geteuid()).arg(QString::fromLatin1(h.left(16)));
}

bool program_running(const QString& home) {
    QLocalSocket probe;
    probe.connectToServer(program_instance_name(home));
    if (!probe.waitForConnected(500))
        return false;
    probe.disconnectFromServer();
    return true;
}

} // namespace yb
