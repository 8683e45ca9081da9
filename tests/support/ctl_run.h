#pragma once

#include <QString>
#include <QStringList>

namespace yb::test {

/// What one run of the command-line companion printed and returned.
struct CtlRun {
    int exit_code = -1; ///< -1 when it did not finish within a minute
    QString out;
    QString err;
};

/// Runs the built `yumbrelctl --home HOME ARGS…` and waits for it.
CtlRun run_ctl(const QString& home, const QStringList& args);

} // namespace yb::test
