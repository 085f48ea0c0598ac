/*
 * Fixes the exact results of a set of runtime helpers: exceptions, text editing with one-based
 * positions, number parsing and printing, mask and argument formatting, rounding, file names and
 * basic file operations. Most tests run a table of inputs and expected texts through one function
 * and print the failing input. Parsers are checked through their Try, default-value and throwing
 * forms, which must agree on what is valid. Later tests repeat the main subjects at their limits,
 * such as the ends of the integer ranges, the extremes of double and oversized widths. Expected
 * texts rely on default settings with a point for decimals and a space between thousands.
 */
#include "testkit/TestFolder.h"
#include "testkit/Print.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SysUtilsTestUnit {

namespace {

// what() returns UTF-8 bytes of the same text that Message() returns. SetMessage has to refresh
// both, or a handler that knows only std::runtime_error would print the old text.
TEST(Exception, MessageAndWhatCarryTheSameText)
{
    EConvertError e(QStringLiteral("Грешка 1"));
    EXPECT_EQ(e.Message(), QStringLiteral("Грешка 1"));
    EXPECT_STREQ(e.what(), "Грешка 1");
    EXPECT_EQ(e.ClassName(), QStringLiteral("EConvertError"));
    e.SetMessage(QStringLiteral("x"));
    EXPECT_STREQ(e.what(), "x");
    const std::runtime_error &base = e;
    EXPECT_STREQ(base.what(), "x");
}

TEST(Exception, AbortRaisesEAbort)
{
    EXPECT_THROW(Abort(), EAbort);
    try {
        Abort();
    } catch (const Exception &e) {
        // The exception is caught as the base class, yet ClassName still gives the thrown type.
        EXPECT_EQ(e.ClassName(), QStringLiteral("EAbort"));
    }
}

TEST(Texts, TrimRemovesBlanksAndControlCharacters)
{
    EXPECT_EQ(Trim(QStringLiteral(" \t a b \r\n")), QStringLiteral("a b"));
    EXPECT_EQ(TrimLeft(QStringLiteral("  a ")), QStringLiteral("a "));
    EXPECT_EQ(TrimRight(QStringLiteral("  a \x01")), QStringLiteral("  a"));
    EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
    EXPECT_EQ(Trim(QStringLiteral("\u00A0x")), QStringLiteral("\u00A0x"));   // no-break space is kept
}

TEST(Texts, OneBasedPositions)
{
    // Copy treats an index below 1 as 1 without shortening the count, so (-5, 1) gives "а". A
    // count past the end is clipped, and a start past the end or a count below 1 gives an empty
    // text.
    const QString s = QStringLiteral("абвгд");
    struct Case {
        qsizetype index, count;
        const char16_t *expected;
    } cases[] = {
        {1, 2, u"аб"}, {0, 2, u"аб"}, {-5, 1, u"а"}, {4, 100, u"гд"}, {6, 1, u""}, {2, 0, u""}, {2, -1, u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Copy(s, c.index, c.count), QString::fromUtf16(c.expected)) << c.index << " " << c.count;
    // Positions start at 1, which leaves 0 free to mean "not found"; an empty search text also
    // gives 0.
    EXPECT_EQ(Pos(QStringLiteral("вг"), s), 3);
    EXPECT_EQ(Pos(QStringLiteral("x"), s), 0);
    EXPECT_EQ(Pos(QString(), s), 0);
    // The search starts at the second character, so the "a" at 1 is passed over and the one at 4
    // is found. An offset below 1 or past the end gives 0.
    EXPECT_EQ(PosEx(QStringLiteral("a"), QStringLiteral("abca"), 2), 4);
    EXPECT_EQ(PosEx(QStringLiteral("a"), QStringLiteral("abca"), 0), 0);
    EXPECT_EQ(PosEx(QStringLiteral("a"), QStringLiteral("abca"), 5), 0);

    QString d = QStringLiteral("abcdef");
    // Unlike Copy, Delete does not move an index below 1 up to 1. A count past the end is clipped,
    // and Insert appends when the index is too large.
    Delete(d, 2, 3);
    EXPECT_EQ(d, QStringLiteral("aef"));
    Delete(d, 0, 3);   // index below 1 does nothing
    EXPECT_EQ(d, QStringLiteral("aef"));
    Delete(d, 3, 100);
    EXPECT_EQ(d, QStringLiteral("ae"));
    Insert(QStringLiteral("XY"), d, 2);
    EXPECT_EQ(d, QStringLiteral("aXYe"));
    Insert(QStringLiteral("!"), d, 99);
    EXPECT_EQ(d, QStringLiteral("aXYe!"));
}

// The plain functions fold ASCII letters only, and the Ansi ones fold Cyrillic too. CompareText
// puts "a" before "B" by ignoring case, while CompareStr goes by character code, where "B" (66)
// comes before "a" (97).
TEST(Texts, CaseRules)
{
    EXPECT_EQ(UpperCase(QStringLiteral("abc абв")), QStringLiteral("ABC абв"));
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("abc абв")), QStringLiteral("ABC АБВ"));
    EXPECT_EQ(AnsiLowerCase(QStringLiteral("ABC АБВ")), QStringLiteral("abc абв"));
    EXPECT_TRUE(SameText(QStringLiteral("Name"), QStringLiteral("NAME")));
    EXPECT_FALSE(SameText(QStringLiteral("име"), QStringLiteral("ИМЕ")));
    EXPECT_TRUE(AnsiSameText(QStringLiteral("име"), QStringLiteral("ИМЕ")));
    EXPECT_LT(CompareText(QStringLiteral("a"), QStringLiteral("B")), 0);
    EXPECT_GT(CompareStr(QStringLiteral("a"), QStringLiteral("B")), 0);
    EXPECT_EQ(CompareText(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    EXPECT_LT(CompareText(QStringLiteral("ab"), QStringLiteral("abc")), 0);
}

TEST(Texts, StringReplaceFlags)
{
    const QString s = QStringLiteral("a-A-a");
    EXPECT_EQ(StringReplace(s, QStringLiteral("a"), QStringLiteral("x"), 0), QStringLiteral("x-A-a"));
    EXPECT_EQ(StringReplace(s, QStringLiteral("a"), QStringLiteral("x"), rfReplaceAll), QStringLiteral("x-A-x"));
    // Without rfReplaceAll only the first match goes. Ignoring case, that is the small "a" at the
    // start and not the capital searched for.
    EXPECT_EQ(StringReplace(s, QStringLiteral("A"), QStringLiteral("x"), rfIgnoreCase), QStringLiteral("x-A-a"));
    EXPECT_EQ(StringReplace(s, QStringLiteral("a"), QStringLiteral("x"), rfReplaceAll | rfIgnoreCase),
              QStringLiteral("x-x-x"));
    // An empty search text matches nowhere, so the source comes back unchanged instead of being
    // replaced without end.
    EXPECT_EQ(StringReplace(s, QString(), QStringLiteral("x"), rfReplaceAll), s);
}

TEST(Texts, Quoting)
{
    EXPECT_EQ(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    // A text is unquoted only when it starts with the quote and has a closing one; otherwise it
    // comes back as it is, like "'abc" or a lone quote. Whatever follows the closing quote is
    // dropped: "'ab'cd" gives "ab".
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"'it''s'", "it's"}, {"'abc", "'abc"}, {"abc", "abc"}, {"''", ""}, {"'ab'cd", "ab"}, {"'", "'"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnsiDequotedStr(QString::fromUtf8(c.in), u'\''), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(AnsiQuotedStr(QStringLiteral("a\"b"), u'"'), QStringLiteral("\"a\"\"b\""));
}

TEST(Texts, Helpers)
{
    EXPECT_EQ(StringOfChar(u'0', 3), QStringLiteral("000"));
    EXPECT_EQ(StringOfChar(u'0', -1), QString());
    EXPECT_EQ(DupeString(QStringLiteral("ab"), 2), QStringLiteral("abab"));
    EXPECT_EQ(LeftStr(QStringLiteral("abc"), 2), QStringLiteral("ab"));
    EXPECT_EQ(RightStr(QStringLiteral("abc"), 5), QStringLiteral("abc"));
    EXPECT_EQ(MidStr(QStringLiteral("abcd"), 2, 2), QStringLiteral("bc"));
    // A lone LF or CR becomes CR LF, and an existing CR LF is not doubled.
    EXPECT_EQ(AdjustLineBreaks(QStringLiteral("a\nb\rc\r\nd")), QStringLiteral("a\r\nb\r\nc\r\nd"));
    // The first argument is a set of characters, and the result is the one-based position of the
    // last one present: the point at 4, not the slash at 2.
    EXPECT_EQ(LastDelimiter(QStringLiteral("./"), QStringLiteral("a/b.c")), 4);
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
    // The digit count is a minimum. The value is taken as 64 bits wide, so -1 needs all sixteen
    // digits.
    EXPECT_EQ(IntToHex(-1, 2), QStringLiteral("FFFFFFFFFFFFFFFF"));
}

TEST(Integers, ParsingFollowsTheClassicRules)
{
    // Leading blanks are accepted and trailing ones are not. Decimal numbers must fit the signed
    // range, but hex ones may use all 32 bits, so "$FFFFFFFF" is -1. Full-width digits are refused
    // although Unicode counts them as digits.
    struct Case {
        const char *text;
        bool ok;
        int value;
    } cases[] = {
        {"123", true, 123},
        {"-45", true, -45},
        {"+7", true, 7},
        {"  12", true, 12},
        {"12 ", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"1.5", false, 0},
        {"$FF", true, 255},
        {"0x1f", true, 31},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", true, -2147483647 - 1},
        {"$FFFFFFFF", true, -1},
        {"-", false, 0},
        {"$", false, 0},
        {"１２", false, 0},
    };
    for (const auto &c : cases) {
        // The value is compared after success only, so what a failed parse leaves in the variable
        // is not fixed here.
        int v = -999;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.text), -999), c.ok ? c.value : -999) << c.text;
    }
    try {
        StrToInt(QStringLiteral("abc"));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid integer value"));
    }
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64Def(QStringLiteral("9223372036854775808"), 5), 5);
}

