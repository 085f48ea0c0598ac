// Ini sections, the settings folder, combo-box histories, connection strings and file-name placeholders.
#include "base/utils/CommonUtilsIni.h"

#include "platform/rtl/CodePages.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/ui/StdCtrls.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "UtilsTestFolder.h"

#include <unistd.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace IniFilesTestUnit {

namespace {

// Copies the lines into a Qt list, so that a whole section can be compared, order included, and
// gtest can print both sides.
QStringList lines(const TStringList &l)
{
    QStringList r;
    for (int i = 0; i < l.Count(); ++i) r << l[i];
    return r;
}

TStringList listOf(const QStringList &items)
{
    TStringList l;
    for (const QString &s : items) l.Add(s);
    return l;
}

// The UTF-8 byte-order mark, three bytes long; the save test cuts the same three bytes off before
// it compares text.
const QByteArray kBom("\xEF\xBB\xBF");

// Gives each test a settings folder of its own, a fixed clock and an open log. Tests look into the
// log to tell a failure that was swallowed and logged from one that was raised to the caller.
class IniTest : public UtilsFolderTest {
protected:
    // The base class goes first because the log is opened within the environment it prepares; the
    // clock is fixed before the log opens.
    void SetUp() override
    {
        UtilsFolderTest::SetUp();
        SetFixedNow(QDateTimeToDateTime(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0))));
        InitLog();
    }
    // Undoes SetUp in reverse order: the log is closed before the base class takes its environment
    // down.
    void TearDown() override
    {
        CloseLog();
        ClearFixedNow();
        UtilsFolderTest::TearDown();
    }
    QString ini() const { return settingsDir() + QStringLiteral("CorvanClient.ini"); }
    // The log is decoded as Windows-1251; read as UTF-8, the Cyrillic labels that tests search for
    // would not match.
    QString logText() const { return Win1251ToString(readBytes(LogFileName())); }
};

// ---- reading ----

struct ReadCase {
    const char *what;
    QByteArray file;   // null: no file
    const char *section;
    QStringList expected;
};

TEST_F(IniTest, GetSectionFromIniReadsEveryEncodingAndOddFile)
{
    const QString cyr = QStringLiteral("Име=Стойност");
    // The UTF-16 row copies 10 code units, 20 bytes, by explicit length, since every second byte
    // is zero and would end a C string. The garbage row gives its length of 8 for the same reason.
    const ReadCase cases[] = {
        {"missing file", QByteArray(), "Server", {}},
        {"missing section", "[A]\r\nx=1\r\n", "Server", {}},
        {"file order",
         "[Server]\r\nServerAddress=10.0.0.5\r\nServerPort=2030\r\n[User]\r\nUser=ivan\r\n",
         "Server",
         {QStringLiteral("ServerAddress=10.0.0.5"), QStringLiteral("ServerPort=2030")}},
        {"section name case", "[server]\nServerPort=1\n", "Server", {QStringLiteral("ServerPort=1")}},
        {"UTF-8 with BOM", kBom + "[S]\r\n" + cyr.toUtf8() + "\r\n", "S", {cyr}},
        {"UTF-8 without BOM", "[S]\n" + cyr.toUtf8() + "\n", "S", {cyr}},
        {"Windows-1251", "[S]\r\n" + StringToWin1251(cyr) + "\r\n", "S", {cyr}},
        {"UTF-16LE with BOM",
         QByteArray("\xFF\xFE", 2) +
             QByteArray(reinterpret_cast<const char *>(QStringLiteral("[S]\r\nk=v\r\n").utf16()), 2 * 10),
         "S",
         {QStringLiteral("k=v")}},
        {"blank lines and comments", "\r\n[S]\r\n\r\n; note\r\nk=v\r\n\r\n", "S", {QStringLiteral("k=v")}},
        {"lines before any section", "stray=1\r\n[S]\r\nk=v\r\n", "S", {QStringLiteral("k=v")}},
        {"empty file", "", "S", {}},
        {"binary garbage", QByteArray("\x00\x01\x02[S\xFF\xFE\x00", 8), "S", {}},
    };
    for (const ReadCase &c : cases) {
        // Removes the file of the previous row, so that a row without a file really meets a
        // missing one.
        QFile::remove(ini());
        // isNull() tells the missing file from the empty one: QByteArray() is null, while "" is
        // empty but not null and is written as a file of 0 bytes.
        if (!c.file.isNull()) writeBytes(ini(), c.file);
        TStringList list;
        // This line must be gone afterwards in every row, also when the file or section is
        // missing: the list is replaced, not added to.
        list.Add(QStringLiteral("old line"));
        GetSectionFromIni(QStringLiteral("CorvanClient.ini"), QString::fromLatin1(c.section), list, false);
        EXPECT_EQ(lines(list), c.expected) << c.what;
    }
    // A missing file, a missing section and garbage count as empty sections, not as failures, so
    // the log must not name the function.
    EXPECT_FALSE(logText().contains(QStringLiteral("GetSectionFromIni")));
}

