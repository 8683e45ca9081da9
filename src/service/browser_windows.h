#pragma once

#include <functional>

class QString;
class QWidget;

namespace yb {

struct DoctorRow;

/// The windows that show the service's pages in an embedded browser. They live in a library of
/// their own (the browser engine is large), and the windows that open them get them as hooks.
struct BrowserWindows {
    /// The help page viewer for category "help" or "notice" and an id, modal.
    std::function<void(QWidget* parent, const QString& category, const QString& id)> show_help_page;
    /// The doctor application window, modal: apply mode without a row, view mode for `row`.
    /// True when an application was made.
    std::function<bool(QWidget* parent, const DoctorRow* row)> open_application;
};

} // namespace yb
