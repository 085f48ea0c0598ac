// The client's command line and the stopping of other copies of the client.
#include "shell/ClientStartup.h"

#include "testkit/Print.h"
#include "testkit/TestFolder.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <unistd.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ClientArgsTestUnit {

namespace {
struct ArgsCase {
    QStringList args;
    bool valid;
    int stops;
    bool stopAfter, noMain, tray, selfTest;
    QStringList login;
};
}

TEST(ClientArgs, SwitchesAreReadByPositionAndLetterCase)
{
    const ArgsCase cases[] = {
        // A single -k stops the others only after the start; with a second argument at once as well.
        {{"-k"}, true, 0, true, false, false, false, {}},
        {{"-k", "-u", "DEMO"}, true, 1, true, false, false, false, {"-u", "DEMO"}},
        // An upper-case K counts at the start (any case) but not after it (exact).
        {{"-K", "-u", "DEMO"}, true, 1, false, false, false, false, {"-u", "DEMO"}},
        {{"-u", "DEMO", "-k", "-K"}, true, 2, false, false, false, false, {"-u", "DEMO"}},
        // The restart after an update: "-k All" and the login file, nothing of the login on the command line.
        {{"-k", "All", "--login-file", "/run/user/1/corvan-login.txt"},
         true,
         1,
         true,
         false,
         false,
         false,
         {"--login-file", "/run/user/1/corvan-login.txt"}},
        {{"-k", "All"}, true, 1, true, false, false, false, {}},
        {{"--login-file"}, false, 0, false, false, false, false, {}},
        // The transfer mode in any letter case never shows the main window.
        {{"-a", "XMLTRANSFER", "-f", "x"}, true, 0, false, true, false, false, {"-a", "XMLTRANSFER", "-f", "x"}},
        {{"-A", "xmlTransfer", "-u", "U"}, true, 0, false, true, false, false, {"-A", "xmlTransfer", "-u", "U"}},
        // The notification area: "m", "M", "-m" first; "-M" is no switch.
        {{"m"}, true, 0, false, false, true, false, {}},
        {{"M", "-u", "X"}, true, 0, false, false, true, false, {"-u", "X"}},
        {{"-m"}, true, 0, false, false, true, false, {}},
        {{"-M"}, false, 0, false, false, false, false, {}},
        {{"-u", "DEMO", "m"}, false, 0, false, false, false, false, {}},
        // The self-test with the automatic login.
        {{"--selftest", "-u", "SYSADMIN", "-p", "admin"},
         true,
         0,
         false,
         false,
         false,
         true,
         {"-u", "SYSADMIN", "-p", "admin"}},
        // Malformed: a switch without its value, an unknown switch, a stray value.
        {{"-u"}, false, 0, false, false, false, false, {}},
        {{"-u", "-p", "x"}, false, 0, false, false, false, false, {}},
        {{"--bogus"}, false, 0, false, false, false, false, {}},
        {{"-u", "DEMO", "extra"}, false, 0, false, false, false, false, {}},
        {{}, true, 0, false, false, false, false, {}},
    };
    for (const ArgsCase &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const TClientArgs a = ParseClientArgs(c.args);
        EXPECT_EQ(a.Valid, c.valid) << a.Error.toStdString();
        if (!c.valid) {
            EXPECT_FALSE(a.Error.isEmpty());
            continue;
        }
        EXPECT_EQ(a.StopCount, c.stops);
        EXPECT_EQ(a.StopAfterStart, c.stopAfter);
        EXPECT_EQ(a.NoMainWindow, c.noMain);
        EXPECT_EQ(a.TrayStart, c.tray);
        EXPECT_EQ(a.SelfTest, c.selfTest);
        EXPECT_EQ(a.LoginArgs, c.login);
    }
}

TEST(ClientArgs, BadArgumentsAreNamedInTheMessage)
{
    EXPECT_TRUE(ParseClientArgs({"--bogus"}).Error.contains("--bogus"));
    EXPECT_TRUE(ParseClientArgs({"-p"}).Error.contains("-p"));
    EXPECT_TRUE(ParseClientArgs({"-u", "A", "stray"}).Error.contains("stray"));
}

// Only processes of the same user running this very executable file are stopped; another program whose name
// contains the client's name is left alone, and so is the calling process.
TEST(StopOtherClients, OnlyCopiesOfTheSameExecutableAreEnded)
{
    auto dir = MakeTestFolder(QStringLiteral("stop"));
    const QString client = dir->path() + QStringLiteral("/CorvanClient");
    const QString namesake = dir->path() + QStringLiteral("/CorvanClientTools");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), client));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), namesake));
    QFile::setPermissions(client, QFile::permissions(client) | QFile::ExeOwner);
    QFile::setPermissions(namesake, QFile::permissions(namesake) | QFile::ExeOwner);
    QProcess copy, other;
    copy.start(client, {"30"});
    other.start(namesake, {"30"});
    ASSERT_TRUE(copy.waitForStarted(5000));
    ASSERT_TRUE(other.waitForStarted(5000));

    const QList<pid_t> found = SameClientProcesses(client);
    EXPECT_EQ(found, QList<pid_t>{pid_t(copy.processId())});
    EXPECT_FALSE(SameClientProcesses(QStringLiteral("/proc/self/exe")).contains(getpid()));

    EXPECT_EQ(StopProcess(client), QList<pid_t>{pid_t(copy.processId())});
    EXPECT_TRUE(copy.waitForFinished(5000));
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished(5000);
}
}
