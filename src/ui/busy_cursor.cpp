/*
 * Shows a wait cursor from construction to destruction; nested instances stack through Qt's
 * override-cursor stack.
 */
#include "busy_cursor.h"

#include <QApplication>

namespace yb {

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace yb
