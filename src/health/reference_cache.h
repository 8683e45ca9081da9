#pragma once

#include "sql.h"

#include <QElapsedTimer>

#include <memory>
#include <mutex>

namespace yb {

/// The process's copy of a growth reference `T` (a class with `bool load(Sql&, QString*)` and
/// `bool empty() const`), read through `sql` on first use and kept. While it could not be read or
/// was empty it is looked for again, but at most every 10 seconds, not for every child of a long
/// list. Thread-safe.
template <class T> std::shared_ptr<const T> process_reference(Sql& sql) {
    static std::mutex mutex;
    static std::shared_ptr<const T> cached;
    static QElapsedTimer since_attempt;
    const std::lock_guard<std::mutex> lock(mutex);
    if (cached && (!cached->empty() || since_attempt.elapsed() < 10000))
        return cached;
    since_attempt.start();
    auto reference = std::make_shared<T>();
    // A failure leaves it empty (the statement's error is in the log): the scores then say that
    // the reference data is missing.
    (void)reference->load(sql, nullptr);
    cached = reference;
    return cached;
}

} // namespace yb
