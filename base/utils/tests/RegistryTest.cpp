// Registry options in the ini store: typed writes, reads by type code, deletes, references.
#include "base/utils/CommonUtilsRegistry.h"

#include "platform/rtl/SysUtils.h"
#include "UtilsTestFolder.h"

#include <cmath>

// Its own scope: the test files of an executable are compiled together in batches.
namespace RegistryTestUnit {

namespace {

// The path from store() has to be the file the registry functions really use: the tests below
// write damaged bytes there and read its permissions. With another path, the damaged text would
// not be read at all.
class RegistryTest : public UtilsFolderTest {
protected:
    QString store() const { return root + QStringLiteral("config/Corvan/registry.ini"); }
};

// The key carries no root name. The last argument of each registry call picks the root instead:
// true for the current user, false for the local machine.
const QString kKey = QStringLiteral("Software\\Corvan\\Test");

// What each written kind reads as, per type code.
struct ReadCase {
    const char *what;
    Variant written;   // Empty: the value is not written (the key exists)
    // The type code asks for a kind and need not match the kind written; 256 asks for text.
    int typeCode;
    // The type counts as well as the value. A failed read as float expects the integer -1, not
    // -1.0, and a stored single comes back as a double.
    Variant expected;
};

TEST_F(RegistryTest, ReadsByTypeCode)
{
    const ReadCase cases[] = {
        {"integer as integer", 42, varInteger, 42},
        {"small integer kind written", Variant::FromInteger(-5, varSmallint), varSmallint, -5},
        {"byte written as integer", Variant::FromInteger(200, varByte), varShortInt, 200},
        {"integer as text", 42, 256, QStringLiteral("")},
        {"integer as Boolean", 1, varBoolean, false},
        {"integer as float", 42, varDouble, -1},
        {"double as float", 2.5, varDouble, 2.5},
        {"single as float", 1.25f, varSingle, 1.25},
        {"double as integer", 2.5, varInteger, -1},
        {"true as Boolean", true, varBoolean, true},
        {"false as Boolean", false, varBoolean, false},
        {"Boolean as text", true, 256, QStringLiteral("1")},
        {"text as text", QStringLiteral("C:\\Програми\\x"), 256, QStringLiteral("C:\\Програми\\x")},
        {"text 'true' as Boolean", QStringLiteral("true"), varBoolean, false},
        {"text '1' as Boolean", QStringLiteral("1"), varBoolean, true},
        {"text as integer", QStringLiteral("12"), varInteger, -1},
        {"missing as integer", Variant(), varInteger, -1},
        {"missing as small integer", Variant(), varSmallint, -1},
        {"missing as float", Variant(), varSingle, -1},
        {"missing as Boolean", Variant(), varBoolean, false},
        {"missing as text", Variant(), 256, QStringLiteral("")},
        {"other type code", 42, varCurrency, Variant::Null()},
    };
    for (const ReadCase &c : cases) {
        // Clears what the previous row wrote, or a "missing" row would read the old value. In the
        // first row the key does not exist yet and the delete does nothing.
        DeleteRegistryOption(kKey, QStringLiteral("V"), true);
        SetRegistryOption(kKey, QStringLiteral("Other"), 0, true);   // the key exists
        // Empty and Null are different here: Empty leaves the value out, while a Null would still
        // be passed to the write.
        if (!c.written.IsEmpty()) SetRegistryOption(kKey, QStringLiteral("V"), c.written, true);
        const Variant got = GetRegistryOption(kKey, QStringLiteral("V"), c.typeCode, true);
        // The kind is checked on its own, so a fallback of the wrong kind fails even where the two
        // values compare as equal.
        EXPECT_EQ(got.VarType(), c.expected.VarType()) << c.what;
        // The second half accepts Null on both sides, so the row for the other type code does not
        // depend on how VarSameValue treats Null.
        EXPECT_TRUE(VarSameValue(got, c.expected) || (got.IsNull() && c.expected.IsNull()))
            << c.what << ": " << VarToStr(got).toStdString();
    }
}

TEST_F(RegistryTest, MissingKey)
{
    // With the key missing, integer, float, Boolean and text codes give the same fallbacks as for
    // a missing value. The two small integer codes give Null instead of -1, and later tests use
    // that difference to tell whether a key exists.
    const struct {
        int typeCode;
        Variant expected;
    } cases[] = {
        {varInteger, -1},
        {varSmallint, Variant::Null()},
        {varShortInt, Variant::Null()},
        {varSingle, -1},
        {varDouble, -1},
        {varBoolean, false},
        {256, QStringLiteral("")},
        {varDate, Variant::Null()},
    };
    for (const auto &c : cases) {
        const Variant got =
            GetRegistryOption(QStringLiteral("Software\\Nowhere"), QStringLiteral("V"), c.typeCode, true);
        EXPECT_EQ(got.VarType(), c.expected.VarType()) << c.typeCode;
        EXPECT_TRUE(got.IsNull() ? c.expected.IsNull() : VarSameValue(got, c.expected)) << c.typeCode;
    }
}

TEST_F(RegistryTest, KindsThatWriteNothing)
{
    // The qint64 cast matters: a plain 7 would be an ordinary integer, which is stored and would
    // read back as 7.
    SetRegistryOption(kKey, QStringLiteral("V"), Variant(qint64(7)), true);   // 64-bit integer
    SetRegistryOption(kKey, QStringLiteral("W"), Variant(TDateTime(45000.5)), true);
    SetRegistryOption(kKey, QStringLiteral("N"), Variant::Null(), true);
    EXPECT_EQ(GetRegistryOption(kKey, QStringLiteral("V"), varInteger, true), Variant(-1));
    // A date does not turn into a float on the way: reading 45000.5 back as a double gives the
    // fallback -1.
    EXPECT_EQ(GetRegistryOption(kKey, QStringLiteral("W"), varDouble, true), Variant(-1));
    EXPECT_EQ(GetRegistryOption(kKey, QStringLiteral("N"), 256, true), Variant(QString()));

    // The key is created all the same: a small integer then reads -1 (key there, value missing), not Null.
    const QString fresh = QStringLiteral("Software\\Corvan\\Fresh");
    // Null before the write proves that the key is absent, so the -1 read after it can come only
    // from the write having created the key.
    EXPECT_TRUE(GetRegistryOption(fresh, QStringLiteral("V"), varSmallint, true).IsNull());
    SetRegistryOption(fresh, QStringLiteral("V"), Variant(qint64(7)), true);
    EXPECT_EQ(GetRegistryOption(fresh, QStringLiteral("V"), varSmallint, true), Variant(-1));
    EXPECT_EQ(GetRegistryOption(fresh, QStringLiteral("V"), varShortInt, true), Variant(-1));
    EXPECT_TRUE(GetRegistryOption(fresh, QStringLiteral("V"), varSmallint, false).IsNull());   // other root
    SetRegistryOption(fresh, QStringLiteral("W"), Variant::Null(), true);                      // again: no change
    // Removing the key brings the same read back from -1 to Null.
    DeleteRegistryKey(fresh, true);
    EXPECT_TRUE(GetRegistryOption(fresh, QStringLiteral("V"), varSmallint, true).IsNull());
}

TEST_F(RegistryTest, ValuesRoundTripExactly)
{
    // The sum is 0.30000000000000004, not 0.3. A store that kept 15 digits would return 0.3 and
    // fail the exact comparison below.
    const double d = 0.1 + 0.2;
    SetRegistryOption(kKey, QStringLiteral("D"), d, true);
    EXPECT_EQ(GetRegistryOption(kKey, QStringLiteral("D"), varDouble, true).ToDouble(), d);
    // The text holds a real line break and also a backslash followed by the letter n. Escaping
    // must keep the two apart, and the bracket, semicolon and equals sign must not be taken for
    // ini syntax.
    const QString text = QStringLiteral("line1\r\nline2\\n [x] ; =");
    SetRegistryOption(kKey, QStringLiteral("T"), text, true);
    EXPECT_EQ(GetRegistryOption(kKey, QStringLiteral("T"), 256, true).ToString(), text);
    // The lowest 32-bit integer. It is written as a subtraction because 2147483648 does not fit an
    // int before the minus sign is applied.
    SetRegistryOption(kKey, QStringLiteral("I"), Variant::FromInteger(-2147483647 - 1, varInteger), true);
    EXPECT_EQ(GetRegistryOption(kKey, QStringLiteral("I"), varInteger, true).ToInt(), -2147483647 - 1);
}

TEST_F(RegistryTest, RootsAndKeyNames)
{
    SetRegistryOption(kKey, QStringLiteral("V"), QStringLiteral("user"), true);
    // Same key and value name under the other root: the second write must leave the first one in
    // place.
    SetRegistryOption(kKey, QStringLiteral("V"), QStringLiteral("machine"), false);
    EXPECT_EQ(GetRegistryOption(kKey, QStringLiteral("V"), 256, true).ToString(), QStringLiteral("user"));
    EXPECT_EQ(GetRegistryOption(kKey, QStringLiteral("V"), 256, false).ToString(), QStringLiteral("machine"));
    // Keys and value names are compared without regard to case; outer separators do not matter.
    EXPECT_EQ(
        GetRegistryOption(QStringLiteral("\\software\\CORVAN\\test\\"), QStringLiteral("v"), 256, true).ToString(),
        QStringLiteral("user"));
}

TEST_F(RegistryTest, DeleteOptionAndKey)
{
    SetRegistryOption(kKey, QStringLiteral("A"), 1, true);
    SetRegistryOption(kKey, QStringLiteral("B"), 2, true);
    // A subkey is written so that the key delete further down can be seen to take everything below
    // the key.
    SetRegistryOption(kKey + QStringLiteral("\\Sub"), QStringLiteral("C"), 3, true);
    DeleteRegistryOption(kKey, QStringLiteral("A"), true);
    EXPECT_EQ(GetRegistryOption(kKey, QStringLiteral("A"), varInteger, true), Variant(-1));
    // Deleting one value leaves its neighbour alone.
    EXPECT_EQ(GetRegistryOption(kKey, QStringLiteral("B"), varInteger, true), Variant(2));
    DeleteRegistryOption(QStringLiteral("Software\\Nowhere"), QStringLiteral("A"), true);   // nothing happens
    DeleteRegistryOption(kKey, QStringLiteral("B"), true);
    // The key stays, empty: a missing small integer reads -1 (key there), not Null (key missing).
    EXPECT_EQ(GetRegistryOption(kKey, QStringLiteral("B"), varSmallint, true), Variant(-1));

    DeleteRegistryKey(kKey, true);
    EXPECT_TRUE(GetRegistryOption(kKey, QStringLiteral("B"), varSmallint, true).IsNull());
    // Sub is not deleted by its own name, so Null here shows that deleting the parent removed it
    // too.
    EXPECT_TRUE(GetRegistryOption(kKey + QStringLiteral("\\Sub"), QStringLiteral("C"), varSmallint, true).IsNull());
    // Deleting a missing key raises, while deleting a value under a missing key returns quietly.
    // Callers that may delete twice have to expect the exception.
    try {
        DeleteRegistryKey(kKey, true);
        ADD_FAILURE() << "deleting a missing key must raise";
    } catch (const Exception &e) {
        // The message is compared word for word, so a change to its wording has to be made here as
        // well.
        EXPECT_EQ(e.Message(), QStringLiteral("Не може да изтрие ключа от регистрите."));
    }
}

TEST_F(RegistryTest, CheckRegKeyReferences)
{
    // Each value names its root, so the result tells which root a reference was resolved to.
    SetRegistryOption(QStringLiteral("Software\\X"), QStringLiteral("Path"), QStringLiteral("cu"), true);
    SetRegistryOption(QStringLiteral("Software\\X"), QStringLiteral("Path"), QStringLiteral("lm"), false);
    // An integer, to show that a reference reads text: the Num row expects an empty text, not 5.
    SetRegistryOption(QStringLiteral("Software\\X"), QStringLiteral("Num"), 5, true);
    // A reference has the form root\key|value. The part before the first backslash is taken as the
    // root name whatever it says, so "Software\X|Path" looks for key X under the local machine and
    // finds nothing. Failures give an empty text, not Null.
    const struct {
        QString ref;
        Variant expected;
    } cases[] = {
        {QStringLiteral("HKEY_CURRENT_USER\\Software\\X|Path"), QStringLiteral("cu")},
        {QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\X|Path"), QStringLiteral("lm")},
        {QStringLiteral("Software\\X|Path"), QStringLiteral("")},           // root name missing: local machine,
                                                                            // and "Software\" is cut off
        {QStringLiteral("HKLM\\Software\\X|Path"), QStringLiteral("lm")},   // unknown root name: local machine
        {QStringLiteral("HKEY_CURRENT_USER\\Software\\X|Num"), QStringLiteral("")},
        {QStringLiteral("HKEY_CURRENT_USER\\Software\\X|Nothing"), QStringLiteral("")},
        {QStringLiteral("HKEY_CURRENT_USER\\Software\\X|Pa=th"), QStringLiteral("")},
        {QString(), QStringLiteral("")},
    };
    for (const auto &c : cases) {
        const Variant got = CheckRegKey(c.ref);
        EXPECT_TRUE(got.IsNull() ? c.expected.IsNull() : VarSameValue(got, c.expected))
            << c.ref.toStdString() << " -> " << VarToStr(got).toStdString();
    }
}

TEST_F(RegistryTest, BadNamesAndBadStore)
{
    // The store keeps one name=value entry per line, so an equals sign or a line break in a name
    // would make the entry unreadable. The write raises, whereas a reference to such a name just
    // reads as empty text.
    EXPECT_THROW(SetRegistryOption(kKey, QStringLiteral("a=b"), 1, true), Exception);
    EXPECT_THROW(SetRegistryOption(kKey, QStringLiteral("a\nb"), 1, true), Exception);
    // A damaged store reads as far as it can and never crashes.
    writeBytes(store(),
               QByteArray("\x01\x02garbage\xFF\n[HKEY_CURRENT_USER\\K]\nA=dword:x1\nB=double:\nC=sz\nD=dword:7\n"
                          "E=qword:5\n[unterminated\n"));
    // A has a malformed number, B no number, C no text part, and E a kind the reader does not
    // know, so each gives the fallback of the type asked for. D is sound and must still read 7
    // after the bad lines before it.
    const struct {
        const char *name;
        int typeCode;
        Variant expected;
    } cases[] = {
        {"A", varInteger, -1}, {"B", varDouble, -1},  {"C", 256, QStringLiteral("")},
        {"D", varInteger, 7},  {"E", varInteger, -1}, {"E", 256, QStringLiteral("")},
    };
    for (const auto &c : cases) {
        // Key K under the current user is the section [HKEY_CURRENT_USER\K] of the damaged text.
        const Variant got = GetRegistryOption(QStringLiteral("K"), QString::fromLatin1(c.name), c.typeCode, true);
        EXPECT_TRUE(VarSameValue(got, c.expected)) << c.name << " " << VarToStr(got).toStdString();
    }
    SetRegistryOption(QStringLiteral("K"), QStringLiteral("F"), 1, true);   // still writable
    EXPECT_EQ(GetRegistryOption(QStringLiteral("K"), QStringLiteral("F"), varInteger, true), Variant(1));
}

TEST_F(RegistryTest, StoreIsOwnerOnly)
{
    // The write creates the store file; without it there would be no permissions to look at.
    SetRegistryOption(kKey, QStringLiteral("V"), 1, true);
    // The mask keeps the read and write bits of group and others, and all four must be clear. The
    // owner's own bits are not checked.
    EXPECT_EQ(QFile::permissions(store()) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

}   // namespace
}
