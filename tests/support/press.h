#pragma once

#include <QString>

class QWidget;

namespace yb::test {

/// Presses the button (push or tool button) with the object name `name` inside `root` the way a
/// user does: a mouse click on it. The window is shown first when it is not yet (a user only
/// presses what is on screen). False, with a warning naming the button, when there is no such
/// button or it is hidden or disabled — so a test fails where a user could not press it.
bool press(QWidget* root, const QString& name);

/// Clicks the tab captioned `caption` (accelerator marks ignored) on a tab bar inside `root`, as
/// a user opens a page before pressing what is on it. False, with a warning, when there is none.
bool open_tab(QWidget* root, const QString& caption);

} // namespace yb::test
