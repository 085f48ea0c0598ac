/*
 * Pins down how ini files are read and rewritten, byte for byte, on real files in a scratch
 * folder. A test puts raw bytes at the fixture's path, works on them through TIniFile or
 * TMemIniFile, then compares the bytes on disk or what a second object reads from them. TIniFile
 * goes to the disk on each write and sees what other objects wrote, while TMemIniFile loads the
 * file when it is built and holds changes in memory until UpdateFile. So the order matters: the
 * bytes must be written before a TMemIniFile is built, and UpdateFile must run before the disk is
 * checked.
 */
#include "testkit/TestFolder.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace IniFileTestUnit {

namespace {

// Gives each test an empty folder of its own, so no test sees a file that another one left. The
// ini file itself is not created: a test that skips write() starts with a missing file.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder takes only the test's name, not the suite's, so another fixture using
        // rtl_ini/ with an equal test name would share it.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = TestScratchRoot() + QStringLiteral("rtl_ini/") + QString::fromLatin1(info->name()) + u'/';
        // Leftovers of an earlier run must go first, since several tests count on test.ini being
        // absent. If the folder cannot be made, the fatal failure in SetUp keeps the test body
        // from running.
        QDir(dir).removeRecursively();
        ASSERT_TRUE(ForceDirectories(dir));
        path = dir + QStringLiteral("test.ini");
    }

    // Replaces the whole file, so a test may call it again for its next case. The bytes reach the
    // disk when f closes on return, before the caller builds its ini object. A failed ASSERT
    // leaves only this helper; the test goes on.
    void write(const QByteArray &bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Raw bytes without text translation, so line ends and a BOM show up in comparisons. A missing
    // file and an empty one both give an empty array.
    QByteArray read() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString dir, path;
};

// One line for each reading rule: text before a section, spaces around names and values, keys that
// repeat in another case, a comment holding an equals sign, a line without a separator, a line
// without a name, quotes, and a second [server] section. Several tests count on its exact keys and
// their order.
const QByteArray kSample = "; leading comment\r\n"
                           "orphan=before any section\r\n"
                           "[Server]\r\n"
                           "ServerAddress = 10.0.0.1 \r\n"
                           "ServerPort=2030\r\n"
                           "serverport=9999\r\n"
                           "; comment=not a value\r\n"
                           "no separator line\r\n"
                           "=no name\r\n"
                           "Quoted=\"  spaced  \"\r\n"
                           "Single='x'\r\n"
                           "Half=\"x\r\n"
                           "Eq=a=b\r\n"
                           "Empty=\r\n"
                           "\r\n"
                           "[  User  ]\r\n"
                           "Име=Иван\r\n"
                           "[server]\r\n"
                           "Second=never read\r\n";

// Both classes read the same bytes and must agree except on paired quotes, hence the two expected
// columns. A lone opening quote, as in Half, stays in both.
TEST_F(IniFileTest, ReadingFollowsTheWindowsRules)
{
    write(kSample);
    struct Case {
        const char *section, *key, *iniFile, *memIniFile;
    } cases[] = {
        {"Server", "ServerAddress", "10.0.0.1", "10.0.0.1"},
        {"SERVER", "serveraddress", "10.0.0.1", "10.0.0.1"},
        {"Server", "ServerPort", "2030", "2030"},               // first of duplicate keys
        {"Server", "Quoted", "  spaced  ", "\"  spaced  \""},   // quotes: Windows strips them
        {"Server", "Single", "x", "'x'"},
        {"Server", "Half", "\"x", "\"x"},
        {"Server", "Eq", "a=b", "a=b"},
        {"Server", "Empty", "", ""},
        {"Server", "; comment", "<def>", "<def>"},
        {"Server", "no separator line", "<def>", "<def>"},
        {"Server", "", "<def>", "<def>"},
        {"Server", "Second", "<def>", "<def>"},   // only the first of duplicate sections
        {"User", "име", "Иван", "Иван"},          // Cyrillic without regard to case
        {"", "orphan", "<def>", "<def>"},
        {"Missing", "x", "<def>", "<def>"},
    };
    TIniFile ini(path);
    TMemIniFile mem(path);
    // The default is a marker no value in the sample has, so a key with an empty value (Empty
    // gives "") can be told from a key that is not found.
    for (const auto &c : cases) {
        const QString s = QString::fromUtf8(c.section), k = QString::fromUtf8(c.key);
        EXPECT_EQ(ini.ReadString(s, k, QStringLiteral("<def>")), QString::fromUtf8(c.iniFile))
            << c.section << "/" << c.key;
        EXPECT_EQ(mem.ReadString(s, k, QStringLiteral("<def>")), QString::fromUtf8(c.memIniFile))
            << c.section << "/" << c.key;
    }
}

