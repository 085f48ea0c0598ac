/*
 * Checks the Windows-1251 and CP866 converters, the detection of text encodings, and the MD5 and
 * Base64 functions. Known byte strings and published vectors come first, then round trips over the
 * whole byte range. For the code pages a second opinion comes from iconv: iconvDecode turns one
 * byte into a character, and the pages table lets a single loop run the same checks on both
 * converters. The tests share no changing state, so they can run in any order.
 */
#include "testkit/Print.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Hash.h"

#include <gtest/gtest.h>

#include <iconv.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace CodePagesHashTestUnit {

namespace {

TEST(CodePages, Windows1251AndCp866KnownBytes)
{
    struct Case {
        const char16_t *text;
        QByteArray cp1251, cp866;
    } cases[] = {
        {u"АБВабв", "\xC0\xC1\xC2\xE0\xE1\xE2", "\x80\x81\x82\xA0\xA1\xA2"},
        {u"Яя", "\xDF\xFF", "\x9F\xEF"},
        {u"рст", "\xF0\xF1\xF2", "\xE0\xE1\xE2"},
        {u"Ёё№", "\xA8\xB8\xB9", "\xF0\xF1\xFC"},
        {u"abc 123", "abc 123", "abc 123"},
        {u"", "", ""},
    };
    // Each row is checked in both directions, so a pair of wrong tables that merely undo each
    // other would still fail against the literal bytes.
    for (const auto &c : cases) {
        const QString s = QString::fromUtf16(c.text);
        EXPECT_EQ(StringToWin1251(s), c.cp1251);
        EXPECT_EQ(StringToCp866(s), c.cp866);
        EXPECT_EQ(Win1251ToString(c.cp1251), s);
        EXPECT_EQ(Cp866ToString(c.cp866), s);
    }
    EXPECT_EQ(StringToWin1251(QStringLiteral("€—")), QByteArray("\x88\x97"));
    // CP866 has no euro sign, so the default replacement '?' appears, while Windows-1251 above has
    // a byte for it.
    EXPECT_EQ(StringToCp866(QStringLiteral("€")), QByteArray("?"));
    // The emoji takes two UTF-16 units but yields one replacement: four characters in, four bytes
    // out. Replacing unit by unit would give "a_b__".
    EXPECT_EQ(StringToWin1251(QStringLiteral("a中b😀"), '_'), QByteArray("a_b_"));
    // A zero character is ordinary data. The expected value is built with an explicit length,
    // because a plain literal would stop at the zero and compare as empty.
    EXPECT_EQ(StringToWin1251(QString(QChar(0))), QByteArray(1, '\0'));
    EXPECT_FALSE(CanEncodeWin1251(QStringLiteral("中")));
    EXPECT_TRUE(CanEncodeCp866(QStringLiteral("Ёж")));
}

TEST(CodePages, EveryByteRoundTrips)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    // Holds only if all 256 bytes decode to different characters, so bytes that the page leaves
    // undefined need a character of their own too.
    EXPECT_EQ(StringToWin1251(Win1251ToString(all)), all);
    EXPECT_EQ(StringToCp866(Cp866ToString(all)), all);
}

TEST(CodePages, DetectionOfFileEncodings)
{
    // Cyrillic text on purpose: its Windows-1251 bytes are not well-formed UTF-8, which is what
    // lets detection tell the two apart. Plain ASCII would look the same in both.
    const QString s = QStringLiteral("Ключ=Стойност");
    struct Case {
        QByteArray bytes;
        TTextEncoding expected;
    } cases[] = {
        {"\xEF\xBB\xBF" + s.toUtf8(), TTextEncoding::Utf8Bom},
        {s.toUtf8(), TTextEncoding::Utf8},
        {StringToWin1251(s), TTextEncoding::Ansi},
        {EncodeText(s, TTextEncoding::Utf16LE), TTextEncoding::Utf16LE},
        {EncodeText(s, TTextEncoding::Utf16BE), TTextEncoding::Utf16BE},
    };
    for (const auto &c : cases) {
        // Starts as Detect, a value no row expects, so a decoder that forgot to report the
        // encoding would fail the check.
        TTextEncoding found = TTextEncoding::Detect;
        EXPECT_EQ(DecodeText(c.bytes, TTextEncoding::Detect, &found), s);
        EXPECT_EQ(found, c.expected);
        // Encoding has to restore the byte order mark as well: the Utf8Bom row starts with EF BB
        // BF and the Utf8 row does not.
        EXPECT_EQ(EncodeText(s, c.expected), c.bytes);
    }
    // ASCII bytes are valid in both encodings, and the answer in that case is UTF-8.
    EXPECT_EQ(DetectTextEncoding("plain ascii"), TTextEncoding::Utf8);
    EXPECT_EQ(DetectTextEncoding("\xC0\x80"), TTextEncoding::Ansi);   // overlong form is not UTF-8
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));                            // cut short
}

