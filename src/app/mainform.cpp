#include "mainform.h"

#include "dm.h"

namespace yb {

Tmainform::Tmainform(TDM1& dm, QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm) {
    setWindowTitle(QStringLiteral("Yumbrel[") + m_dm.program_version + QLatin1Char(']'));
}

void Tmainform::bring_to_front() {
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
}

} // namespace yb
