/*
 * Drives widgets the way a user does in tests. Each helper shows the root's window first, finds
 * its target by object name or tab caption, and sends a real mouse click. When the target cannot
 * be reached, it warns and returns false.
 */
#include "press.h"

#include <QAbstractButton>
#include <QTabBar>
#include <QTest>
#include <QWidget>

namespace yb::test {

bool press(QWidget* root, const QString& name) {
    auto* b = root->findChild<QAbstractButton*>(name);
    if (!b) {
        qWarning("no button named %s", qPrintable(name));
        return false;
    }
    if (!root->window()->isVisible())
        root->window()->show();
    if (!b->isVisible() || !b->isEnabled()) {
        qWarning("button %s cannot be pressed (%s)", qPrintable(name), b->isVisible() ? "disabled" : "hidden");
        return false;
    }
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

bool open_tab(QWidget* root, const QString& caption) {
    if (!root->window()->isVisible())
        root->window()->show();
    for (QTabBar* bar : root->findChildren<QTabBar*>()) {
        for (int i = 0; i < bar->count(); ++i) {
            // Ampersands are stripped before comparing, so tab text "&Files" matches the caption
            // "Files".
            if (QString(bar->tabText(i)).remove(QLatin1Char('&')) != caption)
                continue;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            // Success is judged by the bar's current index after the click, not by the click
            // having been sent.
            return bar->currentIndex() == i;
        }
    }
    qWarning("no tab %s", qPrintable(caption));
    return false;
}

} // namespace yb::test
