/*
 * Checks the helpers that touch the operating system: version blocks in program files, system and
 * user names, paths, file operations, started programs and worker threads. The tests use real
 * files in folders of their own and real programs such as touch and ls, so results are read back
 * from the disk. The os-release path, the opener program and the log hook are settings that
 * outlive a call, and the tests that change them clear them at the end. Where a program or thread
 * is not waited for, the test polls for its effect with a time limit.
 */
#include "base/utils/CommonUtilsSystem.h"

#include "platform/rtl/CodePages.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/StringList.h"
#include "testkit/LogSpy.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"
#include "testkit/UiFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <thread>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SystemHelpersTestUnit {

namespace {

// Makes missing folders first, so a caller can name src/sub/b.txt at once, and empties an existing
// file, so one path can serve case after case. ASSERT_TRUE returns from this function only, which
// must therefore stay void; after a failure the calling test goes on.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is closed when f goes out of scope, so the bytes can be read, or the script run, as
    // soon as this function returns.
    f.write(bytes);
}

// A file that cannot be opened reads as empty, just like an empty one, so callers compare with
// content that is not empty.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes of a program file with a version block somewhere inside other bytes. The head is put together at run
// time so that the test program itself holds no block.
QByteArray WithVersionBlock(const QByteArray &lines)
{
    // The literal is split after \x7f because the E of ELF is a hex digit and would be drawn into
    // the escape. The lengths 7 and 2 are given because a QByteArray made from a bare C string
    // stops at the first zero byte, which would lose the two zeros that end the block.
    return QByteArray("\x7f"
                      "ELF\x02\x01\x01",
                      7) +
        QByteArray(300, '\0') + QByteArray("CORVAN-") + "VERSIONINFO\n" + lines + QByteArray("\0\0", 2) +
        QByteArray(100, 'x');
}

}   // namespace

TEST(Versions, CompareByTheFirstNumbers)
{
    struct Case {
        const char *a, *b;
        int parts;
        int sign;
    } cases[] = {
        {"2.1.5.10", "2.1.6.1", 2, 0}, {"2.1.5.10", "2.1.6.1", 3, -1}, {"3", "2.9.9.9", 4, 1},
        {"1.2.3.4", "1.2.3.4", 4, 0},  {"1.2.3.5", "1.2.3.4", 4, 1},   {"1.x.3", "1.0.3", 4, 0},
        {"", "0.0.0.0", 4, 0},         {"10.0", "9.99", 1, 1},         {"1.2", "1.10", 2, -1},
    };
    for (const auto &c : cases) {
        const int r = CompareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.parts);
        // Reduces the result to -1, 0 or 1, so the test relies on the sign alone and not on the
        // size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b << " parts " << c.parts;
    }
}

