#pragma once

#include <QDialog>

namespace yb {

class TDM1;

/// The about window "关于": the program, its version and the school it serves.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(const TDM1& dm, QWidget* parent = nullptr);
};

} // namespace yb