TEST(Floats, FloatToStrUsesFifteenSignificantDigits)
{
    // At most 15 significant digits are kept and trailing zeros dropped, so 0.1 + 0.2, stored
    // slightly above 0.3, prints "0.3". Whole parts of up to 15 digits are written out; 1e15 has
    // 16 and takes the exponent form, as 0.00001 does at the small end.
    struct Case {
        double v;
        const char *text;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {-0.0, "0"},
        {100, "100"},
        {1e100, "1E100"},
        {12.5, "12.5"},
    };
    for (const auto &c : cases) EXPECT_EQ(FloatToStr(c.v), QString::fromUtf8(c.text)) << c.text;
    // These texts are for display: the parser refuses both "NAN" and "INF".
    EXPECT_EQ(FloatToStr(std::nan("")), QStringLiteral("NAN"));
    EXPECT_EQ(FloatToStr(-INFINITY), QStringLiteral("-INF"));
}

TEST(Floats, StrToFloatAcceptsTheClassicForms)
{
    // Blanks are allowed on both sides here, unlike for integers. Digits may be missing before or
    // after the point but not on both sides. A number too large for double fails, while one too
    // small is accepted as 0.
    struct Case {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},  {" -2.25 ", true, -2.25}, {"+3", true, 3},   {".5", true, 0.5},   {"5.", true, 5},
        {"1e3", true, 1000}, {"1.5E-2", true, 0.015},  {"1,5", false, 0}, {"", false, 0},      {"  ", false, 0},
        {".", false, 0},     {"1e", false, 0},         {"e5", false, 0},  {"1 000", false, 0}, {"abc", false, 0},
        {"1e999", false, 0}, {"1e-999", true, 0},      {"12a", false, 0}, {"--1", false, 0},   {"NAN", false, 0},
    };
    for (const auto &c : cases) {
        double v = -999;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
        EXPECT_DOUBLE_EQ(StrToFloatDef(QString::fromUtf8(c.text), -7), c.ok ? c.value : -7) << c.text;
    }
    try {
        StrToFloat(QStringLiteral("x"));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'x' is not a valid floating point value"));
    }
    // The separator comes from the settings passed in, for reading and writing alike; with the
    // defaults "1,5" is refused above.
    TFormatSettings comma;
    comma.DecimalSeparator = u',';
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1,5"), comma), 1.5);
    EXPECT_EQ(FloatToStr(1.5, comma), QStringLiteral("1,5"));
}

