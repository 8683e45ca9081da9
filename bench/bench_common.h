#pragma once
// What every benchmark here needs: its output stream, its one option, a home folder of its own
// with its session, medians, statements that stop the run with the server's message, and the
// server's plan of a statement.

#include "dm.h"
#include "sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace yb::bench {

/// The six meals of a day in their order.
inline const char* const k_meals[] = {"早餐", "早点", "午餐", "午点", "晚餐", "晚点"};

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

/// Opens the session of `dm`; prints `failure`, the message and the database's error when it
/// cannot be opened.
inline bool open_session(TDM1& dm, const char* failure = "session failed: ") {
    QString message;
    if (dm.open_session(&message, {false, false}))
        return true;
    out() << failure << message << " " << dm.last_error << Qt::endl;
    return false;
}

/// Runs `what` and returns its time in milliseconds, the events it posted (painting) included.
template <typename F> double timed(F&& what) {
    QElapsedTimer t;
    t.start();
    what();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

/// Five different numbers below `count` drawn from `rng`: the foods of one dish.
template <typename Count> QSet<int> five_foods(QRandomGenerator& rng, Count count) {
    QSet<int> used;
    while (used.size() < 5)
        used.insert(int(rng.bounded(count)));
    return used;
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

/// Prints the rows of an "explain" query: select type, table, access type, key and rows.
inline void print_plan(QSqlQuery& plan) {
    while (plan.next())
        out() << "  " << plan.value(QStringLiteral("select_type")).toString() << " "
              << plan.value(QStringLiteral("table")).toString()
              << " type=" << plan.value(QStringLiteral("type")).toString()
              << " key=" << plan.value(QStringLiteral("key")).toString()
              << " rows=" << plan.value(QStringLiteral("rows")).toString() << Qt::endl;
}

/// The food numbers of the food table in their order (the first `limit` when above 0).
inline QStringList food_ids(Sql& s, int limit = 0) {
    QStringList foods;
    QSqlQuery q = s.query(QStringLiteral("select FOODID from food_nutr order by FOODID") +
                          (limit > 0 ? QStringLiteral(" limit %1").arg(limit) : QString()));
    while (q.next())
        foods << q.value(0).toString();
    return foods;
}

} // namespace yb::bench
