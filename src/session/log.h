#pragma once

#include <QString>

namespace yb {

/// Appends one entry to the log file at `path`: CR LF, "[", date, blank, time, "] " and the
/// message, in GBK. Opens, appends and closes the file on every call; safe from any thread.
/// Never reports a failure: an entry that cannot be written is lost.
void append_log(const QString& path, const QString& message);

} // namespace yb