TEST_F(IniFileTest, SectionListsAndExistence)
{
    write(kSample + "[Empty]\r\n; only a comment\r\n");
    TMemIniFile ini(path);
    TStringList l;
    // An entry already in the list must vanish: ReadSections replaces the contents and does not
    // append.
    l.Add(QStringLiteral("stale"));
    ini.ReadSections(l);
    // The second [server] is not listed again, and a section without keys is listed.
    EXPECT_EQ(l.ToStringList(), (QStringList{"Server", "User", "Empty"}));
    ini.ReadSection(QStringLiteral("server"), l);
    // Unlike sections, duplicate keys are all listed, each in its own spelling. The comment, the
    // line without a separator and the line without a name give no entry.
    EXPECT_EQ(l.ToStringList(),
              (QStringList{"ServerAddress", "ServerPort", "serverport", "Quoted", "Single", "Half", "Eq", "Empty"}));
    ini.ReadSectionValues(QStringLiteral("User"), l);
    EXPECT_EQ(l.ToStringList(), QStringList{QStringLiteral("Име=Иван")});
    // The list still holds the User line here, so a count of zero shows that a missing section
    // empties it too.
    ini.ReadSection(QStringLiteral("Missing"), l);
    EXPECT_EQ(l.Count(), 0);
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("user")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Empty")));   // no key: does not exist, as the classic rule says
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Missing")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Server"), QStringLiteral("EMPTY")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Server"), QStringLiteral("Second")));
}

