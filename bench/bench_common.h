#pragma once
// What every benchmark here needs: its output stream, medians, and statements that stop the
// run with the server's message.

#include "sql.h"

#include <QTextStream>

#include <algorithm>
#include <vector>

namespace yb::bench {

inline QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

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
