#pragma once

#include <QMainWindow>

namespace yb {

class TDM1;

/// The program's main window.
class Tmainform : public QMainWindow {
    Q_OBJECT
public:
    explicit Tmainform(TDM1& dm, QWidget* parent = nullptr);

    /// Brings the window to the front (a second start of the program asks for this).
    void bring_to_front();

private:
    TDM1& m_dm;
};

} // namespace yb