TEST(Versions, VersionBlockOfAFile)
{
    auto dir = MakeTestFolder(QStringLiteral("ver"));
    const QString withVersion = dir->filePath(QStringLiteral("Periferon.so"));
    WriteBytes(withVersion,
               WithVersionBlock("FileVersion=3.2.1.40\nInternalName=Periferon\n"
                                "FileDescription=Фискални устройства\n"));
    // Start at -1, a value the file does not hold, so a number that was never written shows up.
    int ma = -1, mi = -1, re = -1, bu = -1;
    EXPECT_EQ(GetFileVersionDetailed(withVersion, ma, mi, re, bu), QStringLiteral("3.2.1.40"));
    EXPECT_EQ(ma, 3);
    EXPECT_EQ(mi, 2);
    EXPECT_EQ(re, 1);
    EXPECT_EQ(bu, 40);
    // Two numbers are packed into 32 bits, the first in the upper half: true gives 3 and 2 as
    // 196610, false gives 1 and 40 as 65576.
    EXPECT_EQ(GetFileVersion(withVersion, true), (3u << 16) | 2u);
    EXPECT_EQ(GetFileVersion(withVersion, false), (1u << 16) | 40u);
    EXPECT_EQ(GetFileInternalName(withVersion, QStringLiteral("InternalName")), QStringLiteral("Periferon"));
    EXPECT_EQ(GetFileInternalName(withVersion, QStringLiteral("FileDescription")),
              QStringLiteral("Фискални устройства"));
    EXPECT_TRUE(GetFileInternalName(withVersion, QStringLiteral("Comments")).isEmpty());

    const QString plain = dir->filePath(QStringLiteral("plain.bin"));
    WriteBytes(plain, QByteArray(1000, 'a'));
    // A file without a block is no error: the version is 0, and a missing file gives the same
    // 0.0.0.0.
    EXPECT_EQ(GetFileVersion(plain, true), 0u);
    EXPECT_EQ(GetFileVersionDetailed(plain, ma, mi, re, bu), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(GetFileVersionDetailed(dir->filePath(QStringLiteral("missing")), ma, mi, re, bu),
              QStringLiteral("0.0.0.0"));

    // A block whose version cannot be read ends the caller silently.
    for (const char *bad : {"FileVersion=3.x.1\n", "InternalName=NoVersion\n", "FileVersion=70000.1.0.0\n"}) {
        const QString broken = dir->filePath(QStringLiteral("broken.so"));
        WriteBytes(broken, WithVersionBlock(bad));
        // Three ways to fail: a part that is no number, a block without FileVersion, and 70000,
        // which is above the 65535 that 16 bits can hold. EAbort is by convention the exception
        // that is not shown to the user.
        EXPECT_THROW(GetFileVersion(broken, true), EAbort) << bad;
    }
}

TEST(Versions, TheRunningProgramHasTheBuildVersion)
{
    // Follows the link in /proc to the real program file, which must carry a version block of its
    // own for this test to pass.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    int ma, mi, re, bu;
    EXPECT_EQ(GetFileVersionDetailed(self, ma, mi, re, bu), ClientBuildVersion());
    // Only a lower bound, so the test holds when the build version goes up.
    EXPECT_EQ(CompareVersions(ClientBuildVersion(), QStringLiteral("1.0.0.0"), 4) >= 0, true);
}

TEST(SystemNames, SystemNameFromTheOsReleaseFile)
{
    auto dir = MakeTestFolder(QStringLiteral("osrel"));
    const QString file = dir->filePath(QStringLiteral("os-release"));
    // PRETTY_NAME is preferred to NAME. Double or single quotes around the value are removed, a
    // value without quotes is taken as it is, and with neither key the name is empty.
    struct Case {
        const char *content, *expect;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME='Alpine Linux'\nID=alpine\n", "Alpine Linux"},
        {"PRETTY_NAME=Plain\n", "Plain"},
        {"ID=none\n", ""},
    };
    for (const auto &c : cases) {
        WriteBytes(file, c.content);
        SetOsReleaseFile(file);
        EXPECT_EQ(GetWindowsVersion(), QString::fromUtf8(c.expect)) << c.content;
    }
    SetOsReleaseFile(dir->filePath(QStringLiteral("missing")));
    EXPECT_TRUE(GetWindowsVersion().isEmpty());
    // The path stays set between calls; left as it is, later callers would look in this test's
    // folder.
    SetOsReleaseFile(QString());
}

TEST(SystemNames, MachineAndUserNames)
{
    // gethostname need not end a name that it cuts short. The zeroed buffer and the size one less
    // keep a zero at the end in that case too.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
    EXPECT_EQ(GetComputerNetName(), QString::fromLocal8Bit(host));
    EXPECT_EQ(IPGetComputerName(), QString::fromLocal8Bit(host));
    // The colon makes the host name ready to stand before a path, the form that
    // RemoveHostNameFromPath takes apart.
    EXPECT_EQ(GetHostName(), QString::fromLocal8Bit(host) + u':');
    passwd *pw = getpwuid(geteuid());
    // Must stop the test here, since pw is read on the next line.
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(GetUserFromWindows(), QString::fromLocal8Bit(pw->pw_name));
    // A rough lower bound of one megabyte, as the real figure changes from run to run.
    EXPECT_GT(GetCurrentProccessMemoryUsage(), 1024 * 1024);
}

TEST(Paths, HostPrefixesSlashesAndFtpAddresses)
{
    EXPECT_EQ(RemoveHostNameFromPath(QStringLiteral("PC1:C:\\Data")), QStringLiteral("C:\\Data"));
    // A single letter before the colon is a drive and not a host, so the path stays whole.
    EXPECT_EQ(RemoveHostNameFromPath(QStringLiteral("C:\\Data")), QStringLiteral("C:\\Data"));
    EXPECT_EQ(RemoveHostNameFromPath(QStringLiteral("/srv/data")), QStringLiteral("/srv/data"));
    EXPECT_EQ(EndWithDirSlash(QStringLiteral("C:\\Temp"), u'\\'), QStringLiteral("C:\\Temp\\"));
    EXPECT_EQ(EndWithDirSlash(QStringLiteral("C:\\Temp\\"), u'\\'), QStringLiteral("C:\\Temp\\"));
    EXPECT_EQ(EndWithDirSlash(QString(), u'/'), QStringLiteral("/"));

    // The directory is all that follows the host, the file name included: host/in/bon.txt gives
    // in/bon.txt. The file name is what follows the last slash, so it is empty after a closing
    // slash and equals the host when the address has no path. A host that merely begins with
    // "ftp." keeps that part.
    struct Case {
        const char *address, *host, *dir, *file;
    } cases[] = {
        {"host/in/bon", "host", "in/bon", "bon"},
        {"ftp://host/in", "host", "in", "in"},
        {"host", "host", "", "host"},
        {"host/in/bon.txt", "host", "in/bon.txt", "bon.txt"},
        {"ftp://host", "host", "", "host"},
        {"ftp.example.com/a/", "ftp.example.com", "a/", ""},
    };
    for (const auto &c : cases) {
        const QString a = QString::fromUtf8(c.address);
        EXPECT_EQ(ExtractIPHostName(a), QString::fromUtf8(c.host)) << c.address;
        EXPECT_EQ(ExtractIPDir(a), QString::fromUtf8(c.dir)) << c.address;
        EXPECT_EQ(ExtractIPFileName(a), QString::fromUtf8(c.file)) << c.address;
    }
}

TEST(Files, DeleteByExtensionAndByMask)
{
    auto dir = MakeTestFolder(QStringLiteral("del"));
    const QString d = dir->path();
    for (const char *n : {"a.tmp", "B.TMP", "c.txt", "bon1.txt", "bon22.txt", "other.txt", ".hidden.tmp"})
        WriteBytes(d + u'/' + QString::fromUtf8(n), "x");
    QDir().mkpath(d + QStringLiteral("/folder.tmp"));
    // The extension matches in either case and hidden files go too, but a folder of that name
    // stays. The result is 0 here and also for a folder that does not exist, as checked further
    // down.
    EXPECT_EQ(DeleteFilesWithExt(d, QStringLiteral("tmp")), 0);
    // Lists hidden entries and folders as well, sorted by name, so the comparison shows exactly
    // what was left.
    QStringList left = QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, QStringList({"bon1.txt", "bon22.txt", "c.txt", "folder.tmp", "other.txt"}));

    DeleteFilesInDirectory(d, QStringLiteral("bon*.txt"));
    left = QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, QStringList({"c.txt", "folder.tmp", "other.txt"}));
    EXPECT_EQ(DeleteFilesWithExt(d + QStringLiteral("/none"), QStringLiteral("txt")), 0);
    // A folder counts as existing too, not only a file.
    EXPECT_TRUE(CheckFileExists(d + QStringLiteral("/folder.tmp")));
    EXPECT_TRUE(CheckFileExists(d + QStringLiteral("/c.txt")));
    EXPECT_FALSE(CheckFileExists(d + QStringLiteral("/a.tmp")));
    EXPECT_FALSE(CheckFileExists(QString()));
}

