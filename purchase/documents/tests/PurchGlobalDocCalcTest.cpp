// The global purchase document procedures against the oracle (oracle/purch_oracle.py): every global document of its
// third table is recalculated as the global purchase screens recalculate before a save
// (PurchGlobalReCalcDocumentExecute), every global line edit of its fourth table is run through the procedure of that
// edit; every figure must be the oracle's to the cent. These procedures have no screen yet: they are checked here.
#include "purchase/documents/uPurchGlobalDocCalc.h"

#include "base/connection/LocalData.h"
#include "base/utils/VATTotals.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "purchase/documents/server/tests/PurchOracleCases.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

namespace PurchGlobalDocCalcTestUnit {

namespace {

using purch_oracle::Value;
namespace G = uPurchGlobalDocCalc;

// Each case is a JSON object that passes through three steps: it is loaded into a pair of
// in-memory datasets, one procedure of uPurchGlobalDocCalc works on them in place, and the
// resulting fields are compared by name with the expected object of the same case. The document
// test takes whole documents and also checks the header; the edit test takes a single line and
// picks the procedure by the case's edit tag. Rounding precision is global state in LocalData, so
// the header has to be loaded before anything is calculated, and the fixture puts the old
// precision back after each test.
const char *const kLineFloat[] = {"Quantity",
                                  "Quantity_Base",
                                  "QtyPerUnit",
                                  "DirectUnitCost",
                                  "OriginalPrice",
                                  "OriginalDiscount",
                                  "LineDiscount_percent",
                                  "LineDiscountAmount",
                                  "IndirectCost_percent",
                                  "UnitCost",
                                  "UnitCost_LCY",
                                  "VATPercent",
                                  "TotalPrice",
                                  "TotalValue",
                                  "VATBaseAmount",
                                  "VATValue",
                                  "TotalVAT",
                                  "TotalValue_LCY",
                                  "VATValue_LCY",
                                  "TotalVAT_LCY"};
// The line fields copied from a case as they stand. Quantity and VATPercent are not here because
// line() gives them fallbacks of their own. A name added here must also be in kLineFloat, or the
// dataset has no such column.
const char *const kLineInput[] = {
    "DirectUnitCost", "LineDiscount_percent", "LineDiscountAmount", "IndirectCost_percent", "UnitCost",
    "UnitCost_LCY",   "TotalPrice",           "TotalValue",         "VATBaseAmount"};
// The line fields compared after a calculation. Each string serves both as the dataset's column
// and as the key in the expected JSON, so the spelling must suit both.
const char *const kFigures[] = {
    "DirectUnitCost", "LineDiscount_percent", "LineDiscountAmount", "UnitCost", "UnitCost_LCY",
    "TotalPrice",     "TotalValue",           "VATBaseAmount",      "VATValue", "TotalVAT",
    "TotalValue_LCY", "VATValue_LCY",         "TotalVAT_LCY"};
// The header spells TotalVat and VatValue differently from the lines' TotalVAT and VATValue; these
// names follow the columns defined for the header below.
const char *const kHeaderFigures[] = {"TotalValue",   "TotalValue_LCY", "TotalVat",
                                      "TotalVAT_LCY", "VatValue",       "VATValue_LCY"};

// A header and its lines held in memory, with no server behind them. The tests make a new one for
// every case, so no row or edit state passes from one case to the next.
struct TGlobalDocument {
    TClientDataSet header{nullptr}, lines{nullptr};
    TGlobalDocument()
    {
        for (const char *n : {"Id", "Currency_Id"})
            header.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        header.AddFieldDef(QStringLiteral("PriceIncludingVAT"), TFieldType::ftInteger);
        for (const char *n :
             {"CurrencyFactor", "TotalValue", "TotalValue_LCY", "TotalVat", "TotalVAT_LCY", "VatValue", "VATValue_LCY"})
            header.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        // The columns come from the definitions added above, so a new field has to be defined
        // before this call.
        header.CreateDataSet();
        for (const char *n : {"ID", "VATProdPostGroup_Id", "VATBusPostGroup_Id"})
            lines.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        // line() leaves PriceIncludingVAT and VATCalculationType unset on the line, as it does the
        // two posting group ids; the price flag of a case goes to the header.
        for (const char *n : {"Line_No", "Type", "PriceIncludingVAT", "VATLedger", "VATCalculationType"})
            lines.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n : kLineFloat) lines.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        lines.CreateDataSet();
    }
    // Call this before line() and before any calculation, since it also sets the precision that
    // the case is rounded with.
    void head(const QJsonObject &doc)
    {
        // A case without PA or PP gets precision 0, because toInt() of a missing value is 0; the
        // precision of the previous case is not kept.
        LocalData.PrecisionAmount = qint8(doc.value(QStringLiteral("PA")).toInt());
        LocalData.PrecisionPrice = qint8(doc.value(QStringLiteral("PP")).toInt());
        header.Append();
        header.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("G"));
        header.FieldByName(QStringLiteral("PriceIncludingVAT"))
            ->SetAsInteger(doc.value(QStringLiteral("PriceIncludingVAT")).toInt());
        header.FieldByName(QStringLiteral("Currency_Id"))
            ->SetAsString(doc.value(QStringLiteral("Currency_Id")).toString());
        header.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(Value(doc, "CurrencyFactor", 1));
        header.Post();
    }
    void line(const QJsonObject &l, int n)
    {
        lines.Append();
        lines.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("L%1").arg(n));
        // Numbered 10, 20, 30 on purpose unlike the 1, 2, 3 that the document test expects
        // afterwards, so the renumbering done by the recalculation shows.
        lines.FieldByName(QStringLiteral("Line_No"))->SetAsInteger(n * 10);
        lines.FieldByName(QStringLiteral("Type"))->SetAsInteger(1);
        lines.FieldByName(QStringLiteral("VATLedger"))->SetAsInteger(int(Value(l, "VATLedger", 1)));
        for (const char *f : kLineInput) lines.FieldByName(QString::fromLatin1(f))->SetAsFloat(Value(l, f));
        lines.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(Value(l, "Quantity", 1));
        lines.FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(Value(l, "VATPercent", 20));
        lines.Post();
    }
};

