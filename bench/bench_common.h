#pragma once
// What every benchmark here needs: its output stream, its one option, a home folder of its own,
// medians, and statements that stop the run with the server's message.

#include "sql.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace yb::bench {

inline QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

/// The number after `name` when the arguments are exactly "program name N", else `fallback`.
inline int int_option(const QStringList& args, QLatin1String name, int fallback) {
    return args.size() == 3 && args[1] == name ? args[2].toInt() : fallback;
}

/// A fresh home folder for the run, removed at its end. Its private server listens on the socket
/// only, so a benchmark never competes with a running program for the port.
class BenchHome {
public:
    BenchHome()
        : m_dir(QStringLiteral("/tmp/yb-bench-XXXXXX")) {
        qputenv("YUMBREL_DB_MANAGED_PORT", "0");
        qputenv("YUMBREL_HOME", m_dir.path().toUtf8());
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

/// Runs a statement; prints the server's message and the statement's start when it fails.
inline bool run(Sql& s, const QString& statement) {
    if (!s.run(statement)) {
        out() << "FAILED: " << s.error() << "\n" << statement.left(300) << Qt::endl;
        return false;
    }
    return true;
}

} // namespace yb::bench
