// The service-sale line calculations over client datasets built here, with the server's answers (price lookup,
// VAT setup, document sub-type, payment term, currency rate) scripted: tables of cases computed by hand from the
// rules, at two decimals for amounts and prices.
#include "base/formbases/uSrvCallculations.h"

#include "ScriptedDataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "testkit/Print.h"

#include <mutex>

namespace SrvCallculationsTestUnit {

namespace {

// SetUp makes each of these a 20-character text field of the header. The header's number and date
// fields are added there by hand, because their types differ.
const char *const kMasterText[] = {"DocSubType_Id", "PostingSerie_Id",    "Series_Id",          "InvToContragent_ID",
                                   "Currency_Id",   "VATBusPostGroup_Id", "GenBusPostGroup_Id", "N_SubDocument_Code",
                                   "PayTerm_Id",    "BusinessGroup_Id"};
// Id is not part of the calculations checked here; addLine numbers it so that a test can tell
// which line the cursor is on after a handler has walked the dataset.
const char *const kLineText[] = {"Id",
                                 "Code",
                                 "Measure_Id",
                                 "VATProdPostGroup_Id",
                                 "VATBusPostGroup_Id",
                                 "GenBusPostGroup_Id",
                                 "GenProdPostGroup_Id",
                                 "Currency_Id",
                                 "BusinessGroup_Id"};
// addLine sets each of these to 0 before a case's own values go in, so a name added here starts at
// 0 and not at null in the lines it builds.
const char *const kLineFloat[] = {
    "Quantity",     "QtyPerUnitOfMeasure", "Quantity_Base", "UnitPrice",    "OriginalPrice", "OriginalDiscount",
    "LineDiscount", "LineDiscountAmount",  "InvDiscAmount", "UnitCost_ACY", "UnitCost_LCY",  "VATPercent",
    "TotalPrice",   "TotalValue",          "VATBaseAmount", "VATValue",     "TotalVAT",      "TotalValue_LCY",
    "VatValue_LCY", "TotalVAT_LCY",        "QtyToShip",     "ShippedQty",   "QtyToInvoice",  "InvoicedQty"};
// These are zeroed like the float fields, but as integers. A case still gives their values as
// doubles through `numbers`, for example a Type of 1.
const char *const kLineInt[] = {"Type", "AllowInvoiceDisc", "VATCalculationType", "VATLedger", "PriceIncludingVAT"};

// A line's values by name (numbers; texts go through `text`).
struct TValues {
    // Applied in list order on top of the zeros, so a name given twice keeps its last value. A
    // name must be one of the line's fields.
    QList<std::pair<const char *, double>> numbers;
    QList<std::pair<const char *, QString>> texts;
};

// Holds one header record and a set of lines, and plays the server. A test fills both with
// `header` and `line` or `addLine`, calls a handler with the two datasets and `inCalc`, then reads
// the current line back with `expect` or `value`. The scripted answers read the fixture's fields
// at the moment of the request, so a test changes the server's behaviour by assigning `price`,
// `rate` or `lookups` between two calls, without publishing again.
class SrvCallculationsTest : public ScriptedDataModuleTest {
protected:
    void SetUp() override
    {
        ScriptedDataModuleTest::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be checked
        // here. The test body is then skipped but TearDown still runs, and it deletes pointers
        // that are still null, which does nothing.
        if (HasFatalFailure()) return;
        master = new TClientDataSet(nullptr);
        detail = new TClientDataSet(nullptr);
        for (const char *n : kMasterText) master->AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        master->AddFieldDef(QStringLiteral("CurrencyFactor"), TFieldType::ftFloat);
        master->AddFieldDef(QStringLiteral("PriceIncludingVAT"), TFieldType::ftInteger);
        master->AddFieldDef(QStringLiteral("DocumentDate"), TFieldType::ftDateTime);
        master->AddFieldDef(QStringLiteral("DueDate"), TFieldType::ftDateTime);
        // The field definitions must be complete before this call, which builds the dataset from
        // them.
        master->CreateDataSet();
        for (const char *n : kLineText) detail->AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        for (const char *n : kLineFloat) detail->AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        for (const char *n : kLineInt) detail->AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        detail->CreateDataSet();
        // Gives the header its single record, so that every test starts with net prices, no
        // currency and a factor of 0.
        header(0);
        // Answers any single-row lookup by the table name in the second parameter, and keeps the
        // whole call so that a test can check the field list and the filter sent with it.
        publish("RequestValue", [this](const TScriptedServer::TCall &call) {
            std::lock_guard lock(mu);
            requests << call;
            const QString table = call.Params[1].toString();
            const auto it = lookups.find(table);
            // A table nobody scripted answers null with -1 rows. This differs from a lookup that
            // finds nothing, which tests script as null with 0 rows.
            if (it == lookups.end()) return requestValueAnswer(Variant::Null(), -1);
            return requestValueAnswer(it->first, it->second);
        });
        // Keeps the decoded line array of each price request and answers with the current `price`
        // and `allow`. Position 0, where the call carried its array, is left undefined in the
        // answer.
        publish("GetSaleLinePrice", [this](const TScriptedServer::TCall &call) {
            std::lock_guard lock(mu);
            priceRequests << CborToVariant(call.Params[0]);
            const QCborValue none(QCborSimpleType::Undefined);
            return TScriptedServer::Answer({none, price, allow}, priceResult);
        });
        // Only the discount percent can be varied; the two values after it are fixed at 0.
        publish("GetSaleLineDiscount", [this](const TScriptedServer::TCall &) {
            std::lock_guard lock(mu);
            const QCborValue none(QCborSimpleType::Undefined);
            return TScriptedServer::Answer({none, discount, 0.0, 0.0}, 0);
        });
        publish("GetCurrencyRate", [this](const TScriptedServer::TCall &) {
            std::lock_guard lock(mu);
            const QCborValue none(QCborSimpleType::Undefined);
            // A rate of 0 doubles as the failure switch: the result is then -1, otherwise 0. The
            // rate itself sits in the fourth position, with the three before it undefined.
            return TScriptedServer::Answer({none, none, none, rate}, rate == 0 ? -1 : 0);
        });
    }
    void TearDown() override
    {
        // Both datasets were created without an owner, so they are freed here, before the base
        // class takes its own part down.
        delete detail;
        delete master;
        ScriptedDataModuleTest::TearDown();
    }
    // The header: prices with or without VAT, the currency and its factor.
    void header(int priceIncludingVat, const QString &currency = QString(), double factor = 0)
    {
        // The first call appends the record and later calls edit the same one, so there is never a
        // second header. Fields not set below, such as the customer, keep what a test put in them.
        if (master->IsEmpty())
            master->Append();
        else
            master->Edit();
        master->FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(priceIncludingVat);
        master->FieldByName(QStringLiteral("Currency_Id"))->SetAsString(currency);
        master->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(factor);
        // A fixed date makes the due dates computable by hand: 30 days after 3 June 2024 is 3 July
        // 2024.
        master->FieldByName(QStringLiteral("DocumentDate"))->SetAsDateTime(EncodeDate(2024, 6, 3));
        master->Post();
    }
    // A new line (Id "L<n>") with the values; every other number 0.
    void addLine(const TValues &v)
    {
        detail->Append();
        // The record being inserted is not in the count yet, hence the + 1: the first line becomes
        // L1 and the second L2.
        detail->FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("L%1").arg(detail->RecordCount() + 1));
        // The zeros must come before the case's values, or they would wipe them out.
        for (const char *n : kLineFloat) detail->FieldByName(QString::fromLatin1(n))->SetAsFloat(0);
        for (const char *n : kLineInt) detail->FieldByName(QString::fromLatin1(n))->SetAsInteger(0);
        // Integer fields are written as floats here too, since a case keeps all its numbers in one
        // list.
        for (const auto &[name, value] : v.numbers) detail->FieldByName(QString::fromLatin1(name))->SetAsFloat(value);
        for (const auto &[name, value] : v.texts) detail->FieldByName(QString::fromLatin1(name))->SetAsString(value);
        detail->Post();
    }
    void line(const TValues &v)
    {
        // Leaves exactly one line after the call, with its Id starting again at L1, so nothing
        // from the previous case of a table can reach the next.
        detail->EmptyDataSet();
        addLine(v);
    }
    // Reads the record under the cursor, so a test with several lines has to move there first.
    double value(const char *name) const { return detail->FieldByName(QString::fromLatin1(name))->AsFloat(); }
    // The expected values of the current line, each named in the failure.
    void expect(const QList<std::pair<const char *, double>> &want, const std::string &label)
    {
        // The comparison allows only a few units in the last place, so an amount left unrounded
        // fails: 5.4765 does not pass for 5.48. A mismatch does not stop the loop, so one run
        // reports every wrong field of the case.
        for (const auto &[name, v] : want) EXPECT_DOUBLE_EQ(value(name), v) << label << ": " << name;
    }