TEST(Floats, FloatToStrFKinds)
{
    struct Case {
        double v;
        TFloatFormat f;
        // p is the number of significant digits and d the number of decimals, or for ffExponent
        // the least number of exponent digits. 1.23456 with 3 and 4 is first cut to 1.23 and then
        // padded to "1.2300". 1e20 has more whole digits than p allows, so ffFixed switches to the
        // exponent form.
        int p, d;
        const char *text;
    } cases[] = {
        {1234.567, ffFixed, 15, 2, "1234.57"},
        {-0.001, ffFixed, 15, 2, "0.00"},
        {2.675, ffFixed, 15, 2, "2.68"},
        {0.5, ffFixed, 15, 0, "1"},
        {1234567.891, ffNumber, 15, 2, "1 234 567.89"},
        {-1234, ffNumber, 15, 0, "-1 234"},
        {999.999, ffNumber, 15, 2, "1 000.00"},
        {1234.5, ffExponent, 4, 2, "1.235E+03"},
        {0.00012, ffExponent, 3, 0, "1.20E-4"},
        {0, ffExponent, 3, 2, "0.00E+00"},
        {1.23456, ffFixed, 3, 4, "1.2300"},
        {1e20, ffFixed, 15, 2, "1.00000000000000E+020"},
        {1.5, ffGeneral, 15, 0, "1.5"},
        {12.5, ffCurrency, 15, 2, "12.50 лв."},
        {-12.5, ffCurrency, 15, 2, "-12.50 лв."},
    };
    // 2.675 is stored slightly below its written value, yet "2.68" is expected, so rounding has to
    // work on the decimal digits and not on the binary value.
    for (const auto &c : cases) EXPECT_EQ(FloatToStrF(c.v, c.f, c.p, c.d), QString::fromUtf8(c.text)) << c.text;
}

