/*
 * Checks an accumulator that adds each line's base to its VAT group and works out the group's VAT
 * anew from the accumulated base, for the plain and the CRN_ amounts side by side. The
 * table-driven tests go through run, which feeds one accumulator line by line and compares the
 * document's VAT after each line. It then calls expectSumsOverGroups, which ties the document
 * totals to the sums of their groups. The remaining tests call the accumulator directly for group
 * identity, lookup by name and clearing.
 */
#include "base/utils/VATTotals.h"

#include <gtest/gtest.h>
#include <QtCore/QString>

// Its own scope: the test files of an executable are compiled together in batches.
namespace VatTotalsTestUnit {

namespace {

// The two expected values are running totals over all groups so far, not the VAT of this line
// alone.
struct Line {
    const char *group;
    double percent, base, crnBase;
    double docVAT, docCRN_VAT;   // the document's VAT after this line
};

// TotalVAT means base plus VAT here, not the tax by itself. The document totals get a tolerance of
// 1e-9, because adding doubles in another order may change the last digits.
void expectSumsOverGroups(const TVATTotals &t)
{
    double tv = 0, vv = 0, tvat = 0, ctv = 0, cvv = 0, ctvat = 0;
    for (const TVATGroup &g : t.VatGroups()) {
        tv += g.Info.TotalValue;
        vv += g.Info.VATValue;
        tvat += g.Info.TotalVAT;
        ctv += g.Info.CRN_TotalValue;
        cvv += g.Info.CRN_VATValue;
        ctvat += g.Info.CRN_TotalVAT;
        EXPECT_DOUBLE_EQ(g.Info.TotalVAT, g.Info.VATValue + g.Info.TotalValue) << g.Id.toStdString();
        EXPECT_DOUBLE_EQ(g.Info.CRN_TotalVAT, g.Info.CRN_VATValue + g.Info.CRN_TotalValue) << g.Id.toStdString();
    }
    EXPECT_NEAR(t.TotalValue, tv, 1e-9);
    EXPECT_NEAR(t.VATValue, vv, 1e-9);
    EXPECT_NEAR(t.TotalVAT, tvat, 1e-9);
    EXPECT_NEAR(t.CRN_TotalValue, ctv, 1e-9);
    EXPECT_NEAR(t.CRN_VATValue, cvv, 1e-9);
    EXPECT_NEAR(t.CRN_TotalVAT, ctvat, 1e-9);
}

// The accumulator lives through the whole list, so the order of the lines matters. The counter
// starts at 1 and only serves the failure messages.
void run(int precision, std::initializer_list<Line> lines)
{
    TVATTotals t(precision);
    int n = 0;
    for (const Line &l : lines) {
        ++n;
        t.AddVATGroups(QString::fromUtf8(l.group), l.percent, l.base, l.crnBase);
        EXPECT_NEAR(t.VATValue, l.docVAT, 1e-9) << "after line " << n;
        EXPECT_NEAR(t.CRN_VATValue, l.docCRN_VAT, 1e-9) << "after line " << n;
        expectSumsOverGroups(t);
    }
}

}   // namespace

TEST(VATTotals, RoundsOncePerGroupOnTheAccumulatedBase)
{
    // 0.012 rounded once is 0.01; rounding each line's 0.006 would give 0.02.
    run(2, {{"20", 20, 0.03, 0.03, 0.01, 0.01}, {"20", 20, 0.03, 0.03, 0.01, 0.01}});
    // 0.005 -> 0.01, 0.010 -> 0.01, 0.015 -> 0.02: the document follows each time.
    run(2,
        {{"10", 10, 0.05, 0.10, 0.01, 0.01}, {"10", 10, 0.05, 0.10, 0.01, 0.02}, {"10", 10, 0.05, 0.10, 0.02, 0.03}});
    // Credit lines: halves away from zero.
    run(2, {{"10", 10, -0.05, -0.05, -0.01, -0.01}, {"10", 10, 0.10, 0.10, 0.01, 0.01}});
    // Precision 0 and 3.
    run(0, {{"20", 20, 12.4, 2.4, 2, 0}, {"20", 20, 0.1, 0.1, 3, 1}});
    // At 3 decimals 9% of 1.0005 is 0.090045, so 0.09; the base then reaches 1.05 and 0.0945
    // rounds up to 0.095. The second CRN base is 0 and leaves that VAT unchanged.
    run(3, {{"9", 9, 1.0005, 1, 0.09, 0.09}, {"9", 9, 0.0495, 0, 0.095, 0.09}});
}

TEST(VATTotals, GroupsByIdInOrderOfFirstUse)
{
    run(2,
        {
            {"20", 20, 100.00, 51.13, 20.00, 10.23},
            {"9", 9, 10.05, 5.14, 20.90, 10.69},   // 0.9045 -> 0.90; 0.4626 -> 0.46
            {"0", 0, 7.00, 3.58, 20.90, 10.69},
            {"20", 20, 0.03, 0.02, 20.91, 10.69},   // 20.006 -> 20.01; 10.23 stays
            {"9", 9, 0.05, 0.03, 20.92, 10.70},     // 0.909 -> 0.91; 0.4653 -> 0.47
        });

    // Ids are compared without regard to case, and the group keeps the spelling and the position
    // of its first line. Each group ends with a base of 2, so the VAT is 0.40 + 0.18 and the total
    // 4.58.
    TVATTotals t(2);
    t.AddVATGroups(QStringLiteral("b"), 20, 1, 1);
    t.AddVATGroups(QStringLiteral("A"), 9, 1, 1);
    t.AddVATGroups(QStringLiteral("B"), 20, 1, 1);   // the same group as "b"
    t.AddVATGroups(QStringLiteral("a"), 9, 1, 1);
    ASSERT_EQ(t.VatGroups().size(), 2);
    EXPECT_EQ(t.VatGroups()[0].Id, QStringLiteral("b"));
    EXPECT_EQ(t.VatGroups()[1].Id, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(t.VatGroups()[0].Info.TotalValue, 2);
    EXPECT_DOUBLE_EQ(t.TotalValue, 4);
    EXPECT_DOUBLE_EQ(t.VATValue, 0.40 + 0.18);
    EXPECT_DOUBLE_EQ(t.TotalVAT, 4.58);
}

// The 9 of the second line is ignored: the joint base of 20 at 20% gives 4, where separate
// percents would have given 2.90.
TEST(VATTotals, AGroupKeepsItsFirstPercent)
{
    TVATTotals t(2);
    t.AddVATGroups(QStringLiteral("20"), 20, 10, 10);
    t.AddVATGroups(QStringLiteral("20"), 9, 10, 10);
    EXPECT_DOUBLE_EQ(t.VatGroups()[0].Info.VAT_Percent, 20);
    EXPECT_DOUBLE_EQ(t.VATValue, 4);
    EXPECT_DOUBLE_EQ(t.TotalVAT, 24);
}

// Names match in any case but are not trimmed, so a trailing blank makes a name unknown. Unknown
// names give 0 rather than an error, and so does VAT_Percent, which belongs to a group and not to
// the totals.
TEST(VATTotals, ValueByName)
{
    TVATTotals t(2);
    t.AddVATGroups(QStringLiteral("20"), 20, 10, 5);
    struct Case {
        const char *name;
        double value;
    };
    static const Case cases[] = {
        {"totalvat", 12},      {"TotalVAT", 12},    {"VATValue", 2},     {"vatvalue", 2}, {"TotalValue", 10},
        {"CRN_TotalValue", 5}, {"crn_vatvalue", 1}, {"CRN_TOTALVAT", 6}, {"VAT", 0},      {"", 0},
        {"TotalVAT ", 0},      {"VAT_Percent", 0},
    };
    for (const Case &c : cases) EXPECT_DOUBLE_EQ(t.ValueByName(QString::fromLatin1(c.name)), c.value) << c.name;
}

TEST(VATTotals, ClearKeepsThePrecision)
{
    TVATTotals empty(3);
    empty.ClearVATGroups();
    EXPECT_EQ(empty.PrecisionAmount(), 3);
    for (const char *name : {"TotalValue", "VATValue", "TotalVAT", "CRN_TotalValue", "CRN_VATValue", "CRN_TotalVAT"})
        EXPECT_EQ(empty.ValueByName(QString::fromLatin1(name)), 0) << name;

    // The group must vanish together with its percent. If it stayed, the rule that the first
    // percent wins would apply 20 again instead of 10.
    TVATTotals t(3);
    t.AddVATGroups(QStringLiteral("20"), 20, 1.0025, 2);
    t.ClearVATGroups();
    EXPECT_TRUE(t.VatGroups().isEmpty());
    EXPECT_EQ(t.TotalVAT, 0);
    EXPECT_EQ(t.CRN_TotalVAT, 0);
    // A new recalculation starts from nothing, with the old precision and a new percent.
    t.AddVATGroups(QStringLiteral("20"), 10, 1.0025, 2);
    EXPECT_DOUBLE_EQ(t.VATValue, 0.1);   // 0.10025 at 3 decimals
    EXPECT_DOUBLE_EQ(t.CRN_VATValue, 0.2);
}
}
