// The purchase procedures that ask the real application server (demo database): the currency rule with the rate of
// the document's date (the oracle's currency edits), a currency without a rate and an empty factor refused with a
// message and nothing changed, the VAT setup of a line read with its purchase ledger (ledger 3 puts the VAT into the
// unit cost), the global documents' VAT group rule with its price correction, the vendor's price lookup and a fixed
// asset's default depreciation book.
#include "purchase/documents/uPurchCallculations.h"
#include "purchase/documents/uPurchGlobalDocCalc.h"

#include "appserver/db/Database.h"
#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "purchase/documents/server/tests/PurchOracleCases.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace PurchCalcServerTestUnit {

namespace {

using purch_oracle::Value;

const char *const kFloat[] = {"Quantity",
                              "QtyPerUnitOfMeasure",
                              "Quantity_Base",
                              "DirectUnitCost_ACY",
                              "OriginalPrice",
                              "LineDiscount",
                              "OriginalDiscount",
                              "LineDiscountAmount",
                              "InvDiscAmount",
                              "IndirectCostPercent",
                              "UnitCost_ACY",
                              "UnitCost_LCY",
                              "VATPercent",
                              "TotalPrice",
                              "TotalValue",
                              "VATBaseAmount",
                              "VATValue",
                              "TotalVAT",
                              "TotalValue_LCY",
                              "VATValue_LCY",
                              "TotalVAT_LCY",
                              "DirectUnitCost",
                              "UnitCost",
                              "LineDiscount_percent",
                              "IndirectCost_percent",
                              "QtyPerUnit"};
const char *const kFigures[] = {"DirectUnitCost_ACY", "LineDiscount", "LineDiscountAmount", "UnitCost_ACY",
                                "UnitCost_LCY",       "TotalPrice",   "TotalValue",         "VATBaseAmount",
                                "VATValue",           "TotalVAT",     "TotalValue_LCY",     "VATValue_LCY",
                                "TotalVAT_LCY"};

// A purchase document's datasets with the fields of both sets of procedures.
struct TDocument {
    TClientDataSet master{nullptr}, detail{nullptr};
    TDocument()
    {
        for (const char *n :
             {"Id", "Currency_Id", "Contragent_Id", "VATBusPostGroup_Id", "N_SubDocument_Code", "BusinessGroup_Id"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 40);
        master.AddFieldDef(QStringLiteral("PriceIncludingVAT"), TFieldType::ftInteger);
        master.AddFieldDef(QStringLiteral("DocumentDate"), TFieldType::ftDateTime);
        master.AddFieldDef(QStringLiteral("CurrencyFactor"), TFieldType::ftFloat);
        master.CreateDataSet();
        for (const char *n : {"ID", "Comp_Id", "Code", "Measure_Id", "Currency_Id", "VATProdPostGroup_Id",
                              "VATBusPostGroup_Id", "BusinessGroup_Id", "DeprBook_Id"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 40);
        for (const char *n :
             {"Line_No", "Type", "PriceIncludingVAT", "VATLedger", "VATCalculationType", "AllowInvoiceDisc"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n : kFloat) detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        detail.CreateDataSet();
    }
    void header(const QJsonObject &h, const QString &date = QStringLiteral("2024-06-03"))
    {
        LocalData.PrecisionAmount = qint8(h.value(QStringLiteral("PA")).toInt(2));
        LocalData.PrecisionPrice = qint8(h.value(QStringLiteral("PP")).toInt(2));
        master.Append();
        master.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("D"));
        master.FieldByName(QStringLiteral("PriceIncludingVAT"))
            ->SetAsInteger(h.value(QStringLiteral("PriceIncludingVAT")).toInt());
        master.FieldByName(QStringLiteral("Currency_Id"))
            ->SetAsString(h.value(QStringLiteral("Currency_Id")).toString());
        const QDate day = QDate::fromString(date, Qt::ISODate);
        master.FieldByName(QStringLiteral("DocumentDate"))
            ->SetAsDateTime(EncodeDate(day.year(), day.month(), day.day()));
        master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(Value(h, "CurrencyFactor", 1));
        master.Post();
    }
    void line(const QJsonObject &l)
    {
        detail.Append();
        detail.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("L1"));
        detail.FieldByName(QStringLiteral("Type"))->SetAsInteger(int(Value(l, "Type", 1)));
        detail.FieldByName(QStringLiteral("VATLedger"))->SetAsInteger(int(Value(l, "VATLedger", 1)));
        detail.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(int(Value(l, "PriceIncludingVAT")));
        for (const char *f : kFloat) detail.FieldByName(QString::fromLatin1(f))->SetAsFloat(Value(l, f));
        detail.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(Value(l, "Quantity", 1));
        detail.FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(Value(l, "VATPercent", 20));
        detail.Post();
    }
    double num(const char *f) { return detail.FieldByName(QString::fromLatin1(f))->AsFloat(); }
};

class PurchCalcServerTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        pa = LocalData.PrecisionAmount;
        pp = LocalData.PrecisionPrice;
        SetUpScreens(QStringLiteral("purchase-calc"));
        if (HasFatalFailure()) return;
        connectAs();
    }
    void TearDown() override
    {
        LocalData.PrecisionAmount = pa;
        LocalData.PrecisionPrice = pp;
        ScreenServerTest::TearDown();
    }
    qint8 pa = 2, pp = 2;
};

}   // namespace