TEST(Hash, Md5VectorsOfRfc1321)
{
    struct Case {
        const char *input, *digest;
    } cases[] = {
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
        // The inputs are ASCII, so their UTF-8 form is the same bytes and must give the same
        // digest.
        EXPECT_EQ(MD5HexUtf8(QString::fromLatin1(c.input)), QString::fromLatin1(c.digest)) << c.input;
    }
    // Cyrillic: the UTF-8 and the Windows-1251 bytes give different digests.
    EXPECT_EQ(MD5HexAnsi(QStringLiteral("Я")), MD5Hex(QByteArray("\xDF")));
    // Я is U+042F, which UTF-8 splits into D0 AF, while Windows-1251 stores the single byte DF.
    EXPECT_EQ(MD5HexUtf8(QStringLiteral("Я")), MD5Hex(QByteArray("\xD0\xAF")));
}

TEST(Hash, Base64VectorsOfRfc4648)
{
    struct Case {
        const char *plain, *padded, *bare;
    } cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg"},
        {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Base64Encode(c.plain), QString::fromLatin1(c.padded));
        EXPECT_EQ(Base64Encode(c.plain, false), QString::fromLatin1(c.bare));
        QByteArray out;
        EXPECT_TRUE(TryBase64Decode(QString::fromLatin1(c.padded), out));
        EXPECT_EQ(out, QByteArray(c.plain));
        // Padding may be left out entirely when decoding. If present it has to be complete: "Zg"
        // and "Zg==" decode, "Zg=" below does not.
        EXPECT_TRUE(TryBase64Decode(QString::fromLatin1(c.bare), out));
        EXPECT_EQ(out, QByteArray(c.plain));
    }
    // In order: data after the padding, a lone character (6 bits, less than one byte), a character
    // outside the alphabet, too much padding, padding inside a group, and half of the padding.
    const char *bad[] = {"Zg=a", "Z", "Zm9v!", "Zg===", "Zm9=v", "Zg="};
    for (const char *b : bad) {
        // Filled beforehand, so the check for emptiness shows that a failed decode clears the
        // output and does not leave old content behind.
        QByteArray out = "x";
        EXPECT_FALSE(TryBase64Decode(QString::fromLatin1(b), out)) << b;
        EXPECT_TRUE(out.isEmpty()) << b;
    }
    QByteArray out;
    // A line break between groups is skipped, as wrapped Base64 text needs.
    EXPECT_TRUE(TryBase64Decode(QStringLiteral("Zm9v\r\nYmFy"), out));
    EXPECT_EQ(out, QByteArray("foobar"));
    // FB FF splits into the 6-bit values 62, 63 and 60. The first two are the places where the URL
    // alphabet differs, '-' and '_' for '+' and '/', and the padding is dropped.
    EXPECT_EQ(Base64UrlEncode(QByteArray("\xFB\xFF")), QStringLiteral("-_8"));
    EXPECT_TRUE(TryBase64UrlDecode(QStringLiteral("-_8"), out));
    EXPECT_EQ(out, QByteArray("\xFB\xFF"));
}

// The code page tables checked byte by byte against the C library's own converters (an independent table),
// plus the known landmarks of each page.

// The character iconv gives for one byte of `page`; -1 when the page leaves the byte undefined.
int iconvDecode(const char *page, unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-16LE", page);
    // -2 means that there is no such converter at all, kept apart from -1 so the caller can skip
    // the test and not take every byte for undefined.
    if (cd == iconv_t(-1)) return -2;
    char in[1] = {char(byte)};
    char out[8] = {};
    // iconv moves the pointers and lowers the counts it is given, so it gets copies; what is left
    // in ol then tells how much was written.
    char *ip = in, *op = out;
    size_t il = 1, ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // Exactly two bytes, one UTF-16 unit, count as a character.
    if (r == size_t(-1) || sizeof out - ol != 2) return -1;
    // Low byte first: 10 04 becomes 0x0410, the letter А. The casts to unsigned char keep bytes
    // from 0x80 up from turning into negative numbers.
    return int(static_cast<unsigned char>(out[0])) | (int(static_cast<unsigned char>(out[1])) << 8);
}

// One code page as a name for iconv and three function pointers. A function pointer carries no
// default argument, so calls through encode must pass the replacement character.
struct Page {
    const char *name;
    QString (*decode)(const QByteArray &);
    QByteArray (*encode)(const QString &, char);
    bool (*canEncode)(const QString &);
};

const Page pages[] = {
    {"CP1251", Win1251ToString, StringToWin1251, CanEncodeWin1251},
    {"CP866", Cp866ToString, StringToCp866, CanEncodeCp866},
};

TEST(CodePages, EveryByteMatchesTheSystemTable)
{
    // One probe per page is enough, because -2 depends on the page name and not on the byte. Past
    // this point a negative result can only mean an undefined byte.
    if (iconvDecode("CP1251", 'A') == -2 || iconvDecode("CP866", 'A') == -2)
        GTEST_SKIP() << "the C library has no CP1251/CP866 converter";
    for (const Page &p : pages) {
        for (int b = 0; b < 256; ++b) {
            const QChar ours = p.decode(QByteArray(1, char(b))).at(0);
            const int theirs = iconvDecode(p.name, static_cast<unsigned char>(b));
            if (theirs < 0) {
                // A byte the page leaves undefined passes through as the control character of the same number,
                // as Windows converts it.
                EXPECT_EQ(ours.unicode(), b) << p.name << " byte " << b;
            } else {
                EXPECT_EQ(ours.unicode(), theirs) << p.name << " byte " << b;
            }
            // The decoded character must be encodable and return to the same byte, undefined bytes
            // included.
            EXPECT_TRUE(p.canEncode(QString(ours))) << p.name << " byte " << b;
            EXPECT_EQ(p.encode(QString(ours), '?'), QByteArray(1, char(b))) << p.name << " byte " << b;
        }
    }
}