    TClientDataSet *master = nullptr;
    TClientDataSet *detail = nullptr;
    // The flag the handlers take by reference to mark a running calculation. Tests expect it to be
    // false after a handler has run, and set it to true themselves to check that a nested call is
    // skipped.
    bool inCalc = false;
    // Each scripted answer holds this while it records the call and reads the values it returns.
    std::mutex mu;
    QList<TScriptedServer::TCall> requests;
    QList<Variant> priceRequests;
    // Inserting a table again replaces its answer, which is how a test turns a successful lookup
    // into an empty one halfway through.
    QHash<QString, std::pair<Variant, int>> lookups;   // table -> answer and rows
    double price = 0, discount = 0, rate = 0;
    int allow = 0, priceResult = 0;
};

}   // namespace

TEST_F(SrvCallculationsTest, TheLineTotalsUnitCostAndVatAmountsFollowTheRoundingSteps)
{
    struct TCase {
        const char *label;
        // Goes to the header. The line's own field of that name stays 0 in this table, so the
        // division of 120 by 1.2 to 100 follows the header alone.
        int priceIncludingVat;
        const char *currency;
        double factor;
        // Some cases put stale totals such as 9 and 99 in the line on purpose, to prove that they
        // are overwritten with 0 and not merely left alone.
        TValues line;
        QList<std::pair<const char *, double>> want;
    } cases[] = {
        {"prices with VAT: 120 at 20 % twice",
         1,
         "",
         0,
         {{{"UnitPrice", 120}, {"VATPercent", 20}, {"Quantity", 2}}},
         {{"TotalPrice", 240},
          {"TotalValue", 200},
          {"VATBaseAmount", 200},
          {"VATValue", 40},
          {"TotalVAT", 240},
          {"UnitCost_ACY", 100},
          {"UnitCost_LCY", 100},
          {"TotalValue_LCY", 200},
          {"VatValue_LCY", 40},
          {"TotalVAT_LCY", 240}}},
        // 3 x 19.99 - 5 = 54.97; the discount per unit 5 / 3 = 1.66667 at five decimals.
        {"net prices in a foreign currency",
         0,
         "EUR",
         1.95583,
         {{{"UnitPrice", 19.99}, {"VATPercent", 20}, {"Quantity", 3}, {"LineDiscountAmount", 5}}},
         {{"TotalPrice", 54.97},
          {"TotalValue", 54.97},
          {"VATValue", 10.99},
          {"TotalVAT", 65.96},
          {"UnitCost_ACY", 18.32},
          {"UnitCost_LCY", 35.83},
          {"TotalValue_LCY", 107.51},
          {"VatValue_LCY", 21.50},
          {"TotalVAT_LCY", 129.01}}},
        // net 10 / 1.09 = 9.17; 7 x 9.17 - 1.5 = 62.69; x 1.09 = 68.33; (68.33 - 2) / 1.09 = 60.85; 9 % = 5.4765.
        {"prices with VAT, line and document discounts",
         1,
         "",
         0,
         {{{"UnitPrice", 10}, {"VATPercent", 9}, {"Quantity", 7}, {"LineDiscountAmount", 1.5}, {"InvDiscAmount", 2}}},
         {{"TotalPrice", 68.33},
          {"TotalValue", 60.85},
          {"VATValue", 5.48},
          {"TotalVAT", 66.33},
          {"UnitCost_ACY", 8.67},
          {"TotalValue_LCY", 60.85},
          {"VatValue_LCY", 5.48},
          {"TotalVAT_LCY", 66.33}}},
        {"quantity 0: no discount per unit",
         0,
         "",
         0,
         {{{"UnitPrice", 12.345}, {"VATPercent", 20}, {"LineDiscountAmount", 3}}},
         {{"UnitCost_ACY", 12.35}, {"TotalPrice", -3}, {"TotalValue", -3}, {"VATValue", -0.6}, {"TotalVAT", -3.6}}},
        {"prices with VAT at a rate of 0",
         1,
         "",
         0,
         {{{"UnitPrice", 10}, {"Quantity", 2}}},
         {{"TotalPrice", 20}, {"TotalValue", 20}, {"VATValue", 0}, {"TotalVAT", 20}, {"UnitCost_ACY", 10}}},
        // The document discount takes the whole line: nothing is left in either currency.
        {"total equal to the document discount",
         0,
         "EUR",
         2,
         {{{"UnitPrice", 50},
           {"VATPercent", 20},
           {"Quantity", 1},
           {"InvDiscAmount", 50},
           {"TotalValue", 9},
           {"VATValue", 9},
           {"TotalVAT", 9},
           {"TotalValue_LCY", 99},
           {"VatValue_LCY", 99},
           {"TotalVAT_LCY", 99}}},
         {{"TotalPrice", 50},
          {"TotalValue", 0},
          {"VATBaseAmount", 0},
          {"VATValue", 0},
          {"TotalVAT", 0},
          {"TotalValue_LCY", 0},
          {"VatValue_LCY", 0},
          {"TotalVAT_LCY", 0},
          {"UnitCost_ACY", 0},
          {"UnitCost_LCY", 0}}},
        {"a foreign currency without a factor keeps the local unit cost",
         0,
         "EUR",
         0,
         {{{"UnitPrice", 10}, {"Quantity", 1}}},
         {{"UnitCost_ACY", 10}, {"UnitCost_LCY", 10}, {"TotalValue_LCY", 0}}},
    };
    for (const TCase &c : cases) {
        header(c.priceIncludingVat, QString::fromLatin1(c.currency), c.factor);
        line(c.line);
        // A change of the document discount recalculates all the totals from the price, quantity
        // and discounts as they stand. The handlers for the line discount would first reset the
        // document discount to 0, which these cases need to keep.
        SrvSaleInvDiscAmntOnChange(master, detail, inCalc);
        EXPECT_FALSE(inCalc) << c.label;
        expect(c.want, c.label);
    }
    // This handler logs a failure instead of raising it, so an empty log is what shows that no
    // case broke off halfway.
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// Both directions work on the net price. At a gross price of 120 with 20 % VAT, 12.5 % of 3 x 100
// is 37.5, and the total becomes (300 - 37.5) x 1.2 = 315. Either change also sets the document
// discount to 0, which is why some cases start it at 5 or 3.
TEST_F(SrvCallculationsTest, ADiscountPercentAndItsAmountTurnIntoEachOther)
{
    struct TCase {
        const char *label;
        int priceIncludingVat;
        // The handler under test is part of the case, so one table covers a changed percent, a
        // changed amount and a typed total price.
        void (*change)(TClientDataSet *, TClientDataSet *, bool &);
        TValues line;
        QList<std::pair<const char *, double>> want;
    } cases[] = {
        {"10 % of 2 x 100",
         0,
         SrvSaleLineDiscOnChange,
         {{{"UnitPrice", 100}, {"Quantity", 2}, {"VATPercent", 20}, {"LineDiscount", 10}, {"InvDiscAmount", 5}}},
         {{"LineDiscountAmount", 20},
          {"InvDiscAmount", 0},
          {"TotalPrice", 180},
          {"TotalValue", 180},
          {"VATValue", 36},
          {"TotalVAT", 216},
          {"UnitCost_ACY", 90}}},
        {"a percent that rounds to 0",
         0,
         SrvSaleLineDiscOnChange,
         {{{"UnitPrice", 100}, {"Quantity", 2}, {"LineDiscount", 0.004}, {"LineDiscountAmount", 7}}},
         {{"LineDiscountAmount", 0}, {"TotalPrice", 200}}},
        {"a quantity that rounds to 0 at five decimals",
         0,
         SrvSaleLineDiscOnChange,
         {{{"UnitPrice", 100}, {"Quantity", 0.000004}, {"LineDiscount", 10}, {"LineDiscountAmount", 7}}},
         {{"LineDiscountAmount", 0}}},
        {"12.5 % of gross prices is taken of the net price",
         1,
         SrvSaleLineDiscOnChange,
         {{{"UnitPrice", 120}, {"Quantity", 3}, {"VATPercent", 20}, {"LineDiscount", 12.5}}},
         {{"LineDiscountAmount", 37.5},
          {"TotalPrice", 315},
          {"TotalValue", 262.5},
          {"VATValue", 52.5},
          {"UnitCost_ACY", 87.5}}},
        {"100 % leaves nothing",
         0,
         SrvSaleLineDiscOnChange,
         {{{"UnitPrice", 100}, {"Quantity", 2}, {"VATPercent", 20}, {"LineDiscount", 100}}},
         {{"LineDiscountAmount", 200}, {"TotalPrice", 0}, {"TotalVAT", 0}, {"UnitCost_ACY", 0}}},
        // The amount is a percent of the line's value: 20 of 2 x 100 is 10 %, which gives 20 back.
        {"an amount of 20 on 2 x 100",
         0,
         SrvSaleLineDiscAmntOnChange,
         {{{"UnitPrice", 100}, {"Quantity", 2}, {"VATPercent", 20}, {"LineDiscountAmount", 20}, {"InvDiscAmount", 3}}},
         {{"LineDiscount", 10}, {"InvDiscAmount", 0}, {"TotalPrice", 180}, {"TotalVAT", 216}, {"UnitCost_ACY", 90}}},
        {"an amount on gross prices is taken of the net value",
         1,
         SrvSaleLineDiscAmntOnChange,
         {{{"UnitPrice", 120}, {"Quantity", 2}, {"VATPercent", 20}, {"LineDiscountAmount", 20}}},
         {{"LineDiscount", 10}, {"TotalPrice", 216}, {"TotalValue", 180}}},
        {"an amount on a price of 0",
         0,
         SrvSaleLineDiscAmntOnChange,
         {{{"Quantity", 2}, {"LineDiscountAmount", 20}, {"LineDiscount", 15}}},
         {{"LineDiscount", 0}, {"TotalPrice", -20}}},
        // A typed total of 170.004 is 170.00: the amount 200 - 170 = 30 is 15 % of the line.
        {"a typed total price",
         0,
         SrvSaleTotalPriceOnChange,
         {{{"UnitPrice", 100}, {"Quantity", 2}, {"VATPercent", 20}, {"TotalPrice", 170.004}}},
         {{"TotalPrice", 170},
          {"LineDiscountAmount", 30},
          {"LineDiscount", 15},
          {"TotalValue", 170},
          {"VATValue", 34}}},
    };
    for (const TCase &c : cases) {
        // The currency and factor take their defaults here, so all cases are in local currency and
        // no local amounts are checked.
        header(c.priceIncludingVat);
        line(c.line);
        c.change(master, detail, inCalc);
        EXPECT_FALSE(inCalc) << c.label;
        expect(c.want, c.label);
    }
    // Back from the amount to the percent and again: the same amount.
    header(0);
    line({{{"UnitPrice", 100}, {"Quantity", 2}, {"LineDiscountAmount", 20}}});
    SrvSaleLineDiscAmntOnChange(master, detail, inCalc);
    // Starts from the percent the call above wrote: 20 of 200 gave 10 %, and 10 % of 200 must give
    // 20 again. A percent computed on another base than the amount would drift here.
    SrvSaleLineDiscOnChange(master, detail, inCalc);
    EXPECT_DOUBLE_EQ(value("LineDiscountAmount"), 20);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// The discount is the gap between the net price and the typed cost: a gross 120 at 20 % is a net
// 100, so a cost of 90 means 10 %. The line's totals are not part of this step, as the TotalPrice
// of 7 that stays 7 shows. A price that rounds to 0 clears both costs and keeps the old discount,
// since no percent can be taken of it.
TEST_F(SrvCallculationsTest, ATypedUnitCostGivesTheDiscountThatLeadsToIt)
{
    struct TCase {
        const char *label;
        int priceIncludingVat;
        const char *currency;
        double factor;
        // The cost is typed either in the document currency or in local currency, and the other
        // one is derived. Without a factor a local cost of 60 cannot be converted: the document
        // cost becomes 0 and the discount 100 %.
        void (*change)(TClientDataSet *, TClientDataSet *, bool &);
        TValues line;
        QList<std::pair<const char *, double>> want;
    } cases[] = {
        // 1.95583 x 60 = 117.3498; (80 - 60) / 80 = 25 %.
        {"in the document currency",
         0,
         "EUR",
         1.95583,
         SrvSaleUnitCost_ACYOnChange,
         {{{"UnitPrice", 80}, {"UnitCost_ACY", 59.996}, {"TotalPrice", 7}}},
         {{"UnitCost_ACY", 60}, {"UnitCost_LCY", 117.35}, {"LineDiscount", 25}, {"TotalPrice", 7}}},
        {"of gross prices",
         1,
         "",
         0,
         SrvSaleUnitCost_ACYOnChange,
         {{{"UnitPrice", 120}, {"VATPercent", 20}, {"UnitCost_ACY", 90}}},
         {{"UnitCost_ACY", 90}, {"UnitCost_LCY", 90}, {"LineDiscount", 10}}},
        {"on a price that rounds to 0",
         0,
         "EUR",
         2,
         SrvSaleUnitCost_ACYOnChange,
         {{{"UnitPrice", 0.004}, {"UnitCost_ACY", 5}, {"UnitCost_LCY", 10}, {"LineDiscount", 3}}},
         {{"UnitCost_ACY", 0}, {"UnitCost_LCY", 0}, {"LineDiscount", 3}}},
        // 117.35 / 1.95583 = 60.0001.
        {"in local currency",
         0,
         "EUR",
         1.95583,
         SrvSaleUnitCost_LCYOnChange,
         {{{"UnitPrice", 80}, {"UnitCost_LCY", 117.35}}},
         {{"UnitCost_ACY", 60}, {"UnitCost_LCY", 117.35}, {"LineDiscount", 25}}},
        {"in local currency without a factor",
         0,
         "EUR",
         0,
         SrvSaleUnitCost_LCYOnChange,
         {{{"UnitPrice", 80}, {"UnitCost_LCY", 60}}},
         {{"UnitCost_ACY", 0}, {"LineDiscount", 100}}},
        {"a document in local currency",
         0,
         "",
         0,
         SrvSaleUnitCost_LCYOnChange,
         {{{"UnitPrice", 80}, {"UnitCost_LCY", 60}}},
         {{"UnitCost_ACY", 60}, {"LineDiscount", 25}}},
    };
    for (const TCase &c : cases) {
        header(c.priceIncludingVat, QString::fromLatin1(c.currency), c.factor);
        line(c.line);
        c.change(master, detail, inCalc);
        EXPECT_FALSE(inCalc) << c.label;
        expect(c.want, c.label);
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// The unit cost is the fixed point and the price is rebuilt from it: 50 / (1 - 0.20) = 62.50 for
// net prices, and 100 x 1.09 = 109 for gross ones. At a discount of 100 % that division has no
// answer, so the price and the cost both become 0. The new rate then goes into the totals, as in 9
// % of 100 = 9.
TEST_F(SrvCallculationsTest, ANewPostingGroupRebuildsThePriceAroundTheUnitCostUnderItsVatRate)
{
    // The setup of groups BG / B9: 9 %, calculation type 1, ledger 3.
    lookups.insert(QStringLiteral("G_VATPostingSetup"), {VarArrayOf({Variant(9.0), Variant(1), Variant(3)}), 1});
    // The line carries both groups, because together they select the setup row; the request is
    // checked for them further down.
    const QList<std::pair<const char *, QString>> groups = {{"VATBusPostGroup_Id", QStringLiteral("BG")},
                                                            {"VATProdPostGroup_Id", QStringLiteral("B9")}};
    struct TCase {
        const char *label;
        int priceIncludingVat;
        // The VAT group and the general group have separate handlers, and the cases expect the
        // same reload of the VAT setup from both.
        void (*change)(TClientDataSet *, TClientDataSet *, bool &);
        TValues line;
        QList<std::pair<const char *, double>> want;
    } cases[] = {
        // The cost 50 after 20 % is a price of 62.50 whatever the rate.
        {"net prices",
         0,
         SrvSaleVATProdPostingGroupOnChange,
         {{{"UnitPrice", 62.5},
           {"Quantity", 2},
           {"VATPercent", 20},
           {"LineDiscount", 20},
           {"LineDiscountAmount", 25},
           {"UnitCost_ACY", 50}},
          groups},
         {{"VATPercent", 9},
          {"VATCalculationType", 1},
          {"VATLedger", 3},
          {"UnitPrice", 62.5},
          {"UnitCost_ACY", 50},
          {"TotalPrice", 100},
          {"VATValue", 9},
          {"TotalVAT", 109}}},
        // The net cost 100 is a gross price of 109 at 9 %.
        {"gross prices",
         1,
         SrvSaleGenProdPostingGroupOnChange,
         {{{"UnitPrice", 120}, {"Quantity", 1}, {"VATPercent", 20}, {"UnitCost_ACY", 100}, {"PriceIncludingVAT", 1}},
          groups},
         {{"VATPercent", 9}, {"UnitPrice", 109}, {"UnitCost_ACY", 100}, {"TotalPrice", 109}, {"TotalValue", 100}}},
        {"a discount of 100 %",
         0,
         SrvSaleVATProdPostingGroupOnChange,
         {{{"UnitPrice", 62.5}, {"Quantity", 2}, {"LineDiscount", 100}, {"UnitCost_ACY", 50}}, groups},
         {{"UnitPrice", 0}, {"UnitCost_ACY", 0}, {"TotalPrice", 0}}},
    };
    for (const TCase &c : cases) {
        header(c.priceIncludingVat);
        line(c.line);
        c.change(master, detail, inCalc);
        EXPECT_FALSE(inCalc) << c.label;
        expect(c.want, c.label);
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    // The request: the line's two groups and the session's company.
    ASSERT_FALSE(requests.isEmpty());
    // The filter travels as CBOR: one entry per condition, with the qualified field name at index
    // 0 and the quoted value at index 2.
    const Variant filter = CborToVariant(requests.last().Params[3]);
    // The order of the names matters, since the answer is read by position: the scripted 9, 1, 3
    // land in VATPercent, VATCalculationType and VATLedger.
    EXPECT_EQ(requests.last().Params[2].toString(), QStringLiteral("VATPercent, VATCalculationType, SalesVATLedger"));
    // Stops the test on a wrong count, because the lines below index into the three conditions.
    ASSERT_EQ(filter.Count(), 3);
    EXPECT_EQ(VarToStr(filter[0][0]), QStringLiteral("G_VATPostingSetup.VATBus_PostingGroup"));
    EXPECT_EQ(VarToStr(filter[0][2]), QStringLiteral("'BG'"));
    EXPECT_EQ(VarToStr(filter[1][2]), QStringLiteral("'B9'"));
    EXPECT_EQ(VarToStr(filter[2][2]), QStringLiteral("'1'"));

    // No setup: logged under the procedure's name, the line as it was.
    lookups.insert(QStringLiteral("G_VATPostingSetup"), {Variant::Null(), 0});
    header(0);
    line({{{"UnitPrice", 62.5}, {"VATPercent", 20}, {"UnitCost_ACY", 50}}, groups});
    SrvSaleVATProdPostingGroupOnChange(master, detail, inCalc);
    EXPECT_FALSE(inCalc);
    EXPECT_DOUBLE_EQ(value("VATPercent"), 20);
    EXPECT_DOUBLE_EQ(value("UnitPrice"), 62.5);
    // Exactly one entry, so the failure is not reported a second time further up. The assertion
    // also guards the access to logged[0].
    ASSERT_EQ(logged.size(), 1);
    // The text looked for is the Bulgarian abbreviation for VAT.
    EXPECT_TRUE(logged[0].contains(QStringLiteral("ДДС"))) << logged[0].toStdString();
}

// The lines of type 1 and 3 ask the server for a price, and the line of type 2 does not. A changed
// code sets the units per measure back to 1 even on the line that is not repriced.
TEST_F(SrvCallculationsTest, ThePriceLookupRepricesLinesOfTheKindsThatHaveAPrice)
{
    header(0);
    master->Edit();
    master->FieldByName(QStringLiteral("InvToContragent_ID"))->SetAsString(QStringLiteral("C7"));
    // The group is set on the header only, so finding BG at index 6 of the price request shows
    // that it is taken from there and not from the line.
    master->FieldByName(QStringLiteral("VATBusPostGroup_Id"))->SetAsString(QStringLiteral("BG"));
    master->FieldByName(QStringLiteral("N_SubDocument_Code"))->SetAsString(QStringLiteral("SUB"));
    master->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1);
    master->Post();
    price = 12.5, allow = 1, discount = 4;
    struct TCase {
        const char *label;
        int type;
        // What the last lookup returned. A new answer is compared with these and not with the
        // line's price: with 12.5 stored and 12.5 returned, the hand-typed 99 survives.
        double originalPrice, originalDiscount;
        QList<std::pair<const char *, double>> want;
        // The number of price requests the case must cause, which tells a line that was not looked
        // up from one whose answer changed nothing.
        int lookups;
    } cases[] = {
        {"an item: price and discount",
         1,
         0,
         0,
         {{"UnitPrice", 12.5},
          {"OriginalPrice", 12.5},
          {"LineDiscount", 4},
          {"OriginalDiscount", 4},
          {"AllowInvoiceDisc", 1},
          {"QtyPerUnitOfMeasure", 1},
          {"TotalPrice", 25},
          {"UnitCost_ACY", 12.5}},
         1},
        // The price equal to the last one looked up leaves a price changed by hand alone.
        {"the same price again", 3, 12.5, 4, {{"UnitPrice", 99}, {"LineDiscount", 7}, {"TotalPrice", 198}}, 1},
        {"a general-ledger line is not repriced", 2, 0, 0, {{"UnitPrice", 99}, {"QtyPerUnitOfMeasure", 1}}, 0},
    };
    for (const TCase &c : cases) {
        line({{{"Type", double(c.type)},
               {"UnitPrice", 99},
               {"Quantity", 2},
               {"QtyPerUnitOfMeasure", 3},
               {"LineDiscount", 7},
               {"OriginalPrice", c.originalPrice},
               {"OriginalDiscount", c.originalDiscount}},
              {{"Code", QStringLiteral("ART-1")}, {"Measure_Id", QStringLiteral("БР")}}});
        // The call counter runs on through the whole test, so each case compares against its own
        // starting count.
        const int before = calls("GetSaleLinePrice");
        SrvSaleDetailCodeOnChange(master, detail, inCalc, false, true);
        EXPECT_FALSE(inCalc) << c.label;
        EXPECT_EQ(calls("GetSaleLinePrice") - before, c.lookups) << c.label;
        expect(c.want, c.label);
    }
    // The sale price request carries the line's elements in the lookup's order.
    ASSERT_FALSE(priceRequests.isEmpty());
    const Variant sent = priceRequests.first();
    // The elements are read by position, so the count is asserted before any of them is looked at.
    // Moving an element would break the lookup even if the count stayed 13.
    ASSERT_EQ(sent.Count(), 13);
    EXPECT_EQ(VarToStr(sent[0]), QStringLiteral("C7"));
    EXPECT_EQ(VarToStr(sent[1]), QStringLiteral("ART-1"));
    EXPECT_EQ(VarToStr(sent[2]), QStringLiteral("БР"));
    EXPECT_EQ(sent[3].ToDouble(), 2);
    EXPECT_EQ(VarToStr(sent[6]), QStringLiteral("BG"));
    EXPECT_EQ(sent[10].ToInt(), 1);

    // Skipped while a calculation runs or the screen changes fields itself.
    const int before = calls("GetSaleLinePrice");
    inCalc = true;
    SrvSaleDetailCodeOnChange(master, detail, inCalc, false, true);
    // A skipped call must leave the flag set, because it belongs to the calculation that is still
    // running.
    EXPECT_TRUE(inCalc);
    inCalc = false;
    SrvSaleDetailCodeOnChange(master, detail, inCalc, true, true);
    EXPECT_EQ(calls("GetSaleLinePrice"), before);

    // No price found: the price becomes 0.
    price = 0;
    line({{{"Type", 1}, {"UnitPrice", 99}, {"OriginalPrice", 12.5}, {"Quantity", 1}}});
    // The answer 0 differs from the stored 12.5, so it counts as a new price and replaces 99. The
    // line has 0 units per measure, which counts as 1 and gives a base quantity of 1.
    SrvSaleQuantityOnChange(master, detail, inCalc, false, true);
    expect({{"UnitPrice", 0}, {"OriginalPrice", 0}, {"Quantity_Base", 1}}, "no price");
    // A measure of 3 base units: the price scaled.
    price = 2.5;
    line({{{"Type", 1}, {"QtyPerUnitOfMeasure", 3}, {"Quantity", 2}, {"LineDiscount", 10}}});
    // The server's price is per base unit: 2.5 x 3 = 7.50 goes to the line while OriginalPrice
    // keeps 2.5. The server's 4 % replaces the typed 10 %, so 2 x 7.50 = 15 less 0.60 leaves
    // 14.40.
    SrvSaleMeasureOnChange(master, detail, inCalc, false, true);
    expect({{"UnitPrice", 7.5},
            {"OriginalPrice", 2.5},
            {"LineDiscount", 4},
            {"LineDiscountAmount", 0.6},
            {"TotalPrice", 14.4}},
           "measure");
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// The former units per measure are not stored on the line; they come from the base quantity
// divided by the quantity, 8 / 2 = 4. The base quantity must therefore still be the old one when
// the price is scaled, and only then becomes 2 x 6 = 12.
TEST_F(SrvCallculationsTest, TheUnitsPerMeasureScaleThePriceAndTheBaseQuantity)
{
    header(0);
    // Two line units of 4 base units at 10 become units of 6: 6 / 4 x 10 = 15.
    line({{{"UnitPrice", 10}, {"Quantity", 2}, {"Quantity_Base", 8}, {"QtyPerUnitOfMeasure", 6}}});
    SrvSaleQtyPerUnitOfMeasureOnChange(master, detail, inCalc);
    expect({{"UnitPrice", 15}, {"Quantity_Base", 12}, {"TotalPrice", 30}}, "6 per unit");
    line({{{"UnitPrice", 10}, {"Quantity", 2}}});
    SrvSaleQtyPerUnitOfMeasureOnChange(master, detail, inCalc);
    expect({{"QtyPerUnitOfMeasure", 1}, {"UnitPrice", 10}, {"Quantity_Base", 2}}, "0 per unit counts 1");
    EXPECT_FALSE(inCalc);
}

// The series are taken over whatever the user answers; the question only decides whether the lines
// are priced again.
TEST_F(SrvCallculationsTest, TheSubTypeTakesItsSeriesAndRecalculatesTheLinesWhenTheUserAgrees)
{
    lookups.insert(QStringLiteral("N_SubDocument"),
                   {VarArrayOf({Variant(QStringLiteral("PS1")), Variant(QStringLiteral("S1"))}), 1});
    header(0);
    price = 5, allow = 0;
    for (double p : {10.0, 20.0, 30.0}) addLine({{{"Type", 1}, {"UnitPrice", p}, {"Quantity", 1}}});
    // The answer has to be queued before the call, which asks its question while it runs.
    ui.ExpectMessage(mrNo);
    SrvSaleSubDocTypeOnChange(master, detail, inCalc, true);
    EXPECT_EQ(master->FieldByName(QStringLiteral("PostingSerie_Id"))->AsString(), QStringLiteral("PS1"));
    EXPECT_EQ(master->FieldByName(QStringLiteral("Series_Id"))->AsString(), QStringLiteral("S1"));
    detail->First();
    EXPECT_DOUBLE_EQ(value("UnitPrice"), 10) << "No leaves the lines";
    // addLine does not calculate totals, so a TotalPrice still at 0 proves that the line was not
    // recalculated.
    EXPECT_DOUBLE_EQ(value("TotalPrice"), 0);
    ui.ExpectMessage(mrYes);
    SrvSaleSubDocTypeOnChange(master, detail, inCalc, true);
    // Unlike the currency and business group handlers, this one does not return to the line it
    // started from, so a caller must position the cursor again.
    EXPECT_TRUE(detail->Eof()) << "the cursor ends past the last line";
    for (detail->First(); !detail->Eof(); detail->Next()) {
        EXPECT_DOUBLE_EQ(value("UnitPrice"), 5);
        EXPECT_DOUBLE_EQ(value("TotalPrice"), 5);
    }
    EXPECT_FALSE(inCalc);
    // No lines: no question; an unknown sub-type raises to the caller.
    detail->EmptyDataSet();
    // No answer is queued for this call, as an empty dataset must not lead to a question.
    SrvSaleSubDocTypeOnChange(master, detail, inCalc, true);
    lookups.insert(QStringLiteral("N_SubDocument"), {Variant::Null(), 0});
    EXPECT_THROW(
        {
            try {
                // EXPECT_THROW checks only the type, so the message is compared inside and the
                // exception is then thrown on to it.
                SrvSaleSubDocTypeOnChange(master, detail, inCalc, true);
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Error Getting VAT Series!"));
                throw;
            }
        },
        Exception);
    EXPECT_FALSE(inCalc);
}

// The handler reads the old factor from the header before it replaces it, and a price becomes
// price x old factor / new factor. That is why the tests change Currency_Id first and leave
// CurrencyFactor alone for the call.
TEST_F(SrvCallculationsTest, TheCurrencyConvertsThePricesAndReturnsToTheCurrentLine)
{
    header(0, QString(), 1);
    for (double p : {10.0, 19.99}) addLine({{{"UnitPrice", p}, {"OriginalPrice", 4}}});
    detail->First();
    // From local currency to one at 1.95583: 10 / 1.95583 = 5.11, 19.99 / 1.95583 = 10.22.
    rate = 1.95583;
    master->Edit();
    master->FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QStringLiteral("EUR"));
    master->Post();
    SrvSaleCurrencyOnChange(master, detail, inCalc);
    EXPECT_DOUBLE_EQ(master->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat(), 1.95583);
    EXPECT_EQ(detail->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("L1"));
    EXPECT_DOUBLE_EQ(value("UnitPrice"), 5.11);
    // The price last looked up was in the former currency, so it is cleared and cannot be taken
    // for an unchanged price later.
    EXPECT_DOUBLE_EQ(value("OriginalPrice"), 0);
    EXPECT_EQ(detail->FieldByName(QStringLiteral("Currency_Id"))->AsString(), QStringLiteral("EUR"));
    detail->Next();
    EXPECT_DOUBLE_EQ(value("UnitPrice"), 10.22);
    // No rate: the factor says so, the prices stay, the failure is logged.
    master->Edit();
    master->FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QStringLiteral("USD"));
    master->Post();
    rate = 0;
    SrvSaleCurrencyOnChange(master, detail, inCalc);
    EXPECT_DOUBLE_EQ(master->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat(), 0);
    // The cursor is on the second line here, whose price must stay at the converted 10.22.
    EXPECT_DOUBLE_EQ(value("UnitPrice"), 10.22);
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.last().contains(QStringLiteral("USD")));
    // Back to local currency (factor 1) from 1.95583.
    master->Edit();
    master->FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QString());
    // The failed call left a factor of 0, so the one the prices are really in is put back first:
    // 10.22 x 1.95583 = 19.9886, which rounds to 19.99.
    master->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1.95583);
    master->Post();
    SrvSaleCurrencyOnChange(master, detail, inCalc);
    // The scripted rate is still 0 at this point, so the factor 1 cannot have come from the
    // server; local currency has it by rule.
    EXPECT_DOUBLE_EQ(master->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat(), 1);
    EXPECT_DOUBLE_EQ(value("UnitPrice"), 19.99);
    EXPECT_EQ(detail->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("L2"));
    // Skipped while a calculation runs.
    inCalc = true;
    master->Edit();
    master->FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QStringLiteral("EUR"));
    master->Post();
    SrvSaleCurrencyOnChange(master, detail, inCalc);
    // If the call had not been skipped, the failing rate lookup would have turned this factor into
    // 0.
    EXPECT_DOUBLE_EQ(master->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat(), 1);
}