class PurchGlobalDocCalc : public UiTest {
protected:
    // The precisions are read after the base set-up, so what is restored later is the state the
    // test body started from.
    void SetUp() override
    {
        UiTest::SetUp();
        pa = LocalData.PrecisionAmount;
        pp = LocalData.PrecisionPrice;
    }
    // Runs even when an ASSERT has ended the test early, so a failing case does not leave its
    // precision to the tests that follow.
    void TearDown() override
    {
        LocalData.PrecisionAmount = pa;
        LocalData.PrecisionPrice = pp;
        UiTest::TearDown();
    }
    qint8 pa = 2, pp = 2;
};

}   // namespace

TEST_F(PurchGlobalDocCalc, EveryGlobalDocumentOfTheOracleGivesItsFiguresToTheCent)
{
    QString why;
    const QJsonArray cases = purch_oracle::Cases(QStringLiteral("purch-oracle-global.json"), 2, &why);
    // With no cases the loop below would pass without checking a thing, so a short or unread table
    // stops the test here with the reason.
    ASSERT_GT(cases.size(), 50) << why.toStdString();
    int checked = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject(), doc = k.value(QStringLiteral("document")).toObject();
        const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
        TGlobalDocument d;
        d.head(doc);
        int n = 0;
        for (const QJsonValue &lv : doc.value(QStringLiteral("lines")).toArray()) d.line(lv.toObject(), ++n);
        // Appending leaves the cursor on the last line; the calculation starts from the first.
        d.lines.First();
        bool busy = false;
        // Made after head(), because it takes the precision of this case.
        TVATTotals totals(LocalData.PrecisionAmount);
        G::PurchGlobalReCalcDocumentExecute(&d.header, &d.lines, busy, totals);
        // The procedure receives the flag by reference and must hand it back cleared.
        EXPECT_FALSE(busy) << name;
        const QJsonArray expected = k.value(QStringLiteral("lines")).toArray();
        // Fatal, because the loop below indexes expected by line position; a differing count ends
        // the whole test, not just this case.
        ASSERT_EQ(d.lines.RecordCount(), expected.size()) << name;
        int i = 0;
        for (d.lines.First(); !d.lines.Eof(); d.lines.Next(), ++i) {
            const QJsonObject e = expected[i].toObject();
            EXPECT_EQ(d.lines.FieldByName(QStringLiteral("Line_No"))->AsInteger(), i + 1) << name;
            for (const char *f : kFigures) {
                const double got = d.lines.FieldByName(QString::fromLatin1(f))->AsFloat();
                EXPECT_TRUE(purch_oracle::SameCent(got, Value(e, f)))
                    << name << " line " << i + 1 << " " << f << ": " << got << " against " << Value(e, f);
                ++checked;
            }
        }
        const QJsonObject h = k.value(QStringLiteral("header")).toObject();
        for (const char *f : kHeaderFigures) {
            const double got = d.header.FieldByName(QString::fromLatin1(f))->AsFloat();
            EXPECT_TRUE(purch_oracle::SameCent(got, Value(h, f)))
                << name << " header " << f << ": " << got << " against " << Value(h, f);
            ++checked;
        }
    }
    // Each line gives 13 checks and each header 6. Even 51 documents without lines would give just
    // 306, so this floor also catches cases whose lines were not read.
    EXPECT_GT(checked, 500);
}