TEST_F(IniFileTest, TypedReads)
{
    // Good and bad values side by side: 12a is no number, 1,5 has the wrong decimal sign and
    // 31.02.2024 is no real date.
    write("[T]\r\nhex=0x1F\r\ndollar=$10\r\nint=-12\r\nbad=12a\r\nf=1.5\r\nfc=1,5\r\nb0=0\r\nb1=1\r\nb7=7\r\n"
          "bt=True\r\nd=24.12.2024\r\ndt=24.12.2024 10:30:00\r\nt=10:30\r\nbd=31.02.2024\r\n");
    TMemIniFile ini(path);
    const QString T = QStringLiteral("T");
    struct IntCase {
        const char *key;
        int def, expected;
    } ints[] = {
        {"hex", 0, 31}, {"dollar", 0, 16}, {"int", 0, -12}, {"bad", 5, 5}, {"missing", 7, 7}, {"f", 3, 3},
    };
    // Both hexadecimal prefixes are read: 0x1F is 1 * 16 + 15 = 31 and $10 is 16. Text that is not
    // wholly an integer gives the default, so 12a yields 5 and not 12, and 1.5 yields 3 and not 1.
    for (const auto &c : ints) EXPECT_EQ(ini.ReadInteger(T, QString::fromLatin1(c.key), c.def), c.expected) << c.key;
    struct BoolCase {
        const char *key;
        bool def, expected;
    } bools[] = {
        {"b0", true, false},  {"b1", false, true}, {"b7", false, true},
        {"bt", false, false}, {"bt", true, true},  {"missing", true, true},
    };
    // Only numbers count as booleans, and any nonzero one tried here, such as 7, is true. The word
    // True is not a number, so bt is read with both defaults and returns each of them.
    for (const auto &c : bools) EXPECT_EQ(ini.ReadBool(T, QString::fromLatin1(c.key), c.def), c.expected) << c.key;
    EXPECT_DOUBLE_EQ(ini.ReadFloat(T, QStringLiteral("f"), 0), 1.5);
    // A decimal comma is refused whole: the result is the default -1, not the 1 before the comma.
    EXPECT_DOUBLE_EQ(ini.ReadFloat(T, QStringLiteral("fc"), -1), -1);
    EXPECT_DOUBLE_EQ(ini.ReadDate(T, QStringLiteral("d"), 0).Value, EncodeDate(2024, 12, 24).Value);
    // An impossible date gives the default; it does not roll over into March.
    EXPECT_DOUBLE_EQ(ini.ReadDate(T, QStringLiteral("bd"), 1.0).Value, 1.0);
    EXPECT_TRUE(SameDateTime(ini.ReadDateTime(T, QStringLiteral("dt"), 0), EncodeDateTime(2024, 12, 24, 10, 30, 0, 0)));
    EXPECT_TRUE(SameDateTime(ini.ReadTime(T, QStringLiteral("t"), 0), EncodeTime(10, 30, 0, 0)));

    ini.WriteInteger(T, QStringLiteral("w"), 42);
    ini.WriteBool(T, QStringLiteral("wb"), true);
    // The sum is 0.30000000000000004 as a double, yet the text must be 0.3, so the noise in the
    // last digits does not reach the file.
    ini.WriteFloat(T, QStringLiteral("wf"), 0.1 + 0.2);
    ini.WriteDate(T, QStringLiteral("wd"), EncodeDate(2025, 1, 2));
    ini.WriteDateTime(T, QStringLiteral("wdt"), EncodeDateTime(2025, 1, 2, 3, 4, 5, 0));
    TStringList l;
    // Read back from memory as plain text, before any UpdateFile, to check the written form of
    // each type.
    ini.ReadSectionValues(T, l);
    EXPECT_EQ(l.Values("w"), "42");
    EXPECT_EQ(l.Values("wb"), "1");
    EXPECT_EQ(l.Values("wf"), "0.3");
    EXPECT_EQ(l.Values("wd"), "02.01.2025");
    EXPECT_EQ(l.Values("wdt"), "02.01.2025 03:04:05");
}

// Edits may touch only their own lines; comments, blank lines, header notes and spacing elsewhere
// must come back unchanged. The second half edits the same object again after a save.
TEST_F(IniFileTest, RewriteKeepsWhatItDoesNotChange)
{
    write(
        "; settings\r\n[A]\r\nx = 1 ; not a comment\r\n\r\n; about B\r\n[B]  ; header note\r\nk=v\r\n\r\n\r\n[C]\r\n");
    TMemIniFile ini(path);
    ini.WriteString(QStringLiteral("b"), QStringLiteral("K"), QStringLiteral("new"));     // in place, new spelling
    ini.WriteString(QStringLiteral("B"), QStringLiteral("added"), QStringLiteral("2"));   // after the last line
    // C has a header but no keys, so the new line goes directly below the header.
    ini.WriteString(QStringLiteral("C"), QStringLiteral("c"), QStringLiteral("3"));
    // An unknown section is appended at the end of the file, without a blank line before it.
    ini.WriteString(QStringLiteral("Новa"), QStringLiteral("ключ"), QStringLiteral("стойност"));
    ini.UpdateFile();
    EXPECT_EQ(QString::fromUtf8(read()),
              QStringLiteral("; settings\r\n[A]\r\nx = 1 ; not a comment\r\n\r\n; about B\r\n[B]  ; header note\r\n"
                             "K=new\r\nadded=2\r\n\r\n\r\n[C]\r\nc=3\r\n[Новa]\r\nключ=стойност\r\n"));
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("X"));
    // Erasing runs from the header up to the next header, so the header note and the two blank
    // lines go as well. The comment about B stands above its header, in the lines of A, and
    // therefore stays.
    ini.EraseSection(QStringLiteral("b"));
    ini.UpdateFile();
    EXPECT_EQ(QString::fromUtf8(read()),
              QStringLiteral("; settings\r\n[A]\r\n\r\n; about B\r\n[C]\r\nc=3\r\n[Новa]\r\nключ=стойност\r\n"));
}

