#include "ctl.h"

#include "dm.h"
#include "shipped_files.h"

#include <cstdio>

namespace yb {

Ctl::Ctl(QString home)
    : m_home(std::move(home))
    , m_out(stdout)
    , m_err(stderr) {}

Ctl::~Ctl() = default;

TDM1* Ctl::session() {
    if (m_dm)
        return m_dm.get();
    // The home gets the report templates as the program gives them, so that a home prepared
    // from the command line prints without the program having run there.
    install_shipped_files(m_home);
    auto dm = std::make_unique<TDM1>(m_home);
    QString message;
    SessionOptions options;
    options.first_run_reset = false;
    options.write_log = false;
    if (!dm->open_session(&message, options)) {
        m_err << message;
        if (!dm->last_error.isEmpty())
            m_err << ": " << dm->last_error;
        m_err << Qt::endl;
        return nullptr;
    }
    dm->refresh_session_settings();
    m_dm = std::move(dm);
    return m_dm.get();
}

QList<CtlCommand>& ctl_commands() {
    static QList<CtlCommand> commands;
    return commands;
}

int Ctl::fail(const QString& message) {
    m_err << message << Qt::endl;
    return 1;
}

int Ctl::usage(const QString& text) {
    m_err << "usage: yumbrelctl [--home DIR] " << text << Qt::endl;
    return 2;
}

} // namespace yb