TEST(Floats, FormatFloatMasks)
{
    struct Case {
        // "0" forces a digit and "#" shows one only if needed. A comma asks for grouping, while a
        // space is plain text at a fixed place: "### ##0.00" keeps it in " 12.50" and puts surplus
        // digits in front, as in "1234 567.89".
        const char *mask;
        double v;
        const char *text;
    } cases[] = {
        {"0.00", 1.5, "1.50"},
        {"0.00", 2.675, "2.68"},
        {"0.00", -2.675, "-2.68"},
        {"0.00", 0, "0.00"},
        {"0.00", -0.001, "0.00"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 1234567, "1234567"},
        {"#.##", 0, ""},
        {"#.##", 0.5, ".5"},
        {"#.##", 1, "1"},
        {"0.##", 1.2, "1.2"},
        {"0.0#", 1, "1.0"},
        {"#,##0.00", 1234567.891, "1 234 567.89"},
        {"#,##0", 999, "999"},
        {"#,##0", -1000, "-1 000"},
        {"### ##0.00", 1234.5, "1 234.50"},
        {"### ##0.00", 12.5, " 12.50"},
        {"### ##0.00", 1234567.891, "1234 567.89"},
        {"000", 7, "007"},
        {"00-00", 1234, "12-34"},
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;;zero", 0, "zero"},
        {"0.00;-0.00;zero", 0.001, "zero"},
        {"0.00;", -5, "-5.00"},
        {"'#'0", 5, "#5"},
        {"\"x\"0.0", 5, "x5.0"},
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.###E-0", 0.000123, "1.23E-4"},
        {"0E+0", 0, "0E+0"},
        {"", 1.5, "1.5"},
        {"0.00 лв.", 3, "3.00 лв."},
        {".00", 12.5, "12.50"},
        {"0.0", 0.05, "0.1"},
        {"0.0", 0.04999, "0.0"},
        {"#", 0.4, ""},
        {"0%", 5, "5%"},
    };
    // Sections stand for positive, negative and zero values. An empty negative section falls back
    // to the first with a minus sign, so "0.00;" prints -5 as "-5.00". The percent sign is plain
    // text and does not multiply the value.
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.v), QString::fromUtf8(c.text)) << c.mask << " " << c.v;
}

