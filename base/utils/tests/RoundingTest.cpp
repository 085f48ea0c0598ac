/*
 * Checks two ways of rounding halves away from zero, mostly with tables of input and expected
 * result. RoundUp rounds to a number of decimals and judges the half on a 15-digit text of the
 * scaled value, so a binary value held just below a half still goes up. CustomRound returns a
 * 64-bit integer and looks at the first decimal alone. They part at the limits: RoundUp hands back
 * its argument when the scaled value leaves the 64-bit range, while CustomRound returns the end of
 * the range.
 */
#include "base/utils/CommonUtilsNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Its own scope: the test files of an executable are compiled together in batches.
namespace RoundingTestUnit {

namespace {

struct RoundCase {
    double x;
    int digits;
    double expected;
    // Printed when the row fails; the value alone seldom shows which rule it stands for.
    const char *why;
};

}   // namespace

TEST(RoundUp, HalvesAwayFromZeroOnTheFifteenDigitText)
{
    // Take 2.675 at 2 decimals: scaled by 100 it is 267.49999999999998, which in 15 digits reads
    // 267.500000000000, so it goes to 268 and back to 2.68. By contrast 0.1249999999999 scales to
    // 12.49999999999, which 15 digits still show below the half, so the result is 0.12.
    static const RoundCase cases[] = {
        {2.675, 2, 2.68, "2.675 is held as 2.67499999...; its 15-digit text is a half"},
        {-2.675, 2, -2.68, "negative half goes away from zero"},
        {2.5, 0, 3, "half at 0 decimals"},
        {-2.5, 0, -3, "negative half at 0 decimals"},
        {0.5, 0, 1, "half of one"},
        {-0.5, 0, -1, "negative half of one"},
        {1.4999999, 0, 1, "below the half"},
        {1.0049999, 2, 1.0, "below the half at 2 decimals"},
        {1.005, 2, 1.01, "1.005 is held below the half"},
        {1.015, 2, 1.02, "1.015 is held below the half"},
        {0.285, 2, 0.29, "0.285 is held below the half"},
        {8.345, 2, 8.35, "8.345"},
        {-8.345, 2, -8.35, "-8.345"},
        {0.12499999999999999, 2, 0.13, "17 digits below the half, but the 15-digit text shows a half"},
        {0.1249999999999, 2, 0.12, "13 digits below the half stay below"},
        {0.05, 1, 0.1, "half at 1 decimal"},
        {-0.05, 1, -0.1, "negative half at 1 decimal"},
        {0.049999, 1, 0.0, "below the half at 1 decimal"},
        {1234.5678, 3, 1234.568, "3 decimals up"},
        {1234.5674, 3, 1234.567, "3 decimals down"},
        {-1234.5675, 3, -1234.568, "3 decimals, negative half"},
        {0.0000005, 6, 0.000001, "half at 6 decimals"},
        {99.995, 2, 100.0, "carry into the integer part"},
        {123456789.125, 2, 123456789.13, "exact binary half of a large amount"},
        {0.1 + 0.2, 2, 0.3, "sum error disappears"},
        {2.675, 4, 2.675, "more decimals than the value has"},
        {-0.004, 2, 0.0, "small negative rounds to zero"},
        {16.0, 0, 16.0, "integer stays"},
        {0.0, 3, 0.0, "zero"},
        {2.675, -1, 2.675, "negative Digits returns X"},
        {1e18, 2, 1e18, "scaled value beyond the 64-bit range returns X"},
        {-1e18, 2, -1e18, "negative side is guarded too"},
        {9.223372036854775e17, 0, 9.223372036854775e17, "the 15-digit text of the scaled value leaves the range"},
        {123456789012.345, 2, 123456789012.35, "large amount with cents"},
        {0.0, 2147483647, 0.0, "zero at an absurd precision"},
        {1e-300, 100000, 1e-300, "an absurd precision leaves the 64-bit range: X unchanged"},
        {-2.5, 100000, -2.5, "likewise for a negative value"},
    };
    // The comparison allows a few units in the last place, enough for the error of scaling back.
    // It also takes 0.0 and -0.0 as equal, so the row for -0.004 does not fix the sign of the
    // zero.
    for (const RoundCase &c : cases)
        EXPECT_DOUBLE_EQ(RoundUp(c.x, c.digits), c.expected) << c.x << " to " << c.digits << ": " << c.why;
}

TEST(RoundUp, ExtendedArgumentAndSpecialValues)
{
    // A product computed in extended precision is rounded as such.
    const long double vat = 20.0L * 0.025L / 100.0L;   // 0.005
    // At 2 decimals 0.005 is exactly the half case: 0.5 goes up to 1, which gives 0.01.
    EXPECT_DOUBLE_EQ(RoundUp(vat, 2), 0.01);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RoundUp(inf, 2), inf);
    EXPECT_EQ(RoundUp(-inf, 2), -inf);
    // NaN is unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(RoundUp(std::numeric_limits<double>::quiet_NaN(), 2)));
}

TEST(CustomRound, FirstDecimalDecides)
{
    struct Case {
        long double x;
        qint64 expected;
    };
    // Later decimals do not carry into the first: 0.45 has a 4 there and gives 0, where rounding
    // twice would give 0.5 and then 1. For 2.4999999999999999 the tenfold value reads
    // 25.0000000000000 in 15 digits, so the first decimal is 5 and the result is 3.
    static const Case cases[] = {
        {2.5L, 3},
        {-2.5L, -3},
        {2.4L, 2},
        {-2.4L, -2},
        {0.45L, 0},
        {0.95L, 1},
        {-0.95L, -1},
        {0.0L, 0},
        {2.4999999999999999L, 3},
        // X*10 has 17 digits: the 15-digit text drops the half
        {1e15L + 0.5L, 1000000000000000},
    };
    // The cast to double serves the failure message alone; CustomRound gets the full long double.
    for (const Case &c : cases) EXPECT_EQ(CustomRound(c.x), c.expected) << double(c.x);
}

TEST(CustomRound, BeyondTheRangeGivesTheRangeEnd)
{
    // The largest 64-bit integer is about 9.22e18, so 1e19 cannot be returned as it is and stops
    // at the range end.
    EXPECT_EQ(CustomRound(1e19L), std::numeric_limits<qint64>::max());
    EXPECT_EQ(CustomRound(-1e19L), std::numeric_limits<qint64>::min());
    // An integer has no NaN, so the result is 0, which a caller cannot tell from a real zero.
    EXPECT_EQ(CustomRound(std::numeric_limits<long double>::quiet_NaN()), 0);
}
}