TEST_F(IniTest, GetSectionFromIniWithFullPath)
{
    const QString res = root + QStringLiteral("bin/CorvanLang.res");
    writeBytes(res, "[LogInConst]\r\ninf_ServerFound_ENG=Server found\r\n");
    TStringList list;
    // With true as the last argument the name is taken as a full path; the calls with false look
    // in the settings folder.
    GetSectionFromIni(res, QStringLiteral("LogInConst"), list, true);
    EXPECT_EQ(lines(list), QStringList{QStringLiteral("inf_ServerFound_ENG=Server found")});
}

// A folder where the ini file should be cannot be read by anyone (root included): opening raises, for the reader
// as for the writer, and nothing is logged as a read or write failure.
TEST_F(IniTest, FolderInPlaceOfTheFileRaisesToTheCaller)
{
    // Creates a directory under the name of the ini file itself.
    QDir().mkpath(ini());
    TStringList list;
    // The line must survive, which shows that opening fails before the list is cleared. A missing
    // file, by contrast, does clear it.
    list.Add(QStringLiteral("kept"));
    EXPECT_THROW(GetSectionFromIni(QStringLiteral("CorvanClient.ini"), QStringLiteral("S"), list, false), Exception);
    EXPECT_EQ(lines(list), QStringList{QStringLiteral("kept")});
    EXPECT_THROW(
        SaveSectionToIni(QStringLiteral("CorvanClient.ini"), QStringLiteral("S"), listOf({QStringLiteral("k=v")})),
        Exception);
    EXPECT_TRUE(QFileInfo(ini()).isDir());
    EXPECT_FALSE(logText().contains(QStringLiteral("SectionFromIni")));
    EXPECT_FALSE(logText().contains(QStringLiteral("SectionToIni")));
}

TEST_F(IniTest, UnreadableFileRaisesToTheCaller)
{
    // Root may read a file whatever its mode, so the expected exception would not come.
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    writeBytes(ini(), "[S]\nk=v\n");
    // An empty permission set takes reading away from the owner too.
    QFile::setPermissions(ini(), QFileDevice::Permissions());
    TStringList list;
    EXPECT_THROW(GetSectionFromIni(QStringLiteral("CorvanClient.ini"), QStringLiteral("S"), list, false), Exception);
}

// ---- writing ----

struct MergeCase {
    const char *what;
    QByteArray before;   // null: no file
    QStringList list;
    QString expectedText;   // whole file after saving, without the byte-order mark
};

