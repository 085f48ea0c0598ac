/*
 * Checks the variant value type by tables of cases: what type code and text each value yields, how
 * it converts to numbers, dates and flags, and how it compares, copies and behaves as an array.
 * The tests share no state, as each builds its own values, so they can run in any order. Failures
 * of a conversion count as results too: errorOf turns the thrown error into its message, which is
 * then compared like any other text.
 */
#include "testkit/Print.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <cmath>

// Its own scope: the test files of an executable are compiled together in batches.
namespace VariantTestUnit {

namespace {

// Runs f and returns the message of the EVariantError it throws. Any other exception type passes
// through and fails the test. When nothing is thrown the placeholder comes back, which matches
// none of the expected messages, so a missing error is reported as well.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EVariantError &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

TEST(Variant, KindsAndTypeCodes)
{
    // The three flags are the answers expected of VarIsOrdinal, VarIsFloat and VarIsNumeric. They
    // are not a simple split: a Boolean is numeric but not ordinal, Currency counts as a float,
    // and a date is none of the three although it is built from a double.
    struct Case {
        Variant v;
        TVarType type;
        bool ordinal, isFloat, numeric;
    } cases[] = {
        {Variant(), varEmpty, false, false, false},
        {Variant::Null(), varNull, false, false, false},
        {Variant(true), varBoolean, false, false, true},
        {Variant(5), varInteger, true, false, true},
        {Variant(5LL), varInt64, true, false, true},
        {Variant::FromInteger(5, varSmallint), varSmallint, true, false, true},
        {Variant(1.5), varDouble, false, true, true},
        {Variant(Currency::fromRaw(10000)), varCurrency, false, true, true},
        {Variant(TDateTime(1.0)), varDate, false, false, false},
        {Variant("x"), varUString, false, false, false},
        {VarArrayOf({1, 2}), TVarType(varArray | varVariant), false, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.v.VarType(), c.type) << VarTypeAsText(c.type).toStdString();
        EXPECT_EQ(VarIsOrdinal(c.v), c.ordinal) << VarTypeAsText(c.type).toStdString();
        EXPECT_EQ(VarIsFloat(c.v), c.isFloat) << VarTypeAsText(c.type).toStdString();
        EXPECT_EQ(VarIsNumeric(c.v), c.numeric) << VarTypeAsText(c.type).toStdString();
    }
}

TEST(Variant, TextConversions)
{
    // Currency holds ten-thousandths, so raw 12345 reads 1.2345. The sum 0.1 + 0.2 is slightly
    // above 0.3 as a double, and its text must hide that. A date without a time of day prints the
    // date alone. The bits of -1 taken as varUInt64 print as 2^64 - 1.
    struct Case {
        Variant v;
        const char *text;
    } cases[] = {
        {Variant(), ""},
        {Variant::Null(), ""},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(-12), "-12"},
        {Variant(1.5), "1.5"},
        {Variant(0.1 + 0.2), "0.3"},
        {Variant(Currency::fromRaw(12345)), "1.2345"},
        {Variant(EncodeDate(2024, 2, 29)), "29.02.2024"},
        {Variant(EncodeDateTime(2024, 2, 29, 13, 5, 7, 0)), "29.02.2024 13:05:07"},
        {Variant("абв"), "абв"},
        {Variant::FromInteger(-1, varUInt64), "18446744073709551615"},
    };
    for (const auto &c : cases) EXPECT_EQ(VarToStr(c.v), QString::fromUtf8(c.text)) << c.text;
    // The default stands in for both Null and Empty, but an empty string is a real value and is
    // returned as it is.
    EXPECT_EQ(VarToStrDef(Variant::Null(), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(VarToStrDef(Variant(), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(VarToStrDef(Variant(""), QStringLiteral("d")), QString());
    EXPECT_EQ(errorOf([] { VarToStr(VarArrayOf({1})); }),
              QStringLiteral("Could not convert variant of type (Array Variant) into type (String)"));
}

TEST(Variant, NumberConversions)
{
    EXPECT_EQ(Variant("12").ToInt(), 12);
    EXPECT_EQ(Variant(" 12").ToInt(), 12);
    EXPECT_EQ(Variant("2.5").ToInt(), 2);   // halves to even, as the classic Round
    EXPECT_EQ(Variant("3.5").ToInt(), 4);
    EXPECT_EQ(Variant(2.5).ToInt(), 2);
    // Rounding goes to the nearest integer and does not cut off: -2.6 gives -3.
    EXPECT_EQ(Variant(-2.6).ToInt64(), -3);
    // True converts to -1, not 1, and the comparisons further down rely on the same value.
    EXPECT_EQ(Variant(true).ToInt(), -1);
    EXPECT_EQ(Variant().ToInt(), 0);
    // Currency rounds halves to even like the doubles: raw 25000 is 2.5 and gives 2, raw 35000 is
    // 3.5 and gives 4.
    EXPECT_EQ(Variant(Currency::fromRaw(25000)).ToInt(), 2);
    EXPECT_EQ(Variant(Currency::fromRaw(35000)).ToInt(), 4);
    EXPECT_DOUBLE_EQ(Variant("1.25").ToDouble(), 1.25);
    EXPECT_DOUBLE_EQ(Variant(" 1e2 ").ToDouble(), 100);
    EXPECT_DOUBLE_EQ(Variant(7).ToDouble(), 7);
    EXPECT_DOUBLE_EQ(Variant(false).ToDouble(), 0);
    // Digits beyond the fourth decimal are rounded: 1.23456 times 10000 is 12345.6, stored as
    // 12346.
    EXPECT_EQ(Variant("1.23456").ToCurrency().raw, 12346);
    EXPECT_EQ(Variant(3).ToCurrency().raw, 30000);
    // Text becomes a Boolean either by its word or by its number, where anything but zero is true.
    EXPECT_TRUE(Variant("true").ToBool());
    EXPECT_FALSE(Variant("0").ToBool());
    EXPECT_TRUE(Variant("2").ToBool());
    // The value itself is tested against zero, not its integer form, since 0.5 would round to 0.
    EXPECT_TRUE(Variant(0.5).ToBool());
    EXPECT_DOUBLE_EQ(Variant("29.02.2024").ToDateTime().Value, EncodeDate(2024, 2, 29).Value);

    // The messages tell two failures apart. "Could not convert" is for Null and for text that
    // can't be read as the target type, including "1,5" with its comma. "Overflow" is for a proper
    // number that doesn't fit, such as 5e9 against the Integer limit of 2147483647.
    struct Err {
        std::function<void()> f;
        const char *msg;
    } errors[] = {
        {[] { Variant("1,5").ToDouble(); }, "Could not convert variant of type (String) into type (Double)"},
        {[] { Variant("abc").ToInt(); }, "Could not convert variant of type (String) into type (Integer)"},
        {[] { Variant::Null().ToInt(); }, "Could not convert variant of type (Null) into type (Integer)"},
        {[] { Variant::Null().ToDouble(); }, "Could not convert variant of type (Null) into type (Double)"},
        {[] { Variant::Null().ToBool(); }, "Could not convert variant of type (Null) into type (Boolean)"},
        {[] { Variant::Null().ToDateTime(); }, "Could not convert variant of type (Null) into type (Date)"},
        {[] { Variant("x").ToBool(); }, "Could not convert variant of type (String) into type (Boolean)"},
        {[] { Variant("x").ToDateTime(); }, "Could not convert variant of type (String) into type (Date)"},
        {[] { Variant(5e9).ToInt(); }, "Overflow while converting variant of type (Double) into type (Integer)"},
        {[] { Variant(1e300).ToCurrency(); },
         "Overflow while converting variant of type (Double) into type (Currency)"},
    };
    for (const auto &e : errors) EXPECT_EQ(errorOf(e.f), QString::fromUtf8(e.msg));
}

TEST(Variant, CopiesAndMovesKeepValues)
{
    Variant s(QStringLiteral("text"));
    Variant c = s;
    // A move must leave the source Empty, not merely unspecified; the check on c below depends on
    // it.
    Variant m = std::move(c);
    EXPECT_EQ(m.StrRef(), QStringLiteral("text"));
    EXPECT_TRUE(c.IsEmpty());
    m = Variant(5);
    EXPECT_EQ(m.ToInt(), 5);
    m = s;
    EXPECT_EQ(m.ToString(), QStringLiteral("text"));
    // Self-assignment must not release the text before it has been copied.
    m = m;
    EXPECT_EQ(m.ToString(), QStringLiteral("text"));
    Variant a = VarArrayOf({1, "x"});
    // After this m already equals a, so the move that follows replaces an array with one of the
    // same content. Dropping the old content must not damage the new.
    m = a;
    m = std::move(a);
    EXPECT_EQ(m[1].ToString(), QStringLiteral("x"));
}

TEST(Variant, ArraysHaveValueSemantics)
{
    // Both bounds are inclusive, so 1 to 3 gives three elements, and each starts out Empty.
    Variant a = VarArrayCreate(1, 3);
    EXPECT_EQ(VarArrayLowBound(a), 1);
    EXPECT_EQ(VarArrayHighBound(a), 3);
    EXPECT_TRUE(a[2].IsEmpty());
    a[1] = 10;
    Variant b = a;
    b[1] = 20;
    EXPECT_EQ(a[1].ToInt(), 10);
    EXPECT_EQ(b[1].ToInt(), 20);
    // The second argument is the new high bound, not a count. With a low bound of 1 the two happen
    // to agree at 4. The added element is Empty, and a keeps its three.
    VarArrayRedim(b, 4);
    EXPECT_EQ(b.Count(), 4);
    EXPECT_EQ(a.Count(), 3);
    EXPECT_TRUE(b[4].IsEmpty());
    // Indexes 0 and 4 lie just outside the bounds 1 to 3 at either end.
    EXPECT_EQ(errorOf([&] { (void)a[0]; }), QStringLiteral("Variant or safe array index out of bounds"));
    EXPECT_EQ(errorOf([&] { (void)a[4]; }), QStringLiteral("Variant or safe array index out of bounds"));
    EXPECT_EQ(errorOf([] { VarArrayHighBound(Variant(1)); }), QStringLiteral("Variant is not an array"));
    // VarArrayOf counts from 0. An array held as an element does not add a dimension, so the outer
    // one still reports 1.
    Variant nested = VarArrayOf({VarArrayOf({1, 2}), Variant::Null()});
    EXPECT_EQ(nested[0][1].ToInt(), 2);
    EXPECT_EQ(VarArrayDimCount(nested), 1);
    EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
}

TEST(Variant, ClassicComparisons)
{
    // The equal column is for operator== and rel is for VarCompareValue, and they differ on
    // purpose for Empty: == takes it as equal to 0 and to "", while VarCompareValue answers
    // vrNotEqual. Null equals Null but neither Empty nor 0. Arrays that differ have no order, so
    // the answer is vrNotEqual and not less or greater.
    struct Case {
        Variant a, b;
        bool equal;
        TVariantRelationship rel;
    } cases[] = {
        {Variant(), Variant(), true, vrEqual},
        {Variant(), Variant(0), true, vrNotEqual},
        {Variant(), Variant(""), true, vrNotEqual},
        {Variant::Null(), Variant::Null(), true, vrEqual},
        {Variant::Null(), Variant(), false, vrNotEqual},
        {Variant::Null(), Variant(0), false, vrNotEqual},
        {Variant(1), Variant(1.0), true, vrEqual},
        {Variant(1), Variant(2), false, vrLessThan},
        {Variant("1.5"), Variant(1.5), true, vrEqual},
        {Variant("10"), Variant(9), false, vrGreaterThan},
        {Variant("a"), Variant("A"), false, vrGreaterThan},
        {Variant("a"), Variant("a"), true, vrEqual},
        {Variant(true), Variant(-1), true, vrEqual},
        {Variant(Currency::fromRaw(15000)), Variant(1.5), true, vrEqual},
        {Variant(EncodeDate(2024, 1, 2)), Variant("02.01.2024"), true, vrEqual},
        {VarArrayOf({1, 2}), VarArrayOf({1, 2}), true, vrEqual},
        {VarArrayOf({1, 2}), VarArrayOf({1, 3}), false, vrNotEqual},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << i;
        EXPECT_EQ(VarCompareValue(cases[i].a, cases[i].b), cases[i].rel) << i;
    }
    // Text that is no number can't be compared with one, so == throws here instead of returning
    // false.
    EXPECT_THROW((void)(Variant("abc") == Variant(1)), EVariantError);
    EXPECT_TRUE(VarSameValue(Variant::Null(), Variant::Null()));
    EXPECT_FALSE(VarSameValue(Variant(), Variant(0)));
    EXPECT_TRUE(VarSameValue(Variant(2), Variant("2")));
}

TEST(Variant, VarAsTypeConvertsAndChecksRange)
{
    EXPECT_EQ(VarAsType(Variant("12"), varInteger).VarType(), varInteger);
    EXPECT_EQ(VarAsType(Variant(12), varUString).ToString(), QStringLiteral("12"));
    // 300 fits a Smallint, which ends at 32767, but not a Byte, which ends at 255.
    EXPECT_EQ(VarAsType(Variant(300), varSmallint).ToInt(), 300);
    EXPECT_THROW(VarAsType(Variant(300), varByte), EVariantError);
    EXPECT_EQ(VarAsType(Variant(1.5), varCurrency).ToCurrency().raw, 15000);
    // Any value may be turned into Null, here losing the 1, but Null does not turn back into a
    // number.
    EXPECT_TRUE(VarAsType(Variant(1), varNull).IsNull());
    EXPECT_THROW(VarAsType(Variant::Null(), varInteger), EVariantError);
    EXPECT_EQ(VarTypeAsText(varInteger | varArray), QStringLiteral("Array Integer"));
}

TEST(Variant, ExceptionIsAnException)
{
    try {
        Variant::Null().ToInt();
    } catch (const Exception &e) {
        // Caught by the base class, the object must still report its own class name.
        EXPECT_EQ(e.ClassName(), QStringLiteral("EVariantError"));
        return;
    }
    // Reached only if the conversion threw nothing.
    FAIL();
}

// Conversions and comparisons at their edges.

TEST(Variant, ConversionsAtTheEdges)
{
    // Day 0 is 30.12.1899. In a negative date the whole part counts back and the fraction still
    // counts forward: -1.25 is one day earlier plus a quarter of a day, so 29.12.1899 06:00.
    // Negative zero loses its sign.
    struct Text {
        Variant v;
        const char *text;
    } texts[] = {
        {Variant(1e15), "1E15"},
        {Variant(-0.0), "0"},
        {Variant(float(0.5f)), "0.5"},
        {Variant(TDateTime(0.0)), "30.12.1899"},
        {Variant(TDateTime(-1.25)), "29.12.1899 06:00:00"},
        {Variant(Currency::fromRaw(-1)), "-0.0001"},
        {Variant::FromInteger(-5, varShortInt), "-5"},
    };
    for (const auto &c : texts) EXPECT_EQ(VarToStr(c.v), QString::fromUtf8(c.text)) << c.text;

    EXPECT_EQ(Variant("  12  ").ToInt(), 12);
    // A leading $ marks hexadecimal text: 1F is 31.
    EXPECT_EQ(Variant("$1F").ToInt(), 31);
    EXPECT_EQ(Variant("-2.5").ToInt(), -2);
    EXPECT_EQ(Variant("1E3").ToInt64(), 1000);
    EXPECT_EQ(Variant(Currency::fromRaw(-25000)).ToInt(), -2);
    // 9.3e18 lies just above the Int64 limit of about 9.22e18. These must be caught before the
    // cast, because C++ leaves the cast of a NaN or of a too large double to an integer undefined.
    const Variant bad[] = {Variant(std::nan("")), Variant(INFINITY), Variant("1e30"), Variant(9.3e18)};
    for (const Variant &v : bad) {
        EXPECT_THROW(v.ToInt64(), EVariantError) << v.ToString().toStdString();
        EXPECT_THROW(v.ToInt(), EVariantError) << v.ToString().toStdString();
        EXPECT_THROW(v.ToCurrency(), EVariantError) << v.ToString().toStdString();
    }
    // VarAsType checks the value against the range, unlike FromInteger, which takes the same -1 as
    // a bit pattern.
    EXPECT_THROW(VarAsType(Variant(-1), varUInt64), EVariantError);
    EXPECT_THROW(VarAsType(Variant(70000), varWord), EVariantError);
    EXPECT_EQ(VarAsType(Variant("65535"), varWord).VarType(), varWord);
    EXPECT_EQ(VarAsType(Variant(true), varInteger).ToInt(), -1);
}

TEST(Variant, ComparisonsAcrossKinds)
{
    // Unsigned -1 must compare as 2^64 - 1, hence above 1. The two integers around 2^53 become the
    // same double, so integers have to be compared as integers. 45293 is the day number of
    // 02.01.2024, and one millisecond is enough to make a date later.
    struct Case {
        Variant a, b;
        TVariantRelationship rel;
    } cases[] = {
        {Variant(2), Variant(10), vrLessThan},
        {Variant("2"), Variant("10"), vrGreaterThan},   // two texts compare as texts
        {Variant("2"), Variant(10), vrLessThan},        // a text against a number as a number
        {Variant(Currency::fromRaw(10001)), Variant(1), vrGreaterThan},
        {Variant(EncodeDate(2024, 1, 2)), Variant(45293.0), vrEqual},
        {Variant(EncodeDate(2024, 1, 2)), Variant(EncodeDateTime(2024, 1, 2, 0, 0, 0, 1)), vrLessThan},
        {Variant(false), Variant(true), vrGreaterThan},   // True is -1
        {Variant::FromInteger(-1, varUInt64), Variant(1), vrGreaterThan},
        {Variant(9007199254740993LL), Variant(9007199254740992LL), vrGreaterThan},   // exact above 2^53
        {Variant("абв"), Variant("АБВ"), vrGreaterThan},
        {Variant(""), Variant(), vrNotEqual},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(VarCompareValue(cases[i].a, cases[i].b), cases[i].rel) << i;
    // Arrays compare element by element and copies stay independent.
    Variant a = VarArrayOf({1, "x", VarArrayOf({2.5})});
    Variant b = a;
    EXPECT_TRUE(a == b);
    // The write goes through two levels of arrays, so a copy must be independent in its nested
    // arrays too, not just in the outer one.
    b[2][0] = 3;
    EXPECT_FALSE(a == b);
    EXPECT_DOUBLE_EQ(a[2][0].ToDouble(), 2.5);
}

}   // namespace
}
