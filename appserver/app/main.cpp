// appserver: the stand-in application server.
//
//   appserver [--db <file>]... [--port <n>] [--host <address>] [--log <file>|-] [--errors-only] [--sql-dir <dir>]
//             [--packages <dir>[:<dir>]...] [--config <file.ini>] [--<limit> <value>]...
//
// --db names a database file (created from the SQL scripts when missing); repeat it to serve several databases,
// the first being the default (a client selects another by its base name as the catalog of its connection text).
// Defaults: --db corvan-demo.db in the working folder, --port 2030, --host 127.0.0.1, the log on standard error.
// The limits of connections and sessions (time-outs, caps, the slow-down after failed logins) come from the
// [Limits] section of the --config file, under the names of the options without their dashes, and from the
// command line, which wins. The server runs until it is sent SIGINT or SIGTERM.
#include "appserver/server/AppServer.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The two ends of a socket pair that brings a signal into the event loop: onSignal writes to [1],
// main's notifier watches [0]. It is global because a signal handler gets no context of its own.
// Both stay -1 until main makes the pair.
int g_signalFd[2] = {-1, -1};

// Runs in signal context, where Qt calls such as quit() are not allowed. write() is
// async-signal-safe, so the handler only sends one byte and leaves the quitting to the notifier.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalFd[1], &c, 1);
}

// The limits that may be set, with where each goes and its smallest value.
struct TLimit {
    // Without dashes. A key of the ini file matches it regardless of case, a command-line option
    // only exactly, after "--".
    const char *name;
    const char *help;
    // Also used for MiB and factors: it marks a limit that may have a fraction, and for which
    // setLimit accepts 0.
    double TAppServerOptions::*seconds;   // one of the two is set
    int TAppServerOptions::*count;
    // Inclusive. A limit stored through seconds takes 0 as well, even when this is higher:
    // connection-memory (8) accepts 0 and 8 but refuses 5.
    double least;
};
// The one table behind the ini keys, the command-line options and the usage text, so a new row
// serves all three. The defaults in brackets are text only; the values in force without an option
// are those a new TAppServerOptions starts with, and the two must be kept in step.
const TLimit kLimits[] = {
    {"handshake-timeout", "seconds a new connection has to ask for a session id or register a channel (30)",
     &TAppServerOptions::HandshakeTimeout, nullptr, 0},
    {"login-timeout", "seconds a connection that asked for its session id may wait for the login (600)",
     &TAppServerOptions::LoginTimeout, nullptr, 0},
    {"max-prelogin-per-address", "connections without a login per client address (64)", nullptr,
     &TAppServerOptions::MaxPreLoginPerAddress, 1},
    {"max-prelogin", "connections without a login in all, below max-connections (256)", nullptr,
     &TAppServerOptions::MaxPreLogin, 1},
    {"idle-timeout", "seconds a logged-in connection may send nothing, heartbeats included (900)",
     &TAppServerOptions::IdleTimeout, nullptr, 0},
    {"transaction-timeout", "seconds an open transaction may wait for a request before it is rolled back (300)",
     &TAppServerOptions::TransactionIdleTimeout, nullptr, 0},
    {"transaction-max-length", "seconds a transaction may stay open in all before it is rolled back (1800)",
     &TAppServerOptions::TransactionMaxLength, nullptr, 0},
    {"statement-timeout", "seconds one statement may run (30)", &TAppServerOptions::StatementTimeout, nullptr, 0},
    {"max-sql-length", "bytes of one statement's text (16777216)", nullptr, &TAppServerOptions::MaxSqlLength, 1024},
    {"max-value-length", "bytes of one text or blob (33554432)", nullptr, &TAppServerOptions::MaxValueLength, 65536},
    {"connection-memory", "MiB of SQLite's memory per session (64; 0 no limit)",
     &TAppServerOptions::ConnectionMemoryMiB, nullptr, 8},
    {"provider-memory", "MiB of rows a session's open providers may hold when it writes (16; 0 no limit)",
     &TAppServerOptions::ProviderMemoryMiB, nullptr, 1},
    {"max-in-values", "values of one IN list of a filter (10000)", nullptr, &TAppServerOptions::MaxInValues, 1},
    {"answer-memory", "MiB of rows one read may answer at once (48; 0 no limit)", &TAppServerOptions::AnswerMemoryMiB,
     nullptr, 1},
    {"write-lock-hold", "seconds a session may hold the write lock while another waits for it (5; 0 no limit)",
     &TAppServerOptions::WriteLockHold, nullptr, 0},
    {"lock-wait", "seconds a session waits for the write lock (10)", &TAppServerOptions::LockWait, nullptr, 0.1},
    {"write-timeout", "seconds a client may take to read an answer (30)", &TAppServerOptions::WriteTimeout, nullptr,
     0.1},
    {"max-connections", "connections served at once (512)", nullptr, &TAppServerOptions::MaxConnections, 1},
    {"max-providers", "dynamic providers per session (1000)", nullptr, &TAppServerOptions::MaxProvidersPerSession, 1},
    {"request-memory-factor", "times its frame a request may take decoded, beyond 16 MiB (16)",
     &TAppServerOptions::MaxRequestMemoryFactor, nullptr, 1},
    {"login-free-failures", "failed logins of a user or address before attempts are slowed (3)", nullptr,
     &TAppServerOptions::LoginFreeFailures, 0},
    {"login-delay-step", "seconds the first slowed attempt waits, doubled per failure (0.5)",
     &TAppServerOptions::LoginDelayStep, nullptr, 0},
    {"login-delay-max", "seconds a slowed attempt waits at most (4)", &TAppServerOptions::LoginDelayMax, nullptr, 0},
};

