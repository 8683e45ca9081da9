#pragma once

#include <QObject>

namespace yb {

/// Ends the event loop when the system asks the program to stop (SIGTERM, SIGINT, SIGHUP, as at
/// log-out or shutdown), so that it closes its database session and stops the private server it
/// started instead of dying with it running.
class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
};

} // namespace yb