TEST(CodePages, Landmarks)
{
    struct Case {
        const char *page;
        unsigned char byte;
        char16_t ch;
    } cases[] = {
        {"CP1251", 0x88, u'€'}, {"CP1251", 0xB9, u'№'}, {"CP1251", 0xA8, u'Ё'},      {"CP1251", 0xB8, u'ё'},
        {"CP1251", 0xC0, u'А'}, {"CP1251", 0xFF, u'я'}, {"CP1251", 0x96, u'–'},      {"CP1251", 0x97, u'—'},
        {"CP1251", 0xAB, u'«'}, {"CP1251", 0xBB, u'»'}, {"CP1251", 0xA0, u'\u00A0'}, {"CP1251", 0x84, u'„'},
        {"CP1251", 0x93, u'“'}, {"CP1251", 0xA5, u'Ґ'}, {"CP1251", 0xB2, u'І'},      {"CP1251", 0x99, u'™'},
        {"CP866", 0x80, u'А'},  {"CP866", 0xAF, u'п'},  {"CP866", 0xE0, u'р'},       {"CP866", 0xEF, u'я'},
        {"CP866", 0xF0, u'Ё'},  {"CP866", 0xF1, u'ё'},  {"CP866", 0xFC, u'№'},       {"CP866", 0xC4, u'─'},
        {"CP866", 0xB3, u'│'},  {"CP866", 0xDB, u'█'},  {"CP866", 0xFF, u'\u00A0'},  {"CP866", 0xF8, u'°'},
    };
    for (const auto &c : cases) {
        // Wrapped in QByteArray to compare the text; comparing two char pointers would compare
        // addresses.
        const bool cp1251 = QByteArray(c.page) == "CP1251";
        const QByteArray bytes(1, char(c.byte));
        EXPECT_EQ((cp1251 ? Win1251ToString(bytes) : Cp866ToString(bytes)), QString(QChar(c.ch)))
            << c.page << " " << int(c.byte);
        EXPECT_EQ((cp1251 ? StringToWin1251(QString(QChar(c.ch))) : StringToCp866(QString(QChar(c.ch)))), bytes);
    }
    // The Bulgarian alphabet in both pages and back.
    const QString abc = QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯабвгдежзийклмнопрстуфхцчшщъьюя");
    EXPECT_EQ(Win1251ToString(StringToWin1251(abc)), abc);
    EXPECT_EQ(Cp866ToString(StringToCp866(abc)), abc);
    // The euro sign is lost on the way to CP866 and becomes '?', while № has a byte in both pages
    // and survives.
    EXPECT_EQ(AnsiToOem(QStringLiteral("Цена: 5€ №3")), QStringLiteral("Цена: 5? №3"));
}

TEST(Hash, Md5OfTheAnsiAndUtf8Forms)
{
    // Digests of the same word as UTF-8 and as Windows-1251 bytes differ; each matches the digest of its bytes.
    const QString word = QStringLiteral("парола");
    EXPECT_EQ(MD5HexUtf8(word), MD5Hex(word.toUtf8()));
    EXPECT_EQ(MD5HexAnsi(word), MD5Hex(QByteArray("\xEF\xE0\xF0\xEE\xEB\xE0")));
    EXPECT_NE(MD5HexUtf8(word), MD5HexAnsi(word));
    EXPECT_EQ(MD5Hex(QByteArray()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // Base64 of every byte value round trips in both alphabets.
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    // Lengths from 250 to 256 cover every remainder modulo 3, hence two, one and no padding
    // characters: 250 leaves 1, 251 leaves 2, 252 leaves 0. At n = 7 left() simply returns all 256
    // bytes.
    for (int n = 0; n <= 7; ++n) {
        const QByteArray part = all.left(250 + n);
        QByteArray back;
        ASSERT_TRUE(TryBase64Decode(Base64Encode(part), back));
        EXPECT_EQ(back, part);
        ASSERT_TRUE(TryBase64UrlDecode(Base64UrlEncode(part), back));
        EXPECT_EQ(back, part);
        EXPECT_FALSE(Base64UrlEncode(part).contains(u'+'));
    }
    QByteArray out("x");
    EXPECT_FALSE(TryBase64Decode(QStringLiteral("QQ=x"), out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(TryBase64Decode(QStringLiteral("Q"), out));
    // The trailing line break is ignored, and the '/' in the text belongs to the standard
    // alphabet, not the URL one.
    EXPECT_EQ(Base64Decode(QStringLiteral("0J/RgNC40LzQtdGA\r\n")), QStringLiteral("Пример").toUtf8());
}

}   // namespace
}
