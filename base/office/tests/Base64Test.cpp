// The Base64 text codec: the standard text for one, two and three bytes and more, "A===" for nothing, the
// decoder's length rule, its "=" count and its reading of foreign characters, and byte 255 both ways.
#include "base/office/Base64.h"

#include "platform/rtl/RtlException.h"

#include <QtCore/QRandomGenerator>

#include <gtest/gtest.h>

namespace Base64TestUnit {

// One pair checked in both directions; plain holds one character a byte, so toLatin1() gives the
// same bytes.
struct Case {
    QString plain;
    QString encoded;
};

TEST(Base64Codec, EncodesAsStandardBase64AndDecodesBack)
{
    // Covers two, one and no "=" and the byte values 0 and 255. The last pair reaches the
    // alphabet's two signs: 0xfb 0xff splits into 62, 63 and 60, which are "+", "/" and "8".
    const Case cases[] = {
        {QStringLiteral("a"), QStringLiteral("YQ==")},
        {QStringLiteral("ab"), QStringLiteral("YWI=")},
        {QStringLiteral("abc"), QStringLiteral("YWJj")},
        {QStringLiteral("abcd"), QStringLiteral("YWJjZA==")},
        {QStringLiteral("user:Pa55"), QStringLiteral("dXNlcjpQYTU1")},
        {QString(QChar(0)), QStringLiteral("AA==")},
        {QString(QChar(255)), QStringLiteral("/w==")},
        {QString(QChar(0xfb)) + QChar(0xff), QStringLiteral("+/8=")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StrTobase64(c.plain), c.encoded) << c.encoded.toStdString();
        EXPECT_EQ(StrTobase64(c.plain.toLatin1()), c.encoded) << c.encoded.toStdString();
        EXPECT_EQ(Base64ToStr(c.encoded), c.plain) << c.encoded.toStdString();
        // Checks the expected text itself against Qt's decoder.
        EXPECT_EQ(QString::fromLatin1(QByteArray::fromBase64(c.encoded.toLatin1())), c.plain);
    }
}

TEST(Base64Codec, EveryByteStringAgreesWithTheToolkitsBase64)
{
    // A fixed seed, so that a failure comes back on the next run.
    QRandomGenerator rng(20260105);
    // Starts at 1 because Qt encodes empty input as an empty text, not "A===". The lengths to 199
    // cover every remainder of three.
    for (int len = 1; len < 200; ++len) {
        QByteArray bytes(len, '\0');
        for (char &b : bytes) b = char(rng.bounded(256));
        const QString encoded = StrTobase64(bytes);
        ASSERT_EQ(encoded, QString::fromLatin1(bytes.toBase64())) << len;
        ASSERT_EQ(Base64ToStr(encoded), QString::fromLatin1(bytes)) << len;
    }
}

// Three zero bytes encode as "AAAA", and three "=" replace the last three. Decoding "====" gives
// three characters and cuts four, which leaves nothing.
TEST(Base64Codec, TheEmptyTextIsThreeZeroBytesMarkedAsAdded)
{
    EXPECT_EQ(StrTobase64(QString()), QStringLiteral("A==="));
    EXPECT_EQ(StrTobase64(QByteArray()), QStringLiteral("A==="));
    EXPECT_EQ(Base64ToStr(QStringLiteral("A===")), QString());
    EXPECT_EQ(Base64ToStr(QStringLiteral("====")), QString());
}

TEST(Base64Codec, ATextOfIllegalLengthIsRefusedWithTheMessage)
{
    // The lengths are 0, 2, 3, 6 and 7: the first three are too short, the last two are no
    // multiple of four.
    for (const QString &bad : {QString(), QStringLiteral("YQ"), QStringLiteral("YWI"), QStringLiteral("YWJjZA"),
                               QStringLiteral("YWJjZA=")}) {
        try {
            Base64ToStr(bad);
            ADD_FAILURE() << "accepted " << bad.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Base64ToStr: illegal input length!"));
        }
    }
}

TEST(Base64Codec, ForeignCharactersReadAsSixtyOneAndEveryTrailingEqualsSignCuts)
{
    // "*" and "=" inside a group both read as 61 ("9"): "YW*j" decodes as "YW9j".
    EXPECT_EQ(Base64ToStr(QStringLiteral("YW*j")), Base64ToStr(QStringLiteral("YW9j")));
    EXPECT_EQ(Base64ToStr(QStringLiteral("Y=Jj")), Base64ToStr(QStringLiteral("Y9Jj")));
    // Three "=" at the end remove three characters, not the standard two.
    EXPECT_EQ(Base64ToStr(QStringLiteral("YWJjYQ==")), QStringLiteral("abca"));
    // Eight characters decode to six; cutting three leaves "abc", while the two "=" above leave
    // four.
    EXPECT_EQ(Base64ToStr(QStringLiteral("YWJjY===")), QStringLiteral("abc"));
    // More "=" than decoded characters leave nothing.
    EXPECT_EQ(Base64ToStr(QStringLiteral("========")), QString());
}

TEST(Base64Codec, ACharacterAboveTheByteRangeIsRefusedByName)
{
    try {
        StrTobase64(QStringLiteral("ab") + QChar(0x0434));
        ADD_FAILURE() << "encoded a character above 255";
    } catch (const Exception &e) {
        // Positions count from one: the Cyrillic letter has index 2.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("position 3"))) << e.Message().toStdString();
    }
}

}   // namespace Base64TestUnit
