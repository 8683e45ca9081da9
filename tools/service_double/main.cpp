// The service double for manual runs: serves the program's protocol on 127.0.0.1 and prints
// one line per request until it is interrupted.
#include "service_double.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int port = 0;
    // The double subtracts this offset from every posted token; by default it is the setting's
    // fallback value.
    qint64 offset = yb::ServiceDouble::default_token_offset();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QList<std::pair<QString, QString>> answers; // --tag and --fail, applied in order
    for (qsizetype i = 0; i < args.size(); ++i) {
        // ok first says whether a value follows the option, and a value that does not parse clears
        // it too. A trailing --port and --port abc both end in the usage text.
        bool ok = i + 1 < args.size();
        if (args[i] == QLatin1String("--port") && ok)
            port = args[++i].toInt(&ok);
        else if (args[i] == QLatin1String("--offset") && ok)
            offset = args[++i].toLongLong(&ok);
        else if ((args[i] == QLatin1String("--tag") || args[i] == QLatin1String("--fail")) && ok) {
            // Kept as pairs and applied once the double exists; a later --fail for the same action
            // replaces an earlier one.
            answers.append({args[i], args[i + 1]});
            ++i;
        } else
            ok = false;
        if (!ok) {
            err << "usage: yb_service_double [--port N] [--offset TOKEN_OFFSET] [--tag ACTION:TAG=VALUE]... "
                   "[--fail ACTION:HOW]...\n"
                   "  --tag food_event_report:code=1  answer food_event_report with <code>1</code>\n"
                   "  --fail food_event_report:500    answer it with HTTP 500; HOW may also be 302, hang,\n"
                   "                                  wrong_code, no_closing_tag, not_integer or none;\n"
                   "                                  ACTION may also be a page (gettoken) or *"
                << Qt::endl;
            // Exit code 2 means bad arguments or configuration, 1 means the port could not be
            // bound, and 0 comes after a stop signal.
            return 2;
        }
    }

    // Blocked before the server's threads exist, so that only sigwait sees them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    yb::ServiceDouble service(offset);
    for (const auto& [option, argument] : answers) {
        QString error;
        if (!service.configure(option, argument, &error)) {
            err << error << Qt::endl;
            return 2;
        }
    }
    // The observer runs on a server thread after each request, so these lines are written from
    // there, not from main.
    service.set_observer([](const yb::ServiceDouble::Request& r) {
        QTextStream line(stdout);
        line << r.method << ' ' << r.path;
        if (!r.key.isEmpty())
            line << " [" << r.key << ']';
        if (r.token_valid.has_value())
            line << (*r.token_valid ? " token ok" : " token REFUSED");
        line << Qt::endl;
    });
    QString error;
    if (!service.start(&error, port)) {
        err << error << Qt::endl;
        return 1;
    }
    out << "service double: " << service.base_url() << " (token offset " << offset << ")" << Qt::endl;
    int signal = 0;
    // The main thread blocks here instead of running a Qt event loop; the server works on its own
    // threads until SIGINT or SIGTERM arrives.
    sigwait(&stop_signals, &signal);
    service.stop();
    return 0;
}
