#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace yb {

/// At most one program per home folder. The first instance listens on a local socket; a
/// second one asks it to come to the front and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& home, QObject* parent = nullptr);

    /// True when this is the only instance (it now listens); false when another instance
    /// runs (it has been asked to come to the front).
    bool claim();

signals:
    /// Another instance was started and asks this one to show itself.
    void activation_requested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace yb
