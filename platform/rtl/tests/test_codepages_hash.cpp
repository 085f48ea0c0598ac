/*
 * Checks the conversion of text to and from Windows-1251 and CP866, the detection of a file's
 * encoding, and MD5 and Base64 against known vectors. Encodings are checked in both directions, so
 * encoder and decoder have to agree with the table and not merely with each other. The tests are
 * independent and keep no shared state.
 */
#include "rtl/CodePages.h"
#include "rtl/Hash.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePages, Windows1251AndCp866KnownBytes)
{
    // CP866 splits the lower-case letters: those from а start at A0, but р continues at E0, so the
    // third row covers the second run.
    struct Case { const char16_t *text; QByteArray cp1251, cp866; } cases[] = {
        {u"АБВабв", "\xC0\xC1\xC2\xE0\xE1\xE2", "\x80\x81\x82\xA0\xA1\xA2"},
        {u"Яя", "\xDF\xFF", "\x9F\xEF"},
        {u"рст", "\xF0\xF1\xF2", "\xE0\xE1\xE2"},
        {u"Ёё№", "\xA8\xB8\xB9", "\xF0\xF1\xFC"},
        {u"abc 123", "abc 123", "abc 123"},
        {u"", "", ""},
    };
    for (const auto &c : cases) {
        const QString s = QString::fromUtf16(c.text);
        EXPECT_EQ(StringToWin1251(s), c.cp1251);
        EXPECT_EQ(StringToCp866(s), c.cp866);
        EXPECT_EQ(Win1251ToString(c.cp1251), s);
        EXPECT_EQ(Cp866ToString(c.cp866), s);
    }
    EXPECT_EQ(StringToWin1251(QStringLiteral("€—")), QByteArray("\x88\x97"));
    // CP866 has no euro sign, so the default replacement appears.
    EXPECT_EQ(StringToCp866(QStringLiteral("€")), QByteArray("?"));
    // The emoji takes two UTF-16 units but must give a single replacement character.
    EXPECT_EQ(StringToWin1251(QStringLiteral("a中b😀"), '_'), QByteArray("a_b_"));
    // A zero character is data and not the end of the text, so one byte comes out.
    EXPECT_EQ(StringToWin1251(QString(QChar(0))), QByteArray(1, '\0'));
    EXPECT_FALSE(CanEncodeWin1251(QStringLiteral("中")));
    EXPECT_TRUE(CanEncodeCp866(QStringLiteral("Ёж")));
}

TEST(CodePages, EveryByteRoundTrips)
{
    // All 256 values are tried, including 0x98, which Windows-1251 leaves unassigned but which
    // must still survive the round trip.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    EXPECT_EQ(StringToWin1251(Win1251ToString(all)), all);
    EXPECT_EQ(StringToCp866(Cp866ToString(all)), all);
}

TEST(CodePages, DetectionOfFileEncodings)
{
    const QString s = QStringLiteral("Ключ=Стойност");
    struct Case { QByteArray bytes; TTextEncoding expected; } cases[] = {
        {"\xEF\xBB\xBF" + s.toUtf8(), TTextEncoding::Utf8Bom},
        {s.toUtf8(), TTextEncoding::Utf8},
        {StringToWin1251(s), TTextEncoding::Ansi},
        {EncodeText(s, TTextEncoding::Utf16LE), TTextEncoding::Utf16LE},
        {EncodeText(s, TTextEncoding::Utf16BE), TTextEncoding::Utf16BE},
    };
    for (const auto &c : cases) {
        // Starts with a value that is no valid answer, so a result that was never written would
        // fail the check below.
        TTextEncoding found = TTextEncoding::Detect;
        EXPECT_EQ(DecodeText(c.bytes, TTextEncoding::Detect, &found), s);
        EXPECT_EQ(found, c.expected);
        // Encoding gives back the exact file bytes, including the byte order mark that decoding
        // removed.
        EXPECT_EQ(EncodeText(s, c.expected), c.bytes);
    }
    // Plain ASCII has the same bytes in UTF-8 and the ANSI code pages; it is reported as UTF-8.
    EXPECT_EQ(DetectTextEncoding("plain ascii"), TTextEncoding::Utf8);
    EXPECT_EQ(DetectTextEncoding("\xC0\x80"), TTextEncoding::Ansi);   // overlong form is not UTF-8
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));                             // cut short
}

TEST(Hash, Md5VectorsOfRfc1321)
{
    // The last two inputs have 62 and 80 bytes. MD5 works in blocks of 64 and adds at least 9
    // bytes of padding, so both need a second block.
    struct Case { const char *input, *digest; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MD5Hex(QByteArray(c.input)), QString::fromLatin1(c.digest)) << c.input;
        EXPECT_EQ(MD5HexUtf8(QString::fromLatin1(c.input)), QString::fromLatin1(c.digest)) << c.input;
    }
    // Cyrillic: the UTF-8 and the Windows-1251 bytes give different digests.
    EXPECT_EQ(MD5HexAnsi(QStringLiteral("Я")), MD5Hex(QByteArray("\xDF")));
    EXPECT_EQ(MD5HexUtf8(QStringLiteral("Я")), MD5Hex(QByteArray("\xD0\xAF")));
}

TEST(Hash, Base64VectorsOfRfc4648)
{
    // Three bytes make four characters. One byte left over makes two characters and two bytes make
    // three, which the padding fills up to four. The decoder must take both the padded and the
    // bare form.
    struct Case { const char *plain, *padded, *bare; } cases[] = {
        {"", "", ""}, {"f", "Zg==", "Zg"}, {"fo", "Zm8=", "Zm8"}, {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg"}, {"fooba", "Zm9vYmE=", "Zm9vYmE"}, {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Base64Encode(c.plain), QString::fromLatin1(c.padded));
        EXPECT_EQ(Base64Encode(c.plain, false), QString::fromLatin1(c.bare));
        QByteArray out;
        EXPECT_TRUE(TryBase64Decode(QString::fromLatin1(c.padded), out));
        EXPECT_EQ(out, QByteArray(c.plain));
        EXPECT_TRUE(TryBase64Decode(QString::fromLatin1(c.bare), out));
        EXPECT_EQ(out, QByteArray(c.plain));
    }
    // Padding followed by data, a lone character that carries only 6 bits, a foreign character,
    // and padding of the wrong length are all refused.
    const char *bad[] = {"Zg=a", "Z", "Zm9v!", "Zg===", "Zm9=v", "Zg="};
    for (const char *b : bad) {
        // Filled beforehand to show that a failed decode clears the output.
        QByteArray out = "x";
        EXPECT_FALSE(TryBase64Decode(QString::fromLatin1(b), out)) << b;
        EXPECT_TRUE(out.isEmpty()) << b;
    }
    QByteArray out;
    // Line breaks inside the text are skipped.
    EXPECT_TRUE(TryBase64Decode(QStringLiteral("Zm9v\r\nYmFy"), out));
    EXPECT_EQ(out, QByteArray("foobar"));
    // The bits of FB FF split into 62, 63 and 60. The first two are the characters that differ
    // from plain Base64, - for + and _ for /, and no padding is added.
    EXPECT_EQ(Base64UrlEncode(QByteArray("\xFB\xFF")), QStringLiteral("-_8"));
    EXPECT_TRUE(TryBase64UrlDecode(QStringLiteral("-_8"), out));
    EXPECT_EQ(out, QByteArray("\xFB\xFF"));
}

} // namespace
