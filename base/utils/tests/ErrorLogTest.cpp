// The daily error log, TELException and the import logs.
#include "base/utils/ErrLogUtils.h"

#include "platform/rtl/CodePages.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "UtilsTestFolder.h"

#include <QtCore/QDateTime>
#include <QtCore/QThread>

#include <unistd.h>

#include <memory>
#include <vector>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ErrorLogTestUnit {

namespace {

// Takes seconds too, unlike a date cut to the minute, because the stamps in the log show them.
TDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTimeToDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

// Gives each test closed logs and a fixed time. The logs, the hook and the clock are state of the
// whole program, so whatever a test opens or sets must be undone before the next one runs.
class ErrorLogTest : public UtilsFolderTest {
protected:
    void SetUp() override
    {
        UtilsFolderTest::SetUp();
        CloseLog();   // the base package opened its log when the test program loaded it
        // This moment decides both the file name, 20261213.LOG, and the stamp [13.12.2026
        // 09:05:07] that the expected texts spell out. A test that needs another time sets it
        // again itself.
        SetFixedNow(at(2026, 12, 13, 9, 5, 7));
    }
    void TearDown() override
    {
        // A hook may hold references to locals of the finished test, so it is removed before
        // anything else here can report an error.
        SetWriteToLogHook(nullptr);
        CloseLog();
        ImportCloseLog();
        ClearFixedNow();
        UtilsFolderTest::TearDown();
    }
    // Built by hand rather than taken from LogFileName(), so that the tests can check that
    // function against it. It holds only for the day fixed in SetUp.
    QString logPath() const { return settingsDir() + QStringLiteral("CorvanClientLog/20261213.LOG"); }
    static QString readAnsi(const QString &path) { return Win1251ToString(readBytes(path)); }
};

TEST_F(ErrorLogTest, EntryLayoutFileNameAndCodePage)
{
    InitLog();
    EXPECT_EQ(LogFileName(), logPath());
    EXPECT_TRUE(IsLogOpened());
    // Constructing the object is what writes the entry; nothing is thrown here.
    TELException(QStringLiteral("Няма връзка"), QStringLiteral("TfBase.CreateDOSFile"));

    const QByteArray bytes = readBytes(logPath());
    // An entry is a header, five labelled lines and an empty line. Labels without a value stay,
    // with the blank after the colon, so the number of lines does not depend on which data was
    // given.
    const QString expected = QStringLiteral("[13.12.2026 09:05:07] [Error] \r\n"
                                            "[Грешка]: Няма връзка\r\n"
                                            "[Процедура]: TfBase.CreateDOSFile\r\n"
                                            "[Код на грешка]: 0\r\n"
                                            "[Операция]: \r\n"
                                            "[Описание]: \r\n"
                                            "\r\n");
    EXPECT_EQ(Win1251ToString(bytes), expected);
    // Windows-1251 on disk: one byte per Cyrillic letter ("Г" is 0xC3).
    EXPECT_EQ(bytes.size(), expected.size());
    // Looks at the raw bytes, since a mistake made alike in writing and in Win1251ToString would
    // cancel out in the comparison of texts above.
    EXPECT_TRUE(bytes.contains("[\xC3\xF0\xE5\xF8\xEA\xE0]: "));
}

struct EntryCase {
    const char *what;
    std::function<void()> write;
    const char16_t *lines;   // the five labelled lines
};

TEST_F(ErrorLogTest, EntriesOfEveryWriter)
{
    // The constructor taking a code leaves the message empty, and the one taking a message leaves
    // the code 0. CreateException only writes: were it to throw, the exception would leave the
    // test body. A line break inside a message goes to the file as it is, so such an entry has
    // more than five lines after its header.
    const EntryCase cases[] = {
        {"code constructor", [] { TELException(-7, QStringLiteral("uCorvanUtils.RegisterFormClass")); },
         u"[Грешка]: \r\n[Процедура]: uCorvanUtils.RegisterFormClass\r\n[Код на грешка]: -7\r\n[Операция]: "
         u"\r\n[Описание]: \r\n"},
        {"CreateException(Msg)", [] { CreateException(QStringLiteral("m"), QStringLiteral("TfMain.Filter")); },
         u"[Грешка]: m\r\n[Процедура]: TfMain.Filter\r\n[Код на грешка]: 0\r\n[Операция]: \r\n[Описание]: \r\n"},
        {"CreateException(code)", [] { CreateException(42, QStringLiteral("P")); },
         u"[Грешка]: \r\n[Процедура]: P\r\n[Код на грешка]: 42\r\n[Операция]: \r\n[Описание]: \r\n"},
        {"LogError",
         [] {
             EXPECT_EQ(LogError(QStringLiteral("x"), QStringLiteral("SaveGridViewEx"), 0, QString(),
                                QStringLiteral("Update file: a.ini")),
                       0);
         },
         u"[Грешка]: x\r\n[Процедура]: SaveGridViewEx\r\n[Код на грешка]: 0\r\n[Операция]: \r\n[Описание]: Update "
         u"file: a.ini\r\n"},
        {"multi-line message", [] { TELException(QStringLiteral("a\r\nb"), QStringLiteral("P")); },
         u"[Грешка]: a\r\nb\r\n[Процедура]: P\r\n[Код на грешка]: 0\r\n[Операция]: \r\n[Описание]: \r\n"},
    };
    InitLog();
    QString expected;
    for (const EntryCase &c : cases) {
        c.write();
        // The expected text grows with each case and is compared with the whole file, so an entry
        // written twice, or one that damages those before it, is reported under the case that
        // caused it.
        expected +=
            QStringLiteral("[13.12.2026 09:05:07] [Error] \r\n") + QString::fromUtf16(c.lines) + QStringLiteral("\r\n");
        EXPECT_EQ(readAnsi(logPath()), expected) << c.what;
    }
}

TEST_F(ErrorLogTest, NoEntryIsLostToABadCharacter)
{
    InitLog();
    // Characters Windows-1251 does not have, followed by half of a surrogate pair and a zero
    // character. The text after them is there to show whether the message was cut short at one of
    // them.
    QString bad = QStringLiteral("日本 😀 x");
    bad += QChar(0xD800);   // a lone surrogate
    bad += QChar(0);
    bad += QStringLiteral("€ end");
    TELException(bad, QStringLiteral("P1"));
    TELException(QStringLiteral("second"), QStringLiteral("P2"));
    const QString text = readAnsi(logPath());
    // Two headers mean that neither the bad entry nor the one after it was lost.
    EXPECT_EQ(text.count(QStringLiteral("] [Error] \r\n")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("[Процедура]: P1\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("€ end\r\n")));   // "€" exists in Windows-1251
    EXPECT_TRUE(text.contains(QStringLiteral("[Грешка]: second\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("日")));
}

TEST_F(ErrorLogTest, NothingIsWrittenBeforeInitOrAfterClose)
{
    // -1 means that the log is not initialised. An initialised log whose file could not be opened
    // answers 0 instead, as LogThatCannotBeOpenedDropsEntriesSilently shows.
    EXPECT_EQ(LogError(QStringLiteral("m"), QStringLiteral("P"), 0, QString(), QString()), -1);
    TELException(QStringLiteral("early"), QStringLiteral("P"));
    InitLog();
    TELException(QStringLiteral("kept"), QStringLiteral("P"));
    CloseLog();
    EXPECT_FALSE(IsLogOpened());
    EXPECT_EQ(LogError(QStringLiteral("late"), QStringLiteral("P"), 0, QString(), QString()), -1);
    const QString text = readAnsi(logPath());
    EXPECT_EQ(text.count(QStringLiteral("[Error]")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("kept")));
}

TEST_F(ErrorLogTest, RunWithoutErrorsLeavesNoFile)
{
    InitLog();
    // The file is made by InitLog, before any entry, and CloseLog removes it again if it is still
    // empty.
    EXPECT_TRUE(QFileInfo::exists(logPath()));
    CloseLog();
    EXPECT_FALSE(QFileInfo::exists(logPath()));
}

TEST_F(ErrorLogTest, ExistingLogOfTheDayIsAppendedTo)
{
    writeBytes(logPath(), "earlier\r\n");
    InitLog();
    CreateException(QStringLiteral("m"), QStringLiteral("P"));
    CloseLog();
    EXPECT_TRUE(readAnsi(logPath()).startsWith(QStringLiteral("earlier\r\n[13.12.2026 09:05:07] [Error] \r\n")));
}

TEST_F(ErrorLogTest, UnappendableLogIsRecreated)
{
    // Root may append to a read-only file, so the failure this test relies on would not occur.
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    writeBytes(logPath(), "old\r\n");
    // Appending now fails, but on Unix deleting a file depends on the rights of its folder, so the
    // log can still be replaced. The text "old" goes with it, which is why the new file must begin
    // with a stamp.
    QFile::setPermissions(logPath(), QFileDevice::ReadOwner);
    InitLog();
    EXPECT_TRUE(IsLogOpened());
    CreateException(QStringLiteral("m"), QStringLiteral("P"));
    EXPECT_TRUE(readAnsi(logPath()).startsWith(QStringLiteral("[13.12.2026")));
}

// The same for any user, root included: the day's "file" is a link to a folder, which cannot be opened for
// appending; the link is deleted and a plain log file created in its place, the folder untouched.
TEST_F(ErrorLogTest, UnappendableLogIsRecreatedForEveryUser)
{
    const QString elsewhere = root + QStringLiteral("elsewhere");
    QDir().mkpath(elsewhere);
    QDir().mkpath(QFileInfo(logPath()).absolutePath());
    ASSERT_TRUE(QFile::link(elsewhere, logPath()));
    InitLog();
    EXPECT_TRUE(IsLogOpened());
    CreateException(QStringLiteral("m"), QStringLiteral("P"));
    const QFileInfo log(logPath());
    // isFile() follows links, so isSymLink() is needed too, to tell a new plain file from a link
    // left in place.
    EXPECT_TRUE(log.isFile() && !log.isSymLink());
    EXPECT_TRUE(readAnsi(logPath()).startsWith(QStringLiteral("[13.12.2026 09:05:07] [Error] \r\n[Грешка]: m\r\n")));
    EXPECT_TRUE(QFileInfo(elsewhere).isDir());
}

// A log file that can be neither appended to nor recreated (a folder stands in its place, for any user): the log
// stays closed, entries are dropped without a failure, and closing removes nothing.
TEST_F(ErrorLogTest, LogThatCannotBeOpenedDropsEntriesSilently)
{
    QDir().mkpath(logPath());
    InitLog();
    EXPECT_FALSE(IsLogOpened());
    // 0 although nothing was written: InitLog has run, so the entry counts as dropped, not
    // refused. After CloseLog the same call gives -1 again, as the last line checks.
    EXPECT_EQ(LogError(QStringLiteral("m"), QStringLiteral("P"), 0, QString(), QString()), 0);
    EXPECT_NO_THROW(TELException(QStringLiteral("dropped"), QStringLiteral("P")));
    TStringList lines;
    LoadErrorLog(lines);
    EXPECT_EQ(lines.Count(), 0);
    CloseLog();
    EXPECT_TRUE(QFileInfo(logPath()).isDir());
    EXPECT_EQ(LogError(QStringLiteral("m"), QStringLiteral("P"), 0, QString(), QString()), -1);
}

TEST_F(ErrorLogTest, ClientRunningPastMidnightKeepsTheFileOfItsStart)
{
    InitLog();
    // The file name is settled once, in InitLog, while each stamp takes the time of its own entry.
    // Hence a stamp of 14 December in the file of the 13th, and no second file.
    SetFixedNow(at(2026, 12, 14, 0, 0, 3));
    CreateException(QStringLiteral("after midnight"), QStringLiteral("P"));
    EXPECT_EQ(LogFileName(), logPath());
    EXPECT_TRUE(readAnsi(logPath()).startsWith(QStringLiteral("[14.12.2026 00:00:03] [Error] \r\n")));
    EXPECT_FALSE(QFileInfo::exists(settingsDir() + QStringLiteral("CorvanClientLog/20261214.LOG")));
}

TEST_F(ErrorLogTest, FolderFromSettingsIniAndRenamedProgram)
{
    // Both inputs must be in place before InitLog, which settles the path. iniFolderName names the
    // folder under the documents, and the program's file name plus "Log" names the one below it:
    // docs/Branch2/CorvanClient2Log.
    writeBytes(root + QStringLiteral("bin/Settings.ini"), "x=1\r\niniFolderName=Branch2\r\n");
    SetExecutablePath(root + QStringLiteral("bin/CorvanClient2"));
    InitLog();
    EXPECT_EQ(LogFileName(), root + QStringLiteral("docs/Branch2/CorvanClient2Log/20261213.LOG"));
    EXPECT_EQ(CorvanClientINIFileName, QStringLiteral("CorvanClient2.ini"));
}

TEST_F(ErrorLogTest, TemporaryFolderWhenTheLogFolderCannotBeMade)
{
    // The documents "folder" is a file: nothing can be created under it.
    writeBytes(root + QStringLiteral("docs-file"), "x");
    SetMyDocumentsDirOverride(root + QStringLiteral("docs-file"));
    QDir().mkpath(root + QStringLiteral("tmp"));
    // The environment belongs to the whole process, so the old value is kept and put back. That
    // can happen right after InitLog, because the log's path no longer changes then.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", (root + QStringLiteral("tmp")).toLocal8Bit());
    InitLog();
    if (oldTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
    // In the temporary folder the file lies directly, without a subfolder named after the program.
    EXPECT_EQ(LogFileName(), root + QStringLiteral("tmp/20261213.LOG"));
    CreateException(QStringLiteral("m"), QStringLiteral("P"));
    EXPECT_TRUE(readAnsi(LogFileName()).contains(QStringLiteral("[Грешка]: m")));
}

TEST_F(ErrorLogTest, HookReceivesMessagesOfTheMessageConstructorOnly)
{
    QStringList seen;
    SetWriteToLogHook([&seen](const QString &s) { seen << s; });
    InitLog();
    TELException(QStringLiteral("shown"), QStringLiteral("P"));
    // Has a code but no message, so the hook is not called and "seen" keeps its single line.
    TELException(5, QStringLiteral("P"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("shown")});
    // A failing hook does not turn the report into a crash, and the entry is already written.
    SetWriteToLogHook([](const QString &) { throw std::runtime_error("main window gone"); });
    EXPECT_NO_THROW(TELException(QStringLiteral("again"), QStringLiteral("P")));
    EXPECT_TRUE(readAnsi(logPath()).contains(QStringLiteral("[Грешка]: again")));
}

TEST_F(ErrorLogTest, ExceptionCarriesItsData)
{
    InitLog();
    TELException e(QStringLiteral("msg"), QStringLiteral("TfBase.X"));
    EXPECT_EQ(e.Message(), QStringLiteral("msg"));
    EXPECT_EQ(e.ProcName, QStringLiteral("TfBase.X"));
    EXPECT_EQ(e.ErrorCode(), 0);
    TELException c(-3, QStringLiteral("Y"));
    EXPECT_EQ(c.ErrorCode(), -3);
    EXPECT_TRUE(c.Message().isEmpty());
    c.SetErrorCode(9);
    EXPECT_EQ(c.ErrorCode(), 9);
    // Thrown as TELException and caught by reference to the base: the message and the class name
    // must still be those of the derived object, which a copy into the base type would lose.
    try {
        throw TELException(QStringLiteral("raised"), QStringLiteral("GetSelector"));
    } catch (const Exception &ex) {
        EXPECT_EQ(ex.Message(), QStringLiteral("raised"));
        EXPECT_EQ(ex.ClassName(), QStringLiteral("TELException"));
    }
}

TEST_F(ErrorLogTest, EntriesFromManyThreadsStayWhole)
{
    InitLog();
    // 6 times 50 makes 300 entries. The check below reads a single digit as the thread number, so
    // kThreads must not exceed 10.
    constexpr int kThreads = 6, kEach = 50;
    std::vector<QThread *> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.push_back(QThread::create([t] {
            for (int i = 0; i < kEach; ++i)
                TELException(QStringLiteral("t%1 i%2").arg(t).arg(i), QStringLiteral("Worker%1").arg(t));
        }));
    for (QThread *th : threads) th->start();
    // A QThread must have finished before it is deleted, and the file is read only once every
    // writer is done.
    for (QThread *th : threads) {
        th->wait();
        delete th;
    }
    // The empty line that closes an entry gives two line breaks in a row, so each piece is one
    // entry of six lines: the header and five labels. Two entries written into each other would
    // change the number of pieces or of lines.
    const QStringList entries = readAnsi(logPath()).split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), kThreads * kEach);
    for (const QString &e : entries) {
        const QStringList lines = e.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 6) << e.toStdString();
        // In "[Грешка]: t3 i12" the label is Cyrillic, so the first Latin t is the one before the
        // thread number, here 3. The procedure line of the same entry must then end in Worker3;
        // another number would mean lines from two threads were mixed.
        const QString t = lines[1].mid(lines[1].indexOf(u't') + 1, 1);
        EXPECT_EQ(lines[2], QStringLiteral("[Процедура]: Worker") + t);
    }
}

TEST_F(ErrorLogTest, LoadErrorLogGivesTheLines)
{
    TStringList list;
    list.Add(QStringLiteral("stale"));
    LoadErrorLog(list);   // no lock yet: nothing happens
    EXPECT_EQ(list.Count(), 1);
    InitLog();
    CreateException(QStringLiteral("m"), QStringLiteral("P"));
    LoadErrorLog(list);
    // The header, five labelled lines and the closing empty line. "stale" is gone, so a successful
    // load replaces the old content instead of adding to it.
    ASSERT_EQ(list.Count(), 7);
    EXPECT_EQ(list[0], QStringLiteral("[13.12.2026 09:05:07] [Error] "));
    EXPECT_EQ(list[1], QStringLiteral("[Грешка]: m"));
    EXPECT_EQ(list[6], QString());
    // Loading must leave the log open, so a later entry still reaches the file.
    CreateException(QStringLiteral("still open"), QStringLiteral("P"));
    EXPECT_TRUE(readAnsi(logPath()).contains(QStringLiteral("still open")));
}

// The list may belong to a control whose change handler fails and reports it: the log's lock is not held while
// the list changes, so the report is written at once (with the lock held, a report from the same thread would
// never return). The handler reports from a helper thread so that a held lock fails the test instead of hanging it.
TEST_F(ErrorLogTest, LoadErrorLogChangesTheListOutsideTheLock)
{
    InitLog();
    CreateException(QStringLiteral("first"), QStringLiteral("P"));
    TStringList list;
    int changes = 0, reportedAtOnce = 0;
    std::vector<std::unique_ptr<QThread>> reporters;
    // The thread objects are kept in the vector because a reporter that found the lock held would
    // still be running when the handler returns.
    list.OnChange = TNotifyEvent([&](TObject *) {
        ++changes;
        reporters.emplace_back(QThread::create([] {
            LogError(QStringLiteral("from the handler"), QStringLiteral("TfMain.memoChange"), 0, QString(), QString());
        }));
        reporters.back()->start();
        // wait() gives true if the report was finished within ten seconds, which adds 1. With the
        // lock held by LoadErrorLog the reporter could not finish, and the count would stay behind
        // "changes".
        reportedAtOnce += reporters.back()->wait(QDeadlineTimer(10000));
    });
    LoadErrorLog(list);
    // Lets a late reporter end before the vector deletes its thread; once LoadErrorLog has
    // returned, nothing holds it up any more.
    for (auto &t : reporters) t->wait();
    EXPECT_EQ(list[1], QStringLiteral("[Грешка]: first"));
    // The whole content arrives as one change, so a handler runs once per load and not once per
    // line.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(reportedAtOnce, changes);
    EXPECT_TRUE(readAnsi(logPath()).contains(QStringLiteral("[Грешка]: from the handler\r\n")));
}

TEST_F(ErrorLogTest, FileSizeAndOldLogs)
{
    writeBytes(root + QStringLiteral("a.txt"), "12345");
    EXPECT_EQ(GetFileSize(root + QStringLiteral("a.txt")), 5);
    EXPECT_EQ(GetFileSize(root + QStringLiteral("*.txt")), 5);
    EXPECT_EQ(GetFileSize(root + QStringLiteral("missing.txt")), -1);
    EXPECT_FALSE(OldLogsExist());
    writeBytes(settingsDir() + QStringLiteral("Log/20260101.LOG"), "x");
    // One entry in the folder is not enough; the second one, added below, turns the answer to
    // true.
    EXPECT_FALSE(OldLogsExist());
    QDir().mkpath(settingsDir() + QStringLiteral("Log/dir.LOG"));   // directories count too
    EXPECT_TRUE(OldLogsExist());
}

// ---- import logs ----

TEST_F(ErrorLogTest, ImportLogsEntriesAndResults)
{
    EXPECT_EQ(ImportLogError(QStringLiteral("m"), QStringLiteral("P")), -1);
    EXPECT_EQ(ImportInfoLog(QStringLiteral("t"), 0, 0), -1);
    ImportInitLog();
    EXPECT_TRUE(ImportIsLogOpened());
    EXPECT_TRUE(ImportInfoOpened());
    EXPECT_EQ(ImportLogFileName(), settingsDir() + QStringLiteral("ImportLog/20261213.LOG"));
    EXPECT_EQ(ImportInfoFN(), settingsDir() + QStringLiteral("ImportLog/Info_20261213.LOG"));

    struct InfoCase {
        int kind, code;
        // Kinds 0 and 1 have their own wording, and other values, here -1 and 5, share a general
        // one. Code 0 is reported as success, and both -1 and 3 as failure.
        const char16_t *line;
    } infos[] = {
        {0, -1, u"Обработка на запис: A 1 -> Неуспешна"},
        {0, 0, u"Обработка на запис: A 1 -> Успешна"},
        {1, 0, u"Пропускане на запис A 1 -> Успешна"},
        {-1, 0, u"Операция A 1 -> Успешна"},
        {5, 3, u"Операция A 1 -> Неуспешна"},
    };
    QString expected;
    for (const InfoCase &c : infos) {
        EXPECT_EQ(ImportInfoLog(QStringLiteral("A 1"), c.kind, c.code), 0);
        expected += QString::fromUtf16(c.line) + QStringLiteral("\r\n");
    }
    EXPECT_EQ(readAnsi(ImportInfoFN()), expected);

    // Like TELException, it writes by being constructed. Its entry goes to the error log of the
    // import, not to the info log, and carries only the time, as the file name already holds the
    // date.
    TImportException(QStringLiteral("Грешен ред"), QStringLiteral("TfBase.PrepareImportCDS"));
    EXPECT_EQ(readAnsi(ImportLogFileName()),
              QStringLiteral("[09:05:07 Процедура: TfBase.PrepareImportCDS]\r\n[Грешка]: Грешен ред\r\n\r\n"));

    ImportCloseLog();
    EXPECT_FALSE(ImportIsLogOpened());
    EXPECT_EQ(ImportInfoLog(QStringLiteral("t"), 0, 0), -1);
}

TEST_F(ErrorLogTest, ImportLogsReopenAndEmptyFilesGo)
{
    ImportInitLog();
    ImportCloseLog();   // nothing written: both files go
    EXPECT_FALSE(QFileInfo::exists(settingsDir() + QStringLiteral("ImportLog/20261213.LOG")));
    EXPECT_FALSE(QFileInfo::exists(settingsDir() + QStringLiteral("ImportLog/Info_20261213.LOG")));

    ImportInitLog();   // new info log: no separator line
    ImportInfoLog(QStringLiteral("r1"), 0, 0);
    ImportCloseLog();
    // A later time on the same day keeps the file names but makes the separator line, 13.12.2026
    // 15:30:00, tell the second run from the first. The line written by the first run must stay
    // above it.
    SetFixedNow(at(2026, 12, 13, 15, 30, 0));
    ImportInitLog();   // same day again: separator line first
    ImportInfoLog(QStringLiteral("r2"), 1, 0);
    ImportCloseLog();
    EXPECT_EQ(readAnsi(settingsDir() + QStringLiteral("ImportLog/Info_20261213.LOG")),
              QStringLiteral("Обработка на запис: r1 -> Успешна\r\n13.12.2026 15:30:00\r\n"
                             "Пропускане на запис r2 -> Успешна\r\n"));
    ImportCloseLog();   // closing twice is harmless
}

TEST_F(ErrorLogTest, ImportLogsWithoutTheirFolder)
{
    QDir().mkpath(settingsDir());
    // With a plain file under the folder's name neither import log can be created. ImportInitLog
    // has run all the same, so the calls below drop their entries and return 0, not the -1 given
    // before it.
    writeBytes(settingsDir() + QStringLiteral("ImportLog"), "a file where the folder should be");
    ImportInitLog();
    EXPECT_FALSE(ImportInfoOpened());
    EXPECT_FALSE(ImportIsLogOpened());
    EXPECT_EQ(ImportInfoLog(QStringLiteral("dropped"), 0, 0), 0);
    EXPECT_EQ(ImportLogError(QStringLiteral("dropped"), QStringLiteral("P")), 0);
}

}   // namespace
}
