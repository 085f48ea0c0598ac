// The client update end to end against a local FTP server (pyftpdlib, started by the test on 127.0.0.1): a good
// update replaces the program folder's files, keeps the old ones in a zip archive and "_bak" copies; a tampered
// file, a tampered manifest, a missing or unlisted file and a name leaving the program folder are refused with a
// clear message and nothing is replaced; a stop by the user and a failure put the old files back; the restart
// passes the login in a file only the user can read.
#include "base/update/ClientUpdate.h"
#include "base/update/RestartLogin.h"
#include "base/update/uChangesLog.h"

#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/update/tests/UpdateFtpServer.h"
#include "base/utils/CommonUtilsIni.h"
#include "testkit/LogSpy.h"
#include "testkit/TestFolder.h"
#include "testkit/UiFixture.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ClientUpdateTestUnit {

using namespace update_test;

namespace {

// The names a zip archive holds and the bytes of one of them (read with Python's zip module).
QByteArray ZipEntry(const QString &zip, const QString &name)
{
    QProcess p;
    p.start(Python(),
            {"-c", "import sys,zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))", zip,
             name});
    p.waitForFinished(15000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray("<missing>");
}

QStringList ZipNames(const QString &zip)
{
    QProcess p;
    p.start(Python(), {"-c", "import sys,zipfile; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))", zip});
    p.waitForFinished(15000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QByteArray ManifestOf(const QMap<QString, QByteArray> &files)
{
    QByteArray text;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        text += Sha256Hex(it.value()) + "  " + it.key().toUtf8() + '\n';
    return text;
}

class ClientUpdateTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        tmp = MakeTestFolder(QStringLiteral("update"));
        ASSERT_TRUE(tmp->isValid());
        program = tmp->path() + QStringLiteral("/program/");
        remote = tmp->path() + QStringLiteral("/ftp/");
        QDir().mkpath(program);
        QDir().mkpath(remote + QStringLiteral("client"));
        SetUpdateProgramFolder(program);
        WriteBytes(program + "libStemwerk.so", "old library");
        WriteBytes(program + "CorvanClient", "old program");
        WriteBytes(program + "CorvanClient.ini", "[Server]\n");
        QFile::setPermissions(program + "CorvanClient", QFile::permissions(program + "CorvanClient") | QFile::ExeOwner);
        server = std::make_unique<TFtpServer>(remote);
        ASSERT_GT(server->port, 0) << "the FTP test server did not start";
    }
    void TearDown() override
    {
        server.reset();
        SetUpdateProgramFolder(QString());
        UiTest::TearDown();
    }
    // The update folder's files and, unless told otherwise, their manifest; the manifest's digest.
    QByteArray publish(const QMap<QString, QByteArray> &files, const QByteArray &manifest = QByteArray("auto"))
    {
        QDir(remote + "client").removeRecursively();
        QDir().mkpath(remote + "client");
        for (auto it = files.cbegin(); it != files.cend(); ++it) WriteBytes(remote + "client/" + it.key(), it.value());
        if (manifest.isNull()) return QByteArray();
        const QByteArray text = manifest == "auto" ? ManifestOf(files) : manifest;
        WriteBytes(remote + "client/" + UpdateManifestName(), text);
        return Sha256Hex(text);
    }
    TfChangesLog *window(const QByteArray &digest)
    {
        auto *w = new TfChangesLog(nullptr);
        w->Construct();
        w->FTPAddress = QStringLiteral("ftp://127.0.0.1:%1").arg(server->port);
        w->FTPFolder = QStringLiteral("client");
        w->FTPUser = kUser;
        w->FTPPass = kPassword;
        w->ManifestDigest = QString::fromLatin1(digest);
        w->Update = true;
        return w;
    }
    // Runs the update in a window; the window (freed by the caller through the returned pointer's owner).
    std::unique_ptr<TfChangesLog, void (*)(TfChangesLog *)> run(const QByteArray &digest,
                                                                const std::function<void(TfChangesLog *)> &prepare = {})
    {
        std::unique_ptr<TfChangesLog, void (*)(TfChangesLog *)> w(window(digest),
                                                                  [](TfChangesLog *f) { FreeComponentNow(f); });
        if (prepare) prepare(w.get());
        w->UpdateCorvan();
        EXPECT_FALSE(w->Update);
        EXPECT_FALSE(QFileInfo::exists(program + ".update-staging")) << "the staging folder is left";
        return w;
    }

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<TFtpServer> server;
    QString program, remote;
};

}   // namespace

TEST(UpdateAddress, TheAddressAndFolderAreCleanedInTheirOrder)
{
    struct Case {
        const char *address, *folder, *cleanAddress, *cleanFolder;
    } cases[] = {
        {"ftp://host", "client", "host", "/client"},
        {"FTP://host", "/client", "host", "/client"},
        {"ftp://", "", "", "/"},
        {"host\\", "\\\\client", "host", "/\\client"},   // only the first "\" becomes "/"
        {"ftp://host:2121/", "/a/b", "host:2121", "/a/b"},
        {"ftp://FTP://host", "x", "host", "/x"},   // each prefix once
        {"hostftp://", "/x", "host", "/x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.folder);
        QString address = QString::fromUtf8(c.address), folder = QString::fromUtf8(c.folder);
        CleanUpdateAddress(address, folder);
        EXPECT_EQ(address, QString::fromUtf8(c.cleanAddress));
        EXPECT_EQ(folder, QString::fromUtf8(c.cleanFolder));
    }
}

TEST(UpdateManifest, LinesNamesAndDigestsAreCheckedStrictly)
{
    const QByteArray d = Sha256Hex("x");
    struct Case {
        QByteArray text;
        bool ok;
    } cases[] = {
        {d + "  a.so\n" + d.toUpper() + " *b\r\n\n", true},
        {d + "  ../a.so\n", false},
        {d + "  /etc/passwd\n", false},
        {d + "  sub/a.so\n", false},
        {d + "  ..\\a.so\n", false},
        {d + "  C:a\n", false},
        {d + "  ..\n", false},
        {d + "  a\n" + d + "  a\n", false},   // twice
        {d.left(63) + "  a\n", false},        // not a digest
        {"garbage\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        bool ok = true;
        QMap<QString, QByteArray> m;
        try {
            m = ParseUpdateManifest(c.text);
        } catch (const std::exception &) {
            ok = false;
        }
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(m.keys(), (QStringList{"a.so", "b"}));
            EXPECT_EQ(m.value("b"), d);
        }
    }
}

TEST_F(ClientUpdateTest, AGoodUpdateReplacesTheFilesAndKeepsTheOldOnesInTheArchiveAndBakCopies)
{
    const QByteArray digest = publish({{"libStemwerk.so", "new library"},
                                       {"CorvanClient", "new program"},
                                       {"libLexicor.so", QByteArray(300000, 'L')}});
    ui.ExpectMessage(mrOk, "Операцията завърши успешно");
    auto w = run(digest);
    EXPECT_TRUE(w->Success) << w->LastError.toStdString();
    EXPECT_EQ(ReadBytes(program + "libStemwerk.so"), "new library");
    EXPECT_EQ(ReadBytes(program + "CorvanClient"), "new program");
    EXPECT_EQ(ReadBytes(program + "libLexicor.so"), QByteArray(300000, 'L'));
    EXPECT_EQ(ReadBytes(program + "libStemwerk.so_bak"), "old library");
    EXPECT_EQ(ReadBytes(program + "CorvanClient_bak"), "old program");
    EXPECT_FALSE(QFileInfo::exists(program + "libLexicor.so_bak"));
    EXPECT_FALSE(QFileInfo::exists(program + UpdateManifestName())) << "the manifest is no program file";
    EXPECT_EQ(ReadBytes(program + "CorvanClient.ini"), "[Server]\n");
    // The replaced program keeps its permissions.
    EXPECT_TRUE(QFile::permissions(program + "CorvanClient") & QFile::ExeOwner);
    // The archive "Backups/yyyymmdd_hhss.zip" holds the files replaced, as they were.
    ASSERT_TRUE(QFileInfo::exists(w->LastZipFile));
    EXPECT_EQ(QFileInfo(w->LastZipFile).path(), QDir(program + "Backups").absolutePath());
    EXPECT_TRUE(QFileInfo(w->LastZipFile).fileName().contains(QRegularExpression("^\\d{8}_\\d{4}\\.zip$")));
    QStringList names = ZipNames(w->LastZipFile);
    names.sort();
    EXPECT_EQ(names, (QStringList{"CorvanClient", "libStemwerk.so"}));
    EXPECT_EQ(ZipEntry(w->LastZipFile, "libStemwerk.so"), "old library");
    EXPECT_EQ(ZipEntry(w->LastZipFile, "CorvanClient"), "old program");
    // The progress: every file counted, the last file's bytes and the running count of the whole update.
    EXPECT_EQ(w->pbTotalProgress->Position(), 3);
    EXPECT_EQ(w->pbTotalProgress->Max(), 3);
    EXPECT_TRUE(w->lblTotalProgress->Caption().startsWith("3/3")) << w->lblTotalProgress->Caption().toStdString();
    EXPECT_TRUE(w->pUpdate->Visible());
    EXPECT_TRUE(w->pUpdate->CaptionText().contains("Операцията завърши успешно"));
    EXPECT_EQ(w->LastChanged.size(), 3);
}

TEST_F(ClientUpdateTest, ARefusedUpdateSaysWhyAndReplacesNothing)
{
    const QMap<QString, QByteArray> files{{"libStemwerk.so", "new library"}, {"CorvanClient", "new program"}};
    const QByteArray good = ManifestOf(files);
    struct Case {
        const char *what;
        std::function<QByteArray()> publish;   // the digest the server hands over
        const char *message;
    };
    const QList<Case> cases = {
        {"a file changed after the manifest was made",
         [&] {
             const QByteArray d = publish(files);
             WriteBytes(remote + "client/CorvanClient", "tampered program");
             return d;
         },
         "„CorvanClient“ не съответства на контролната си сума"},
        {"a manifest changed with its file",
         [&] {
             const QByteArray d = publish(files);
             QMap<QString, QByteArray> tampered = files;
             tampered["CorvanClient"] = "tampered program";
             publish(tampered);
             return d;
         },
         "не съответства на контролната сума, подадена от сървъра"},
        {"no digest from the server",
         [&] {
             publish(files);
             return QByteArray();
         },
         "сървърът не е подал"},
        {"no manifest", [&] { return publish(files, QByteArray()); }, "няма описание"},
        {"a name leaving the folder in the manifest",
         [&] { return publish(files, good + Sha256Hex("x") + "  ../evil\n"); }, "„../evil“ излиза извън папката"},
        {"an absolute name in the manifest", [&] { return publish(files, good + Sha256Hex("x") + "  /tmp/evil\n"); },
         "„/tmp/evil“ излиза извън папката"},
        {"a name with a backslash on the server",
         [&] {
             QMap<QString, QByteArray> more = files;
             more["..\\evil"] = "x";
             return publish(more);
         },
         "излиза извън папката"},
        {"a file the manifest does not list",
         [&] {
             const QByteArray d = publish(files);
             WriteBytes(remote + "client/extra.so", "extra");
             return d;
         },
         "„extra.so“ не е описан"},
        {"a listed file missing on the server",
         [&] { return publish(files, good + Sha256Hex("gone") + "  gone.so\n"); }, "„gone.so“ липсва на сървъра"},
    };
    const QMap<QString, QByteArray> before = Snapshot(program);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray digest = c.publish();
        ui.ExpectMessage(mrOk, QString::fromUtf8(c.message));
        auto w = run(digest);
        EXPECT_FALSE(w->Success);
        EXPECT_TRUE(w->LastError.contains(QString::fromUtf8(c.message))) << w->LastError.toStdString();
        EXPECT_TRUE(w->pUpdate->CaptionText().contains("Операцията не е завършена"));
        EXPECT_EQ(Snapshot(program), before) << "the program folder changed";
        EXPECT_FALSE(QFileInfo::exists(tmp->path() + "/evil"));
    }
}

TEST_F(ClientUpdateTest, AStopByTheUserBeforeTheLastFileReplacesNothing)
{
    const QByteArray digest = publish({{"CorvanClient", "new program"}, {"libStemwerk.so", "new library"}});
    const QMap<QString, QByteArray> before = Snapshot(program);
    // The user presses "Затвори" while the update runs and confirms the stop.
    ui.ExpectMessage(mrYes, "прекъснете обновяването");
    int downloaded = 0;
    auto w = run(digest, [&downloaded](TfChangesLog *f) {
        f->OnFileDownloaded = [f, &downloaded](const QString &) {
            if (++downloaded == 1) f->btnOkClick(f->btnOk);
        };
    });
    EXPECT_FALSE(w->Success);
    EXPECT_EQ(downloaded, 1) << "the update went on after the stop";
    EXPECT_EQ(Snapshot(program), before);
    // Refused stop: the update goes on to the end.
    ui.ExpectMessage(mrNo, "прекъснете обновяването");
    ui.ExpectMessage(mrOk, "Операцията завърши успешно");
    auto w2 = run(digest, [](TfChangesLog *f) {
        f->OnFileDownloaded = [f](const QString &) {
            if (f->pbTotalProgress->Position() == 0) f->btnOkClick(f->btnOk);
        };
    });
    EXPECT_TRUE(w2->Success);
    EXPECT_EQ(ReadBytes(program + "CorvanClient"), "new program");
}

TEST_F(ClientUpdateTest, RestoringPutsTheOldFilesBackAndRemovesNewOnes)
{
    const QByteArray digest = publish({{"CorvanClient", "new program"}, {"libNew.so", "new file"}});
    const QMap<QString, QByteArray> before = Snapshot(program);
    TUpdateSource source;
    source.Address = QStringLiteral("127.0.0.1:%1").arg(server->port);
    source.Folder = QStringLiteral("/client");
    source.User = kUser;
    source.Password = kPassword;
    source.ManifestDigest = QString::fromLatin1(digest);
    TClientUpdate run(source);
    const QStringList listing = run.List();
    EXPECT_EQ(listing.size(), 3);
    run.DownloadManifest({});
    for (const QString &name : listing) run.Download(name, {});
    run.VerifyAll();
    run.Install(QStringLiteral("CorvanClient"));
    run.Install(QStringLiteral("libNew.so"));
    EXPECT_EQ(ReadBytes(program + "libNew.so"), "new file");
    run.RestoreChangedFiles();
    run.DiscardStaging();
    QMap<QString, QByteArray> after = Snapshot(program);
    after.remove(QStringLiteral("Backups"));
    EXPECT_EQ(after, before);
}

TEST_F(ClientUpdateTest, AnEmptyUpdateFolderCountsZeroOfZeroAndSucceeds)
{
    publish({}, QByteArray());
    const QMap<QString, QByteArray> before = Snapshot(program);
    ui.ExpectMessage(mrOk, "Операцията завърши успешно");
    auto w = run(QByteArray());
    EXPECT_TRUE(w->Success);
    EXPECT_TRUE(w->lblTotalProgress->Caption().startsWith("0/0")) << w->lblTotalProgress->Caption().toStdString();
    EXPECT_EQ(Snapshot(program), before);
}

TEST_F(ClientUpdateTest, ADeadServerFailsWithTheReason)
{
    publish({{"CorvanClient", "new program"}});
    const QMap<QString, QByteArray> before = Snapshot(program);
    // A port nobody listens on: refused at once, within the connect time-out.
    ui.ExpectMessage(mrOk, "127.0.0.1:1");
    auto w2 = run(QByteArray(), [](TfChangesLog *f) { f->FTPAddress = QStringLiteral("127.0.0.1:1"); });
    EXPECT_FALSE(w2->Success);
    EXPECT_EQ(Snapshot(program), before);
}

// After a successful update, closing the window restarts the client: other copies are asked about first, the new
// copy gets "-k All" and the path of a file only the user can read, which holds the login.
TEST_F(ClientUpdateTest, TheRestartPassesTheLoginInAFileOnlyTheUserCanRead)
{
    const QString client = program + QStringLiteral("CorvanClient");
    ASSERT_TRUE(QFile::remove(client));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), client));
    LocalData.UserId = QStringLiteral("DEMO");
    LocalData.LoginPass = QStringLiteral("0123456789abcdef0123456789abcdef");
    LocalData.CompanyID = QStringLiteral("1");
    LocalData.BGId = QStringLiteral("2");
    LocalData.LanguageID = QStringLiteral("BUL");

    struct Case {
        int others;
        TModalResult answer;   // to the other-copies question
        const char *count;
        bool restarted;
    } cases[] = {{0, mrNone, "", true}, {1, mrYes, "едно", true}, {2, mrNo, "2", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.others);
        std::vector<std::unique_ptr<QProcess>> copies;
        while (int(copies.size()) < c.others) {
            copies.push_back(std::make_unique<QProcess>());
            copies.back()->start(client, {"30"});
            ASSERT_TRUE(copies.back()->waitForStarted(5000));
        }
        const auto endCopies = [&copies] {
            for (auto &p : copies) {
                p->kill();
                p->waitForFinished(5000);
            }
        };
        std::unique_ptr<TfChangesLog, void (*)(TfChangesLog *)> w(window(QByteArray()),
                                                                  [](TfChangesLog *f) { FreeComponentNow(f); });
        w->Update = false;
        w->Success = true;
        w->ClientExecutable = client;
        w->LoginFileFolder = tmp->path();
        QStringList started;
        QString folder;
        w->OnStartClient = [&](const QString &p, const QStringList &a, const QString &f) {
            started = QStringList{p} + a;
            folder = f;
            return true;
        };
        if (c.answer != mrNone) ui.ExpectMessage(c.answer, QString::fromUtf8(c.count));
        Application()->ClearTerminated();
        bool canClose = true;
        w->FormCloseQuery(w.get(), canClose);
        EXPECT_TRUE(canClose);
        EXPECT_EQ(Application()->Terminated(), c.restarted);
        Application()->ClearTerminated();
        // The other copies are ended when the user agreed, left running when not.
        for (auto &p : copies) EXPECT_EQ(p->waitForFinished(c.restarted ? 5000 : 0), c.restarted);
        endCopies();
        if (!c.restarted) {
            EXPECT_TRUE(started.isEmpty());
            continue;
        }
        ASSERT_EQ(started.size(), 5);
        EXPECT_EQ(started.mid(0, 4), (QStringList{client, "-k", "All", LoginFileSwitch()}));
        EXPECT_EQ(folder, program);
        const QString file = started.at(4);
        // Nothing of the login is on the command line.
        for (const QString &a : started) EXPECT_FALSE(a.contains("0123456789abcdef"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_uid, ::getuid());
        // The new copy reads it through its command line and removes it.
        const TAutoLoginArgs a = ParseAutoLoginArgs({"-k", "All", LoginFileSwitch(), file}, program);
        EXPECT_TRUE(a.FromLoginFile);
        EXPECT_EQ(a.UserName, "DEMO");
        EXPECT_EQ(a.Password, "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(a.CompanyID, "1");
        EXPECT_EQ(a.BGId, "2");
        EXPECT_EQ(a.LanguageId, "BUL");
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    LocalData = TLocalData();
}

// The update and the restart as the program does them, with nothing put in their place: the program folder holds
// a program of this program's own name, the update from the FTP server replaces it, and the restart starts the new
// file at that path (never the "_bak" copy, which is the old program) in the program folder, with the login file;
// the restarted program is a small script that records how it was started. A program that cannot be started
// leaves no login file behind.
TEST_F(ClientUpdateTest, TheRestartStartsTheInstalledProgramAtItsOwnPath)
{
    const QString own = ExecutableFileName();
    ASSERT_FALSE(own.isEmpty());
    const QString record = tmp->path() + QStringLiteral("/started.txt");
    const QString logins = tmp->path() + QStringLiteral("/logins");
    ASSERT_TRUE(QDir().mkpath(logins));
    const QByteArray quoted = "'" + QFile::encodeName(record) + "'";
    const QByteArray oldProgram = "#!/bin/sh\necho old > " + quoted + ".tmp && mv " + quoted + ".tmp " + quoted + "\n";
    // The new program notes its path, working folder, arguments and the login file's mode, then reads the login
    // file and removes it, as the client does.
    const QByteArray newProgram = "#!/bin/sh\n{ echo new; echo \"$0\"; pwd; for a in \"$@\"; do echo \"$a\"; done;"
                                  " stat -c %a \"$4\"; cat \"$4\"; rm -f \"$4\"; } > " +
        quoted + ".tmp && mv " + quoted + ".tmp " + quoted + "\n";
    WriteBytes(program + own, oldProgram);
    ASSERT_TRUE(QFile::setPermissions(program + own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    LocalData.UserId = QStringLiteral("DEMO");
    LocalData.LoginPass = QStringLiteral("0123456789abcdef0123456789abcdef");
    LocalData.CompanyID = QStringLiteral("1");
    LocalData.BGId = QStringLiteral("2");
    LocalData.LanguageID = QStringLiteral("BUL");

    const QByteArray digest = publish({{own, newProgram}, {"libStemwerk.so", "new library"}});
    ui.ExpectMessage(mrOk, "Операцията завърши успешно");
    auto w = run(digest, [&logins](TfChangesLog *f) { f->LoginFileFolder = logins; });
    ASSERT_TRUE(w->Success) << w->LastError.toStdString();
    EXPECT_EQ(ReadBytes(program + own + "_bak"), oldProgram);
    Application()->ClearTerminated();
    ASSERT_TRUE(w->RestartClient());
    EXPECT_TRUE(Application()->Terminated());
    Application()->ClearTerminated();
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(record) && t.elapsed() < 15000) QThread::msleep(20);
    const QStringList lines = QString::fromUtf8(ReadBytes(record)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 8) << ReadBytes(record).toStdString();
    EXPECT_EQ(lines.at(0), "new") << "the installed program was started, not the old one";
    EXPECT_EQ(QFileInfo(lines.at(1)).canonicalFilePath(), QFileInfo(program + own).canonicalFilePath());
    EXPECT_FALSE(lines.at(1).endsWith("_bak"));
    // Its own name gives the settings it reads: the program's, not those of "<name>_bak".
    EXPECT_EQ(QFileInfo(lines.at(1)).fileName(), own);
    EXPECT_EQ(QFileInfo(lines.at(2)).canonicalFilePath(), QFileInfo(program).canonicalFilePath());
    EXPECT_EQ(lines.mid(3, 3), (QStringList{"-k", "All", LoginFileSwitch()}));
    EXPECT_EQ(QFileInfo(lines.at(6)).path(), logins);
    EXPECT_EQ(lines.at(7), "600");
    EXPECT_TRUE(lines.join(u'\n').contains("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(QDir(logins).entryList(QDir::Files | QDir::Hidden), QStringList()) << "the login file is left";

    // The program file gone (nothing to start): the login file is removed all the same, the failure logged.
    ASSERT_TRUE(QFile::remove(program + own));
    TLogSpy log;
    EXPECT_FALSE(w->RestartClient());
    EXPECT_FALSE(Application()->Terminated());
    EXPECT_EQ(QDir(logins).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(log.lines.size(), 1);
    LocalData = TLocalData();
}

// The restarted client reads its login file as soon as it gets its command line and removes it, before the session
// connects anywhere; a login file it cannot accept is removed too and its login fails with the reason logged.
TEST_F(ClientUpdateTest, TheRestartedClientRemovesTheLoginFileAtOnce)
{
    TRestartLogin login;
    login.UserName = QStringLiteral("DEMO");
    login.Password = QStringLiteral("secret-digest");
    const QString file = WriteRestartLoginFile(login, tmp->path());
    ASSERT_TRUE(QFileInfo::exists(file));
    SetLoginCommandLine({"-k", "All", LoginFileSwitch(), file});
    EXPECT_FALSE(QFileInfo::exists(file));
    const TAutoLoginArgs a = ParseAutoLoginArgs(LoginCommandLine(), program);
    EXPECT_TRUE(a.FromLoginFile);
    EXPECT_EQ(a.UserName, "DEMO");
    EXPECT_EQ(a.Password, "secret-digest");

    const QString open = WriteRestartLoginFile(login, tmp->path());
    ASSERT_TRUE(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    SetLoginCommandLine({LoginFileSwitch(), open});
    EXPECT_FALSE(QFileInfo::exists(open));
    TLogSpy log;
    const TAutoLoginArgs refused = ParseAutoLoginArgs(LoginCommandLine(), program);
    EXPECT_TRUE(refused.FromLoginFile);
    EXPECT_EQ(refused.UserName, QString());
    EXPECT_EQ(log.lines.size(), 1);
    SetLoginCommandLine(QStringList());
}

TEST(RestartLogin, AFileOthersCouldReadIsRefusedAndRemoved)
{
    auto dir = MakeTestFolder(QStringLiteral("loginfile"));
    TRestartLogin login{"DEMO", "secret", "1", "2", "ENG"};
    const QString good = WriteRestartLoginFile(login, dir->path());
    const QString open = WriteRestartLoginFile(login, dir->path());
    ASSERT_TRUE(::chmod(QFile::encodeName(open).constData(), 0644) == 0);
    const TRestartLogin read = ReadRestartLoginFile(good);
    EXPECT_EQ(read.UserName, "DEMO");
    EXPECT_EQ(read.Password, "secret");
    EXPECT_EQ(read.LanguageId, "ENG");
    EXPECT_FALSE(QFileInfo::exists(good));
    // Read once: a second read fails.
    EXPECT_THROW(ReadRestartLoginFile(good), std::exception);
    EXPECT_THROW(ReadRestartLoginFile(open), std::exception);
    EXPECT_FALSE(QFileInfo::exists(open));
    // Through the command line: nothing is taken from a refused file.
    const QString open2 = WriteRestartLoginFile(login, dir->path());
    ASSERT_TRUE(::chmod(QFile::encodeName(open2).constData(), 0640) == 0);
    const TAutoLoginArgs a = ParseAutoLoginArgs({LoginFileSwitch(), open2}, dir->path());
    EXPECT_TRUE(a.UserName.isEmpty());
    EXPECT_TRUE(a.Password.isEmpty());
    // A value with a line break cannot be written (it would add a key).
    login.Password = QStringLiteral("a\nUser=ROOT");
    EXPECT_THROW(WriteRestartLoginFile(login, dir->path()), std::exception);
}

}   // namespace ClientUpdateTestUnit