// Sets a limit from its text; an empty text when it was taken, else why not. 0 turns a time-out off.
QString setLimit(TAppServerOptions &options, const TLimit &l, const QString &text)
{
    bool ok = false;
    // Reads in the C locale, so the decimal sign is a point whatever the system's language.
    const double v = text.trimmed().toDouble(&ok);
    // The comparison is negated so that "nan", which compares false with everything, is refused.
    // The upper bound refuses "inf" and keeps the conversion to int below in range.
    if (!ok || !(v >= l.least || (l.seconds && v == 0)) || v > 1e9)
        return QStringLiteral("%1 needs a number of at least %2, not \"%3\"")
            .arg(QLatin1String(l.name))
            .arg(l.least)
            .arg(text);
    // A count must survive the trip through int: 2.5 becomes 2, differs and is refused. A refused
    // value leaves the options as they were.
    if (l.seconds)
        options.*l.seconds = v;
    else if (v != double(int(v)))
        return QStringLiteral("%1 needs a whole number, not \"%2\"").arg(QLatin1String(l.name), text);
    else
        options.*l.count = int(v);
    return QString();
}

// Returns the exit code for main to pass on: 2 after an error, 0 for a null error, which is how
// --help asks for the text.
int usage(const char *error)
{
    if (error) std::fprintf(stderr, "appserver: %s\n", error);
    std::fprintf(stderr,
                 "usage: appserver [--db <file>]... [--port <n>] [--host <address>] [--log <file>|-] [--errors-only]"
                 " [--sql-dir <dir>] [--packages <dirs>]\n"
                 "  --db        database file, created from the SQL scripts when missing (default corvan-demo.db);\n"
                 "              repeat to serve several databases, the first is the default\n"
                 "  --port      TCP port (default 2030; 0 picks a free port and prints it)\n"
                 "  --host      address to listen on (default 127.0.0.1)\n"
                 "  --log       log file of requests and errors (default: standard error; - for none)\n"
                 "  --errors-only  log errors only\n"
                 "  --sql-dir   folder of schema.sql and demo.sql\n"
                 "  --packages  the packages' server folders, in package order, separated by ':' (default: those of\n"
                 "              the source tree, else packages/*/server beside the executable)\n"
                 "  --config    ini file whose [Limits] section sets the limits below (the command line wins)\n");
    for (const TLimit &l : kLimits) std::fprintf(stderr, "  --%s  %s\n", l.name, l.help);
    return error ? 2 : 0;
}

}   // namespace

