/*
 * Starts the built companion tool under the given home directory and returns its exit code and
 * UTF-8 decoded output.
 */
#include "ctl_run.h"

#include <QProcess>

namespace yb::test {

CtlRun run_ctl(const QString& home, const QStringList& args) {
    QProcess p;
    p.start(qEnvironmentVariable("YB_BINARY_DIR") + QStringLiteral("/tools/yumbrelctl/yumbrelctl"),
            QStringList{QStringLiteral("--home"), home} + args);
    CtlRun r;
    // After a minute the process is killed and reaped, and the result keeps exit code -1 and empty
    // output.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exit_code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace yb::test