TEST(Floats, CurrencyText)
{
    struct Case {
        // The raw number counts ten-thousandths, so 15000 is 1.5. Further decimals are rounded on
        // reading: 1.23456 becomes 12346.
        qint64 raw;
        const char *text;
    } cases[] = {
        {15000, "1.5"}, {-15000, "-1.5"}, {0, "0"}, {1, "0.0001"}, {123456789, "12345.6789"}, {10000, "1"},
    };
    for (const auto &c : cases) EXPECT_EQ(CurrToStr(Currency::fromRaw(c.raw)), QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(StrToCurr(QStringLiteral("1.23456")).raw, 12346);
}

TEST(Floats, RoundingFunctions)
{
    // Round sends halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The formatting
    // functions differ: mask "0" shows 2.5 as "3". Trunc cuts towards zero for both signs.
    struct Case {
        double v;
        qint64 round, trunc;
    } cases[] = {
        {2.5, 2, 2}, {3.5, 4, 3}, {-2.5, -2, -2}, {-3.5, -4, -3}, {2.4, 2, 2}, {2.6, 3, 2}, {-2.6, -3, -2}, {0.5, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Round(c.v), c.round) << c.v;
        EXPECT_EQ(Trunc(c.v), c.trunc) << c.v;
    }
    EXPECT_DOUBLE_EQ(Frac(-2.25), -0.25);
    EXPECT_DOUBLE_EQ(Int(-2.75), -2);
    // A result that does not fit qint64, or is not a number at all, raises an exception instead of
    // returning an arbitrary integer.
    EXPECT_THROW(Trunc(1e300), EInvalidOp);
    EXPECT_THROW(Round(std::nan("")), EInvalidOp);
}

TEST(FormatFunction, Specifiers)
{
    // For "%d" the precision is the least number of digits, sign not counted: "%.3d" turns -7 into
    // "-007". For "%s" it is the greatest length. A number before a colon picks the argument by
    // its zero-based index, and "*" takes the width from the argument list.
    struct Case {
        const char *fmt;
        TVariantArray args;
        const char *text;
    } cases[] = {
        {"%s-%d", {Variant("a"), Variant(5)}, "a-5"},
        {"%5d|%-5d|", {Variant(42), Variant(42)}, "   42|42   |"},
        {"%.3d", {Variant(-7)}, "-007"},
        {"%.2f", {Variant(2.675)}, "2.68"},
        {"%f", {Variant(1)}, "1.00"},
        {"%n", {Variant(1234567.5)}, "1 234 567.50"},
        {"%x", {Variant(255)}, "FF"},
        {"%.4x", {Variant(255)}, "00FF"},
        {"%g", {Variant(0.5)}, "0.5"},
        {"%e", {Variant(1234.5)}, "1.23450000000000E+003"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s", {Variant("a"), Variant("b")}, "b a"},
        {"%.2s", {Variant("abcd")}, "ab"},
        {"%s", {Variant::Null()}, ""},
        {"%*d", {Variant(4), Variant(7)}, "   7"},
        {"%s", {Variant(1.5)}, "1.5"},
    };
    for (const auto &c : cases) EXPECT_EQ(Format(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.text)) << c.fmt;
    // Too few arguments, an unknown letter and a lone "%" at the end are errors of the format. An
    // argument that cannot be turned into a number fails in the conversion instead, with its own
    // exception type.
    EXPECT_THROW(Format(QStringLiteral("%d %d"), {Variant(1)}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%q"), {Variant(1)}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("abc%"), {}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%d"), {Variant("abc")}), EVariantError);
}

TEST(FileNames, BothSeparatorsSplitFolders)
{
    // The path keeps its closing separator and the folder drops it, except for the root, which
    // would become empty. The extension starts at the last point of the file name alone, so
    // "dir.d/file" has none.
    struct Case {
        const char *name, *path, *file, *ext, *dir;
    } cases[] = {
        {"/home/u/a.b.txt", "/home/u/", "a.b.txt", ".txt", "/home/u"},
        {"C:\\Prog\\CorvanClient.exe", "C:\\Prog\\", "CorvanClient.exe", ".exe", "C:\\Prog"},
        {"noext", "", "noext", "", ""},
        {"dir.d/file", "dir.d/", "file", "", "dir.d"},
        {"/x", "/", "x", "", "/"},
    };
    for (const auto &c : cases) {
        const QString n = QString::fromUtf8(c.name);
        EXPECT_EQ(ExtractFilePath(n), QString::fromUtf8(c.path)) << c.name;
        EXPECT_EQ(ExtractFileName(n), QString::fromUtf8(c.file)) << c.name;
        EXPECT_EQ(ExtractFileExt(n), QString::fromUtf8(c.ext)) << c.name;
        EXPECT_EQ(ExtractFileDir(n), QString::fromUtf8(c.dir)) << c.name;
    }
    // The new extension brings its own point. It is appended when the name has none, and a point
    // in a folder name is left alone.
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a/CorvanClient.exe"), QStringLiteral(".ini")),
              QStringLiteral("/a/CorvanClient.ini"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a.d/file"), QStringLiteral(".ini")), QStringLiteral("/a.d/file.ini"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a/")), QStringLiteral("/a/"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/a/")), QStringLiteral("/a"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(FileNames, FileSystemHelpers)
{
    const QString base = TestScratchRoot() + QStringLiteral("rtl_files/");
    const QString deep = base + QStringLiteral("a/b/c");
    // Creates all missing levels at once. An empty path is reported as a failure.
    ASSERT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_FALSE(FileExists(deep));
    EXPECT_FALSE(ForceDirectories(QString()));
    const QString f = deep + QStringLiteral("/x.txt");
    {
        FILE *fp = fopen(f.toLocal8Bit().constData(), "w");
        ASSERT_NE(fp, nullptr);
        fputs("abc", fp);
        // The file has to be closed before its size is read, because the written bytes may still
        // be in the stream's buffer.
        fclose(fp);
    }
    EXPECT_TRUE(FileExists(f));
    EXPECT_EQ(FileSizeOf(f), 3);
    EXPECT_TRUE(DeleteFile(f));
    EXPECT_FALSE(DeleteFile(f));
    // A missing file gives -1, which keeps it apart from an existing empty file with size 0.
    EXPECT_EQ(FileSizeOf(f), -1);
}

// The classic results at the edges (section choice after rounding, hex limits, the extremes of double, Format's
// width and precision forms) and text/number round trips.

TEST(FormatFloat, ValueRoundingToZeroUsesTheZeroSectionElseTheFirst)
{
    // A negative value that shows as zero is zero: it takes the zero section, or the first section when the
    // mask has none, so no minus sign or negative decoration (parentheses) is left around a zero.
    struct Case {
        const char *mask;
        double v;
        const char *text;
    } cases[] = {
        {"0.00;(0.00)", -0.001, "0.00"},
        {"#,##0.00;(#,##0.00)", -0.004, "0.00"},
        {"0.00;-0.00", -0.004, "0.00"},
        {"0;(0)", -0.4, "0"},
        {"0.00;(0.00);zero", -0.001, "zero"},
        {"0.00;(0.00);", -0.001, "0.00"},
        {"0.0;(0.0)", 0.04, "0.0"},
        // Values that do not round to zero keep their own section.
        {"#,##0.00;(#,##0.00)", -0.005, "(0.01)"},
        {"0;(0)", -0.5, "(1)"},
        {"0.00;(0.00);zero", -1234.5, "(1234.50)"},
        {"0.00;(0.00);zero", 0, "zero"},
    };
    // The section is chosen from the rounded value: under "0;(0)", -0.4 rounds to 0 and prints
    // "0", but -0.5 rounds away from zero and prints "(1)". An empty third section counts as
    // absent, so the first is used.
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.v), QString::fromUtf8(c.text)) << c.mask << " " << c.v;
}