// The oracle's currency edits: the factor of the document's date from the server, every price scaled by old / new
// and the line recomputed (as the line handlers bound to the price recompute it on a screen).
TEST_F(PurchCalcServerTest, TheOraclesCurrencyEditsTakeTheRateOfTheDocumentDate)
{
    QString why;
    const QJsonArray cases = purch_oracle::Cases(QStringLiteral("purch-oracle-currency.json"), 1, &why);
    ASSERT_FALSE(cases.isEmpty()) << why.toStdString();
    int run = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject();
        if (k.value(QStringLiteral("edit")).toString() != QLatin1String("currency")) continue;
        const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
        const QJsonArray factors = k.value(QStringLiteral("argument")).toArray();
        QJsonObject h = k.value(QStringLiteral("header")).toObject();
        h.insert(QStringLiteral("CurrencyFactor"), factors[0]);   // the factor before the change
        TDocument d;
        d.header(h);
        d.line(k.value(QStringLiteral("line")).toObject());
        bool inCalc = false;
        PurchCurrencyOnChange(&d.master, &d.detail, inCalc);
        EXPECT_DOUBLE_EQ(d.master.FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat(), factors[1].toDouble())
            << name;
        d.detail.First();
        PurchLineDiscountOnChange(&d.master, &d.detail, inCalc);
        const QJsonObject e = k.value(QStringLiteral("expected")).toObject();
        for (const char *f : kFigures)
            EXPECT_TRUE(purch_oracle::SameCent(d.num(f), Value(e, f)))
                << name << " " << f << ": " << d.num(f) << " against " << Value(e, f);
        EXPECT_EQ(d.num("OriginalPrice"), 0) << name;
        ++run;
    }
    EXPECT_EQ(run, 2);
}

