// The code page tables checked byte by byte against the C library's own converters (an independent table),
// plus the known landmarks of each page.
#include "rtl/CodePages.h"
#include "rtl/Hash.h"
#include "ReviewPrint.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace {

// The character iconv gives for one byte of `page`; -1 when the page leaves the byte undefined.
int iconvDecode(const char *page, unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-16LE", page);
    if (cd == iconv_t(-1))
        return -2;
    char in[1] = {char(byte)};
    char out[8] = {};
    char *ip = in, *op = out;
    size_t il = 1, ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == size_t(-1) || sizeof out - ol != 2)
        return -1;
    return int(static_cast<unsigned char>(out[0])) | (int(static_cast<unsigned char>(out[1])) << 8);
}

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

TEST(ReviewCodePages, EveryByteMatchesTheSystemTable)
{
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
            EXPECT_TRUE(p.canEncode(QString(ours))) << p.name << " byte " << b;
            EXPECT_EQ(p.encode(QString(ours), '?'), QByteArray(1, char(b))) << p.name << " byte " << b;
        }
    }
}

TEST(ReviewCodePages, Landmarks)
{
    struct Case { const char *page; unsigned char byte; char16_t ch; } cases[] = {
        {"CP1251", 0x88, u'€'}, {"CP1251", 0xB9, u'№'}, {"CP1251", 0xA8, u'Ё'}, {"CP1251", 0xB8, u'ё'},
        {"CP1251", 0xC0, u'А'}, {"CP1251", 0xFF, u'я'}, {"CP1251", 0x96, u'–'}, {"CP1251", 0x97, u'—'},
        {"CP1251", 0xAB, u'«'}, {"CP1251", 0xBB, u'»'}, {"CP1251", 0xA0, u'\u00A0'}, {"CP1251", 0x84, u'„'},
        {"CP1251", 0x93, u'“'}, {"CP1251", 0xA5, u'Ґ'}, {"CP1251", 0xB2, u'І'}, {"CP1251", 0x99, u'™'},
        {"CP866", 0x80, u'А'}, {"CP866", 0xAF, u'п'}, {"CP866", 0xE0, u'р'}, {"CP866", 0xEF, u'я'},
        {"CP866", 0xF0, u'Ё'}, {"CP866", 0xF1, u'ё'}, {"CP866", 0xFC, u'№'}, {"CP866", 0xC4, u'─'},
        {"CP866", 0xB3, u'│'}, {"CP866", 0xDB, u'█'}, {"CP866", 0xFF, u'\u00A0'}, {"CP866", 0xF8, u'°'},
    };
    for (const auto &c : cases) {
        const bool cp1251 = QByteArray(c.page) == "CP1251";
        const QByteArray bytes(1, char(c.byte));
        EXPECT_EQ((cp1251 ? Win1251ToString(bytes) : Cp866ToString(bytes)), QString(QChar(c.ch))) << c.page << " " << int(c.byte);
        EXPECT_EQ((cp1251 ? StringToWin1251(QString(QChar(c.ch))) : StringToCp866(QString(QChar(c.ch)))), bytes);
    }
    // The Bulgarian alphabet in both pages and back.
    const QString abc = QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯабвгдежзийклмнопрстуфхцчшщъьюя");
    EXPECT_EQ(Win1251ToString(StringToWin1251(abc)), abc);
    EXPECT_EQ(Cp866ToString(StringToCp866(abc)), abc);
    EXPECT_EQ(AnsiToOem(QStringLiteral("Цена: 5€ №3")), QStringLiteral("Цена: 5? №3"));
}

TEST(ReviewHash, Md5OfTheAnsiAndUtf8Forms)
{
    // Digests of the same word as UTF-8 and as Windows-1251 bytes differ; each matches the digest of its bytes.
    const QString word = QStringLiteral("парола");
    EXPECT_EQ(MD5HexUtf8(word), MD5Hex(word.toUtf8()));
    EXPECT_EQ(MD5HexAnsi(word), MD5Hex(QByteArray("\xEF\xE0\xF0\xEE\xEB\xE0")));
    EXPECT_NE(MD5HexUtf8(word), MD5HexAnsi(word));
    EXPECT_EQ(MD5Hex(QByteArray()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // Base64 of every byte value round trips in both alphabets.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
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
    EXPECT_EQ(Base64Decode(QStringLiteral("0J/RgNC40LzQtdGA\r\n")), QStringLiteral("Пример").toUtf8());
}

} // namespace
