// The client's purchase calculations against the oracle (oracle/purch_oracle.py, decimal arithmetic written apart
// from this code): every document of the oracle's table is put into a header and a line dataset and recalculated as
// the purchase document screens recalculate before a save (RecalcPurchDocument with the line-discount rule); every
// line edit of its second table is run through the procedure of that edit. Every figure must be the oracle's to the
// cent. The order buffer's own VAT step (edit buffer_vat) runs through the buffer's routine.
#include "purchase/documents/uPurchCallculations.h"
#include "purchase/orders/uEdPurchOrderBufer.h"

#include "base/connection/LocalData.h"
#include "base/utils/VATTotals.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "purchase/documents/server/tests/PurchOracleCases.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

namespace PurchCalcOracleTestUnit {

namespace {

using purch_oracle::Value;

// The constructor creates a float field for each of these names. Every name in kLineInput and
// kLineFigures must also be here, because both lists are looked up in this dataset by name.
const char *const kLineFloat[] = {
    "Quantity",         "QtyPerUnitOfMeasure", "Quantity_Base", "DirectUnitCost_ACY",  "OriginalPrice", "LineDiscount",
    "OriginalDiscount", "LineDiscountAmount",  "InvDiscAmount", "IndirectCostPercent", "UnitCost_ACY",  "UnitCost_LCY",
    "VATPercent",       "TotalPrice",          "TotalValue",    "VATBaseAmount",       "VATValue",      "TotalVAT",
    "TotalValue_LCY",   "VATValue_LCY",        "TotalVAT_LCY"};
// The figures a case may give a line before the calculation. TotalVAT and the _LCY totals are left
// out on purpose of the check: they start unset, so their expected values can only come from the
// code under test.
const char *const kLineInput[] = {
    "Quantity",      "DirectUnitCost_ACY",  "OriginalPrice", "LineDiscount", "LineDiscountAmount",
    "InvDiscAmount", "IndirectCostPercent", "UnitCost_ACY",  "UnitCost_LCY", "TotalPrice",
    "TotalValue",    "VATBaseAmount",       "VATValue"};
// The figures compared after a calculation. Each name serves both as the dataset field and as the
// key in the oracle's JSON, so one spelling must fit both.
const char *const kLineFigures[] = {"DirectUnitCost_ACY", "LineDiscount", "LineDiscountAmount", "InvDiscAmount",
                                    "UnitCost_ACY",       "UnitCost_LCY", "TotalPrice",         "TotalValue",
                                    "VATBaseAmount",      "VATValue",     "TotalVAT",           "TotalValue_LCY",
                                    "VATValue_LCY",       "TotalVAT_LCY"};
// The header writes TotalVat and VatValue where the line writes TotalVAT and VATValue. JSON keys
// are case-sensitive, so these spellings must match the keys of the oracle's header object.
const char *const kHeaderFigures[] = {"TotalValue",   "TotalValue_LCY", "TotalVat",
                                      "TotalVAT_LCY", "VatValue",       "VATValue_LCY"};

// A purchase document's header and lines as the screens' datasets hold them.
struct TDocument {
    // Neither dataset has an owner; both live and die with the struct. Each case builds a new
    // TDocument, so no record or cursor position carries over from the case before.
    TClientDataSet master{nullptr}, detail{nullptr};
    TDocument()
    {
        for (const char *n : {"Id", "Currency_Id", "Contragent_Id"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        for (const char *n : {"PriceIncludingVAT", "DocumentType"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n :
             {"CurrencyFactor", "TotalValue", "TotalValue_LCY", "TotalVat", "TotalVAT_LCY", "VatValue", "VATValue_LCY"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        // The field definitions must be complete before this call, since the dataset takes its
        // structure from them. A field added to the tests has to be defined above it.
        master.CreateDataSet();
        for (const char *n : {"ID", "AccountDimension_Id", "Currency_Id", "VATProdPostGroup_Id", "VATBusPostGroup_Id"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        for (const char *n : {"Line_No", "Type", "PriceIncludingVAT", "DocumentType", "VATLedger"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n : kLineFloat) detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        detail.CreateDataSet();
    }
    // Sets the global precisions as well as the header record, so it has to run before anything
    // that reads LocalData, such as the TVATTotals of the document test.
    void header(const QJsonObject &doc)
    {
        // There is no fallback here: a case without PA or PP would be calculated with 0 decimals.
        // The fixture puts the old precisions back after the test.
        LocalData.PrecisionAmount = qint8(doc.value(QStringLiteral("PA")).toInt());
        LocalData.PrecisionPrice = qint8(doc.value(QStringLiteral("PP")).toInt());
        master.Append();
        master.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("D"));
        master.FieldByName(QStringLiteral("PriceIncludingVAT"))
            ->SetAsInteger(doc.value(QStringLiteral("PriceIncludingVAT")).toInt());
        master.FieldByName(QStringLiteral("DocumentType"))->SetAsInteger(2);
        master.FieldByName(QStringLiteral("Currency_Id"))
            ->SetAsString(doc.value(QStringLiteral("Currency_Id")).toString());
        // A case that names no factor gets 1, which makes the local currency amounts equal to the
        // document's own.
        master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(Value(doc, "CurrencyFactor", 1));
        master.Post();
    }
    // Appends one posted line; n counts from 1 and gives both the ID and the line number. The new
    // line stays current, so callers that need another one must move the cursor.
    void line(const QJsonObject &l, int n)
    {
        detail.Append();
        detail.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("L%1").arg(n));
        // Lines are numbered 10, 20, 30 here, while the document test expects 1, 2, 3 afterwards.
        // The gap shows whether the recalculation really renumbered them.
        detail.FieldByName(QStringLiteral("Line_No"))->SetAsInteger(n * 10);
        detail.FieldByName(QStringLiteral("Type"))->SetAsInteger(int(Value(l, "Type", 1)));
        detail.FieldByName(QStringLiteral("VATLedger"))->SetAsInteger(int(Value(l, "VATLedger", 1)));
        detail.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(int(Value(l, "PriceIncludingVAT")));
        detail.FieldByName(QStringLiteral("AccountDimension_Id"))
            ->SetAsString(l.value(QStringLiteral("AccountDimension_Id")).toString());
        for (const char *f : kLineInput) detail.FieldByName(QString::fromLatin1(f))->SetAsFloat(Value(l, f));
        // Must follow the loop, which has already written Quantity without this fallback. A case
        // that leaves the quantity out is then calculated for 1 piece.
        detail.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(Value(l, "Quantity", 1));
        // One base unit per unit of measure, so the base quantity equals the quantity: 5 gives a
        // Quantity_Base of 5.
        detail.FieldByName(QStringLiteral("QtyPerUnitOfMeasure"))->SetAsFloat(1);
        detail.FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(Value(l, "VATPercent", 20));
        detail.Post();
    }
};

// The precisions are global state that every header() call overwrites. The fixture saves them
// before a test and restores them after it, so that other tests in the same program keep theirs.
class PurchCalcOracle : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pa = LocalData.PrecisionAmount;
        pp = LocalData.PrecisionPrice;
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

// Every document of the oracle's table, recalculated by the client, gives the oracle's figures.
TEST_F(PurchCalcOracle, EveryDocumentOfTheOracleGivesItsFiguresToTheCent)
{
    QString why;
    const QJsonArray cases = purch_oracle::Cases(QStringLiteral("purch-oracle-client.json"), 0, &why);
    // Without a minimum, a missing or short table would let the loop below pass with little or
    // nothing compared. The reason given by the loader is printed with the failure.
    ASSERT_GT(cases.size(), 100) << why.toStdString();
    int checked = 0, buffers = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject(), doc = k.value(QStringLiteral("document")).toObject();
        const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
        TDocument d;
        d.header(doc);
        int n = 0;
        for (const QJsonValue &lv : doc.value(QStringLiteral("lines")).toArray()) d.line(lv.toObject(), ++n);
        // The line that was current when the save began.
        d.detail.First();
        // Moves the cursor "current" steps on from the first line; a case without the key stays on
        // the first. The result must not depend on where the cursor stood.
        for (int i = 0; i < doc.value(QStringLiteral("current")).toInt(); ++i) d.detail.Next();
        bool inCalc = false;
        // Built after d.header(), because it takes the amount precision that header() has just set
        // for this case.
        TVATTotals groups(LocalData.PrecisionAmount);
        // An order buffer's case by the buffer's own recalculation, each line through its own VAT step.
        if (k.value(QStringLiteral("buffer")).toBool()) {
            ++buffers;
            // The callback works on the line that is current when it is called. The discount rule
            // runs first and the buffer's VAT step second, so the VAT step sees the amounts the
            // discount rule left.
            RecalcPurchOrderBuffer(&d.master, &d.detail, groups, [&d, &inCalc] {
                PurchLineDiscountOnChange(&d.master, &d.detail, inCalc);
                TfEdPurchOrderBufer::BufferVATAmounts(&d.master, &d.detail);
            });
        } else {
            RecalcPurchDocument(&d.master, &d.detail, groups,
                                [&d, &inCalc] { PurchLineDiscountOnChange(&d.master, &d.detail, inCalc); });
        }
        // The recalculation may leave a line in edit state. It is posted before the cursor moves,
        // and only then, as Post is not allowed on a dataset that is just browsing.
        if (d.detail.State() != dsBrowse) d.detail.Post();
        EXPECT_FALSE(inCalc) << name;
        const QJsonArray expected = k.value(QStringLiteral("lines")).toArray();
        // An ASSERT, not an EXPECT, because the loop below indexes the expected array by the
        // dataset's row and must not run past its end.
        ASSERT_EQ(d.detail.RecordCount(), expected.size()) << name;
        int i = 0;
        for (d.detail.First(); !d.detail.Eof(); d.detail.Next(), ++i) {
            const QJsonObject e = expected[i].toObject();
            EXPECT_EQ(d.detail.FieldByName(QStringLiteral("Line_No"))->AsInteger(), i + 1) << name;
            for (const char *f : kLineFigures) {
                const double got = d.detail.FieldByName(QString::fromLatin1(f))->AsFloat();
                EXPECT_TRUE(purch_oracle::SameCent(got, Value(e, f)))
                    << name << " line " << i + 1 << " " << f << ": " << got << " against " << Value(e, f);
                ++checked;
            }
        }
        const QJsonObject h = k.value(QStringLiteral("header")).toObject();
        for (const char *f : kHeaderFigures) {
            const double got = d.master.FieldByName(QString::fromLatin1(f))->AsFloat();
            EXPECT_TRUE(purch_oracle::SameCent(got, Value(h, f)))
                << name << " header " << f << ": " << got << " against " << Value(h, f);
            ++checked;
        }
    }
    // Guards against comparing too little. A document with one line adds 14 line figures and 6
    // header figures, 20 in all, so 101 such documents give 2020.
    EXPECT_GT(checked, 2000);
    // Makes sure the table still holds buffer cases; without them the first branch above would go
    // untested unnoticed.
    EXPECT_GE(buffers, 4);
}

// Every line edit of the oracle's table (but the currency's, which asks the server for its rate: PurchCalcServerTest)
// run through the procedure of that edit gives the oracle's figures.
TEST_F(PurchCalcOracle, EveryLineEditOfTheOracleGivesItsFiguresToTheCent)
{
    QString why;
    const QJsonArray cases = purch_oracle::Cases(QStringLiteral("purch-oracle-edits.json"), 1, &why);
    ASSERT_GT(cases.size(), 15) << why.toStdString();
    int run = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject();
        const QString edit = k.value(QStringLiteral("edit")).toString();
        // Skipped before the counter, so currency edits do not count towards the minimum at the
        // end.
        if (edit == QLatin1String("currency")) continue;
        const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
        TDocument d;
        d.header(k.value(QStringLiteral("header")).toObject());
        d.line(k.value(QStringLiteral("line")).toObject(), 1);
        d.detail.First();
        // The entry rules write into the current line, so it must be in edit state. For most edits
        // the loaded line already holds the value typed; only "vatgroup" and "basis" take the
        // argument.
        d.detail.Edit();
        bool inCalc = false;
        TDataSet *m = &d.master, *l = &d.detail;
        const QJsonValue arg = k.value(QStringLiteral("argument"));
        if (edit == QLatin1String("disc"))
            PurchLineDiscountOnChange(m, l, inCalc);
        else if (edit == QLatin1String("amount"))
            PurchLineDiscountAmountOnChange(m, l, inCalc);
        else if (edit == QLatin1String("total"))
            PurchTotalPriceOnChange(m, l, inCalc);
        else if (edit == QLatin1String("invdisc"))
            PurchInvDiscAmountOnChange(m, l, inCalc);
        else if (edit == QLatin1String("indirect"))
            PurchIndirectCostPercentOnChange(m, l, inCalc);
        else if (edit == QLatin1String("unitcost_acy"))
            PurchUnitCost_ACYOnChange(m, l, inCalc);
        else if (edit == QLatin1String("unitcost_lcy"))
            PurchUnitCost_LCYOnChange(m, l, inCalc);
        else if (edit == QLatin1String("vatgroup")) {
            // The line's groups are not set: the setup read is skipped and the percent is the new group's.
            l->FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(arg.toDouble());
            PurchVATProdPostingGroupOnChange(m, l, inCalc);
        } else if (edit == QLatin1String("basis")) {
            // The header gets the new basis and is posted first, while the line still holds its
            // old one. The procedure finds both and must bring the line over, which the
            // PriceIncludingVAT check at the end confirms.
            m->Edit();
            m->FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(arg.toInt());
            m->Post();
            PurchPriceIncudingVATOnChange(m, l, inCalc);
        } else if (edit == QLatin1String("buffer_vat")) {
            TfEdPurchOrderBufer::BufferVATAmounts(m, l);
        } else {
            // An edit name unknown to this chain fails the test instead of passing unseen, and the
            // remaining cases still run.
            ADD_FAILURE() << name << ": no procedure for " << edit.toStdString();
            continue;
        }
        ++run;
        EXPECT_FALSE(inCalc) << name;
        const QJsonObject e = k.value(QStringLiteral("expected")).toObject();
        for (const char *f : kLineFigures) {
            // Read from the line while it is still being edited; nothing posts it after the
            // procedure.
            const double got = l->FieldByName(QString::fromLatin1(f))->AsFloat();
            EXPECT_TRUE(purch_oracle::SameCent(got, Value(e, f)))
                << name << " " << f << ": " << got << " against " << Value(e, f);
        }
        EXPECT_EQ(l->FieldByName(QStringLiteral("PriceIncludingVAT"))->AsInteger(), int(Value(e, "PriceIncludingVAT")))
            << name;
    }
    EXPECT_GT(run, 15);
}

// A calculation entered while the flag is set changes nothing; an entry rule clears the flag when it ends, also when
// it fails; the shared tail restores the flag it found.
TEST_F(PurchCalcOracle, TheCalculationFlagGuardsTheEntryRulesAndTheTailRestoresIt)
{
    TDocument d;
    d.header(QJsonObject{{"PA", 2}, {"PP", 2}, {"PriceIncludingVAT", 0}});
    // Two pieces at 10 with 10 % off: the full price is 20, the discount 2 and the value 18.
    // LineDiscountAmount is not given, so a rule that does nothing leaves it at 0.
    d.line(QJsonObject{{"Quantity", 2}, {"DirectUnitCost_ACY", 10}, {"LineDiscount", 10}}, 1);
    d.detail.Edit();
    bool inCalc = true;
    PurchLineDiscountOnChange(&d.master, &d.detail, inCalc);
    EXPECT_EQ(d.detail.FieldByName(QStringLiteral("LineDiscountAmount"))->AsFloat(), 0) << "nothing while set";
    EXPECT_TRUE(inCalc);
    // Called with the flag still true. A tail that simply cleared it would end the protection of
    // the calculation that called it.
    PurchUpdateUnitCost(&d.master, &d.detail, inCalc);
    EXPECT_TRUE(inCalc) << "the tail restores the value it found";
    inCalc = false;
    PurchLineDiscountOnChange(&d.master, &d.detail, inCalc);
    EXPECT_FALSE(inCalc);
    EXPECT_DOUBLE_EQ(d.detail.FieldByName(QStringLiteral("LineDiscountAmount"))->AsFloat(), 2);
    EXPECT_DOUBLE_EQ(d.detail.FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 18);
    // A quantity changed while the screen fills the line itself changes nothing.
    d.detail.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(5);
    // The fourth argument tells the rule that the screen is filling the line. The quantity is
    // already 5, yet the value must stay at the 18 worked out for 2.
    PurchQuantityOnChange(&d.master, &d.detail, inCalc, true, false);
    EXPECT_DOUBLE_EQ(d.detail.FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 18);
    // The same call without that argument recalculates: 5 pieces at 10 make 50, and 10 % off
    // leaves 45.
    PurchQuantityOnChange(&d.master, &d.detail, inCalc, false, false);
    EXPECT_DOUBLE_EQ(d.detail.FieldByName(QStringLiteral("Quantity_Base"))->AsFloat(), 5);
    EXPECT_DOUBLE_EQ(d.detail.FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 45);
}

}   // namespace PurchCalcOracleTestUnit
