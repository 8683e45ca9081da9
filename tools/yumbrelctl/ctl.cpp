/*
 * Implements the Ctl context shared by all subcommands and the command registry. Each commands_
 * file adds its list to one shared list during static initialisation, and the help text and the
 * manual page read that list sorted by words. Ctl opens the session lazily and keeps it after the
 * first success. Its fail and usage helpers print to stderr and return exit codes 1 and 2.
 * take_option pulls a "--name VALUE" pair out of an argument list.
 */
#include "ctl.h"

#include "dm.h"
#include "shipped_files.h"

#include <algorithm>
#include <cstdio>

namespace yb {

Ctl::Ctl(QString home)
    : m_home(std::move(home))
    , m_out(stdout)
    , m_err(stderr) {}

Ctl::~Ctl() = default;

TDM1* Ctl::session() {
    // Only a successful open is kept; after a failure m_dm stays empty, so a later call tries
    // again.
    if (m_dm)
        return m_dm.get();
    // The home gets the report templates as the program gives them, so that a home prepared
    // from the command line prints without the program having run there.
    const QString problem = data_folder_problem();
    // A problem with the data folder stops before any files are installed or a session is created.
    if (!problem.isEmpty()) {
        m_err << problem << Qt::endl;
        return nullptr;
    }
    install_shipped_files(m_home);
    auto dm = std::make_unique<TDM1>(m_home);
    QString message;
    SessionOptions options;
    options.first_run_reset = false;
    options.write_log = false;
    // On failure stderr gets the message followed by ": " and last_error when that is set, all on
    // one line.
    if (!dm->open_session(&message, options)) {
        m_err << message;
        if (!dm->last_error.isEmpty())
            m_err << ": " << dm->last_error;
        m_err << Qt::endl;
        return nullptr;
    }
    dm->refresh_session_settings();
    // The session is stored only after its settings are refreshed, so a returned session always
    // has them.
    m_dm = std::move(dm);
    return m_dm.get();
}

QList<CtlCommand>& ctl_commands() {
    // A function-local static is constructed on first call, so registrations made from other
    // files' static initialisers find it ready whatever order those files initialise in.
    static QList<CtlCommand> commands;
    return commands;
}

QList<CtlCommand> sorted_ctl_commands() {
    QList<CtlCommand> commands = ctl_commands();
    // stable_sort keeps registration order among commands with equal words.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const CtlCommand& a, const CtlCommand& b) { return a.words < b.words; });
    return commands;
}

QString ctl_help_text() {
    QString text =
        QStringLiteral("usage: yumbrelctl [--home DIR] COMMAND [ARGUMENTS ...]\n"
                       "       yumbrelctl --help | --version\n\n"
                       "  --home DIR  程序的主文件夹 (默认为 $YUMBREL_HOME, 否则 ~/.local/share/yumbrel)\n"
                       "  --help      显示本帮助\n"
                       "  --version   显示版本\n\n"
                       "commands:\n");
    for (const CtlCommand& c : sorted_ctl_commands()) {
        text += QStringLiteral("  ") + c.usage + QLatin1Char('\n');
        if (!c.description.isEmpty())
            text += QStringLiteral("      ") + c.description + QLatin1Char('\n');
    }
    return text;
}

namespace {

// Text for a troff line: backslashes escaped, and a line that would start with a control
// character made plain.
QString troff(QString text) {
    // Backslashes are escaped before dashes, so the backslashes added for dashes are not escaped
    // again: "a\b-c" becomes "a\eb\-c".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // A line starting with a dot or an apostrophe would be read by troff as a request; the
    // zero-width "\&" makes it text.
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

} // namespace

QString ctl_man_page(const QString& version) {
    QString m;
    m += QStringLiteral(".TH YUMBRELCTL 1 \"\" \"yumbrelctl ") + version + QStringLiteral("\" \"Yumbrel\"\n");
    m += QStringLiteral(".SH NAME\nyumbrelctl \\- Yumbrel 的命令行工具\n");
    m += QStringLiteral(".SH SYNOPSIS\n.B yumbrelctl\n[\\fB\\-\\-home\\fR \\fIDIR\\fR] \\fICOMMAND\\fR "
                        "[\\fIARGUMENTS\\fR ...]\n.br\n.B yumbrelctl\n\\fB\\-\\-help\\fR | "
                        "\\fB\\-\\-version\\fR\n");
    m += QStringLiteral(".SH DESCRIPTION\n"
                        "yumbrelctl 与 Yumbrel 使用同一个主文件夹和数据库, 供管理员和脚本使用. "
                        "结果输出到标准输出, 错误输出到标准错误.\n");
    m += QStringLiteral(".SH OPTIONS\n"
                        ".TP\n.BI \\-\\-home \" DIR\"\n程序的主文件夹.\n"
                        ".TP\n.B \\-\\-help\n列出所有命令.\n"
                        ".TP\n.B \\-\\-version\n显示版本.\n");
    m += QStringLiteral(".SH COMMANDS\n");
    for (const CtlCommand& c : sorted_ctl_commands()) {
        m += QStringLiteral(".TP\n.B ") + troff(c.usage) + QLatin1Char('\n');
        // An empty description becomes a single space, so every .TP entry still has a body line.
        m += troff(c.description.isEmpty() ? QStringLiteral(" ") : c.description) + QLatin1Char('\n');
    }
    m += QStringLiteral(".SH ENVIRONMENT\n"
                        ".TP\n.B YUMBREL_HOME\n主文件夹, 默认为 \\fI~/.local/share/yumbrel\\fR.\n"
                        ".TP\n.B YUMBREL_DB_SERVER, YUMBREL_DB_PORT, YUMBREL_DB_NAME, YUMBREL_DB_ACCOUNT, "
                        "YUMBREL_DB_PASSWORD, YUMBREL_DB_MANAGED\n"
                        "数据库连接设置, 优先于 config.ini 的 [database] 一节.\n");
    m += QStringLiteral(".SH EXIT STATUS\n0 成功, 1 失败, 2 用法错误.\n");
    return m;
}

int Ctl::fail(const QString& message) {
    m_err << message << Qt::endl;
    return 1;
}

int Ctl::usage(const QString& text) {
    m_err << "usage: yumbrelctl [--home DIR] " << text << Qt::endl;
    return 2;
}

bool take_option(QStringList& args, const QString& name, QString* value, bool* present) {
    // Only the first occurrence is taken; when the option is absent the result is true and value
    // is left unchanged.
    const qsizetype i = args.indexOf(name);
    if (present)
        *present = i >= 0;
    if (i < 0)
        return true;
    // The option as the last argument has no value: false, with args unchanged.
    if (i + 1 >= args.size())
        return false;
    *value = args[i + 1];
    // Removes both the option and its value, so what remains can be read positionally.
    args.remove(i, 2);
    return true;
}

} // namespace yb