// A line break inside a value or a name would otherwise start a new line in the file, and text
// after it could pass for a section or a key.
TEST_F(IniFileTest, ValuesCannotAddLines)
{
    TMemIniFile ini(path);
    ini.WriteString(QStringLiteral("Server"), QStringLiteral("Address"),
                    QStringLiteral("host\r\n[DBServer]\r\nLogin=sa"));
    ini.WriteString(QStringLiteral("S\nX"), QStringLiteral("k\r"), QStringLiteral("v"));
    ini.UpdateFile();
    // A fresh object parses the saved file; the first one could answer from memory and hide an
    // extra line.
    TMemIniFile back(path);
    TStringList l;
    back.ReadSections(l);
    EXPECT_EQ(l.ToStringList(), (QStringList{"Server", "S X"}));
    // Each CR LF pair becomes a single space, so the would-be header and key remain part of the
    // value.
    EXPECT_EQ(back.ReadString(QStringLiteral("Server"), QStringLiteral("Address"), QString()),
              QStringLiteral("host [DBServer] Login=sa"));
}

TEST_F(IniFileTest, EncodingsOnReadAndWrite)
{
    const QString text = QStringLiteral("[S]\r\nИме=Иван\r\n");
    // The first option decides the encoding on writing: Keep retains that of a file with non-ASCII
    // text, another value converts it. The second one serves when there is nothing to keep, for a
    // new file or one in pure ASCII.
    struct Case {
        const char *what;
        QByteArray before;   // null: no file
        TIniFileOptions options;
        QByteArray after;
    } cases[] = {
        {"ANSI kept", StringToWin1251(text), {}, StringToWin1251(text + "Град=София\r\n")},
        {"UTF-8 kept", text.toUtf8(), {}, (text + "Град=София\r\n").toUtf8()},
        {"UTF-8 with BOM kept",
         "\xEF\xBB\xBF" + text.toUtf8(),
         {},
         "\xEF\xBB\xBF" + (text + "Град=София\r\n").toUtf8()},
        {"new file UTF-8", QByteArray(), {}, "[S]\r\nГрад=София\r\n" + QByteArray()},
        {"new file ANSI when asked",
         QByteArray(),
         {TIniEncoding::Keep, TIniEncoding::Ansi},
         StringToWin1251(QStringLiteral("[S]\r\nГрад=София\r\n"))},
        {"ASCII file takes the new-file encoding",
         "[S]\r\na=b\r\n",
         {TIniEncoding::Keep, TIniEncoding::Utf8Bom},
         "\xEF\xBB\xBF" + QStringLiteral("[S]\r\na=b\r\nГрад=София\r\n").toUtf8()},
        {"ANSI converted to UTF-8 with BOM",
         StringToWin1251(text),
         {TIniEncoding::Utf8Bom},
         "\xEF\xBB\xBF" + (text + "Град=София\r\n").toUtf8()},
        {"UTF-8 written as ANSI", text.toUtf8(), {TIniEncoding::Ansi}, StringToWin1251(text + "Град=София\r\n")},
    };
    for (const auto &c : cases) {
        // The cases share one path, so the file of the previous case must go, or a case with null
        // bytes would not start without a file.
        QFile::remove(path);
        if (!c.before.isNull()) write(c.before);
        TMemIniFile ini(path, c.options);
        // The name is found only if the bytes were decoded properly. The expectation looks for the
        // first byte of И, 0xC8 in Windows-1251 and 0xD0 in UTF-8; a file with neither has no such
        // key and gives an empty string.
        EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("име"), QString()),
                  c.before.isNull() || (!c.before.contains("\xC8") && !c.before.contains("\xD0"))
                      ? QString()
                      : QStringLiteral("Иван"))
            << c.what;
        // The added pair is Cyrillic on purpose: in pure ASCII, Windows-1251 and UTF-8 without a
        // BOM would give the same bytes.
        ini.WriteString(QStringLiteral("S"), QStringLiteral("Град"), QStringLiteral("София"));
        ini.UpdateFile();
        EXPECT_EQ(read(), c.after) << c.what;
    }
}

