/*
 * Appends one timestamped GBK entry per call, taking the time from the program's clock.
 */
#include "log.h"

#include "clock.h"
#include "gbk.h"

#include <QFile>
#include <QMutex>

namespace yb {

void append_log(const QString& path, const QString& message) {
    static QMutex mutex;
    const QDateTime now = clock().now();
    const QString entry = QStringLiteral("\r\n[") + date_text(now.date()) + QLatin1Char(' ') +
                          time_text(now.time()) + QStringLiteral("] ") + message;
    // The static mutex is shared by every caller in the process. The entry is built before
    // locking, so only the file work is serialised.
    QMutexLocker lock(&mutex);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write(to_gbk(entry));
}

} // namespace yb
