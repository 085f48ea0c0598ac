// Other copies of a program: counted and ended among the processes of the same user running the very same file.
#include "base/utils/ProcessUtils.h"

#include "testkit/TestFolder.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ProcessUtilsTestUnit {

TEST(ProcessUtils, CopiesOfTheExecutableAreCountedAndEndedAndNoOtherProgram)
{
    auto dir = MakeTestFolder(QStringLiteral("processes"));
    const QString client = dir->path() + QStringLiteral("/CorvanClient");
    const QString namesake = dir->path() + QStringLiteral("/CorvanClientTools");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), client));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), namesake));
    EXPECT_EQ(CheckProccesses(client), 0);
    QList<std::shared_ptr<QProcess>> copies;
    for (int i = 0; i < 2; ++i) {
        copies.append(std::make_shared<QProcess>());
        copies.last()->start(client, {"30"});
        ASSERT_TRUE(copies.last()->waitForStarted(5000));
    }
    QProcess other;
    other.start(namesake, {"30"});
    ASSERT_TRUE(other.waitForStarted(5000));

    EXPECT_EQ(CheckProccesses(client), 2);
    EXPECT_EQ(CheckProccesses(namesake), 1);
    // This process is never one of the others.
    EXPECT_FALSE(SameClientProcesses().contains(getpid()));
    const QList<pid_t> stopped = StopProcess(client);
    EXPECT_EQ(stopped.size(), 2);
    for (auto &p : copies) {
        EXPECT_TRUE(stopped.contains(pid_t(p->processId())));
        EXPECT_TRUE(p->waitForFinished(5000));
    }
    EXPECT_EQ(CheckProccesses(client), 0);
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished(5000);
}

}   // namespace ProcessUtilsTestUnit
