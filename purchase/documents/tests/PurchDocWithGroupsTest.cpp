// The recalculation and the typed VAT rules of the purchase invoice with posting groups on its header: the totals are
// the client's (no rounding difference put on a line), a line with no price and a typed VAT keeps its amounts, a VAT
// base corrected by hand goes into its VAT group, and the typed VAT amount and base rules write each other back.
#include "purchase/documents/uPurchCallculations.h"

#include "base/connection/LocalData.h"
#include "base/utils/VATTotals.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

namespace PurchDocWithGroupsTestUnit {

namespace {

const char *const kLineFloat[] = {"Quantity",         "QtyPerUnitOfMeasure", "Quantity_Base", "DirectUnitCost_ACY",
                                  "LineDiscount",     "LineDiscountAmount",  "InvDiscAmount", "IndirectCostPercent",
                                  "UnitCost_ACY",     "UnitCost_LCY",        "VATPercent",    "TotalPrice",
                                  "TotalValue",       "VATBaseAmount",       "VATValue",      "TotalVAT",
                                  "TotalValue_LCY",   "VATValue_LCY",        "TotalVAT_LCY",  "QtyToInvoice",
                                  "QtyToInvoice_Base"};

// A line as typed: price, VAT base, VAT amount, net value and its local value; quantity 1, 20 %.
struct TLine {
    double price, base, vat, value, valueLcy;
};

struct TDocument {
    TClientDataSet master{nullptr}, detail{nullptr};
    explicit TDocument(double factor)
    {
        for (const char *n : {"Id", "Currency_Id"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        for (const char *n : {"PriceIncludingVAT", "DocumentType"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n :
             {"CurrencyFactor", "TotalValue", "TotalValue_LCY", "TotalVat", "TotalVAT_LCY", "VatValue", "VATValue_LCY"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        master.CreateDataSet();
        detail.AddFieldDef(QStringLiteral("ID"), TFieldType::ftWideString, 20);
        for (const char *n : {"Line_No", "Type", "PriceIncludingVAT", "DocumentType"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n : kLineFloat) detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        detail.CreateDataSet();
        master.Append();
        master.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("D"));
        master.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
        master.FieldByName(QStringLiteral("DocumentType"))->SetAsInteger(2);
        master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(factor);
        master.Post();
    }
    void add(const TLine &l)
    {
        const int n = detail.RecordCount() + 1;
        detail.Append();
        detail.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("L%1").arg(n));
        detail.FieldByName(QStringLiteral("Line_No"))->SetAsInteger(n * 10);
        detail.FieldByName(QStringLiteral("Type"))->SetAsInteger(1);
        for (const char *f : kLineFloat) detail.FieldByName(QString::fromLatin1(f))->SetAsFloat(0);
        detail.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(2);
        detail.FieldByName(QStringLiteral("QtyToInvoice"))->SetAsFloat(2);
        detail.FieldByName(QStringLiteral("QtyPerUnitOfMeasure"))->SetAsFloat(1);
        detail.FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(20);
        detail.FieldByName(QStringLiteral("DirectUnitCost_ACY"))->SetAsFloat(l.price);
        detail.FieldByName(QStringLiteral("VATBaseAmount"))->SetAsFloat(l.base);
        detail.FieldByName(QStringLiteral("VATValue"))->SetAsFloat(l.vat);
        detail.FieldByName(QStringLiteral("TotalValue"))->SetAsFloat(l.value);
        detail.FieldByName(QStringLiteral("TotalValue_LCY"))->SetAsFloat(l.valueLcy);
        detail.Post();
    }
    double head(const char *f) { return master.FieldByName(QString::fromLatin1(f))->AsFloat(); }
    double line(const char *f) { return detail.FieldByName(QString::fromLatin1(f))->AsFloat(); }
};

class PurchDocWithGroups : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pa = LocalData.PrecisionAmount;
        pp = LocalData.PrecisionPrice;
        LocalData.PrecisionAmount = 2;
        LocalData.PrecisionPrice = 2;
    }
    void TearDown() override
    {
        LocalData.PrecisionAmount = pa;
        LocalData.PrecisionPrice = pp;
        UiTest::TearDown();
    }
    qint8 pa = 2, pp = 2;
};

}   // namespace

// The header's totals from the lines as they stand (the line rule here changes nothing, so that each figure is the
// one the lines give): the sum of the net values, the VAT of the groups (a base corrected by hand counts with its own
// amount, one differing only past the second decimal does not) and the local twins at the factor.
TEST_F(PurchDocWithGroups, TheHeaderTakesTheLinesSumsAndTheGroupsVatAtTheFactor)
{
    struct TCase {
        const char *name;
        double factor;
        std::vector<TLine> lines;
        int ruled;   // lines the line rule ran on
        double value, valueLcy, vat, vatLcy, total, totalLcy;
    } cases[] = {
        {"no lines", 1.95583, {}, 0, 0, 0, 0, 0, 0, 0},
        // 100.004 rounds to the value: the group takes 100.00 and its local 195.58 (VAT 39.12 at 20 % of 195.58).
        {"a base that rounds to its value",
         1.95583,
         {{50, 100.004, 20, 100, 195.58}},
         1,
         100,
         195.58,
         20,
         39.12,
         120,
         234.70},
        // 80.00 against 100.00: the group takes 80.00 (VAT 16.00) while the sum still grows by 100.00.
        {"a base corrected by hand", 1, {{50, 80, 16, 100, 100}}, 1, 100, 100, 16, 16, 116, 116},
        // No price and a VAT typed: the rule does not run; the base 100.00 against a value 0 goes into the group.
        {"a line without a price and with a typed VAT",
         1.95583,
         {{10, 30, 6, 30, 58.67}, {0, 100, 20, 0, 0}},
         1,
         30,
         58.67,
         26,
         50.85,
         56,
         109.52},
    };
    for (const TCase &c : cases) {
        TDocument d(c.factor);
        for (const TLine &l : c.lines) d.add(l);
        if (!c.lines.empty()) d.detail.First();
        TVATTotals groups(2);
        int ruled = 0;
        RecalcPurchDocWithGroups(&d.master, &d.detail, groups, [&ruled] { ++ruled; });
        EXPECT_EQ(ruled, c.ruled) << c.name;
        EXPECT_DOUBLE_EQ(d.head("TotalValue"), c.value) << c.name;
        EXPECT_DOUBLE_EQ(d.head("TotalValue_LCY"), c.valueLcy) << c.name;
        EXPECT_DOUBLE_EQ(d.head("VatValue"), c.vat) << c.name;
        EXPECT_DOUBLE_EQ(d.head("VATValue_LCY"), c.vatLcy) << c.name;
        EXPECT_DOUBLE_EQ(d.head("TotalVat"), c.total) << c.name;
        EXPECT_DOUBLE_EQ(d.head("TotalVAT_LCY"), c.totalLcy) << c.name;
        // No rounding difference on a line: each keeps its local value; lines renumbered, base quantities brought up.
        int n = 0;
        for (d.detail.First(); !d.detail.Eof(); d.detail.Next(), ++n) {
            EXPECT_EQ(d.detail.FieldByName(QStringLiteral("Line_No"))->AsInteger(), n + 1) << c.name;
            EXPECT_DOUBLE_EQ(d.line("TotalValue_LCY"), c.lines[n].valueLcy) << c.name;
            EXPECT_DOUBLE_EQ(d.line("QtyToInvoice_Base"), 2) << c.name;
        }
        EXPECT_EQ(n, int(c.lines.size()));
    }
}

// The line that was current stays current after the recalculation.
TEST_F(PurchDocWithGroups, TheCurrentLineStaysCurrent)
{
    TDocument d(1);
    for (int i = 0; i < 3; ++i) d.add({10, 20, 4, 20, 20});
    d.detail.First();
    d.detail.Next();
    TVATTotals groups(2);
    RecalcPurchDocWithGroups(&d.master, &d.detail, groups, [] {});
    EXPECT_EQ(d.detail.FieldByName(QStringLiteral("ID"))->AsString(), QStringLiteral("L2"));
    EXPECT_DOUBLE_EQ(d.head("TotalVat"), 72);
}

// A typed VAT amount: the base follows at 2 decimals and the gross total follows; a 0 % line and a running
// calculation ignore it. A typed base: the VAT amount is the base at the percent, unrounded, with the flag cleared.
TEST_F(PurchDocWithGroups, TheTypedVatAmountAndBaseWriteEachOtherBack)
{
    {
        TDocument d(1);
        d.add({50, 100, 0, 100, 100});
        d.detail.Edit();
        d.detail.FieldByName(QStringLiteral("VATValue"))->SetAsFloat(20);
        bool inCalc = false;
        PurchTypedVATValueOnChange(&d.master, &d.detail, inCalc);
        EXPECT_FALSE(inCalc);
        EXPECT_DOUBLE_EQ(d.line("VATBaseAmount"), 100);
        EXPECT_DOUBLE_EQ(d.line("TotalVAT"), 120);
    }
    struct TIgnored {
        const char *name;
        double percent;
        bool inCalc;
    } ignored[] = {{"a 0 % line", 0, false}, {"a calculation running", 20, true}};
    for (const TIgnored &c : ignored) {
        TDocument d(1);
        d.add({50, 100, 0, 100, 100});
        d.detail.Edit();
        d.detail.FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(c.percent);
        d.detail.FieldByName(QStringLiteral("VATValue"))->SetAsFloat(33);
        bool inCalc = c.inCalc;
        PurchTypedVATValueOnChange(&d.master, &d.detail, inCalc);
        EXPECT_EQ(inCalc, c.inCalc) << c.name;
        EXPECT_DOUBLE_EQ(d.line("VATBaseAmount"), 100) << c.name;
        EXPECT_DOUBLE_EQ(d.line("TotalVAT"), 0) << c.name;
    }
    {
        TDocument d(1);
        d.add({50, 100, 20, 100, 100});
        d.detail.Edit();
        d.detail.FieldByName(QStringLiteral("VATBaseAmount"))->SetAsFloat(50.004);
        bool inFieldChange = false;
        PurchTypedVATBaseOnChange(&d.master, &d.detail, inFieldChange);
        EXPECT_FALSE(inFieldChange);
        EXPECT_NEAR(d.line("VATValue"), 10.0008, 1e-9);
        inFieldChange = true;
        d.detail.FieldByName(QStringLiteral("VATBaseAmount"))->SetAsFloat(70);
        PurchTypedVATBaseOnChange(&d.master, &d.detail, inFieldChange);
        EXPECT_TRUE(inFieldChange);
        EXPECT_NEAR(d.line("VATValue"), 10.0008, 1e-9);
    }
}

}   // namespace PurchDocWithGroupsTestUnit
