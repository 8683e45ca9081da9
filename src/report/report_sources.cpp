#include "report_sources.h"

#include <QMutex>

namespace yb {

namespace {
// Function-local, so that a registration from another file's start-up code finds them made.
QMutex& sources_mutex() {
    static QMutex m;
    return m;
}
QHash<QString, ReportSource>& sources() {
    static QHash<QString, ReportSource> s;
    return s;
}
} // namespace

void register_report_source(const QString& name, ReportSource source) {
    QMutexLocker lock(&sources_mutex());
    sources().insert(name, std::move(source));
}

std::optional<ReportSource> find_report_source(const QString& name) {
    QMutexLocker lock(&sources_mutex());
    const auto it = sources().constFind(name);
    if (it == sources().cend())
        return std::nullopt;
    return it.value();
}

} // namespace yb