// A currency without a rate on the document's date (factor 0) and a document without a factor (empty) would lose
// every price: the change is refused with a message, the currency code goes back, the factor and the prices stay.
TEST_F(PurchCalcServerTest, ACurrencyWithoutARateOrAnEmptyFactorIsRefusedAndChangesNothing)
{
    struct TCase {
        const char *name, *currency, *date;
        bool emptyFactor;
        const char *message;
    } cases[] = {{"no rate before 2024", "EUR", "2023-06-01", false, "няма курс"},
                 {"an unknown currency", "XXX", "2024-06-03", false, "няма курс"},
                 {"an empty factor", "EUR", "2024-06-03", true, "няма курс, от който"}};
    for (const TCase &c : cases) {
        TDocument d;
        d.header(QJsonObject{{"PA", 2}, {"PP", 2}, {"CurrencyFactor", 1.5}}, QString::fromLatin1(c.date));
        d.line(QJsonObject{{"Quantity", 2}, {"DirectUnitCost_ACY", 10}, {"OriginalPrice", 10}});
        d.master.Edit();
        d.master.FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QString::fromLatin1(c.currency));
        if (c.emptyFactor) d.master.FieldByName(QStringLiteral("CurrencyFactor"))->Clear();
        ui.ExpectMessage(mrOk, QString::fromUtf8(c.message));
        bool inCalc = false;
        PurchCurrencyOnChange(&d.master, &d.detail, inCalc);
        TField *factor = d.master.FieldByName(QStringLiteral("CurrencyFactor"));
        if (c.emptyFactor)
            EXPECT_TRUE(factor->IsNull()) << c.name;
        else
            EXPECT_DOUBLE_EQ(factor->AsFloat(), 1.5) << c.name;
        EXPECT_DOUBLE_EQ(d.num("DirectUnitCost_ACY"), 10) << c.name;
        EXPECT_DOUBLE_EQ(d.num("OriginalPrice"), 10) << c.name;
        EXPECT_FALSE(inCalc) << c.name;
        EXPECT_TRUE(logged.join('\n').contains(QStringLiteral("не са променени"))) << c.name;
        // The currency code goes back with them: the document stays in the currency its prices are in.
        EXPECT_EQ(d.master.FieldByName(QStringLiteral("Currency_Id"))->AsString(), QString()) << c.name;
    }
}

// The global purchase documents' currency rule refuses alike: the reason is shown and the code goes back; a document
// without lines, back in the local currency, takes the factor 1.
TEST_F(PurchCalcServerTest, TheGlobalDocumentsCurrencyWithoutARateGoesBack)
{
    TDocument d;
    d.header(QJsonObject{{"PA", 2}, {"PP", 2}, {"CurrencyFactor", 1.5}});
    d.master.Edit();
    d.master.FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QStringLiteral("XXX"));
    ui.ExpectMessage(mrOk, QStringLiteral("Валута XXX няма курс"));
    bool busy = false;
    uPurchGlobalDocCalc::PurchCurrencyOnChange(&d.master, &d.detail, busy);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(d.master.FieldByName(QStringLiteral("Currency_Id"))->AsString(), QString());
    EXPECT_DOUBLE_EQ(d.master.FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat(), 1);
    EXPECT_FALSE(busy);
}

// The VAT setup of the line's groups is read with its purchase ledger: a ledger of 3 puts the VAT into the unit cost;
// a pair of groups without a setup is refused with the configuration's message in the log and changes nothing.
TEST_F(PurchCalcServerTest, TheVATSetupIsReadWithItsPurchaseLedger)
{
    {
        Database db;
        db.Open(server->DbPath());
        db.Execute(QStringLiteral("UPDATE G_VATPostingSetup SET PurchaseVATLedger = 3 WHERE Comp_Id = '1' AND "
                                  "VATBus_PostingGroup = 'ВЪТР' AND VATProd_PostingGroup = 'ДДС9'"));
    }
    TDocument d;
    d.header(QJsonObject{{"PA", 2}, {"PP", 2}});
    d.line(QJsonObject{{"Quantity", 2}, {"DirectUnitCost_ACY", 50}});
    d.detail.Edit();
    d.detail.FieldByName(QStringLiteral("VATBusPostGroup_Id"))->SetAsString(QStringLiteral("ВЪТР"));
    d.detail.FieldByName(QStringLiteral("VATProdPostGroup_Id"))->SetAsString(QStringLiteral("ДДС9"));
    bool inCalc = false;
    PurchVATProdPostingGroupOnChange(&d.master, &d.detail, inCalc);
    EXPECT_DOUBLE_EQ(d.num("VATPercent"), 9);
    EXPECT_EQ(d.detail.FieldByName(QStringLiteral("VATLedger"))->AsInteger(), 3);
    EXPECT_NEAR(d.num("UnitCost_ACY"), 54.5, 1e-9);
    EXPECT_DOUBLE_EQ(d.num("TotalValue"), 100);
    EXPECT_DOUBLE_EQ(d.num("VATValue"), 9);
    // Groups without a setup: nothing changes, the log names the configuration.
    d.detail.FieldByName(QStringLiteral("VATProdPostGroup_Id"))->SetAsString(QStringLiteral("НЯМА"));
    PurchVATProdPostingGroupOnChange(&d.master, &d.detail, inCalc);
    EXPECT_DOUBLE_EQ(d.num("VATPercent"), 9);
    EXPECT_FALSE(inCalc);
    EXPECT_FALSE(logged.isEmpty());
}

