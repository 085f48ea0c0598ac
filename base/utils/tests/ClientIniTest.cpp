// Start-up of the client ini file: file name, settings folder from Settings.ini, form style, stored credentials.
#include "base/utils/uCorvanUtilsIni.h"

#include "platform/rtl/CodePages.h"
#include "base/utils/CommonUtilsEncode.h"
#include "platform/rtl/StringList.h"
#include "UtilsTestFolder.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace ClientIniTestUnit {

namespace {

// Gives these tests a suite name of their own; folders and file helpers come from the base
// fixture.
class ClientIniTest : public UtilsFolderTest {};

// Each case sets up the Settings.ini in the program's folder, runs the start-up and checks the
// folder name, the ini file name and the resulting path. A missing, empty or refused value gives
// the default folder. A backslash in a subfolder becomes a slash, and the same Cyrillic name is
// read from Windows-1251 and from UTF-8 bytes.
TEST_F(ClientIniTest, SettingsIniChoosesTheFolder)
{
    struct Case {
        const char *what;
        QByteArray settings;   // null: no Settings.ini
        QString folder;
    } cases[] = {
        {"no Settings.ini", QByteArray(), QStringLiteral("Corvan")},
        {"named folder", "iniFolderName=Branch2\r\n", QStringLiteral("Branch2")},
        {"first line counts", "a=1\niniFolderName=One\niniFolderName=Two\n", QStringLiteral("One")},
        {"name in any case", "INIFOLDERNAME=Upper\n", QStringLiteral("Upper")},
        {"empty value", "iniFolderName=\n", QStringLiteral("Corvan")},
        {"no such line", "[Section]\nother=1\n", QStringLiteral("Corvan")},
        {"subfolder", "iniFolderName=Clients\\Branch3\n", QStringLiteral("Clients/Branch3")},
        {"Windows-1251 name", "iniFolderName=" + StringToWin1251(QStringLiteral("Клон")) + "\r\n",
         QStringLiteral("Клон")},
        {"UTF-8 name", "iniFolderName=" + QStringLiteral("Клон").toUtf8() + "\n", QStringLiteral("Клон")},
        {"parent folder refused", "iniFolderName=../../.ssh\n", QStringLiteral("Corvan")},
        {"absolute path refused", "iniFolderName=/etc\n", QStringLiteral("Corvan")},
        {"drive path refused", "iniFolderName=C:\\Data\n", QStringLiteral("Corvan")},
        {"binary file", QByteArray("\x00\xFF\x00=\n\x01", 6), QStringLiteral("Corvan")},
    };
    for (const Case &c : cases) {
        // The folder name is a global, reset here so that a case cannot pass or fail through the
        // folder of the one before.
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        QFile::remove(root + QStringLiteral("bin/Settings.ini"));
        if (!c.settings.isNull()) writeBytes(root + QStringLiteral("bin/Settings.ini"), c.settings);
        InitCorvanIniSettings();
        EXPECT_EQ(c_CorvanMyDocumentsDir, c.folder) << c.what;
        EXPECT_EQ(CorvanClientINIFileName, QStringLiteral("CorvanClient.ini")) << c.what;
        EXPECT_EQ(GetInitialDir(), root + QStringLiteral("docs/") + c.folder + u'/') << c.what;
    }
}

// The ini name is the program's own name with .ini, so two differently named copies of the program
// use separate settings files.
TEST_F(ClientIniTest, IniFileNameFollowsTheProgram)
{
    SetExecutablePath(root + QStringLiteral("bin/CorvanClient2"));
    InitCorvanIniSettings();
    EXPECT_EQ(CorvanClientINIFileName, QStringLiteral("CorvanClient2.ini"));
    InitCorvanIniSettings();   // twice is harmless
    EXPECT_EQ(CorvanClientINIFileName, QStringLiteral("CorvanClient2.ini"));
}

// 8 is the default: it comes back when the file, the section or the key is missing and when the
// value is empty or no number. In the last case the Skin of Style2 must not replace the 12 read
// from Style.
TEST_F(ClientIniTest, AppSkin)
{
    struct Case {
        QByteArray file;
        int skin;
    } cases[] = {
        {QByteArray(), 8},
        {"[Style]\r\nSkin=3\r\n", 3},
        {"[Style]\r\nSkin=abc\r\n", 8},
        {"[Style]\r\nSkin=\r\n", 8},
        {"[Style]\r\nFontSize=10\r\n", 8},
        {"[Other]\r\nSkin=2\r\n", 8},
        {"[Style]\r\nSkin=12\r\n[Style2]\r\nSkin=1\r\n", 12},
    };
    const QString ini = settingsDir() + QStringLiteral("CorvanClient.ini");
    for (const Case &c : cases) {
        // The former case's file goes first, so that the null case really runs without one.
        QFile::remove(ini);
        if (!c.file.isNull()) writeBytes(ini, c.file);
        EXPECT_EQ(GetAppSkin(), c.skin) << c.file.toStdString();
    }
}

// The password is encoded by the caller, saved with its section, then looked for in the raw file
// and read back.
TEST_F(ClientIniTest, DatabasePasswordIsStoredBase64AndOwnerOnly)
{
    TStringList db;
    db.Add(QStringLiteral("ServerName=sql01"));
    db.Add(QStringLiteral("Password=") + StrEncode(QStringLiteral("Tajna!9"), c_FormatMIME64));
    SaveSectionToIni(CorvanClientINIFileName, QStringLiteral("DBServer"), db);
    const QString ini = settingsDir() + CorvanClientINIFileName;
    const QByteArray bytes = readBytes(ini);
    EXPECT_FALSE(bytes.contains("Tajna"));
    // Seven bytes make ten base64 characters and two of padding; the line break right after the
    // tenth shows that the padding is not stored.
    EXPECT_TRUE(bytes.contains("Password=VGFqbmEhOQ\r\n"));
    // Only the read bits of group and others are picked out and compared with no permission at
    // all; the owner's bits do not matter here.
    EXPECT_EQ(QFile::permissions(ini) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    TStringList back;
    GetSectionFromIni(CorvanClientINIFileName, QStringLiteral("DBServer"), back, false);
    EXPECT_EQ(StrDecode(back.Values(QStringLiteral("Password")), c_FormatMIME64), QStringLiteral("Tajna!9"));
}

// The lines have to come back in the order they were saved, with dots, slashes and digits
// unchanged.
TEST_F(ClientIniTest, DealerSectionKeys)
{
    TStringList dms;
    dms.Add(QStringLiteral("CardReaderPath=/opt/reader/reader"));
    dms.Add(QStringLiteral("A2AServerIp=10.1.1.1"));
    dms.Add(QStringLiteral("A2AServerPort=8080"));
    dms.Add(QStringLiteral("Dealer_Id=77"));
    dms.Add(QStringLiteral("DialtrexExePath=/opt/parts/catalogue"));
    SaveSectionToIni(CorvanClientINIFileName, QStringLiteral("DMS"), dms);
    TStringList back;
    GetSectionFromIni(CorvanClientINIFileName, QStringLiteral("DMS"), back, false);
    ASSERT_EQ(back.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(back[i], dms[i]);
}

}   // namespace
}