TEST_F(PurchGlobalDocCalc, EveryGlobalLineEditOfTheOracleGivesItsFiguresToTheCent)
{
    QString why;
    const QJsonArray cases = purch_oracle::Cases(QStringLiteral("purch-oracle-global-edits.json"), 3, &why);
    ASSERT_GT(cases.size(), 5) << why.toStdString();
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject();
        const QString edit = k.value(QStringLiteral("edit")).toString();
        const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
        // A new VAT group reads its setup from the server: PurchCalcServerTest.
        if (edit == QLatin1String("vatgroup")) continue;
        TGlobalDocument d;
        d.head(k.value(QStringLiteral("header")).toObject());
        d.line(k.value(QStringLiteral("line")).toObject(), 1);
        d.lines.First();
        // The procedures write into the current record, so it must be in edit state. It is never
        // posted: the figures are read below from the record still being edited.
        d.lines.Edit();
        bool busy = false;
        TDataSet *h = &d.header, *l = &d.lines;
        // The procedures take no new value as an argument, so the case's line must already hold
        // the edited figure when it is loaded.
        if (edit == QLatin1String("disc"))
            G::PurchGlobalLineDiscountOnChange(h, l, busy);
        else if (edit == QLatin1String("amount"))
            G::PurchLineDiscountAmountOnChange(h, l, busy);
        else if (edit == QLatin1String("total"))
            G::PurchTotalPriceOnChange(h, l, busy);
        else if (edit == QLatin1String("unitcost"))
            G::PurchUnitCostOnChange(h, l, busy);
        else if (edit == QLatin1String("unitcost_lcy"))
            G::PurchUnitCost_LCYOnChange(h, l, busy);
        else {
            // An unknown tag is reported as a failure instead of being passed over, and the
            // remaining cases still run.
            ADD_FAILURE() << name << ": no procedure for " << edit.toStdString();
            continue;
        }
        EXPECT_FALSE(busy) << name;
        const QJsonObject e = k.value(QStringLiteral("expected")).toObject();
        // Only the line's figures are compared here; the header totals are covered by the document
        // test.
        for (const char *f : kFigures) {
            const double got = l->FieldByName(QString::fromLatin1(f))->AsFloat();
            EXPECT_TRUE(purch_oracle::SameCent(got, Value(e, f)))
                << name << " " << f << ": " << got << " against " << Value(e, f);
        }
    }
}

}   // namespace PurchGlobalDocCalcTestUnit