// The global documents' VAT group rule: the setup read from the server (20 % to 9 %) corrects a gross price by the
// two percents, as the oracle's edit says (120.00 at 20 %, cost 90.00, 10 % off: 90.83); an unchanged setup leaves the
// line alone.
TEST_F(PurchCalcServerTest, TheGlobalVATGroupRuleCorrectsAGrossPriceByTheSetupsPercent)
{
    QString why;
    const QJsonArray cases = purch_oracle::Cases(QStringLiteral("purch-oracle-global-vat.json"), 3, &why);
    ASSERT_FALSE(cases.isEmpty()) << why.toStdString();
    int run = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject();
        if (k.value(QStringLiteral("edit")).toString() != QLatin1String("vatgroup")) continue;
        TDocument d;
        d.header(k.value(QStringLiteral("header")).toObject());
        d.line(k.value(QStringLiteral("line")).toObject());
        d.detail.Edit();
        d.detail.FieldByName(QStringLiteral("VATBusPostGroup_Id"))->SetAsString(QStringLiteral("ВЪТР"));
        d.detail.FieldByName(QStringLiteral("VATProdPostGroup_Id"))->SetAsString(QStringLiteral("ДДС9"));
        bool busy = false;
        uPurchGlobalDocCalc::PurchVATProdPostGroupOnChange(&d.master, &d.detail, busy);
        const QJsonObject e = k.value(QStringLiteral("expected")).toObject();
        for (const char *f : {"DirectUnitCost", "UnitCost", "TotalPrice", "TotalValue", "VATValue", "TotalVAT"})
            EXPECT_TRUE(purch_oracle::SameCent(d.num(f), Value(e, f)))
                << f << ": " << d.num(f) << " against " << Value(e, f);
        // The same setup again: nothing is recomputed.
        d.detail.FieldByName(QStringLiteral("DirectUnitCost"))->SetAsFloat(1);
        uPurchGlobalDocCalc::PurchVATProdPostGroupOnChange(&d.master, &d.detail, busy);
        EXPECT_DOUBLE_EQ(d.num("DirectUnitCost"), 1);
        EXPECT_DOUBLE_EQ(d.num("TotalValue"), Value(e, "TotalValue"));
        ++run;
    }
    EXPECT_EQ(run, 1);
}