TEST(Files, ReadingTextFiles)
{
    auto dir = MakeTestFolder(QStringLiteral("txt"));
    // Without a byte order mark the bytes are read as Windows-1251, with one as UTF-8, and the
    // mark is dropped. CR, LF and CR LF each end a line and come out as CR LF, also after the last
    // line: a\rb\n\nc becomes four lines, the third of them empty.
    struct Case {
        const char *name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ansi.txt", StringToWin1251(QStringLiteral("Фактура\nред 2")), QStringLiteral("Фактура\r\nред 2\r\n")},
        {"bom.txt", QByteArray("\xEF\xBB\xBF") + QStringLiteral("Име\r\nЕГН").toUtf8(),
         QStringLiteral("Име\r\nЕГН\r\n")},
        {"plain.txt", QByteArray("a\rb\n\nc"), QStringLiteral("a\r\nb\r\n\r\nc\r\n")},
    };
    for (const auto &c : cases) {
        const QString path = dir->filePath(QString::fromUtf8(c.name));
        WriteBytes(path, c.bytes);
        EXPECT_EQ(GetTextFromFileXE(path), c.text) << c.name;
        // The raw reading decodes nothing: each byte becomes one character, so the size equals the
        // byte count and toLatin1 gives the bytes back, byte order mark and line ends included.
        QString raw;
        EXPECT_TRUE(GetTextFromFile(path, raw));
        EXPECT_EQ(raw.size(), c.bytes.size());
        EXPECT_EQ(raw.toLatin1(), c.bytes);
    }
    QString raw = QStringLiteral("kept");
    EXPECT_TRUE(GetTextFromFileXE(dir->filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_FALSE(GetTextFromFile(dir->filePath(QStringLiteral("missing")), raw));
    // An empty file is reported as false, the same as a missing one.
    WriteBytes(dir->filePath(QStringLiteral("empty")), QByteArray());
    EXPECT_FALSE(GetTextFromFile(dir->filePath(QStringLiteral("empty")), raw));
}

TEST(Files, CopyMoveRenameAndDelete)
{
    auto dir = MakeTestFolder(QStringLiteral("ops"));
    const QString d = dir->path() + u'/';
    WriteBytes(d + QStringLiteral("src/a.txt"), "alpha");
    WriteBytes(d + QStringLiteral("src/sub/b.txt"), "beta");
    QDir().mkpath(d + QStringLiteral("dest"));

    // The target is an existing folder, so the file is put inside it under its own name.
    EXPECT_EQ(ShellFileOperation(d + QStringLiteral("src/a.txt"), d + QStringLiteral("dest"), FO_COPY), 0);
    EXPECT_EQ(ReadBytes(d + QStringLiteral("dest/a.txt")), QByteArray("alpha"));
    // Here the target does not exist, so it becomes the copy of src itself: the file is found at
    // copy/sub/b.txt, not copy/src/sub/b.txt.
    EXPECT_EQ(ShellFileOperation(d + QStringLiteral("src"), d + QStringLiteral("copy"), FO_COPY), 0);
    EXPECT_EQ(ReadBytes(d + QStringLiteral("copy/sub/b.txt")), QByteArray("beta"));
    EXPECT_EQ(ShellFileOperation(d + QStringLiteral("dest/a.txt"), d + QStringLiteral("dest/c.txt"), FO_RENAME), 0);
    EXPECT_EQ(ReadBytes(d + QStringLiteral("dest/c.txt")), QByteArray("alpha"));
    EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("dest/a.txt")));
    // Several sources go in one string, parted by character 0. Both files are moved into the
    // existing folder copy/sub by this one call.
    EXPECT_EQ(ShellFileOperation(d + QStringLiteral("dest/c.txt") + QChar(0) + d + QStringLiteral("src/a.txt"),
                                 d + QStringLiteral("copy/sub"), FO_MOVE),
              0);
    EXPECT_EQ(ReadBytes(d + QStringLiteral("copy/sub/c.txt")), QByteArray("alpha"));
    EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("src/a.txt")));
    // Deleting takes a whole folder tree and needs no target, whereas the copy without a target
    // below is refused.
    EXPECT_EQ(ShellFileOperation(d + QStringLiteral("copy"), QString(), FO_DELETE), 0);
    EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("copy")));

    // Failures come back as numbers, not as exceptions: one for a missing source, another for an
    // unknown operation or an empty target. The last check makes sure that a refused call left the
    // source in place.
    EXPECT_EQ(ShellFileOperation(d + QStringLiteral("nothing"), d + QStringLiteral("dest"), FO_COPY), 2);
    EXPECT_EQ(ShellFileOperation(d + QStringLiteral("src"), d + QStringLiteral("x"), 9), 0x57);
    EXPECT_EQ(ShellFileOperation(d + QStringLiteral("src"), QString(), FO_COPY), 0x57);
    EXPECT_TRUE(QFileInfo::exists(d + QStringLiteral("src/sub/b.txt")));
}

