// Second look at the number routines: the classic results at the edges (section choice after rounding, hex
// limits, the extremes of double, Format's width and precision forms) and text/number round trips.
#include "ReviewPrint.h"
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

TEST(ReviewFormatFloat, ValueRoundingToZeroUsesTheZeroSectionElseTheFirst)
{
    // A negative value that shows as zero is zero: it takes the zero section, or the first section when the
    // mask has none, so no minus sign or negative decoration (parentheses) is left around a zero.
    struct Case { const char *mask; double v; const char *text; } cases[] = {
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
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.v), QString::fromUtf8(c.text)) << c.mask << " " << c.v;
}

TEST(ReviewFormatFloat, MasksAtTheEdges)
{
    struct Case { const char *mask; double v; const char *text; } cases[] = {
        {"#,##0.00;-#,##0.00", -1234.5, "-1 234.50"},   // the negative section brings its own sign
        {"0.0e+00", 12345, "1.2e+04"},                    // the exponent letter keeps its case
        {"##0.0E+0", 12345, "123.5E+2"},                  // integer places fix the exponent
        {"0.00E+00", 9.999, "1.00E+01"},                  // rounding carries into the exponent
        {"0.00E+00", 1e-300, "1.00E-300"},
        {"0.00", 1e20, "100000000000000000000.00"},
        {"#,##0", 1e18, "1 000 000 000 000 000 000"},
        {"#,##0.##", 1234, "1 234"},
        {"00000", -12, "-00012"},
        {"0.00", 1.005, "1.01"},                          // rounds as it reads, half away from zero
        {"0", 0.5, "1"},
        {"0", -1.5, "-2"},
        {"#.##", 1e-20, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.v), QString::fromUtf8(c.text)) << c.mask << " " << c.v;
}

TEST(ReviewIntegers, HexLimitsWrapWithoutOverflow)
{
    struct Case64 { const char *text; bool ok; qint64 value; } cases64[] = {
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
    struct Case32 { const char *text; bool ok; int value; } cases32[] = {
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

TEST(ReviewFloats, ExtremesOfDouble)
{
    struct Case { double v; const char *text; } cases[] = {
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::numeric_limits<double>::min(), "2.2250738585072E-308"},
        {999999999999999.9, "1E15"},
        {0.000123456789012345678, "0.000123456789012346"},
        {-1e-5, "-1E-5"},
        {1e14, "100000000000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.v), QString::fromUtf8(c.text)) << c.text;

    struct Read { const char *text; bool ok; double value; } reads[] = {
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
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    double v = 0;
    EXPECT_FALSE(TryStrToFloat(QString(1000, u'9'), v));                      // 1E1000 does not fit
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("0.") + QString(1000, u'0') + QStringLiteral("1"), v));
    EXPECT_EQ(v, 0.0);                                                        // below the smallest double
}

TEST(ReviewFloats, FloatToStrReadsBackWithinFifteenDigits)
{
    std::mt19937_64 rng(20240229);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 20000; ++i) {
        const double v = (i % 2 ? -1 : 1) * mantissa(rng) * std::pow(10.0, exponent(rng));
        const QString text = FloatToStr(v);
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(text, back)) << text.toStdString();
        EXPECT_LE(std::fabs(back - v), std::fabs(v) * 5e-15) << text.toStdString();
        // At most 15 significant digits are written.
        qsizetype digits = 0;
        bool leading = true;
        for (QChar c : text) {
            if (c == u'E')
                break;
            if (c.isDigit() && !(leading && c == u'0')) {
                leading = false;
                ++digits;
            }
        }
        EXPECT_LE(digits, 15) << text.toStdString();
    }
}

TEST(ReviewFormatFunction, WidthPrecisionAndIndexForms)
{
    struct Case { const char *fmt; TVariantArray args; const char *text; } cases[] = {
        {"%5.1f", {Variant(3.14159)}, "  3.1"},
        {"%-8s|", {Variant("ab")}, "ab      |"},
        {"%3s", {Variant("abcdef")}, "abcdef"},        // the width is a minimum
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
    for (const auto &c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.text)) << c.fmt;
}

TEST(ReviewFormatFunction, IndexFromAnArgumentMustNameAnArgument)
{
    // "*" takes the index from the arguments; a negative or too large one is a bad format, not a read outside
    // the argument list.
    struct Case { const char *fmt; TVariantArray args; } cases[] = {
        {"%*:s", {Variant(-1), Variant("x")}},
        {"%*:s", {Variant(-2147483647 - 1), Variant("x")}},
        {"%*:s", {Variant(2), Variant("x")}},
        {"%s %*:s", {Variant("a"), Variant(-1)}},
    };
    for (const auto &c : cases)
        EXPECT_THROW(Format(QString::fromUtf8(c.fmt), c.args), EConvertError) << c.fmt;
    EXPECT_EQ(Format(QStringLiteral("%*:s"), {Variant(1), Variant("x")}), QStringLiteral("x"));
    // Widths and precisions from arguments are bounded as written ones are.
    EXPECT_EQ(Format(QStringLiteral("%*d"), {Variant(2147483647), Variant(1)}).size(), 100000);
    EXPECT_EQ(Format(QStringLiteral("%99999999d"), {Variant(1)}).size(), 100000);
    EXPECT_EQ(Format(QStringLiteral("%.*d"), {Variant(2147483647), Variant(1)}).size(), 100000);
}

TEST(ReviewRounding, LimitsAndSpecialValues)
{
    EXPECT_EQ(Trunc(-9223372036854775808.0), std::numeric_limits<qint64>::min());
    EXPECT_THROW(Trunc(9223372036854775808.0), EInvalidOp);
    EXPECT_THROW(Trunc(INFINITY), EInvalidOp);
    EXPECT_THROW(Round(-INFINITY), EInvalidOp);
    EXPECT_EQ(Round(-0.5), 0);
    EXPECT_EQ(Round(1.5), 2);
    EXPECT_EQ(Round(4503599627370497.0), 4503599627370497LL);   // above 2^52 every double is whole
    EXPECT_DOUBLE_EQ(Frac(1e300), 0.0);
    EXPECT_DOUBLE_EQ(Int(-0.5), 0.0);
    EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
    EXPECT_FALSE(SameValue(1.0, 1.0001));
    EXPECT_TRUE(IsZero(1e-13));
}

} // namespace