TEST(FormatFloat, MasksAtTheEdges)
{
    struct Case {
        const char *mask;
        double v;
        const char *text;
    } cases[] = {
        {"#,##0.00;-#,##0.00", -1234.5, "-1 234.50"},   // the negative section brings its own sign
        {"0.0e+00", 12345, "1.2e+04"},                  // the exponent letter keeps its case
        {"##0.0E+0", 12345, "123.5E+2"},                // integer places fix the exponent
        {"0.00E+00", 9.999, "1.00E+01"},                // rounding carries into the exponent
        {"0.00E+00", 1e-300, "1.00E-300"},
        {"0.00", 1e20, "100000000000000000000.00"},
        {"#,##0", 1e18, "1 000 000 000 000 000 000"},
        {"#,##0.##", 1234, "1 234"},
        {"00000", -12, "-00012"},
        {"0.00", 1.005, "1.01"},   // rounds as it reads, half away from zero
        {"0", 0.5, "1"},
        {"0", -1.5, "-2"},
        {"#.##", 1e-20, ""},
    };
    // For "##0.0E+0" the three whole places turn 12345 into 123.45 times 10^2, and one decimal
    // rounds it to "123.5E+2". In "00000" the minus sign comes on top of the five places.
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.v), QString::fromUtf8(c.text)) << c.mask << " " << c.v;
}

