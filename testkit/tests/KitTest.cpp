// The kit's own rules: other tests assert with them, so a loose comparison or a wrong text here would let their
// faults through.
#include "testkit/Clock.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"
#include "testkit/Variants.h"

#include "platform/rtl/DateUtils.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Its own scope: the test files of an executable are compiled together in batches.
namespace KitTestUnit {

namespace {

// Builds an array with a chosen low bound, whereas those of VarArrayOf start at 0. Two items from
// low bound 1 get the bounds 1 to 2.
Variant arrayFrom(int low, std::initializer_list<Variant> items)
{
    Variant a = Variant::CreateArray(low, low + int(items.size()) - 1);
    int i = low;
    for (const Variant &v : items) a[i++] = v;
    return a;
}

// Several rows pair values that a converting comparison could take as equal, such as 1 and 1.0, so
// falling back to plain == would show up here. The neighbouring doubles and the currencies 10001
// and 10002 in raw units do the same for any tolerance in the comparison.
TEST(SameVariant, SameKindAndValueAtEveryLevel)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        // Names the row in the failure message, since all rows share the same two checks.
        const char *what;
        Variant a, b;
        bool same;
    } cases[] = {
        {"equal integers", Variant(7), Variant(7), true},
        {"integer against double of the same value", Variant(1), Variant(1.0), false},
        {"integer kinds differ", Variant(5), Variant::FromInteger(5, varSmallint), false},
        {"NaN and NaN", Variant(nan), Variant(nan), true},
        {"doubles a rounding apart", Variant(0.1), Variant(std::nextafter(0.1, 1.0)), false},
        {"texts of other case", Variant("a"), Variant("A"), false},
        {"empty text and Empty", Variant(""), Variant(), false},
        {"Null and Empty", Variant::Null(), Variant(), false},
        {"Null and Null", Variant::Null(), Variant::Null(), true},
        {"currencies equal", Variant(Currency::fromRaw(10001)), Variant(Currency::fromRaw(10001)), true},
        {"currencies one unit apart", Variant(Currency::fromRaw(10001)), Variant(Currency::fromRaw(10002)), false},
        {"date against double of the same value", Variant(TDateTime(45000.5)), Variant(45000.5), false},
        {"dates equal", Variant(TDateTime(45000.5)), Variant(TDateTime(45000.5)), true},
        {"arrays equal", VarArrayOf({1, "x", VarArrayOf({2.5})}), VarArrayOf({1, "x", VarArrayOf({2.5})}), true},
        {"nested element differs in kind", VarArrayOf({1, VarArrayOf({2})}), VarArrayOf({1, VarArrayOf({2.0})}), false},
        {"other low bound", arrayFrom(0, {1, 2}), arrayFrom(1, {1, 2}), false},
        {"other length", VarArrayOf({1, 2}), VarArrayOf({1, 2, 3}), false},
        {"array against its only element", VarArrayOf({1}), Variant(1), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SameVariant(c.a, c.b), c.same) << c.what;
        // SameVariant chooses its branch by looking at its first argument, so each pair is tried
        // in both orders.
        EXPECT_EQ(SameVariant(c.b, c.a), c.same) << c.what << " (swapped)";
    }
}

// The text must show everything SameVariant looks at besides the value: the kind before the colon
// and the low bound before the bracket.
TEST(VariantText, KindBoundsAndNesting)
{
    EXPECT_EQ(VariantText(Variant::Null()), QStringLiteral("Null"));
    EXPECT_EQ(VariantText(Variant()), QStringLiteral("Empty"));
    EXPECT_EQ(VariantText(Variant(5)), QStringLiteral("Integer:5"));
    EXPECT_EQ(VariantText(Variant("ab")), QStringLiteral("String:ab"));
    // The outer array shows its low bound 1 and the nested one its own 0. Null stands without a
    // kind or a colon.
    EXPECT_EQ(VariantText(arrayFrom(1, {Variant("a"), Variant::Null(), VarArrayOf({true})})),
              QStringLiteral("1[String:a,Null,0[Boolean:True]]"));
    // Kinds that convert to the same text still read apart.
    EXPECT_NE(VariantText(Variant(1)), VariantText(Variant(1.0)));
    // Both values read "1" after the colon; only the kind in front keeps the texts apart.
    EXPECT_NE(VariantText(Variant("1")), VariantText(Variant(1)));
}

// PrintToString is what GoogleTest uses for the values in a failed check, so these texts are what
// a failure shows. Cyrillic letters must stay readable, lists are joined with " | ", and a variant
// reads as VariantText gives it.
TEST(Printers, FailureMessagesShowTheText)
{
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("Цена")), "\"Цена\"");
    EXPECT_EQ(::testing::PrintToString(QStringList{QStringLiteral("a"), QStringLiteral("б")}), "[a | б]");
    EXPECT_EQ(::testing::PrintToString(QStringList()), "[]");
    EXPECT_EQ(::testing::PrintToString(VarArrayOf({1, "x"})), "0[Integer:1,String:x]");
}

TEST(TestFolders, LiveInTheScratchFolderOfTheRun)
{
    const QString root = TestScratchRoot();
    ASSERT_TRUE(root.endsWith(u'/'));
    EXPECT_TRUE(QFileInfo(root).isDir());
    // The variable is set only in a test run; without it there is no fixed folder to compare with.
    const QString expected = qEnvironmentVariable("CORVAN_TEST_TMP");
    if (!expected.isEmpty()) {
        // Canonical paths resolve symbolic links, so two spellings of the same folder compare
        // equal.
        EXPECT_EQ(QDir(root).canonicalPath(), QDir(expected).canonicalPath());
    }

    // One call has to create all three levels, whether or not the upper ones exist.
    const QString nested = TestScratchFolder(QStringLiteral("kit/a/b"));
    EXPECT_EQ(nested, root + QStringLiteral("kit/a/b/"));
    EXPECT_TRUE(QFileInfo(nested).isDir());

    QString path;
    {
        const auto first = MakeTestFolder(QStringLiteral("kit"));
        // The same prefix on purpose: only the generated ending can keep the two folders apart.
        const auto second = MakeTestFolder(QStringLiteral("kit"));
        ASSERT_TRUE(first->isValid());
        ASSERT_TRUE(second->isValid());
        EXPECT_NE(first->path(), second->path());
        EXPECT_TRUE(first->path().startsWith(root + QStringLiteral("kit-")));
        // The path is copied out because both objects, and their folders with them, are gone at
        // the end of this block.
        path = first->path();
    }
    EXPECT_FALSE(QFileInfo::exists(path));   // removed with its object
}

// The clock holds only while its object lives, so the checks on fixed time sit in an inner block
// and the last one comes after it. TDateTime values count days, which makes 1.0 / 1440 one minute.
TEST(FixedClock, HoldsNowUntilItEnds)
{
    const TDateTime fixed = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
    {
        TFixedClock clock(fixed);
        EXPECT_EQ(Now().Value, fixed.Value);
        // Date drops the time of day: 10:00 on 2 March gives the plain day.
        EXPECT_EQ(Date().Value, EncodeDate(2026, 3, 2).Value);
        // Moving the time on the same object must take effect at once, without a new clock.
        clock.Set(EncodeDateTime(2027, 1, 1, 0, 0, 0, 0));
        EXPECT_EQ(Date().Value, EncodeDate(2027, 1, 1).Value);
    }
    // The real clock again (within a minute of the system's).
    EXPECT_NEAR(Now().Value, QDateTimeToDateTime(QDateTime::currentDateTime()).Value, 1.0 / 1440);
}

}   // namespace
}