// Each line's own flag says how its price is stored, and only lines that differ from the header
// are converted. With a gross header 100 becomes 120, the line already gross keeps 120, and 10 at
// 9.5 % becomes 10.95. Converting without looking at the flag would add VAT twice.
TEST_F(SrvCallculationsTest, PricesTurnGrossOrNetWithTheHeaderAndTheCursorComesBack)
{
    header(1);
    addLine({{{"UnitPrice", 100}, {"VATPercent", 20}, {"PriceIncludingVAT", 0}}});
    addLine({{{"UnitPrice", 120}, {"VATPercent", 20}, {"PriceIncludingVAT", 1}}});
    addLine({{{"UnitPrice", 10}, {"VATPercent", 9.5}, {"PriceIncludingVAT", 0}}});
    detail->First();
    // Starts on the middle line, so a cursor left at either end after the walk would be noticed.
    detail->Next();
    SrvSalePriceIncudingVATOnChange(master, detail, inCalc);
    EXPECT_EQ(detail->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("L2"));
    const double want[] = {120, 120, 10.95};
    int i = 0;
    for (detail->First(); !detail->Eof(); detail->Next(), ++i) {
        EXPECT_DOUBLE_EQ(value("UnitPrice"), want[i]) << i;
        // The flag has to change together with the price, or the next switch would convert the
        // line again.
        EXPECT_EQ(detail->FieldByName(QStringLiteral("PriceIncludingVAT"))->AsInteger(), 1) << i;
    }
    header(0);
    detail->First();
    SrvSalePriceIncudingVATOnChange(master, detail, inCalc);
    EXPECT_DOUBLE_EQ(value("UnitPrice"), 100);
    // No edit may stay open on the line after the walk.
    EXPECT_EQ(detail->State(), dsBrowse);
}