TEST_F(IniTest, SaveSectionToIniMergesPerKey)
{
    // A written key is taken out and added at the end: a=9 on a, b, c gives b, c, a. If two new
    // lines differ only in case, the value comes from the first and the spelling from the last, so
    // k=first and K=second give K=first. Keys that the list does not name stay as they were.
    const MergeCase cases[] = {
        {"two new keys after three old ones",
         "[Devices]\r\na=1\r\nb=2\r\nc=3\r\n",
         {QStringLiteral("d=4"), QStringLiteral("e=5")},
         QStringLiteral("[Devices]\r\na=1\r\nb=2\r\nc=3\r\nd=4\r\ne=5\r\n")},
        {"a written key moves to the end",
         "[Devices]\r\na=1\r\nb=2\r\nc=3\r\n",
         {QStringLiteral("a=9")},
         QStringLiteral("[Devices]\r\nb=2\r\nc=3\r\na=9\r\n")},
        {"names compared without case",
         "[Devices]\r\nSkin=8\r\n",
         {QStringLiteral("skin=3")},
         QStringLiteral("[Devices]\r\nskin=3\r\n")},
        {"first line of a name wins",
         QByteArray(),
         {QStringLiteral("k=first"), QStringLiteral("K=second")},
         QStringLiteral("[Devices]\r\nK=first\r\n")},
        {"other sections stay",
         "[A]\r\nx=1\r\n[Devices]\r\nb=2\r\n[C]\r\ny=2\r\n",
         {QStringLiteral("b=3")},
         QStringLiteral("[A]\r\nx=1\r\n[Devices]\r\nb=3\r\n[C]\r\ny=2\r\n")},
        {"new file",
         QByteArray(),
         {QStringLiteral("FPName1=Касa 1"), QStringLiteral("FPType1=TFPDatecs")},
         QStringLiteral("[Devices]\r\nFPName1=Касa 1\r\nFPType1=TFPDatecs\r\n")},
        {"empty value kept as empty",
         "[Devices]\r\nk=v\r\n",
         {QStringLiteral("k=")},
         QStringLiteral("[Devices]\r\nk=\r\n")},
        {"ANSI file converted",
         "[Devices]\r\n" + StringToWin1251(QStringLiteral("Име=Иван")) + "\r\n",
         {QStringLiteral("Град=София")},
         QStringLiteral("[Devices]\r\nИме=Иван\r\nГрад=София\r\n")},
        {"lines without a name are skipped",
         "[Devices]\r\nk=v\r\n",
         {QStringLiteral("no separator"), QStringLiteral("=orphan"), QStringLiteral("n=1")},
         QStringLiteral("[Devices]\r\nk=v\r\nn=1\r\n")},
    };
    for (const MergeCase &c : cases) {
        QFile::remove(ini());
        if (!c.before.isNull()) writeBytes(ini(), c.before);
        SaveSectionToIni(QStringLiteral("CorvanClient.ini"), QStringLiteral("Devices"), listOf(c.list));
        const QByteArray after = readBytes(ini());
        // Every save leaves UTF-8 with the mark, also when the file was Windows-1251 or did not
        // exist before. The comparison after it covers the whole file, so a changed line end or a
        // lost section shows up.
        EXPECT_TRUE(after.startsWith(kBom)) << c.what;
        EXPECT_EQ(QString::fromUtf8(after.mid(3)), c.expectedText) << c.what;
    }
    EXPECT_FALSE(logText().contains(QStringLiteral("SaveSectionToIni")));
}

TEST_F(IniTest, SavedValuesReadBackExactly)
{
    // The values hold characters with a meaning in ini files or connection strings: equals signs,
    // semicolons and backslashes. The password is encoded before saving and must be decoded with
    // the same number, 912.
    const QStringList values = {QStringLiteral("Password=") + StrEncode(QStringLiteral("s3cr=t;x"), 912),
                                QStringLiteral("Path=C:\\Program Files\\X"), QStringLiteral("Spaces=  a b  "),
                                QStringLiteral("Eq=a=b=c"), QStringLiteral("Semi=;x;")};
    SaveSectionToIni(QStringLiteral("CorvanClient.ini"), QStringLiteral("DBServer"), listOf(values));
    TStringList back;
    GetSectionFromIni(QStringLiteral("CorvanClient.ini"), QStringLiteral("DBServer"), back, false);
    EXPECT_EQ(back.Values(QStringLiteral("Path")), QStringLiteral("C:\\Program Files\\X"));
    // Only the first equals sign separates name and value; the later ones belong to the value.
    EXPECT_EQ(back.Values(QStringLiteral("Eq")), QStringLiteral("a=b=c"));
    EXPECT_EQ(back.Values(QStringLiteral("Semi")), QStringLiteral(";x;"));
    EXPECT_EQ(StrDecode(back.Values(QStringLiteral("Password")), 912), QStringLiteral("s3cr=t;x"));
}

