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

/// A subcommand: its words ("db start"), a usage line, what it does with the remaining
/// arguments (returns the exit code) and the one line that --help and the manual page give it.
struct CtlCommand {
    QString words;
    QString usage;
    std::function<int(Ctl&, const QStringList& args)> run;
    QString description = {};
};

/// Takes "--name VALUE" out of `args` into `value` (and notes in `present` whether the option was
/// there); false when the option is there without a value.
bool take_option(QStringList& args, const QString& name, QString* value, bool* present = nullptr);

/// Every registered subcommand.
QList<CtlCommand>& ctl_commands();

/// The registered subcommands sorted by their words.
QList<CtlCommand> sorted_ctl_commands();

/// The text of `yumbrelctl --help`: the general usage, the options and every command with its
/// description.
QString ctl_help_text();

/// The manual page yumbrelctl(1) in troff (man macros), made from the same table.
QString ctl_man_page(const QString& version);

/// Registers the subcommands of one area at start-up.
struct CtlRegistration {
    explicit CtlRegistration(QList<CtlCommand> (*make)()) { ctl_commands() << make(); }
};

} // namespace yb

/// In a commands_<area>.cpp file: YB_CTL_COMMANDS(area_commands) after defining
/// QList<CtlCommand> area_commands().
#define YB_CTL_COMMANDS(make) static const yb::CtlRegistration make##_registration(&make)

namespace yb {} // namespace yb
