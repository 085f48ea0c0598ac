// Credential encodings: the exact Base64 and UU forms, round trips, bad input.
#include "base/utils/CommonUtilsEncode.h"

#include "platform/rtl/CodePages.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace StrEncodeTestUnit {

namespace {

struct EncodeCase {
    const char16_t *plain;
    int format;
    const char16_t *encoded;
};

// Exact forms, both directions.
const EncodeCase kForms[] = {
    {u"abc", c_FormatMIME64, u"YWJj"},
    {u"ab", c_FormatMIME64, u"YWI"},
    {u"a", c_FormatMIME64, u"YQ"},
    {u"Man is", c_FormatMIME64, u"TWFuIGlz"},
    {u"sa!Pass_2024", c_FormatMIME64, u"c2EhUGFzc18yMDI0"},
    {u"abc", c_FormatMIME64Alt, u"YWJj"},
    {u"\u00FF\u00E9", c_FormatMIME64, u"/+k"},          // one byte per character up to 255
    {u"Парола", c_FormatMIME64, u"0J/QsNGA0L7Qu9Cw"},   // above 255: the UTF-8 bytes
    {u"abc", c_FormatUU, u"#86)C"},
    {u"a", c_FormatUU, u"!80``"},
    {u"Cat", c_FormatUU, u"#0V%T"},
    {u"abc", 0, u"abc"},
    {u"Парола", 0, u"Парола"},
    {u"Парола", 7, u"Парола"},
};

TEST(StrEncode, ExactFormsBothWays)
{
    for (const EncodeCase &c : kForms) {
        const QString plain = QString::fromUtf16(c.plain);
        const QString enc = QString::fromUtf16(c.encoded);
        EXPECT_EQ(StrEncode(plain, c.format), enc) << plain.toStdString() << " format " << c.format;
        EXPECT_EQ(StrDecode(enc, c.format), plain) << enc.toStdString() << " format " << c.format;
    }
}

TEST(StrEncode, EmptyTextInEveryFormat)
{
    for (int f : {c_FormatMIME64, c_FormatMIME64Alt, c_FormatUU, 0, 1}) {
        EXPECT_EQ(StrEncode(QString(), f), QString()) << f;
        EXPECT_EQ(StrDecode(QString(), f), QString()) << f;
    }
}

struct DecodeCase {
    const char16_t *input;
    int format;
    const char16_t *expected;
};

// Decoding of values that are not (only) what the encoder writes.
const DecodeCase kDecodes[] = {
    {u"YWI=", c_FormatMIME64, u"ab"},   // padding stops the decoding
    {u"YWJj=ZZZ", c_FormatMIME64, u"abc"},
    {u"YWJj YWJj", c_FormatMIME64, u"abc"},   // a blank stops it too
    {u"#plain", c_FormatMIME64, u"#plain"},   // first character outside the alphabet: unchanged
    {u"Y", c_FormatMIME64, u"Y"},             // six bits decode to nothing: unchanged
    {u"Парола", c_FormatMIME64, u"Парола"},
    {u"#86 )\r\nC", c_FormatUU, u"abc"},   // blanks and line breaks inside a chunk are skipped
    {u"#86)C`", c_FormatUU, u"abc"},       // a zero-length chunk ends nothing
    {u"`", c_FormatUU, u""},
    {u"#", c_FormatUU, u""},   // no data at all
};

TEST(StrDecode, UnusualInput)
{
    for (const DecodeCase &c : kDecodes) {
        const QString in = QString::fromUtf16(c.input);
        const QString expected = QString::fromUtf16(c.expected);
        EXPECT_EQ(StrDecode(in, c.format), expected) << in.toStdString();
    }
    // A truncated group: its missing characters count as 0 ("#86)C" is "abc").
    EXPECT_EQ(TFormat_UU::DoDecode(QByteArray("#86")), QByteArray("a`\0", 3));
}

// The documented examples under every format number: 0912, -1 and 4196 are one Base64, 21845 and 19760 one UU,
// other numbers pass the text through. A stored value that is no Base64 or UU reads under each number as it reads
// under the others of its encoding.
struct CodeExample {
    const char *what;
    int kind;                  // 0: Base64, 1: UU, 2: passed through
    const char16_t *plain;     // encodes as encoded and decodes back
    const char16_t *encoded;   // nullptr: the 46-byte case, checked by its shape
    const char16_t *stored;    // a stored value ...
    const char16_t *read;      // ... and what it reads as
};

TEST(StrEncode, DocumentedExamplesUnderEveryFormatNumber)
{
    const CodeExample examples[] = {
        {"three characters", 0, u"abc", u"YWJj", u"YWJj", u"abc"},
        {"two characters, one \"=\" after them", 0, u"ab", u"YWI", u"YWI=", u"ab"},
        {"empty", 0, u"", u"", u"", u""},
        {"not Base64: unchanged", 0, u"Man is", u"TWFuIGlz", u"#plain", u"#plain"},
        {"not Base64, Cyrillic: unchanged", 0, u"sa!Pass_2024", u"c2EhUGFzc18yMDI0", u"Парола", u"Парола"},
        {"UU, three characters", 1, u"abc", u"#86)C", u"#86)C", u"abc"},
        {"UU, empty", 1, u"", u"", u"", u""},
        {"UU, 46 bytes in two chunks", 1, u"qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq", nullptr, u"", u""},
        {"not UU: the bytes before the bad length character", 1, u"Cat", u"#0V%T", u"x86)C", u""},
        {"not UU after a chunk", 1, u"a", u"!80``", u"#86)C N", u"abc"},
        {"other numbers: unchanged", 2, u"abc", u"abc", u"#86)C", u"#86)C"},
    };
    const QList<int> formats[] = {{912, -1, 4196}, {21845, 19760}, {0, 1, 7, 4195, 19761}};
    for (const CodeExample &e : examples) {
        const QString plain = QString::fromUtf16(e.plain), stored = QString::fromUtf16(e.stored);
        for (int f : formats[e.kind]) {
            SCOPED_TRACE(std::string(e.what) + ", format " + std::to_string(f));
            const QString encoded = StrEncode(plain, f);
            if (!e.encoded) {
                ASSERT_EQ(encoded.size(), 1 + 60 + 1 + 4);
                EXPECT_EQ(encoded.at(0), u'M');
                EXPECT_EQ(encoded.at(61), u'!');
            } else {
                EXPECT_EQ(encoded, QString::fromUtf16(e.encoded));
            }
            EXPECT_EQ(StrDecode(encoded, f), plain);
            EXPECT_EQ(StrDecode(stored, f), QString::fromUtf16(e.read));
        }
    }
}

TEST(StrDecode, UUBadLengthCharacterStopsWithoutCrash)
{
    struct Bad {
        QByteArray text;
        QByteArray expected;
    } cases[] = {
        {"x86)C", ""},                     // not a table character
        {"N" + QByteArray(64, '!'), ""},   // value 46 > 45
        {"#86)C\r\n", "abc"},              // the line break after the chunk is read as a length character
        {"#86)C N", "abc"},
    };
    for (const Bad &b : cases) EXPECT_EQ(TFormat_UU::DoDecode(b.text), b.expected) << b.text.toStdString();
    EXPECT_EQ(StrDecode(QStringLiteral("x86)C"), c_FormatUU), QString());
}

TEST(StrEncode, UUChunksOf45Bytes)
{
    const QByteArray bytes46(46, 'q');
    const QByteArray enc = TFormat_UU::DoEncode(bytes46);
    ASSERT_EQ(enc.size(), 1 + 60 + 1 + 4);
    EXPECT_EQ(enc.at(0), 'M');
    EXPECT_EQ(enc.at(61), '!');
    EXPECT_EQ(TFormat_UU::DoDecode(enc), bytes46);
    EXPECT_TRUE(TFormat_UU::DoEncode(nullptr, 0).isEmpty());
    EXPECT_TRUE(TFormat_UU::DoEncode("abc", -1).isEmpty());
    EXPECT_TRUE(TFormat_UU::DoDecode("#86)C", 0).isEmpty());
}

TEST(StrEncode, CharTable)
{
    const QByteArray t = TFormat_UU::CharTable();
    ASSERT_EQ(t.size(), 64);
    EXPECT_EQ(t.at(0), '`');
    EXPECT_EQ(t.at(1), '!');
    EXPECT_EQ(t.at(63), '_');
    EXPECT_EQ(QByteArray(TFormat_MIME64::Alphabet()).size(), 64);
}

TEST(StrEncode, RoundTrips)
{
    // Every length around the group and chunk borders, every byte value for Base64, printable ASCII for UU.
    for (int len = 0; len <= 100; ++len) {
        QString latin, ascii;
        for (int i = 0; i < len; ++i) {
            latin += QChar((i * 37 + len) % 256);
            ascii += QChar(32 + (i * 11 + len) % 95);
        }
        EXPECT_EQ(TFormat_MIME64::DoDecode(TFormat_MIME64::DoEncode(latin)), latin) << len;
        EXPECT_EQ(StrDecode(StrEncode(ascii, c_FormatMIME64), c_FormatMIME64), ascii) << len;
        EXPECT_EQ(StrDecode(StrEncode(ascii, c_FormatUU), c_FormatUU), ascii) << len;
        EXPECT_FALSE(StrEncode(ascii, c_FormatMIME64).contains(u'=')) << len;
    }
    for (const char16_t *s : {u"Парола123", u"пароль €", u"日本語", u"😀x"}) {
        const QString t = QString::fromUtf16(s);
        EXPECT_EQ(StrDecode(StrEncode(t, c_FormatMIME64), c_FormatMIME64), t);
        EXPECT_EQ(StrDecode(StrEncode(t, c_FormatUU), c_FormatUU), t);
    }
}

TEST(StrDecode, Base64OfCharactersUpTo255ComesBackUnlessItsBytesSpellUtf8AboveThem)
{
    // Stored one byte per character, such a text is read as UTF-8 only when its bytes are valid UTF-8 that holds
    // a character above 255: then it reads as that character (the one ambiguity of the stored form).
    const struct {
        const char16_t *typed, *read;
    } cases[] = {
        {u"\u00C3\u00A9", u"\u00C3\u00A9"},   // UTF-8 of a character up to 255: kept as typed
        {u"\u00D0", u"\u00D0"},               // a lead byte alone is no UTF-8
        {u"\u00D0\u00BFx", u"\u043Fx"},       // "Ð¿x": the bytes of "пx"
        {u"\u00C4\u00A1", u"\u0121"},
        {u"\u00D0\u00BF\u00FF", u"\u00D0\u00BF\u00FF"},   // with a byte that breaks the UTF-8: kept
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        EXPECT_EQ(StrDecode(StrEncode(typed, c_FormatMIME64), c_FormatMIME64), QString::fromUtf16(c.read))
            << typed.toStdString();
    }
}

TEST(StrDecode, UUOfOlderWindows1251Records)
{
    // Records written by the Windows client hold the UU form of Windows-1251 bytes.
    const QString pwd = QStringLiteral("Тайна");
    const QString stored = QString::fromLatin1(TFormat_UU::DoEncode(StringToWin1251(pwd)));
    EXPECT_EQ(StrDecode(stored, c_FormatUU), pwd);
}

}   // namespace

namespace {

TEST(StrEncode, RandomBytesRoundTripAndGarbageNeverCrashes)
{
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return quint8(seed >> 16);
    };
    for (int n = 0; n < 2000; ++n) {
        QByteArray bytes;
        const int len = next() % 140;
        for (int i = 0; i < len; ++i) bytes += char(next());
        EXPECT_EQ(TFormat_UU::DoDecode(TFormat_UU::DoEncode(bytes)), bytes);
        // Garbage as UU and Base64 text: any result is acceptable, a crash is not.
        (void)TFormat_UU::DoDecode(bytes);
        (void)StrDecode(QString::fromLatin1(bytes), c_FormatMIME64);
        (void)StrDecode(QString::fromLatin1(bytes), c_FormatUU);
    }
}

}   // namespace
}