// Windows-1251 has the euro sign but no code for 中. The test asks only that the new and the old
// text both survive a save, not which encoding the file ends up in.
TEST_F(IniFileTest, AnsiFileKeepsCharactersItCannotHold)
{
    write(StringToWin1251(QStringLiteral("[S]\r\nИме=Иван\r\n")));
    TMemIniFile ini(path);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Euro"), QStringLiteral("€ 中"));
    ini.UpdateFile();
    TMemIniFile back(path);
    EXPECT_EQ(back.ReadString(QStringLiteral("S"), QStringLiteral("Euro"), QString()), QStringLiteral("€ 中"));
    EXPECT_EQ(back.ReadString(QStringLiteral("S"), QStringLiteral("Име"), QString()), QStringLiteral("Иван"));
}

TEST_F(IniFileTest, StrictUtf8ReadRefusesAnsiFiles)
{
    // In Windows-1251 Име is C8 EC E5. In UTF-8 the lead byte C8 needs a following byte from 80 to
    // BF, so this text cannot pass as UTF-8.
    write(StringToWin1251(QStringLiteral("[S]\r\nИме=Иван\r\n")));
    TIniFileOptions strict;
    strict.Encoding = TIniEncoding::Utf8Bom;
    strict.StrictRead = true;
    // The file is read in the constructor, so the error comes from there and no object is left to
    // save over the file.
    EXPECT_THROW(TMemIniFile(path, strict), EEncodingError);
    write("\xEF\xBB\xBF" + QStringLiteral("[S]\r\nИме=Иван\r\n").toUtf8());
    TMemIniFile ok(path, strict);
    EXPECT_EQ(ok.ReadString(QStringLiteral("S"), QStringLiteral("Име"), QString()), QStringLiteral("Иван"));
}

TEST_F(IniFileTest, IniFileWritesThroughAndSeesOtherWriters)
{
    // Both objects are built before the file exists, so nothing b returns below can come from its
    // construction.
    TIniFile a(path);
    TIniFile b(path);
    a.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("1"));
    EXPECT_EQ(QString::fromUtf8(read()), QStringLiteral("[S]\r\nk=1\r\n"));
    EXPECT_EQ(b.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    b.WriteString(QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("2"));
    // Writing must start from the present contents of the disk. If a wrote back what it knew from
    // its own first write, the key j would be lost.
    a.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("3"));   // keeps b's key
    EXPECT_EQ(QString::fromUtf8(read()), QStringLiteral("[S]\r\nk=3\r\nj=2\r\n"));

    TMemIniFile mem(path);
    mem.WriteString(QStringLiteral("S"), QStringLiteral("m"), QStringLiteral("4"));
    EXPECT_FALSE(read().contains("m=4"));
    mem.UpdateFile();
    EXPECT_TRUE(read().contains("m=4"));
}

TEST_F(IniFileTest, MissingFolderIsCreatedAndOwnerOnlyIsApplied)
{
    // SetUp makes only the test's own folder; a and b below it have to be made by the first write.
    const QString deep = dir + QStringLiteral("a/b/secret.ini");
    TIniFileOptions opts;
    opts.OwnerOnly = true;
    TIniFile ini(deep, opts);
    ini.WriteString(QStringLiteral("DBServer"), QStringLiteral("Password"), QStringLiteral("cGFzcw"));
    ASSERT_TRUE(FileExists(deep));
    // Covers reading and writing by group and others only; the owner's rights and the execute bits
    // are not checked.
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(deep) & others, QFileDevice::Permissions());
    // Opens the file to others again, so the next write has to restrict an existing file too, not
    // only one it creates.
    QFile::setPermissions(deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ini.WriteString(QStringLiteral("DBServer"), QStringLiteral("Login"), QStringLiteral("sa"));
    EXPECT_EQ(QFile::permissions(deep) & others, QFileDevice::Permissions());
    // Without the flag an existing file keeps its permissions.
    TMemIniFile plain(deep);
    plain.UpdateFile();
    EXPECT_EQ(QFile::permissions(deep) & others, QFileDevice::Permissions());
}

