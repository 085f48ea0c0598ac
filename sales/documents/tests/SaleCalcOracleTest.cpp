// The client's sale calculations against the oracle (oracle/sale_oracle.py, decimal arithmetic written apart from
// this code): every case's document is put into a header and a line dataset and recalculated by the client's
// procedures (RecalcSaleDocument with the line-discount rule); every line figure and header total must be the
// oracle's to the cent.
#include "sales/documents/uSaleCallculations.h"

#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/VATTotals.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/FifteenDigits.h"
#include "sales/documents/server/tests/OracleCases.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace SaleCalcOracleTestUnit {

namespace {

// Every line figure that is compared must be among these float fields, since kLineFigures is
// looked up in the dataset by name. The last entry also decides the type of the extra field in the
// test that makes the dataset again.
const char *const kLineFloat[] = {
    "Quantity",         "QtyPerUnitOfMeasure", "Quantity_Base",      "UnitPrice",     "OriginalPrice", "LineDiscount",
    "OriginalDiscount", "MaxDiscount",         "LineDiscountAmount", "InvDiscAmount", "UnitCost_ACY",  "UnitCost_LCY",
    "VATPercent",       "TotalPrice",          "TotalValue",         "VATBaseAmount", "VATValue",      "TotalVAT",
    "TotalValue_LCY",   "VatValue_LCY",        "TotalVAT_LCY"};
// Each name is both a dataset field and a key of the oracle's line object. Order matters too:
// TotalPrice at index 5 is what the rebuilt-dataset test reads as before[5].
const char *const kLineFigures[] = {"UnitPrice",    "LineDiscount", "LineDiscountAmount", "UnitCost_ACY",
                                    "UnitCost_LCY", "TotalPrice",   "TotalValue",         "VATBaseAmount",
                                    "VATValue",     "TotalVAT",     "TotalValue_LCY",     "VatValue_LCY",
                                    "TotalVAT_LCY"};
// The mixed spelling (TotalVat beside TotalVAT_LCY) has to stay as the oracle writes it: JSON keys
// are case-sensitive, and a key that is not found is read as an expected 0.
const char *const kHeaderFigures[] = {"TotalValue",   "TotalValue_LCY", "TotalVat",
                                      "TotalVAT_LCY", "VatValue",       "VATValue_LCY"};

// A header and its lines in memory, both open and empty after construction. The tests append the
// single header record and the lines themselves, so a new object starts with nothing left from an
// earlier case.
struct TDocument {
    TClientDataSet master{nullptr}, detail{nullptr};
    TDocument()
    {
        for (const char *n : {"Id", "Currency_Id"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        for (const char *n : {"PriceIncludingVAT", "DocumentType"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n :
             {"CurrencyFactor", "TotalValue", "TotalValue_LCY", "TotalVat", "TotalVAT_LCY", "VatValue", "VATValue_LCY"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        // The structure is made from the definitions added so far, so a field needed by the
        // calculations has to be defined above this call.
        master.CreateDataSet();
        for (const char *n : {"ID", "AccountDimension_Id"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        for (const char *n : {"Line_No", "Type", "PriceIncludingVAT", "DocumentType"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n : kLineFloat) detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        detail.CreateDataSet();
    }
};

// Gives def when the key is absent, null or not a number, while a written 0 stays 0. So value(l,
// "VATPercent", 20) is 20 for a line that leaves the rate out and 0 for a line that states 0.
double value(const QJsonObject &o, const char *name, double def = 0)
{
    const QJsonValue v = o.value(QString::fromLatin1(name));
    return v.isDouble() ? v.toDouble() : def;
}

}   // namespace

namespace {

// Every document of the oracle's table (a sale document's recalculation, or an order buffer's), recalculated by the
// client, gives the oracle's figures.
void checkEveryCase(const QJsonArray &cases, const QString &why, bool orderBuffer)
{
    // An empty or short table would otherwise pass with little or nothing compared. The check
    // stands before the precisions are touched, so leaving here changes no shared state.
    ASSERT_GT(cases.size(), 100) << why.toStdString();
    // LocalData is shared with the other tests of the process and each case sets its own
    // precisions, so the values in force are kept here and put back after the last case.
    const qint8 pa = LocalData.PrecisionAmount, pp = LocalData.PrecisionPrice;
    int checked = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject(), doc = k.value(QStringLiteral("document")).toObject();
        const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
        // Set before the recalculation and before the VAT groups are constructed, because those
        // take PrecisionAmount in their constructor.
        LocalData.PrecisionAmount = qint8(doc.value(QStringLiteral("PA")).toInt());
        LocalData.PrecisionPrice = qint8(doc.value(QStringLiteral("PP")).toInt());
        TDocument d;
        d.master.Append();
        d.master.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("D"));
        d.master.FieldByName(QStringLiteral("PriceIncludingVAT"))
            ->SetAsInteger(doc.value(QStringLiteral("PriceIncludingVAT")).toInt());
        d.master.FieldByName(QStringLiteral("DocumentType"))->SetAsInteger(1);
        d.master.FieldByName(QStringLiteral("Currency_Id"))
            ->SetAsString(doc.value(QStringLiteral("Currency_Id")).toString());
        d.master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(value(doc, "CurrencyFactor", 1));
        d.master.Post();
        int n = 0;
        for (const QJsonValue &lv : doc.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject l = lv.toObject();
            d.detail.Append();
            // The increment happens here and the next statement uses the new n: the first line is
            // L1 with number 10, the second L2 with number 20.
            d.detail.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("L%1").arg(++n));
            // Numbers in tens differ from the 1, 2, 3 expected after the recalculation, so the
            // later check passes only if the lines were really renumbered.
            d.detail.FieldByName(QStringLiteral("Line_No"))->SetAsInteger(n * 10);
            d.detail.FieldByName(QStringLiteral("Type"))->SetAsInteger(int(value(l, "Type", 1)));
            d.detail.FieldByName(QStringLiteral("AccountDimension_Id"))
                ->SetAsString(l.value(QStringLiteral("AccountDimension_Id")).toString());
            // Three cases: a line without the key takes the document's flag, an explicit null
            // leaves the field null, and a number is written as given. Undefined and null must
            // stay apart, or the null case would never reach the calculation.
            const QJsonValue flag = l.value(QStringLiteral("PriceIncludingVAT"));
            if (flag.isUndefined())
                d.detail.FieldByName(QStringLiteral("PriceIncludingVAT"))
                    ->SetAsInteger(doc.value(QStringLiteral("PriceIncludingVAT")).toInt());
            else if (!flag.isNull())
                d.detail.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(flag.toInt());
            d.detail.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(value(l, "Quantity", 1));
            d.detail.FieldByName(QStringLiteral("QtyPerUnitOfMeasure"))->SetAsFloat(1);
            d.detail.FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(value(l, "UnitPrice"));
            // Without an original price of its own the line starts with the original price equal
            // to its unit price.
            d.detail.FieldByName(QStringLiteral("OriginalPrice"))
                ->SetAsFloat(value(l, "OriginalPrice", value(l, "UnitPrice")));
            d.detail.FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(value(l, "LineDiscount"));
            d.detail.FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(value(l, "VATPercent", 20));
            // These amounts are written even when the case omits them, so the calculation meets 0
            // here and not a null field.
            d.detail.FieldByName(QStringLiteral("TotalValue"))->SetAsFloat(value(l, "TotalValue"));
            d.detail.FieldByName(QStringLiteral("VATBaseAmount"))->SetAsFloat(value(l, "VATBaseAmount"));
            d.detail.FieldByName(QStringLiteral("InvDiscAmount"))->SetAsFloat(value(l, "InvDiscAmount"));
            d.detail.Post();
        }
        d.detail.First();
        bool inCalc = false;
        TVATTotals groups(LocalData.PrecisionAmount);
        RecalcSaleDocument(&d.master, &d.detail, inCalc, false, groups, {}, false, orderBuffer);
        // The recalculation may leave its last line in edit; it is posted before the lines are
        // walked and compared.
        if (d.detail.State() != dsBrowse) d.detail.Post();
        // The flag is handed to the procedures as their in-calculation mark; it went in false and
        // must come back false, or later changes would be taken as part of a running calculation.
        EXPECT_FALSE(inCalc) << name;
        const QJsonArray expected = k.value(QStringLiteral("lines")).toArray();
        // The loop below indexes the oracle's lines by the cursor's position, so a differing count
        // has to stop the test before an index runs past the array.
        ASSERT_EQ(d.detail.RecordCount(), expected.size()) << name;
        int i = 0;
        for (d.detail.First(); !d.detail.Eof(); d.detail.Next(), ++i) {
            const QJsonObject e = expected[i].toObject();
            EXPECT_EQ(d.detail.FieldByName(QStringLiteral("Line_No"))->AsInteger(), i + 1) << name;
            for (const char *f : kLineFigures) {
                const double got = d.detail.FieldByName(QString::fromLatin1(f))->AsFloat();
                // Both sides are doubles, so they are compared to the cent and not bit by bit. The
                // message gives case, line, field and both values, enough to find the case in the
                // oracle's table.
                EXPECT_TRUE(sale_oracle::SameCent(got, value(e, f)))
                    << name << " line " << i + 1 << " " << f << ": " << got << " against " << value(e, f);
                ++checked;
            }
        }
        const QJsonObject h = k.value(QStringLiteral("header")).toObject();
        for (const char *f : kHeaderFigures) {
            const double got = d.master.FieldByName(QString::fromLatin1(f))->AsFloat();
            EXPECT_TRUE(sale_oracle::SameCent(got, value(h, f)))
                << name << " header " << f << ": " << got << " against " << value(h, f);
            ++checked;
        }
    }
    LocalData.PrecisionAmount = pa;
    LocalData.PrecisionPrice = pp;
    // Each case adds 6 header figures and 13 for each line. With 101 cases that is only 606 if the
    // line lists came out empty, which fails here, but 1919 with one line in each.
    EXPECT_GT(checked, 1000);
}

}   // namespace

TEST(SaleCalcOracle, EveryCaseOfTheOracleGivesItsFiguresToTheCent)
{
    QString why;
    const QJsonArray cases =
        sale_oracle::Cases(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                           QStringLiteral("sale-oracle-client.json"), &why);
    // The text in why is only shown by the size check at the start of checkEveryCase, which is
    // where a missing table comes to light.
    checkEveryCase(cases, why, false);
}

// The order buffer moves no currency difference onto a line and groups its lines' values.
TEST(SaleCalcOracle, EveryBufferOfTheOracleGivesItsFiguresToTheCent)
{
    QString why;
    const QJsonArray cases =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                           {QStringLiteral("buffer-oracle-client.json")}, 0, &why)
            .array();
    // The last argument goes through to RecalcSaleDocument and is the only difference in how the
    // two tables are checked.
    checkEveryCase(cases, why, true);
}

// The line procedures keep the fields they found by name while the dataset's field list stays the same: a line
// dataset made again with its fields in another order (and one field more) gets every figure in its own field, the
// same figures as before, in both the line procedure and the document's recalculation.
TEST(SaleCalcOracle, FiguresFollowALineDataSetWhoseFieldsWereMadeAgain)
{
    const qint8 pa = LocalData.PrecisionAmount, pp = LocalData.PrecisionPrice;
    LocalData.PrecisionAmount = 2;
    LocalData.PrecisionPrice = 4;
    TDocument d;
    d.master.Append();
    d.master.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("D"));
    d.master.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
    d.master.FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QStringLiteral("EUR"));
    d.master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1.95583);
    d.master.Post();
    const auto fill = [&d](int line) {
        d.detail.Append();
        d.detail.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("L%1").arg(line));
        d.detail.FieldByName(QStringLiteral("Type"))->SetAsInteger(1);
        d.detail.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
        d.detail.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(3 + line);
        d.detail.FieldByName(QStringLiteral("QtyPerUnitOfMeasure"))->SetAsFloat(2);
        d.detail.FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(12.345 * line);
        d.detail.FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(7.5);
        d.detail.FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(line % 2 ? 9 : 20);
    };
    // Flattens the result in a fixed order: for each line the 13 figures and then Quantity_Base,
    // and the 6 header figures last. Three lines give 48 values, and the same index means the same
    // figure in both runs.
    const auto figures = [&d] {
        QList<double> r;
        for (d.detail.First(); !d.detail.Eof(); d.detail.Next()) {
            for (const char *f : kLineFigures) r.append(d.detail.FieldByName(QString::fromLatin1(f))->AsFloat());
            r.append(d.detail.FieldByName(QStringLiteral("Quantity_Base"))->AsFloat());
        }
        for (const char *f : kHeaderFigures) r.append(d.master.FieldByName(QString::fromLatin1(f))->AsFloat());
        return r;
    };
    // One full pass: each line is filled, calculated by the line procedure and posted, then the
    // whole document is recalculated. It appends its three lines, so it expects an empty line
    // dataset.
    const auto run = [&] {
        bool inCalc = false;
        for (int line = 1; line <= 3; ++line) {
            fill(line);
            SaleLineDiscOnChange(&d.master, &d.detail, inCalc);
            d.detail.Post();
        }
        TVATTotals groups(2);
        RecalcSaleDocument(&d.master, &d.detail, inCalc, false, groups);
        if (d.master.State() != dsBrowse) d.master.Post();
        return figures();
    };
    const QList<double> before = run();
    // Without this, two runs that calculated nothing would compare equal.
    ASSERT_GT(before[5], 0);   // TotalPrice of the first line: the procedures ran
    // The same lines in a dataset made again: the fields in reverse order, a field more in front.
    QList<TPacketField> defs = d.detail.FieldDefs();
    d.detail.Close();
    std::reverse(defs.begin(), defs.end());
    // Copied after the reversal, so the new field has the type of the formerly last one, the float
    // TotalVAT_LCY. Placed in front, it shifts every other field by one more position, and a
    // number written by an old position would fit its type without an error.
    TPacketField extra = defs.first();
    extra.Name = QStringLiteral("Note");
    defs.prepend(extra);
    d.detail.FieldDefs() = defs;
    // Makes the dataset empty again under the new definitions; the second run therefore fills the
    // same three lines afresh.
    d.detail.CreateDataSet();
    ASSERT_EQ(d.detail.Fields().first()->FieldName(), QStringLiteral("Note"));
    const QList<double> after = run();
    ASSERT_EQ(after.size(), before.size());
    // Exact equality is right here, unlike against the oracle: the same inputs go through the same
    // arithmetic, and only the places of the fields differ.
    for (qsizetype i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "figure " << i;
    // The added field is known to no procedure, so a value in it would mean that a figure was
    // written by position.
    EXPECT_TRUE(d.detail.FieldByName(QStringLiteral("Note"))->IsNull());
    LocalData.PrecisionAmount = pa;
    LocalData.PrecisionPrice = pp;
}

// A handler of a line's field that changes another of its figures: the procedures after the write read the figure
// the handler left (the quantity a discount amount's handler raised gives the line's net unit value and total).
TEST(SaleCalcOracle, AFigureAHandlerChangedIsReadAfterTheWrite)
{
    const qint8 pa = LocalData.PrecisionAmount, pp = LocalData.PrecisionPrice;
    LocalData.PrecisionAmount = 2;
    LocalData.PrecisionPrice = 4;
    TDocument d;
    d.master.Append();
    d.master.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("D"));
    d.master.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
    d.master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1);
    d.master.Post();
    for (int line = 1; line <= 3; ++line) {
        d.detail.Append();
        d.detail.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("L%1").arg(line));
        d.detail.FieldByName(QStringLiteral("Type"))->SetAsInteger(1);
        d.detail.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
        d.detail.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(line);
        d.detail.FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(10.01 * line);
        d.detail.FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(10);
        d.detail.FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(20);
        d.detail.Post();
    }
    TField *quantity = d.detail.FieldByName(QStringLiteral("Quantity"));
    int raised = 0;
    // Attached only after the lines are filled and posted, so that the recalculation alone sets it
    // off. It changes Quantity on the line being calculated, in the middle of the procedure that
    // wrote the discount amount.
    d.detail.FieldByName(QStringLiteral("LineDiscountAmount"))->OnChange = TFieldNotifyEvent([&](TField *) {
        quantity->SetAsFloat(quantity->AsFloat() + 2);
        ++raised;
    });
    bool inCalc = false;
    TVATTotals groups(2);
    RecalcSaleDocument(&d.master, &d.detail, inCalc, false, groups);
    // One call for each line. A second write of the amount on a line would raise its quantity
    // again and upset the figures expected below.
    ASSERT_EQ(raised, 3);
    for (d.detail.First(); !d.detail.Eof(); d.detail.Next()) {
        const auto num = [&d](const char *name) { return d.detail.FieldByName(QString::fromLatin1(name))->AsFloat(); };
        const long double qty = num("Quantity"), price = num("UnitPrice"), amount = num("LineDiscountAmount");
        SCOPED_TRACE(d.detail.FieldByName(QStringLiteral("ID"))->AsString().toStdString());
        // The lines were filled with quantities 1, 2 and 3, equal to their record numbers, so they
        // must now hold 3, 4 and 5.
        EXPECT_EQ(qty, d.detail.RecNo() + 2);
        EXPECT_GT(amount, 0);
        EXPECT_EQ(num("TotalPrice"), RoundUp(FifteenDigitDecimal(qty * price) - FifteenDigitDecimal(amount), 2));
        EXPECT_EQ(num("UnitCost_ACY"),
                  RoundUp(FifteenDigitDecimal(price) - FifteenDigitDecimal(RoundUp(amount / qty, 5)), 2));
    }
    LocalData.PrecisionAmount = pa;
    LocalData.PrecisionPrice = pp;
}

}   // namespace SaleCalcOracleTestUnit