TEST(Integers, HexLimitsWrapWithoutOverflow)
{
    // Sixteen hex digits fill the 64 bits, so values from $8000000000000000 up come out negative.
    // Negating the lowest value gives the same value again, which has to be done without signed
    // overflow. Decimal texts do not wrap and fail once out of range.
    struct Case64 {
        const char *text;
        bool ok;
        qint64 value;
    } cases64[] = {
        {"$7FFFFFFFFFFFFFFF", true, std::numeric_limits<qint64>::max()},
        {"$8000000000000000", true, std::numeric_limits<qint64>::min()},
        {"-$8000000000000000", true, std::numeric_limits<qint64>::min()},
        {"$FFFFFFFFFFFFFFFF", true, -1},
        {"-$1", true, -1},
        {"$10000000000000000", false, 0},
        {"-9223372036854775808", true, std::numeric_limits<qint64>::min()},
        {"-9223372036854775809", false, 0},
    };
    for (const auto &c : cases64) {
        qint64 v = 0;
        EXPECT_EQ(TryStrToInt64(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // The same rules with eight hex digits: a ninth significant digit fails instead of being cut
    // off. A bare "x" is accepted as a hex prefix too.
    struct Case32 {
        const char *text;
        bool ok;
        int value;
    } cases32[] = {
        {"$7FFFFFFF", true, std::numeric_limits<int>::max()},
        {"$80000000", true, std::numeric_limits<int>::min()},
        {"-$80000000", true, std::numeric_limits<int>::min()},
        {"0xFFFFFFFF", true, -1},
        {"$100000000", false, 0},
        {"x10", true, 16},
    };
    for (const auto &c : cases32) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Floats, ExtremesOfDouble)
{
    // Rounding to 15 digits lifts the largest double to a text above the double range, so the
    // reads below use 17 digits to reach it. 999999999999999.9 rounds up to sixteen digits and
    // therefore takes the exponent form.
    struct Case {
        double v;
        const char *text;
    } cases[] = {
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::numeric_limits<double>::min(), "2.2250738585072E-308"},
        {999999999999999.9, "1E15"},
        {0.000123456789012345678, "0.000123456789012346"},
        {-1e-5, "-1E-5"},
        {1e14, "100000000000000"},
    };
    for (const auto &c : cases) EXPECT_EQ(FloatToStr(c.v), QString::fromUtf8(c.text)) << c.text;

    struct Read {
        const char *text;
        bool ok;
        double value;
    } reads[] = {
        {"1.7976931348623157e308", true, std::numeric_limits<double>::max()},
        {"1.8e308", false, 0},
        {"4.9e-324", true, std::numeric_limits<double>::denorm_min()},
        {"-.5", true, -0.5},
        {"+.5e+1", true, 5},
        {"$10", false, 0},
        {"0x10", false, 0},
        {"1.5.2", false, 0},
        {"INF", false, 0},
        {"1e+", false, 0},
    };
    for (const auto &c : reads) {
        double v = -7;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            // Compared exactly, since the limits of double must come back bit for bit and not
            // merely close.
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    double v = 0;
    EXPECT_FALSE(TryStrToFloat(QString(1000, u'9'), v));   // 1E1000 does not fit
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("0.") + QString(1000, u'0') + QStringLiteral("1"), v));
    EXPECT_EQ(v, 0.0);   // below the smallest double
}

TEST(Floats, FloatToStrReadsBackWithinFifteenDigits)
{
    // The fixed seed makes the generator repeat its sequence on each run, so a failure can be
    // reproduced.
    std::mt19937_64 rng(20240229);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 20000; ++i) {
        const double v = (i % 2 ? -1 : 1) * mantissa(rng) * std::pow(10.0, exponent(rng));
        const QString text = FloatToStr(v);
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(text, back)) << text.toStdString();
        // Rounding to 15 digits is off by at most half a unit of the last one. Relative to a
        // mantissa near 1 that is 5e-15, the worst case.
        EXPECT_LE(std::fabs(back - v), std::fabs(v) * 5e-15) << text.toStdString();
        // At most 15 significant digits are written.
        qsizetype digits = 0;
        // Zeros before the first other digit only place the decimal point and are not counted:
        // "0.0105" has three significant digits. Counting stops at "E" to leave out the exponent.
        bool leading = true;
        for (QChar c : text) {
            if (c == u'E') break;
            if (c.isDigit() && !(leading && c == u'0')) {
                leading = false;
                ++digits;
            }
        }
        EXPECT_LE(digits, 15) << text.toStdString();
    }
}

