#include "single_instance.h"

#include "program_instance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace yb {

SingleInstance::SingleInstance(const QString& home, QObject* parent)
    : QObject(parent)
    , m_name(program_instance_name(home)) {}

bool SingleInstance::claim() {
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(500)) {
        probe.write("activate\n");
        probe.waitForBytesWritten(500);
        probe.disconnectFromServer();
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket left by a crashed instance: nobody answered above, so it is stale.
        QLocalServer::removeServer(m_name);
        m_server->listen(m_name);
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            // Only a second start asks to come to the front; yumbrelctl merely asks whether the
            // program runs.
            const auto read = [this, s] {
                while (s->canReadLine())
                    if (s->readLine().trimmed() == "activate")
                        emit activation_requested();
            };
            connect(s, &QLocalSocket::readyRead, this, read);
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            read();
        }
    });
    return true;
}

} // namespace yb
