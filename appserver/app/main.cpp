// appserver: the stand-in application server.
//
//   appserver [--db <file>]... [--port <n>] [--host <address>] [--log <file>|-] [--errors-only] [--sql-dir <dir>]
//
// --db names a database file (created from the SQL scripts when missing); repeat it to serve several databases,
// the first being the default (a client selects another by its base name as the catalog of its connection text).
// Defaults: --db corvan-demo.db in the working folder, --port 2030, --host 127.0.0.1, the log on standard error.
// The server runs until it is sent SIGINT or SIGTERM.
#include "server/AppServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalFd[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalFd[1], &c, 1);
}

int usage(const char *error)
{
    if (error)
        std::fprintf(stderr, "appserver: %s\n", error);
    std::fprintf(stderr,
                 "usage: appserver [--db <file>]... [--port <n>] [--host <address>] [--log <file>|-] [--errors-only]"
                 " [--sql-dir <dir>]\n"
                 "  --db        database file, created from the SQL scripts when missing (default corvan-demo.db);\n"
                 "              repeat to serve several databases, the first is the default\n"
                 "  --port      TCP port (default 2030; 0 picks a free port and prints it)\n"
                 "  --host      address to listen on (default 127.0.0.1)\n"
                 "  --log       log file of requests and errors (default: standard error; - for none)\n"
                 "  --errors-only  log errors only\n"
                 "  --sql-dir   folder of schema.sql and demo.sql\n");
    return error ? 2 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TAppServerOptions options;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        auto value = [&](QString &out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return usage(nullptr);
        if (a == QLatin1String("--db")) {
            if (!value(v) || v.isEmpty())
                return usage("--db needs a file name");
            options.Databases.append({QFileInfo(v).completeBaseName(), v});
        } else if (a == QLatin1String("--port")) {
            bool ok = false;
            const uint port = value(v) ? v.toUInt(&ok) : 0;
            if (!ok || port > 65535)
                return usage("--port needs a number from 0 to 65535");
            options.Port = quint16(port);
        } else if (a == QLatin1String("--host")) {
            if (!value(v))
                return usage("--host needs an address");
            options.Host = v;
        } else if (a == QLatin1String("--log")) {
            if (!value(v))
                return usage("--log needs a file name or -");
            options.LogPath = v;
        } else if (a == QLatin1String("--errors-only")) {
            options.LogRequests = false;
        } else if (a == QLatin1String("--sql-dir")) {
            if (!value(v))
                return usage("--sql-dir needs a folder");
            options.SqlDir = v;
        } else {
            return usage(qPrintable(QStringLiteral("unknown option %1").arg(a)));
        }
    }
    if (options.Databases.isEmpty())
        options.Databases.append({QStringLiteral("corvan-demo"), QStringLiteral("corvan-demo.db")});
    for (int i = 0; i < options.Databases.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (options.Databases[i].Name.compare(options.Databases[j].Name, Qt::CaseInsensitive) == 0)
                return usage("two databases have the same base name");

    TAppServer server(options);
    try {
        server.Start();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "appserver: %s\n", e.what());
        return 1;
    }
    std::printf("appserver listening on %s:%u\n", qPrintable(options.Host), unsigned(server.Port()));
    std::fflush(stdout);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFd) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        auto *notifier = new QSocketNotifier(g_signalFd[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&] { app.quit(); });
    }
    std::signal(SIGPIPE, SIG_IGN);
    const int rc = app.exec();
    server.Stop();
    return rc;
}
