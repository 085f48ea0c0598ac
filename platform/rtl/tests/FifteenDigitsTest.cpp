#include "platform/rtl/FifteenDigits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FifteenDigitsTestUnit {

namespace {

// The short form and the long text give the same double (bit for bit, signs of zero included).
void expectSame(long double v)
{
    const double fast = FifteenDigitValue(v);
    const double text = FifteenDigitValueByText(v);
    if (std::isnan(text)) {
        EXPECT_TRUE(std::isnan(fast));
        return;
    }
    ASSERT_EQ(fast, text) << "value " << double(v) << " (long double " << static_cast<long double>(v) << ")";
    ASSERT_EQ(std::signbit(fast), std::signbit(text));
}

// The decimal reading agrees with printf and strtold, to the last bit of the extended value.
void expectSameDecimal(long double v)
{
    const long double fast = FifteenDigitDecimal(v);
    const long double text = FifteenDigitDecimalByText(v);
    if (std::isnan(text)) {
        EXPECT_TRUE(std::isnan(fast));
        return;
    }
    ASSERT_EQ(fast, text) << "value " << v;
    ASSERT_EQ(std::signbit(fast), std::signbit(text));
}

void expectBoth(long double v)
{
    expectSame(v);
    expectSameDecimal(v);
}

TEST(FifteenDigits, HalvesOfMoneyRoundAsTheirTextReads)
{
    // Scaled amounts as RoundUp hands them over: x * 10^(decimals + 1).
    EXPECT_EQ(FifteenDigitValue(2.675L * 1000), 2675.0);
    EXPECT_EQ(FifteenDigitValue(static_cast<long double>(2.675) * 1000), 2675.0);
    EXPECT_EQ(FifteenDigitValue(static_cast<long double>(1.005) * 1000), 1005.0);
    EXPECT_EQ(FifteenDigitValue(-static_cast<long double>(0.285) * 1000), -285.0);
    EXPECT_EQ(FifteenDigitValue(0.1L + 0.2L), 0.3);
    EXPECT_EQ(FifteenDigitValue(123456789012345.67L), 123456789012346.0);
    EXPECT_EQ(FifteenDigitValue(0), 0.0);
    EXPECT_TRUE(std::isinf(FifteenDigitValue(std::numeric_limits<long double>::infinity())));
    EXPECT_TRUE(std::isnan(FifteenDigitValue(std::numeric_limits<long double>::quiet_NaN())));
    // A difference of two figures is the difference of their decimals.
    EXPECT_EQ(FifteenDigitDecimal(static_cast<long double>(3.835)) -
                  FifteenDigitDecimal(static_cast<long double>(3.83)),
              FifteenDigitDecimalByText(static_cast<long double>(3.835)) -
                  FifteenDigitDecimalByText(static_cast<long double>(3.83)));
    // An exact half at the 16th digit goes to even, as printf writes it.
    EXPECT_EQ(FifteenDigitDecimal(123456789012345.5L), 123456789012346.0L);
    EXPECT_EQ(FifteenDigitDecimal(123456789012344.5L), 123456789012344.0L);
}

TEST(FifteenDigits, MoneyRoundsHalfAwayFromZeroOnTheTextOfTheScaledValue)
{
    const struct {
        long double x;
        int digits;
        double expected;
    } cases[] = {
        {static_cast<long double>(2.675), 2, 2.68},     // held as 2.67499999...
        {-static_cast<long double>(2.675), 2, -2.68},   // away from zero on both sides
        {static_cast<long double>(1.005), 2, 1.01},
        {static_cast<long double>(0.285), 2, 0.29},
        {static_cast<long double>(2.674), 2, 2.67},
        {2.5L, 0, 3.0},
        {-2.5L, 0, -3.0},
        {static_cast<long double>(12.34567), 5, 12.34567},
        {1e30L, 2, 1e30},      // beyond the 64-bit range: as it is
        {2.675L, -1, 2.675},   // no decimals to round to: as it is
    };
    for (const auto &c : cases)
        EXPECT_EQ(FifteenDigitRound(c.x, c.digits), c.expected) << double(c.x) << " " << c.digits;
    EXPECT_TRUE(std::signbit(FifteenDigitRound(-0.0L, 2)));
    EXPECT_TRUE(std::isnan(FifteenDigitRound(std::numeric_limits<long double>::quiet_NaN(), 2)));
    long long whole = 7;
    EXPECT_TRUE(FifteenDigitWhole(static_cast<long double>(-0.5), whole));
    EXPECT_EQ(whole, -1);
    EXPECT_FALSE(FifteenDigitWhole(1e30L, whole));
    EXPECT_EQ(whole, -1);
}

TEST(FifteenDigits, ShortFormAgreesWithTheLongTextOnEdges)
{
    // Exact halves and their neighbours at the 16th digit, powers of ten and their neighbours, tiny and huge values
    // (the long text's own domain), both signs.
    for (int e = -40; e <= 60; ++e) {
        const long double p = std::pow(10.0L, e);
        for (long double v : {p, std::nextafter(p, 0.0L), std::nextafter(p, 2 * p), 5 * p, 9.999999999999995L * p,
                              1.000000000000005L * p, 1.234567890123455L * p, 9.999999999999999L * p}) {
            expectBoth(v);
            expectBoth(-v);
            expectBoth(std::nextafter(v, 0.0L));
            expectBoth(std::nextafter(v, 10 * v));
        }
    }
    for (long long k = 0; k < 20000; ++k) {
        // Every half of a cent, mill and tenth of a mill, as products of money in extended precision.
        const long double half = (static_cast<long double>(k) + 0.5L);
        expectBoth(half);
        expectBoth(half / 10);
        expectBoth(half / 1000 * 1000);
        expectBoth(static_cast<long double>(double(half / 1000)) * 10000);
        expectBoth(static_cast<long double>(double(k) * 0.01 + 0.005) * 1000);
    }
}

TEST(FifteenDigits, ShortFormAgreesWithTheLongTextOnRandomValues)
{
    std::mt19937_64 rng(75);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> exponent(-20, 25);
    std::uniform_int_distribution<long long> cents(0, 10000000000LL);
    for (int i = 0; i < 100000; ++i) {
        const long double x = static_cast<long double>(unit(rng)) * std::pow(10.0L, exponent(rng));
        expectBoth(x);
        expectBoth(-x);
        // Money: a price times a quantity, then scaled as RoundUp scales it.
        const long double price = static_cast<long double>(double(cents(rng)) / 100);
        const long double qty = static_cast<long double>(double(cents(rng) % 100000) / 1000);
        expectBoth(price * qty * 1000);
        expectBoth(price * 1.2L * 100);
        expectBoth(static_cast<long double>(double(price * qty)) * 100000);
    }
}

}   // namespace

}   // namespace FifteenDigitsTestUnit