// The business group is copied from the header to the lines with the cursor put back, while the
// due date concerns the header alone.
TEST_F(SrvCallculationsTest, TheBusinessGroupGoesToEveryLineAndThePayTermSetsTheDueDate)
{
    header(0);
    for (int i = 0; i < 3; ++i) addLine({});
    detail->First();
    detail->Next();
    master->Edit();
    master->FieldByName(QStringLiteral("BusinessGroup_Id"))->SetAsString(QStringLiteral("7"));
    master->Post();
    SrvSaleBusinessGroupOnChange(master, detail, inCalc);
    EXPECT_EQ(detail->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("L2"));
    for (detail->First(); !detail->Eof(); detail->Next())
        EXPECT_EQ(detail->FieldByName(QStringLiteral("BusinessGroup_Id"))->AsString(), QStringLiteral("7"));

    // The lookup is for one field, so the answer is a plain value and not an array as for the
    // sub-type's two series.
    lookups.insert(QStringLiteral("N_PaymentTerms"), {Variant(30), 1});
    SrvSalePayTermOnChange(master);
    EXPECT_EQ(master->FieldByName(QStringLiteral("DueDate"))->AsDateTime().Value, EncodeDate(2024, 7, 3).Value);
    lookups.insert(QStringLiteral("N_PaymentTerms"), {Variant::Null(), 0});
    SrvSalePayTermOnChange(master);
    // Without a payment term the due date falls back to the document date itself, replacing the 3
    // July set before.
    EXPECT_EQ(master->FieldByName(QStringLiteral("DueDate"))->AsDateTime().Value, EncodeDate(2024, 6, 3).Value);
}