TEST(Processes, CommandLinesSplitWithoutAShell)
{
    // Quotes keep blanks together, a doubled quote inside them is one quote, and an empty pair is
    // still an argument. The characters ; and $ have no special meaning, so $HOME is not replaced.
    EXPECT_EQ(SplitCommandLine(QStringLiteral("touch \"a b.txt\" c;d $HOME \"say \"\"hi\"\"\" \"\"")),
              QStringList({"touch", "a b.txt", "c;d", "$HOME", "say \"hi\"", ""}));
    EXPECT_EQ(SplitCommandLine(QStringLiteral("   ")), QStringList());
}

// The fixture supplies ui, which answers message boxes that a test announces beforehand and
// records those that were shown.
class ProcessTest : public UiTest {};

TEST_F(ProcessTest, StartedProgramsGetTheirArgumentsLiterally)
{
    auto dir = MakeTestFolder(QStringLiteral("proc"));
    // The first word of the command line is the program's own name and not an argument, so no file
    // called touch appears below. The last parameter makes the call wait, which is why the folder
    // can be listed at once.
    ASSERT_TRUE(ExecuteProcess(QStringLiteral("/usr/bin/touch"), QStringLiteral("touch \"a b.txt\" x;y $HOME"),
                               dir->path(), 0, true));
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files, QDir::Name), QStringList({"$HOME", "a b.txt", "x;y"}));
    // With an empty program path the first word of the command line names the program to start.
    ASSERT_TRUE(ExecuteProcess(QString(), QStringLiteral("touch second"), dir->path(), 0, true));
    EXPECT_TRUE(QFileInfo::exists(dir->filePath(QStringLiteral("second"))));

    TLogSpy log;
    // Must come before the call, because the box is shown while ExecuteProcess runs.
    ui.ExpectMessage(mrOk, QStringLiteral("Грешка при създаване на процес"));
    EXPECT_FALSE(ExecuteProcess(dir->filePath(QStringLiteral("no-such-program")), QString(), dir->path(), 0, true));
    EXPECT_EQ(log.lines, QStringList({"Грешка при създаване на процес"}));
    const auto boxes = ui.ShownOf(TShownKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Box.DlgType, mtError);
}