TEST(FormatFunction, WidthPrecisionAndIndexForms)
{
    // An explicit index also moves the running position, so "%0:s %s" continues with argument 1.
    // In "%10.4d" the precision first makes "0042" and the width then pads it with blanks. The
    // lowest qint64 is included because its magnitude has no positive qint64 counterpart.
    struct Case {
        const char *fmt;
        TVariantArray args;
        const char *text;
    } cases[] = {
        {"%5.1f", {Variant(3.14159)}, "  3.1"},
        {"%-8s|", {Variant("ab")}, "ab      |"},
        {"%3s", {Variant("abcdef")}, "abcdef"},   // the width is a minimum
        {"%x", {Variant(-1)}, "FFFFFFFF"},
        {"%.0f", {Variant(2.5)}, "3"},
        {"%10.4d", {Variant(42)}, "      0042"},
        {"%u", {Variant(-1)}, "4294967295"},
        {"%.*f", {Variant(2), Variant(3.14159)}, "3.14"},
        {"%-*d|", {Variant(4), Variant(7)}, "7   |"},
        {"%0:s %s", {Variant("a"), Variant("b")}, "a b"},
        {"%m", {Variant(-5)}, "-5.00 лв."},
        {"%8.3e", {Variant(1.5)}, "1.50E+000"},
        {"%d", {Variant(static_cast<long long>(std::numeric_limits<qint64>::min()))}, "-9223372036854775808"},
        {"%.2n", {Variant(-1234567.891)}, "-1 234 567.89"},
        {"%s%%", {Variant(50)}, "50%"},
    };
    for (const auto &c : cases) EXPECT_EQ(Format(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.text)) << c.fmt;
}

TEST(FormatFunction, IndexFromAnArgumentMustNameAnArgument)
{
    // "*" takes the index from the arguments; a negative or too large one is a bad format, not a read outside
    // the argument list.
    struct Case {
        const char *fmt;
        TVariantArray args;
    } cases[] = {
        {"%*:s", {Variant(-1), Variant("x")}},
        {"%*:s", {Variant(-2147483647 - 1), Variant("x")}},
        {"%*:s", {Variant(2), Variant("x")}},
        {"%s %*:s", {Variant("a"), Variant(-1)}},
    };
    for (const auto &c : cases) EXPECT_THROW(Format(QString::fromUtf8(c.fmt), c.args), EConvertError) << c.fmt;
    // The argument at 0 supplies the index 1, which names the text "x".
    EXPECT_EQ(Format(QStringLiteral("%*:s"), {Variant(1), Variant("x")}), QStringLiteral("x"));
    // Widths and precisions from arguments are bounded as written ones are.
    EXPECT_EQ(Format(QStringLiteral("%*d"), {Variant(2147483647), Variant(1)}).size(), 100000);
    // Widths and precisions are cut to 100000, whether written in the format or taken from an
    // argument; unbounded, the largest here would ask for about two billion characters.
    EXPECT_EQ(Format(QStringLiteral("%99999999d"), {Variant(1)}).size(), 100000);
    EXPECT_EQ(Format(QStringLiteral("%.*d"), {Variant(2147483647), Variant(1)}).size(), 100000);
}

TEST(Rounding, LimitsAndSpecialValues)
{
    // The range is not symmetric: -2^63 is the lowest qint64 and is accepted, while 2^63 is one
    // above the highest and raises.
    EXPECT_EQ(Trunc(-9223372036854775808.0), std::numeric_limits<qint64>::min());
    EXPECT_THROW(Trunc(9223372036854775808.0), EInvalidOp);
    EXPECT_THROW(Trunc(INFINITY), EInvalidOp);
    EXPECT_THROW(Round(-INFINITY), EInvalidOp);
    EXPECT_EQ(Round(-0.5), 0);
    EXPECT_EQ(Round(1.5), 2);
    EXPECT_EQ(Round(4503599627370497.0), 4503599627370497LL);   // above 2^52 every double is whole
    EXPECT_DOUBLE_EQ(Frac(1e300), 0.0);
    EXPECT_DOUBLE_EQ(Int(-0.5), 0.0);
    // 0.1 + 0.2 and 0.3 are different doubles, so a plain == would fail here. SameValue and IsZero
    // allow a small tolerance, which 0.0001 beside 1 exceeds.
    EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
    EXPECT_FALSE(SameValue(1.0, 1.0001));
    EXPECT_TRUE(IsZero(1e-13));
}

}   // namespace
}