TEST_F(IniTest, ValueWithALineBreakCannotInjectKeys)
{
    // Written as it stands, this value would end its line and open a DBServer section with a login
    // of its own.
    SaveSectionToIni(QStringLiteral("CorvanClient.ini"), QStringLiteral("Server"),
                     listOf({QStringLiteral("ServerAddress=host\r\n[DBServer]\r\nLogin=sa")}));
    TStringList db;
    GetSectionFromIni(QStringLiteral("CorvanClient.ini"), QStringLiteral("DBServer"), db, false);
    // The foreign section must not exist, and Server must hold one line, so the rest of the value
    // has not become further keys there either.
    EXPECT_EQ(db.Count(), 0);
    TStringList server;
    GetSectionFromIni(QStringLiteral("CorvanClient.ini"), QStringLiteral("Server"), server, false);
    EXPECT_EQ(server.Count(), 1);
}

TEST_F(IniTest, SavedIniIsOwnerOnly)
{
    SaveSectionToIni(QStringLiteral("CorvanClient.ini"), QStringLiteral("DBServer"),
                     listOf({QStringLiteral("Password=cGFzcw")}));
    // Masks out the owner bits and expects nothing to be left for group and others.
    EXPECT_EQ(QFile::permissions(ini()) &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // An existing file with open permissions is tightened when written.
    QFile::setPermissions(ini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // Saves a different key into the existing file, so the tightening must happen on an update and
    // not just on creation.
    SaveSectionToIni(QStringLiteral("CorvanClient.ini"), QStringLiteral("DBServer"),
                     listOf({QStringLiteral("Login=sa")}));
    EXPECT_FALSE(QFile::permissions(ini()) & QFileDevice::ReadOther);
}

TEST_F(IniTest, WriteFailureIsLoggedAndFileKept)
{
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    writeBytes(ini(), kBom + "[S]\r\nk=v\r\n");
    QFile::setPermissions(ini(), QFileDevice::ReadOwner);
    // The folder is closed to writing as well, so that the save can neither write the file in
    // place nor put a new one beside it. Read and execute stay, so the ini can still be opened for
    // reading.
    QFile::setPermissions(settingsDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    SaveSectionToIni(QStringLiteral("CorvanClient.ini"), QStringLiteral("S"), listOf({QStringLiteral("k=new")}));
    // Gives the folder its write permission back before the checks, so that files in it can be
    // removed again.
    QFile::setPermissions(settingsDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readBytes(ini()), kBom + "[S]\r\nk=v\r\n");
    // Unlike a file that cannot be opened for reading, a failed write is not raised: the call
    // returns and leaves this log entry.
    EXPECT_TRUE(logText().contains(QStringLiteral("[Процедура]: SaveSectionToIni\r\n")));
}

// The same failure for any user, root included: the ini "folder" is a file, so the missing ini reads as empty and
// the write cannot create it. The failure is logged and does not reach the caller.
TEST_F(IniTest, WriteFailureIsLoggedForEveryUser)
{
    // A plain file takes the place of a parent folder, so no path below it can be created,
    // whatever rights the user has.
    writeBytes(settingsDir() + QStringLiteral("blocker"), "not a folder");
    EXPECT_NO_THROW(SaveSectionToIni(QStringLiteral("blocker/CorvanClient.ini"), QStringLiteral("S"),
                                     listOf({QStringLiteral("k=new")})));
    EXPECT_TRUE(QFileInfo(settingsDir() + QStringLiteral("blocker")).isFile());
    EXPECT_TRUE(logText().contains(QStringLiteral("[Процедура]: SaveSectionToIni\r\n")));
    TStringList list;
    list.Add(QStringLiteral("stale"));
    // Reading the same path is no error: it counts as a missing file, so the list is emptied.
    GetSectionFromIni(QStringLiteral("blocker/CorvanClient.ini"), QStringLiteral("S"), list, false);
    EXPECT_EQ(list.Count(), 0);
}

// ---- folders ----

TEST_F(IniTest, FileAndFolderNamesFromTheProgram)
{
    // Just a final .exe is removed for the ini and base names, but the documents folder is cut at
    // the first dot: My.App.exe gives My.App.ini and My.App, yet the folder My.
    struct Case {
        const char *exe, *iniName, *ownFolder, *baseName;
    } cases[] = {
        {"bin/CorvanClient", "CorvanClient.ini", "CorvanClient", "CorvanClient"},
        {"bin/CorvanClient.exe", "CorvanClient.ini", "CorvanClient", "CorvanClient"},
        {"bin/CorvanClient2", "CorvanClient2.ini", "CorvanClient2", "CorvanClient2"},
        {"bin/My.App.exe", "My.App.ini", "My", "My.App"},
    };
    for (const Case &c : cases) {
        SetExecutablePath(root + QString::fromLatin1(c.exe));
        EXPECT_EQ(GetIniFileNameFromApp(), QString::fromLatin1(c.iniName)) << c.exe;
        EXPECT_EQ(ExecutableBaseName(), QString::fromLatin1(c.baseName)) << c.exe;
        // An empty argument asks for the program's own folder under the documents folder, which
        // the call also creates.
        const QString own = GetMyDocumentsInitialDir(QString());
        EXPECT_EQ(own, root + QStringLiteral("docs/") + QString::fromLatin1(c.ownFolder) + u'/') << c.exe;
        EXPECT_TRUE(QFileInfo(own).isDir()) << c.exe;
    }
}

TEST_F(IniTest, DocumentsAndSettingsFolders)
{
    // Blanks around the override are trimmed and the closing slash is added, so callers can append
    // a file name directly.
    SetMyDocumentsDirOverride(QStringLiteral("  ") + root + QStringLiteral("docs  "));
    EXPECT_EQ(GetMyDocumentsDir(), root + QStringLiteral("docs/"));
    EXPECT_EQ(GetInitialDir(), settingsDir());
    EXPECT_TRUE(QFileInfo(settingsDir()).isDir());
    // A documents folder that does not exist yet is made with the settings folder.
    SetMyDocumentsDirOverride(root + QStringLiteral("fresh/Documents"));
    // Neither fresh nor Documents exists at this point, so the whole chain of folders has to be
    // created.
    EXPECT_TRUE(QFileInfo(GetInitialDir()).isDir());
    EXPECT_TRUE(GetTempDirectory().endsWith(u'/'));
}

TEST_F(IniTest, FileNamePlaceholders)
{
    // One folder is set with a closing slash and the other without. Both must come out the same
    // way: sys/ followed by /drv.ini gives sys/drv.ini, not a doubled slash.
    SetSystemDirectory(root + QStringLiteral("sys/"));
    SetWindowsDirectory(root + QStringLiteral("win"));
    SetRegistryOption(QStringLiteral("Software\\Vendor"), QStringLiteral("Path"), Variant(QStringLiteral("/opt/v")),
                      true);
    struct Case {
        // A registry marker names key and value, parted by a bar. An unknown value is replaced by
        // nothing, so its marker vanishes and /tool remains, while a marker without its end is
        // left as text. Blank names come back unchanged, and a marker may occur more than once.
        QString in, out;
    } cases[] = {
        {QStringLiteral("   "), QStringLiteral("   ")},
        {QString(), QString()},
        {QStringLiteral("<#WINSYSDIR#>/drv.ini"), root + QStringLiteral("sys/drv.ini")},
        {QStringLiteral("<#WINDIR#>/a|<#WINDIR#>/b"), root + QStringLiteral("win/a|") + root + QStringLiteral("win/b")},
        // The folder markers are case-sensitive: a marker in other case is left for the registry, which has no
        // such value.
        {QStringLiteral("<#winsysdir#>/x"), QStringLiteral("/x")},
        {QStringLiteral("<#HKEY_CURRENT_USER\\Software\\Vendor|Path#>/bin/tool"), QStringLiteral("/opt/v/bin/tool")},
        {QStringLiteral("<#HKEY_CURRENT_USER\\Software\\Vendor|Missing#>/tool"), QStringLiteral("/tool")},
        {QStringLiteral("<#unterminated/tool"), QStringLiteral("<#unterminated/tool")},
    };
    for (const Case &c : cases) EXPECT_EQ(IP_GetFileName(c.in), c.out) << c.in.toStdString();
    QString s;
    // These getters return the folder without a closing slash, whichever way it was set.
    EXPECT_TRUE(ReturnSystemDirectory(s));
    EXPECT_EQ(s, root + QStringLiteral("sys"));
    EXPECT_TRUE(ReturnWindowsDirectory(s));
    EXPECT_EQ(s, root + QStringLiteral("win"));
    // The folders are not tied to the fixture, so they are moved off this test's root, which later
    // tests must not depend on.
    SetSystemDirectory(QStringLiteral("/etc/corvan"));
    SetWindowsDirectory(QStringLiteral("/etc/corvan"));
}

// ---- combo-box histories ----

TEST(CbHistory, SaveKeepsFiveMostRecentFirst)
{
    // The text is removed from its old place, put first, and the list is then cut to five: c on a
    // to f gives c, a, b, d, e, and f drops out. Matching ignores case but the new spelling is
    // kept, and an empty text becomes an entry too.
    struct Case {
        QStringList items;
        QString text;
        QStringList itemsAfter;
    } cases[] = {
        {{"a", "b", "c", "d", "e", "f"}, "c", {"c", "a", "b", "d", "e"}},
        {{"a", "b", "c", "d", "e"}, "new", {"new", "a", "b", "c", "d"}},
        {{"Server1", "server2"}, "SERVER2", {"SERVER2", "Server1"}},
        {{}, "only", {"only"}},
        {{"x"}, "", {"", "x"}},
    };
    for (const Case &c : cases) {
        QStringList items = c.items;
        TStringList list;
        // A line already in the list must stay in front: the history is added to the section,
        // numbered from 0.
        list.Add(QStringLiteral("Login=sa"));
        SaveCbHistoryItemsToIni(QStringLiteral("Login"), items, c.text, list);
        EXPECT_EQ(items, c.itemsAfter) << c.text.toStdString();
        QStringList expected{QStringLiteral("Login=sa")};
        for (int i = 0; i < c.itemsAfter.size(); ++i)
            expected << QStringLiteral("Login%1=%2").arg(i).arg(c.itemsAfter[i]);
        EXPECT_EQ(lines(list), expected) << c.text.toStdString();
    }
}

TEST(CbHistory, LoadTakesLinesBeginningWithThePrefix)
{
    // ServerAddress= is shorter than the prefix and does not match, and the last line fails
    // because the prefix is case-sensitive here, unlike the names in SaveSectionToIni.
    const TStringList section =
        listOf({QStringLiteral("ServerAddress=10.0.0.1"), QStringLiteral("ServerAddressIndex0=10.0.0.1"),
                QStringLiteral("ServerPort=2030"), QStringLiteral("ServerAddressIndex1=srv.local"),
                QStringLiteral("serveraddressindex2=lower")});
    // Loading adds to the items that are there and does not clear them, so a caller that wants a
    // fresh list must empty it first.
    QStringList items{QStringLiteral("kept")};
    QString text;
    GetCbHistoryItemsFromIni(section, QStringLiteral("10.0.0.1"), QStringLiteral("ServerAddressIndex"), items, text);
    EXPECT_EQ(text, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(items, (QStringList{"kept", "10.0.0.1", "srv.local"}));
}

TEST(CbHistory, OnComboBoxesOfTheScreenModel)
{
    // Same rules through the component overload: the six items of the combo itself are cut to
    // five, while its text stays selected as c.
    TComboBox combo(nullptr);
    for (const char *s : {"a", "b", "c", "d", "e", "f"}) combo.Items()->Add(QString::fromLatin1(s));
    combo.SetText(QStringLiteral("c"));
    TStringList list;
    SaveCbHistoryItemsToIni(QStringLiteral("Login"), &combo, list);
    EXPECT_EQ(combo.Items()->ToStringList(), (QStringList{"c", "a", "b", "d", "e"}));
    EXPECT_EQ(combo.Text(), QStringLiteral("c"));
    EXPECT_EQ(lines(list), (QStringList{"Login0=c", "Login1=a", "Login2=b", "Login3=d", "Login4=e"}));

    TComboBox other(nullptr);
    // The text comes from the second argument and not from the first history entry, so a is shown
    // although c leads the list.
    GetCbHistoryItemsFromIni(list, QStringLiteral("a"), QStringLiteral("Login"), &other);
    EXPECT_EQ(other.Text(), QStringLiteral("a"));
    EXPECT_EQ(other.Items()->ToStringList(), (QStringList{"c", "a", "b", "d", "e"}));

    // Any other component has no text: the history gets an empty first entry, the component is untouched.
    TEdit edit(nullptr);
    edit.SetText(QStringLiteral("typed"));
    TStringList fromEdit;
    SaveCbHistoryItemsToIni(QStringLiteral("P"), &edit, fromEdit);
    EXPECT_EQ(lines(fromEdit), QStringList{QStringLiteral("P0=")});
    // Loading into an edit must neither set x as its text nor fail.
    GetCbHistoryItemsFromIni(list, QStringLiteral("x"), QStringLiteral("Login"), &edit);
    EXPECT_EQ(edit.Text(), QStringLiteral("typed"));
}

// ---- connection strings ----

TEST(ConnectionString, GetAndSet)
{
    // Names are matched without case, a missing name gives an empty string, and the value runs
    // from the first equals sign to the next semicolon.
    const QString cs = QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=db");
    EXPECT_EQ(GetValueFromConnectionString(cs, QStringLiteral("data source")), QStringLiteral("srv"));
    EXPECT_EQ(GetValueFromConnectionString(cs, QStringLiteral("Password")), QString());
    EXPECT_EQ(GetValueFromConnectionString(QStringLiteral("  "), QStringLiteral("x")), QString());
    EXPECT_EQ(GetValueFromConnectionString(QStringLiteral("A=1=2"), QStringLiteral("A")), QStringLiteral("1=2"));

    // Character 27 and an empty value both remove the entry together with its semicolon. An
    // existing entry is changed in place, a new one goes to the end, and an empty string gets no
    // leading semicolon: setting A to 1 gives A=1.
    struct Case {
        QString name, value, before, after;
    } cases[] = {
        {"Data Source", QString(QChar(27)), cs, "Provider=SQLOLEDB.1;Initial Catalog=db"},
        {"Data Source", "", cs, "Provider=SQLOLEDB.1;Initial Catalog=db"},
        {"Data Source", "other", cs, "Provider=SQLOLEDB.1;Data Source=other;Initial Catalog=db"},
        {"User ID", "sa", cs, cs + ";User ID=sa"},
        {"X", QString(QChar(27)), cs, cs},
        {"A", "1", "", "A=1"},
        {"A", QString(QChar(27)), "A=1", ""},
    };
    for (const Case &c : cases) {
        QString s = c.before;
        SetValueToConString(c.name, c.value, s);
        EXPECT_EQ(s, c.after) << c.name.toStdString() << " / " << c.before.toStdString();
    }
}

}   // namespace
}
