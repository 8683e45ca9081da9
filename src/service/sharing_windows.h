#pragma once

#include "busy_cursor.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QWidget;

namespace yb {

class ServiceClient;
class TDM1;

/// What the sharing windows use of the rest of the program.
struct SharingServices {
    std::shared_ptr<ServiceClient> service; ///< the program's one service client (may be unconfigured)
    /// Prints a report template with a parameter string (preview and print).
    std::function<void(const QString& template_file, const QString& params)> print_report;
    /// The dish keyword chooser on a keyword text; nothing when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& text)> choose_keywords;
};

/// The note a sharing window shows at its top when no service is configured; nullptr otherwise.
QLabel* make_standalone_note(const SharingServices& services, QWidget* parent);

/// The three windows, modal.
void open_menu_upload(TDM1& dm, const SharingServices& services, QWidget* parent);
void open_dish_upload(TDM1& dm, const SharingServices& services, QWidget* parent);
void open_recommended_dishes(TDM1& dm, const SharingServices& services, QWidget* parent);

} // namespace yb