// The vendor's price from the server's purchase price rule (the demo vendor 2 buys A-1001 at 7.00): a new item code
// takes it and the line is valued; a lookup that answers the price already delivered keeps a price the user typed;
// an account line is not priced.
TEST_F(PurchCalcServerTest, TheVendorsPriceIsTakenOnceAndATypedPriceStays)
{
    TDocument d;
    d.header(QJsonObject{{"PA", 2}, {"PP", 2}});
    d.master.Edit();
    d.master.FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("2"));
    d.master.Post();
    d.line(QJsonObject{{"Quantity", 10}, {"Type", 1}});
    d.detail.Edit();
    d.detail.FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A-1001"));
    bool inCalc = false;
    PurchCodeOnChange(&d.master, &d.detail, inCalc, false, true);
    EXPECT_DOUBLE_EQ(d.num("DirectUnitCost_ACY"), 7);
    EXPECT_DOUBLE_EQ(d.num("OriginalPrice"), 7);
    EXPECT_DOUBLE_EQ(d.num("QtyPerUnitOfMeasure"), 1);
    EXPECT_DOUBLE_EQ(d.num("TotalValue"), 70);
    EXPECT_DOUBLE_EQ(d.num("VATValue"), 14);
    // The user types another price; the quantity's lookup answers the same 7.00: the typed price stays.
    d.detail.FieldByName(QStringLiteral("DirectUnitCost_ACY"))->SetAsFloat(6.5);
    d.detail.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(4);
    PurchQuantityOnChange(&d.master, &d.detail, inCalc, false, true);
    EXPECT_DOUBLE_EQ(d.num("DirectUnitCost_ACY"), 6.5);
    EXPECT_DOUBLE_EQ(d.num("Quantity_Base"), 4);
    EXPECT_DOUBLE_EQ(d.num("TotalValue"), 26);
    // An account line is not priced by the vendor's rule.
    d.detail.FieldByName(QStringLiteral("Type"))->SetAsInteger(2);
    d.detail.FieldByName(QStringLiteral("OriginalPrice"))->SetAsFloat(0);
    PurchCodeOnChange(&d.master, &d.detail, inCalc, false, true);
    EXPECT_DOUBLE_EQ(d.num("DirectUnitCost_ACY"), 6.5);
    EXPECT_FALSE(inCalc);
}

// A fixed-asset line (Type 4) takes its asset's default depreciation book when its code is set; an asset without a
// default book, another company's asset or an unknown code leave the book empty; other lines keep the book they have.
TEST_F(PurchCalcServerTest, AFixedAssetLineTakesItsAssetsDefaultDepreciationBook)
{
    {
        Database db;
        db.Open(server->DbPath());
        db.Execute(QStringLiteral(
            "INSERT INTO N_FADeprBookLine (Comp_Id, Master_Id, DeprBook_Id, DefaultBook) VALUES "
            "('1', 'FA-0001', 'ДАНЪЧНА', 0), ('1', 'FA-0001', 'СЧЕТОВОДНА', 1), ('1', 'FA-0002', 'ДАНЪЧНА', 0), "
            "('2', 'FA-0003', 'СЧЕТОВОДНА', 1)"));
    }
    struct TCase {
        const char *code;
        int type;
        const char *company;   // the line's; empty: not given yet (the session's)
        const char *book;      // Null: nullptr
    } cases[] = {{"FA-0001", 4, "1", "СЧЕТОВОДНА"}, {"FA-0001", 4, "", "СЧЕТОВОДНА"}, {"FA-0002", 4, "1", nullptr},
                 {"FA-0003", 4, "1", nullptr},      {"NO-SUCH", 4, "1", nullptr},     {"FA-0001", 1, "1", "СТАРА"},
                 {"FA-0001", 2, "1", "СТАРА"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " type " + std::to_string(c.type) + " company " + c.company);
        TDocument d;
        d.header(QJsonObject{{"PA", 2}, {"PP", 2}});
        d.line(QJsonObject{{"Quantity", 1}, {"Type", c.type}, {"DirectUnitCost_ACY", 1200}});
        d.detail.Edit();
        d.detail.FieldByName(QStringLiteral("Comp_Id"))->SetAsString(QString::fromLatin1(c.company));
        d.detail.FieldByName(QStringLiteral("DeprBook_Id"))->SetAsString(QStringLiteral("СТАРА"));
        d.detail.FieldByName(QStringLiteral("Code"))->SetAsString(QString::fromLatin1(c.code));
        bool inCalc = false;
        PurchCodeOnChange(&d.master, &d.detail, inCalc, false, true);
        TField *book = d.detail.FieldByName(QStringLiteral("DeprBook_Id"));
        if (c.book)
            EXPECT_EQ(book->AsString(), QString::fromUtf8(c.book));
        else
            EXPECT_TRUE(book->IsNull()) << book->AsString().toStdString();
        // The line is valued as any other.
        EXPECT_DOUBLE_EQ(d.num("TotalValue"), 1200);
        EXPECT_FALSE(inCalc);
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

}   // namespace PurchCalcServerTestUnit
