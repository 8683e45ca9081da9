// yumbrelctl: the command-line companion. Plain text to stdout, errors to stderr;
// exit code 0 on success, 1 on failure, 2 on bad usage.
#include "ctl.h"
#include "settings.h"
#include "translations.h"
#include "yb_version.h"

#include <QDir>
#include <QGuiApplication>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QList<yb::CtlCommand>& all_commands() {
    return yb::ctl_commands();
}

// Asked for, the help goes to stdout and succeeds; as the answer to bad usage, to stderr.
int print_help(QTextStream& s, int code) {
    s << yb::ctl_help_text();
    s.flush();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // Reports are drawn with fonts, which needs a GUI application even without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = "/tmp/runtime-" + QByteArray::number(::geteuid());
        ::mkdir(runtime.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("yumbrelctl"));
    yb::use_chinese();
    QStringList args = app.arguments().mid(1);

    QString home;
    if (args.size() >= 2 && args[0] == QLatin1String("--home")) {
        home = QDir(args[1]).absolutePath();
        args = args.mid(2);
    }
    if (home.isEmpty())
        home = yb::home_folder();
    QTextStream err(stderr);
    QTextStream out(stdout);
    if (args.isEmpty())
        return print_help(err, 2);
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("help")))
        return print_help(out, 0);
    if (args.size() == 1 && args[0] == QLatin1String("--version")) {
        out << "yumbrelctl " << YB_VERSION << Qt::endl;
        return 0;
    }
    // The build writes the manual page with this.
    if (args.size() == 1 && args[0] == QLatin1String("--man")) {
        out << yb::ctl_man_page(QStringLiteral(YB_VERSION));
        out.flush();
        return 0;
    }

    // The longest matching command words win ("db start" before "db").
    const auto commands = all_commands();
    const yb::CtlCommand* best = nullptr;
    int best_words = 0;
    for (const auto& c : commands) {
        const QStringList words = c.words.split(QLatin1Char(' '));
        if (words.size() <= args.size() && args.mid(0, words.size()) == words && words.size() > best_words) {
            best = &c;
            best_words = int(words.size());
        }
    }
    if (!best)
        return print_help(err, 2);
    QDir().mkpath(home);
    yb::Ctl ctl(home);
    return best->run(ctl, args.mid(best_words));
}