// The bound is inclusive: with 10 on the line and 4 done, another 6 fits exactly, while 7 makes 11
// and raises.
TEST_F(SrvCallculationsTest, QuantitiesShippedOrInvoicedMayReachTheQuantityButNotPassIt)
{
    header(0);
    struct TCase {
        void (*check)(TClientDataSet *, TClientDataSet *, bool &);
        // The field names travel with the handler, so the same two checks serve shipping and
        // invoicing.
        const char *done, *toDo;
    } cases[] = {{SrvSaleValidateQuantityShipped, "ShippedQty", "QtyToShip"},
                 {SrvSaleValidateQuantityInvoiced, "InvoicedQty", "QtyToInvoice"}};
    for (const TCase &c : cases) {
        line({{{"Quantity", 10}, {c.done, 4}, {c.toDo, 6}}});
        EXPECT_NO_THROW(c.check(master, detail, inCalc)) << c.done;
        line({{{"Quantity", 10}, {c.done, 4}, {c.toDo, 7}}});
        EXPECT_THROW(c.check(master, detail, inCalc), Exception) << c.done;
    }
}

// Which way a failure goes differs by handler, and callers depend on it; clearing the flag is
// common to both ways. A flag left at true would make later changes be skipped without a word.
TEST_F(SrvCallculationsTest, AFailureIsLoggedOrRaisedAndAlwaysClearsTheFlag)
{
    header(0);
    // A line dataset without the discount amount: a typed total raises to the caller, the others log.
    TClientDataSet bare(nullptr);
    bare.AddFieldDef(QStringLiteral("TotalPrice"), TFieldType::ftFloat);
    bare.CreateDataSet();
    bare.Append();
    bare.FieldByName(QStringLiteral("TotalPrice"))->SetAsFloat(5);
    EXPECT_ANY_THROW(SrvSaleTotalPriceOnChange(master, &bare, inCalc));
    EXPECT_FALSE(inCalc);
    for (auto change : {SrvSaleLineDiscOnChange, SrvSaleLineDiscAmntOnChange, SrvSaleInvDiscAmntOnChange,
                        SrvSaleUnitCost_ACYOnChange, SrvSaleQtyPerUnitOfMeasureOnChange}) {
        // Emptied for each handler, so that an entry from the one before cannot stand in for a
        // missing one.
        logged.clear();
        change(master, &bare, inCalc);
        EXPECT_FALSE(inCalc);
        EXPECT_FALSE(logged.isEmpty());
    }
}

}