TEST_F(ProcessTest, CommandOutputAndErrorsAreCollectedApart)
{
    auto dir = MakeTestFolder(QStringLiteral("cmd"));
    // The result struct holds only pointers to these lists, so they must live as long as r is
    // used.
    TStringList out, err;
    TCMDCommandResult r;
    r.MessageLines = &out;
    r.ErrorLines = &err;
    // A leftover line: the count of 0 below shows that the call empties the lists before it fills
    // them.
    out.Add(QStringLiteral("old"));

    // True although ls reports an error: the result says that the command was run, and its
    // complaint goes to ErrorLines. A program that cannot be started gives false, as at the end of
    // this test.
    ASSERT_TRUE(ExecuteCMDCommand(QStringLiteral("ls ") + dir->filePath(QStringLiteral("nothing-here")), r, QString()));
    EXPECT_FALSE(r.HasMessages);
    EXPECT_TRUE(r.HasErrors);
    EXPECT_EQ(out.Count(), 0);
    ASSERT_GE(err.Count(), 1);
    EXPECT_TRUE(err[0].contains(QStringLiteral("nothing-here")));

    WriteBytes(dir->filePath(QStringLiteral("one.txt")), "1");
    WriteBytes(dir->filePath(QStringLiteral("two.txt")), "2");
    // The same r is used again, so the flags and error lines of the first command must be gone.
    // The last argument is the folder the command runs in.
    ASSERT_TRUE(ExecuteCMDCommand(QStringLiteral("ls -1"), r, dir->path()));
    EXPECT_TRUE(r.HasMessages);
    EXPECT_FALSE(r.HasErrors);
    EXPECT_EQ(r.CMDCommand, QStringLiteral("ls -1"));
    EXPECT_EQ(out.Text(), QStringLiteral("one.txt\r\ntwo.txt\r\n"));
    EXPECT_EQ(err.Count(), 0);

    TCMDCommandResult none;   // no line lists: only the flags
    EXPECT_FALSE(ExecuteCMDCommand(dir->filePath(QStringLiteral("missing-program")), none, QString()));
    EXPECT_FALSE(none.HasMessages);
}

