// Transfer sets imported as an installation imports them, against the real server and the demo transfer list: the
// client program started with the transfer switches logs in, imports the set beside itself without a window and
// ends; the main window's "Импорт от Info.xml" does the same for the information file the user picks. In both a set
// of two entries whose first fails is answered by an information file that holds the first one's error and the
// second one's status 1, and the second one's contragent is on the server.
#include "ShellFixture.h"

#include "base/utils/TransferInfo.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

namespace TransferCommandTestUnit {

namespace {
class TransferCommandTest : public ShellTest {
protected:
    void TearDown() override
    {
        peek.reset();
        ShellTest::TearDown();
    }
    // The set's information file in `folder` and its data files: the first entry's file is no XML, the second
    // one's holds one contragent.
    void writeSet(const QString &folder, const QString &set, const QString &code, const QString &name) const
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        auto write = [&](const QString &file, const QByteArray &bytes) {
            QFile f(folder + QLatin1Char('/') + file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        write(QStringLiteral("first.xml"), "<Contragents><Contragent code=\"X\"><Name>");
        write(QStringLiteral("second.xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Contragents>\n"
                             "  <Contragent code=\"%1\"><Name>%2</Name><Address>ул. Мир 5, Бургас</Address>"
                             "<BulStat>102003004</BulStat><CreditLimit>0</CreditLimit></Contragent>\n</Contragents>\n")
                  .arg(code, name)
                  .toUtf8());
        TTransferInfo info;
        for (const char *file : {"first", "second"}) {
            TTransferRecord r;
            r.Id = QStringLiteral("CONTRAGENTS");
            r.FileName = QString::fromLatin1(file);
            r.CheckSum = 1000;
            info.Add(r);
        }
        ASSERT_EQ(CreateTransferInfoFile(info, folder, QStringLiteral("Info_%1.xml").arg(set)), 0);
    }
    // The answer: the first entry's error, the second one's status 1, the checksums as they were.
    void expectAnswer(const QString &infoFile)
    {
        TTransferInfo info;
        ASSERT_TRUE(FillTranferArrayFromFile(infoFile, info)) << infoFile.toStdString();
        ASSERT_EQ(info.Count(), 2);
        EXPECT_EQ(info.Items[0].Status, 0);
        EXPECT_FALSE(info.Items[0].Error.isEmpty());
        EXPECT_EQ(info.Items[1].Status, 1);
        EXPECT_EQ(info.Items[1].Error, QString());
        EXPECT_EQ(info.Items[0].CheckSum, 1000);
        EXPECT_EQ(info.Items[1].CheckSum, 1000);
    }
    QString contragent(const QString &code)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(
            peek->Value(QStringLiteral("SELECT Name FROM N_Contragent WHERE Comp_Id = '1' AND Code = '%1'").arg(code)));
    }

    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(TransferCommandTest, TheMainWindowsCommandImportsThePickedSet)
{
    login("SYSADMIN", "admin");
    makeMain();
    // The set beside the program (the test's program folder).
    writeSet(root + QStringLiteral("bin/Evening"), QStringLiteral("Evening"), QStringLiteral("TR-M1"),
             QStringLiteral("Бургас Вино ООД"));
    main->ChooseTransferFile = [this] { return root + QStringLiteral("bin/Evening/Info_Evening.xml"); };
    main->InfoImportExecute(main);
    Application()->ProcessMessages();
    expectAnswer(root + QStringLiteral("bin/Evening/Info_Evening.xml"));
    EXPECT_EQ(contragent(QStringLiteral("TR-M1")), QStringLiteral("Бургас Вино ООД"));
    EXPECT_FALSE(DM->Gl_ImportData);
    EXPECT_EQ(main->WindowList.size(), 0) << "the silent imports leave no screen open";
}

#ifdef CORVAN_CLIENT_EXE
TEST_F(TransferCommandTest, TheProgramStartedWithTheTransferSwitchesImportsTheSetBesideItselfAndEnds)
{
    // A copy of the program in a folder of the test's own, beside the packages it loads, so that the set's folder
    // lies beside it and nowhere in the build.
    const QString built = QFileInfo(QStringLiteral(CORVAN_CLIENT_EXE)).absolutePath();
    const QString program = root + QStringLiteral("program/CorvanClient");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("program")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVAN_CLIENT_EXE), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    for (const QString &lib : QDir(built).entryList({QStringLiteral("*.so"), QStringLiteral("*.res")}, QDir::Files))
        ASSERT_TRUE(QFile::link(built + QLatin1Char('/') + lib, root + QStringLiteral("program/") + lib));
    writeSet(root + QStringLiteral("program/Night"), QStringLiteral("Night"), QStringLiteral("TR-C1"),
             QStringLiteral("Нощен Пренос ЕАД"));

    const QString home = root + QStringLiteral("home");
    QDir().mkpath(home + QStringLiteral("/Documents/Corvan"));
    ASSERT_TRUE(QFile::copy(iniPath(), home + QStringLiteral("/Documents/Corvan/CorvanClient.ini")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess client;
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(
        program,
        {"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL", "-a", "xmlTransfer", "-f", "Night"});
    ASSERT_TRUE(client.waitForStarted(10000));
    if (!client.waitForFinished(120000)) {
        client.kill();
        client.waitForFinished(5000);
        FAIL() << "the transfer run did not end";
    }
    const QString out = QString::fromUtf8(client.readAll());
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << out.toStdString();
    expectAnswer(root + QStringLiteral("program/Night/Info_Night.xml"));
    EXPECT_EQ(contragent(QStringLiteral("TR-C1")), QStringLiteral("Нощен Пренос ЕАД")) << out.toStdString();
}
#endif
}