// Exit codes: 2 for bad options, 1 when the server cannot start, else the event loop's result.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TAppServerOptions options;
    const QStringList args = app.arguments();
    // The config file first, so that the command line overrides it.
    for (int i = 1; i + 1 < args.size(); ++i) {
        // Several --config files are read in their order, a later one overriding the limits of an
        // earlier one.
        if (args[i] != QLatin1String("--config")) continue;
        const QString path = args[i + 1];
        // QSettings reports no error for a missing file, only an empty one, so without this check
        // a mistyped path would silently leave the defaults.
        if (!QFileInfo(path).isFile()) return usage(qPrintable(QStringLiteral("--config: no file %1").arg(path)));
        QSettings ini(path, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError)
            return usage(qPrintable(QStringLiteral("--config: %1 is not a readable ini file").arg(path)));
        // Keys outside this section are not looked at; within the group childKeys gives the names
        // without the section's prefix.
        ini.beginGroup(QStringLiteral("Limits"));
        for (const QString &key : ini.childKeys()) {
            const TLimit *found = nullptr;
            for (const TLimit &l : kLimits)
                if (key.compare(QLatin1String(l.name), Qt::CaseInsensitive) == 0) found = &l;
            // An unknown key stops the start, so a misspelt limit cannot go unnoticed.
            if (!found) return usage(qPrintable(QStringLiteral("%1: unknown limit %2").arg(path, key)));
            const QString why = setLimit(options, *found, ini.value(key).toString());
            if (!why.isEmpty()) return usage(qPrintable(QStringLiteral("%1: %2").arg(path, why)));
        }
    }
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // Takes the argument after the option and moves i onto it, so that the loop goes on behind
        // it. At the end of the list it returns false and changes neither i nor out.
        auto value = [&](QString &out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) return usage(nullptr);
        if (a == QLatin1String("--db")) {
            // Database::Open takes an empty path for an in-memory database, so an empty name is
            // refused here.
            if (!value(v) || v.isEmpty()) return usage("--db needs a file name");
            // Only the last suffix is cut off: data/shop.v2.db is served as "shop.v2".
            options.Databases.append({QFileInfo(v).completeBaseName(), v});
        } else if (a == QLatin1String("--port")) {
            bool ok = false;
            // Read as a wide number so that 70000 is refused by the range check instead of
            // wrapping to 4464 in quint16. A missing value leaves ok false and ends in the same
            // message.
            const uint port = value(v) ? v.toUInt(&ok) : 0;
            if (!ok || port > 65535) return usage("--port needs a number from 0 to 65535");
            options.Port = quint16(port);
        } else if (a == QLatin1String("--host")) {
            if (!value(v)) return usage("--host needs an address");
            options.Host = v;
        } else if (a == QLatin1String("--log")) {
            if (!value(v)) return usage("--log needs a file name or -");
            options.LogPath = v;
        } else if (a == QLatin1String("--errors-only")) {
            options.LogRequests = false;
        } else if (a == QLatin1String("--sql-dir")) {
            if (!value(v)) return usage("--sql-dir needs a folder");
            options.SqlDir = v;
        } else if (a == QLatin1String("--packages")) {
            if (!value(v)) return usage("--packages needs folders");
            QStringList dirs = v.split(QLatin1Char(':'), Qt::SkipEmptyParts);
            for (const QString &d : dirs)
                if (!QFileInfo(d).isDir())
                    return usage(qPrintable(QStringLiteral("--packages: %1 is not a folder").arg(d)));
            // Kept outside the options: Database::Open asks PackageServerDirs() when it fills an
            // empty database, so this has to be set before the server starts. A value with no
            // folder in it, such as ":", is passed on as one empty name, not as an empty list.
            SetPackageServerDirs(dirs.isEmpty() ? QStringList{QString()} : dirs);
        } else if (a == QLatin1String("--config")) {
            ++i;   // read above
        } else if (const TLimit *limit = [&]() -> const TLimit * {
                       // Tried once no fixed option matched. The row found stays in scope for the
                       // branch below; null falls through to the unknown option.
                       for (const TLimit &l : kLimits)
                           if (a == QLatin1String("--") + QLatin1String(l.name)) return &l;
                       return nullptr;
                   }()) {
            if (!value(v)) return usage(qPrintable(QStringLiteral("%1 needs a value").arg(a)));
            const QString why = setLimit(options, *limit, v);
            if (!why.isEmpty()) return usage(qPrintable(why));
        } else {
            return usage(qPrintable(QStringLiteral("unknown option %1").arg(a)));
        }
    }
    if (options.Databases.isEmpty())
        options.Databases.append({QStringLiteral("corvan-demo"), QStringLiteral("corvan-demo.db")});
    // Clients select a database by this name, so a/shop.db and b/Shop.db cannot be served
    // together. Each pair is compared once.
    for (int i = 0; i < options.Databases.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (options.Databases[i].Name.compare(options.Databases[j].Name, Qt::CaseInsensitive) == 0)
                return usage("two databases have the same base name");

    TAppServer server(options);
    try {
        // An ESqlError is caught below too, as it derives from std::runtime_error.
        server.Start();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "appserver: %s\n", e.what());
        return 1;
    }
    // The port is asked of the server, since with --port 0 the options do not hold the one picked.
    std::printf("appserver listening on %s:%u\n", qPrintable(options.Host), unsigned(server.Port()));
    // Standard output into a pipe is buffered in blocks; without the flush a program waiting to
    // read the port would not see the line.
    std::fflush(stdout);

    // The pair comes before the handlers, which write to it. If it cannot be made, both signals
    // keep their default action and end the process without Stop().
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFd) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        auto *notifier = new QSocketNotifier(g_signalFd[0], QSocketNotifier::Read, &app);
        // Called from within the event loop, where quit() takes effect. A signal that arrives
        // before exec() is not lost: its byte waits in the socket until the loop starts watching.
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&] { app.quit(); });
    }
    // Writing to a connection the client has closed then fails with EPIPE instead of ending the
    // whole process.
    std::signal(SIGPIPE, SIG_IGN);
    const int rc = app.exec();
    // Reached once quit() has ended the loop, while the application object still exists.
    server.Stop();
    return rc;
}