TEST_F(ProcessTest, OpeningAFileWaitsForTheOpenerAndShowsItsFailure)
{
    auto dir = MakeTestFolder(QStringLiteral("open"));
    const QString opener = dir->filePath(QStringLiteral("opener.sh"));
    // The script writes its marker file only after 0.2 seconds, so finding the marker right after
    // the call proves that the call waited. An argument containing "fail" makes it write to its
    // error output and exit with 4 instead.
    WriteBytes(opener,
               "#!/bin/sh\ncase \"$1\" in *fail*) echo \"no program for $1\" >&2; exit 4;; esac\n"
               "sleep 0.2; echo \"$1\" > \"$1.opened\"\n");
    // Without the execute permission the system would refuse to start the script.
    QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SetShellOpenProgram(opener);
    const QString doc = dir->filePath(QStringLiteral("report.pdf"));
    ShellExecute_AndWait(doc);
    EXPECT_TRUE(QFileInfo::exists(doc + QStringLiteral(".opened")));

    // The expected text is only part of the message: the script's error line goes on with the path
    // of the file.
    ui.ExpectMessage(mrOk, QStringLiteral("no program for"));
    ShellExecute_AndWait(dir->filePath(QStringLiteral("fail.xyz")));
    SetShellOpenProgram(dir->filePath(QStringLiteral("no-opener")));
    ui.ExpectMessage(mrOk, QStringLiteral("не може да бъде отворен"));
    ShellExecute_AndWait(doc);
    // Clears the opener, whose path points into this test's folder.
    SetShellOpenProgram(QString());
}

TEST(Processes, CommandsStartedWithoutWaitingRunWithoutAShell)
{
    auto dir = MakeTestFolder(QStringLiteral("detached"));
    // Looks every 10 ms, at most 500 times, so it returns soon after the file appears and gives up
    // after about 5 seconds.
    auto waitFor = [](const QString &path) {
        for (int i = 0; i < 500 && !QFileInfo::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return QFileInfo::exists(path);
    };
    ExecuteShellCommand(QStringLiteral("touch \"") + dir->filePath(QStringLiteral("a;b")) + u'"', true);
    EXPECT_TRUE(waitFor(dir->filePath(QStringLiteral("a;b"))));
    ASSERT_TRUE(ExecuteProcess(QString(), QStringLiteral("touch later"), dir->path(), 0, false));
    EXPECT_TRUE(waitFor(dir->filePath(QStringLiteral("later"))));

    TLogSpy log;
    ExecuteShellCommand(QStringLiteral("touch ") + dir->filePath(QString(260, u'x')), false);
    ExecuteShellCommand(QStringLiteral("   "), false);
    // Nothing signals that a program was not started, so the test allows time for a stray file to
    // appear before it lists the folder.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(log.lines.size(), 2);
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files, QDir::Name), QStringList({"a;b", "later"}));
}

TEST(Processes, ThreadRunsItsRoutineAndFreesItself)
{
    // Atomic because the worker thread writes them while this thread reads them.
    std::atomic<int> ran{0};
    std::atomic<bool> sawIdle{false};
    TCommonThread *t = TCommonThread::Create([&] {
        int policy = 0;
        sched_param p{};
        pthread_getschedparam(pthread_self(), &policy, &p);
        // Stored before ran, so once ran is seen as 1 this value is final too.
        sawIdle = policy == SCHED_IDLE;
        ran = 1;
    });
    EXPECT_EQ(ran.load(), 0);   // created suspended
    // The test never deletes t and does not use it after this line, since the thread may already
    // have ended and taken the object with it.
    t->Start();
    for (int i = 0; i < 500 && ran.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ran.load(), 1);
    EXPECT_TRUE(sawIdle.load());

    // The log's hook is called on the worker thread.
    QMutex lock;
    // Filled by the worker and read here, so both the hook and count() take the lock.
    QStringList logged;
    SetWriteToLogHook([&](const QString &m) {
        QMutexLocker l(&lock);
        logged << m;
    });
    // The exception must be caught inside the thread and its message logged; one that left the
    // thread's routine uncaught would end the whole program.
    TCommonThread::Create([] { throw Exception(QStringLiteral("worker failed")); })->Start();
    auto count = [&] {
        QMutexLocker l(&lock);
        return logged.size();
    };
    for (int i = 0; i < 500 && count() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Removes the hook before logged is read without the lock, and before the locals that the hook
    // refers to go out of scope.
    SetWriteToLogHook({});
    EXPECT_EQ(logged, QStringList({"worker failed"}));
}
}