TEST_F(IniFileTest, FailedWritesRaiseAndChangeNothing)
{
    // A folder that cannot be made (a plain file stands in its way).
    write("[S]\r\nk=v\r\n");
    // The path runs through test.ini as if it were a folder, so no folder can be made there.
    const QString blocked = path + QStringLiteral("/sub/x.ini");
    TIniFile ini(blocked);
    EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new")), EIniFileException);
    // The refused value must not linger in the object: reading still gives the default.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    TMemIniFile mem(blocked);
    // Writing to memory succeeds even with an impossible path; the failure shows only in
    // UpdateFile, and with another exception type than TIniFile's.
    mem.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
    EXPECT_THROW(mem.UpdateFile(), EFCreateError);
    EXPECT_EQ(read(), QByteArray("[S]\r\nk=v\r\n"));

    // Something that exists but cannot be read is never overwritten with only the new keys.
    const QString folder = dir + QStringLiteral("folder.ini");
    ASSERT_TRUE(ForceDirectories(folder));
    // The braces are needed: with parentheses the statement would declare a variable named folder.
    // A path that exists but cannot be opened raises here, while a missing file is accepted as
    // empty.
    EXPECT_THROW(TMemIniFile{folder}, EFOpenError);
    // TIniFile does not raise on construction or reading, where the default is returned, but a
    // write must fail because the old contents cannot be carried over.
    TIniFile blind(folder);
    EXPECT_EQ(blind.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_THROW(blind.WriteString(QStringLiteral("S"), QStringLiteral("x"), QStringLiteral("1")), EIniFileException);
    EXPECT_TRUE(DirectoryExists(folder));
}

// No input may stop the reader or spoil a later write. The two list reads have no expectations,
// they only have to return; the check is that a key added afterwards is found by a fresh object.
TEST_F(IniFileTest, MalformedFilesReadWithoutFailing)
{
    QByteArray garbage;
    // 7919 is odd, so the steps modulo 256 (0, 239, 222 and so on) pass through all 256 byte
    // values, 16 times each in 4096 bytes.
    for (int i = 0; i < 4096; ++i) garbage.append(char((i * 7919) % 256));
    const QByteArray cases[] = {
        garbage, "[", "[]\r\n=\r\n[", "\r\r\r\n\n", "[S]\rk=v\rj=w", QByteArray(3, '\0') + "[S]\nk=v", "[S\nk=v\n]x=y",
    };
    for (const QByteArray &c : cases) {
        write(c);
        TMemIniFile ini(path);
        TStringList l;
        ini.ReadSections(l);
        ini.ReadSectionValues(QStringLiteral("S"), l);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("after"), QStringLiteral("1"));
        ini.UpdateFile();
        TMemIniFile back(path);
        EXPECT_EQ(back.ReadString(QStringLiteral("S"), QStringLiteral("after"), QString()), QStringLiteral("1"));
    }
    // A lone CR must end a line as well; otherwise the text would be one line and j would not be
    // found as a key.
    write("[S]\rk=v\rj=w");
    TMemIniFile crOnly(path);
    EXPECT_EQ(crOnly.ReadString(QStringLiteral("S"), QStringLiteral("j"), QString()), QStringLiteral("w"));
}

TEST_F(IniFileTest, MemIniFileAsLines)
{
    TMemIniFile ini(path);
    TStringList lines;
    lines.SetText(QStringLiteral("[A]\nx=1\n[B]\ny=2\n"));
    // The lines replace the contents and are parsed at once, so lookups work without a file and
    // without regard to case.
    ini.SetStrings(lines);
    EXPECT_EQ(ini.ReadString(QStringLiteral("b"), QStringLiteral("Y"), QString()), QStringLiteral("2"));
    TStringList out;
    ini.GetStrings(out);
    EXPECT_EQ(out.ToStringList(), (QStringList{"[A]", "x=1", "[B]", "y=2"}));
    ini.Clear();
    // The list still holds the four lines from before, so zero shows both that Clear emptied the
    // object and that GetStrings replaces the list.
    ini.GetStrings(out);
    EXPECT_EQ(out.Count(), 0);
}

}   // namespace
}
