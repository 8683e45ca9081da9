#pragma once

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>

namespace yb {

class TDM1;

/// What every subcommand gets: the home folder, the output streams and, on demand, a session.
class Ctl {
public:
    explicit Ctl(QString home);
    ~Ctl();

    const QString& home() const { return m_home; }
    QTextStream& out() { return m_out; }
    QTextStream& err() { return m_err; }

    /// The session on the home's database, opened on first use (without the first-run reset
    /// and without log lines). Nullptr after printing the reason to stderr.
    TDM1* session();

    /// Prints `message` to stderr and returns the failure exit code 1.
    int fail(const QString& message);
    /// Prints the usage of `command` and returns the bad-usage exit code 2.
    int usage(const QString& text);

private:
    QString m_home;
    QTextStream m_out;
    QTextStream m_err;
    std::unique_ptr<TDM1> m_dm;
};

/// A subcommand: its words ("db start"), a usage line and what it does with the remaining
/// arguments. Returns the exit code.
struct CtlCommand {
    QString words;
    QString usage;
    std::function<int(Ctl&, const QStringList& args)> run;
};

/// Subcommands of each area, registered in main.
QList<CtlCommand> db_commands();
QList<CtlCommand> session_commands();
QList<CtlCommand> report_commands();

} // namespace yb
