/*
 * Runs the small number helpers over tables of input and expected result: variants read as a
 * double or an int with a fallback, hexadecimal text, single digits, the sum of 1 to n, and
 * booleans as characters or integers. The fallbacks 7.5 and -1 differ from the converted values in
 * their tables, so a returned default cannot pass for a real conversion. The tests share no state
 * and need no order.
 */
#include "base/utils/CommonUtilsNumbers.h"

#include "platform/rtl/RtlException.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>
#include <QtCore/QString>

#include <limits>

// Its own scope: the test files of an executable are compiled together in batches.
namespace NumberHelpersTestUnit {

TEST(NumberHelpers, SafeFloatDef)
{
    struct Case {
        Variant v;
        double expected;
    };
    // 1 << 40 is 1099511627776: too large for a 32-bit int but exact in a double. A currency
    // counts in ten-thousandths, so raw 123456 reads as 12.3456.
    const Case cases[] = {
        {Variant::Null(), 7.5},
        {Variant(), 7.5},
        {Variant(2.25), 2.25},
        {Variant(3), 3.0},
        {Variant(qint64(1) << 40), double(qint64(1) << 40)},
        {Variant(QStringLiteral("12.5")), 12.5},
        {Variant(QStringLiteral("-0.75")), -0.75},
        {Variant(QStringLiteral("abc")), 7.5},
        {Variant(QStringLiteral("12,5")), 7.5},   // the decimal separator is "."
        {Variant(QString()), 7.5},
        {Variant(Currency::fromRaw(123456)), 12.3456},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(SafeFloatDef(c.v, 7.5, false), c.expected) << c.v.ToString().toStdString();
}

TEST(NumberHelpers, SafeFloatDefRaisesOnlyWhenAsked)
{
    EXPECT_THROW(SafeFloatDef(Variant(QStringLiteral("abc")), 0, true), EVariantError);
    // An array cannot become one number, so it follows the same flag as unreadable text: an
    // exception here, the default on the next line.
    EXPECT_THROW(SafeFloatDef(VarArrayOf({Variant(1), Variant(2)}), 0, true), EVariantError);
    EXPECT_DOUBLE_EQ(SafeFloatDef(VarArrayOf({Variant(1), Variant(2)}), 4, false), 4);
    EXPECT_DOUBLE_EQ(SafeFloatDef(Variant::Null(), 4, true), 4);   // Null is no error
}

TEST(NumberHelpers, VarToIntDefTakesOnlyIntegerKinds)
{
    struct Case {
        Variant v;
        int expected;
        const char *why;
    };
    // The kind decides first, then the range. 3.0, the text "5" and an unsigned 64-bit 9 would all
    // fit an int and still give the default, while 1 << 40 and 3000000000 have an accepted kind
    // but do not fit. Byte 200 and word 60000 must not turn negative, as they would if read as
    // signed 8 and 16 bits.
    const Case cases[] = {
        {Variant(5), 5, "integer"},
        {Variant(qint64(7)), 7, "64-bit integer"},
        {Variant::FromInteger(-3, varSmallint), -3, "small integer"},
        {Variant::FromInteger(-4, varShortInt), -4, "short integer"},
        {Variant::FromInteger(200, varByte), 200, "byte"},
        {Variant::FromInteger(60000, varWord), 60000, "word"},
        {Variant(unsigned(12)), 12, "32-bit unsigned"},
        {Variant(3.0), -1, "double"},
        {Variant(QStringLiteral("5")), -1, "text"},
        {Variant::Null(), -1, "Null"},
        {Variant(), -1, "Empty"},
        {Variant(true), -1, "Boolean"},
        {Variant(Currency::fromRaw(50000)), -1, "currency"},
        {Variant(TDateTime(45000)), -1, "date"},
        {Variant::FromInteger(9, varUInt64), -1, "unsigned 64-bit"},
        {VarArrayOf({Variant(1)}), -1, "array"},
        {Variant(qint64(1) << 40), -1, "64-bit value beyond 32 bits"},
        {Variant(unsigned(3000000000u)), -1, "unsigned value beyond 32-bit signed"},
        {Variant(qint64(std::numeric_limits<int>::min())), std::numeric_limits<int>::min(), "lowest 32-bit value"},
    };
    for (const Case &c : cases) EXPECT_EQ(VarToIntDef(c.v, -1), c.expected) << c.why;
}

TEST(NumberHelpers, HexToInt)
{
    struct Case {
        const char *s;
        int expected;
    };
    // FFFFFFFF sets all 32 bits, which is -1 as a signed int; 100000001 is 2^32 + 1, of which 1
    // remains.
    static const Case cases[] = {
        {"ff", 255},      {"FF", 255},      {"0", 0}, {"", 0}, {"10", 16}, {"7FFFFFFF", 0x7FFFFFFF},
        {"FFFFFFFF", -1}, {"100000001", 1},   // beyond 32 bits only the low bits stay
        {"aBc", 0xABC},
    };
    for (const Case &c : cases) EXPECT_EQ(HexToInt(QString::fromLatin1(c.s)), c.expected) << c.s;

    // Every character is read, also in texts of 256 characters and more.
    EXPECT_EQ(HexToInt(QString(255, u'0') + u'1'), 1);
    EXPECT_EQ(HexToInt(QString(300, u'0') + QStringLiteral("2a")), 42);

    // The last text is an Arabic-Indic digit one, two bytes in UTF-8, so these texts are read with
    // fromUtf8.
    for (const char *bad : {"0x10", "G", "1 2", " 1", "-1", "١"}) {
        try {
            HexToInt(QString::fromUtf8(bad));
            ADD_FAILURE() << bad << " did not raise";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("No Hex-Number")) << bad;
        }
    }
}

TEST(NumberHelpers, SmallConversions)
{
    for (char c = 0x20; c < 0x7F; ++c) EXPECT_EQ(IsNumber(QChar(c)), c >= '0' && c <= '9') << c;
    EXPECT_FALSE(IsNumber(QChar(0x0661)));   // other scripts' digits are no numbers here

    struct SumCase {
        qint64 n, sum;
    };
    // The sum is n(n+1)/2. For 4294967295 the product before halving already exceeds a signed
    // 64-bit value though the sum fits; adding 4294967296 more passes the maximum.
    static const SumCase sums[] = {
        {-5, 0},
        {0, 0},
        {1, 1},
        {2, 3},
        {10, 55},
        {100000, 5000050000},
        {4294967295, 9223372034707292160},                  // the last sum that fits
        {4294967296, std::numeric_limits<qint64>::max()},   // beyond 64 bits: the largest value
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
        {3000000000, 4500000001500000000},   // beyond 32 bits is not cut
    };
    for (const SumCase &c : sums) EXPECT_EQ(SumN(c.n), c.sum) << c.n;

    EXPECT_EQ(BoolTo01(true), QChar(u'1'));
    EXPECT_EQ(BoolTo01(false), QChar(u'0'));
    EXPECT_EQ(IP_BoolToInt(true), 1);
    EXPECT_EQ(IP_BoolToInt(false), 0);
    EXPECT_TRUE(IP_IntToBool(1));
    EXPECT_TRUE(IP_IntToBool(-7));
    EXPECT_FALSE(IP_IntToBool(0));
}
}
