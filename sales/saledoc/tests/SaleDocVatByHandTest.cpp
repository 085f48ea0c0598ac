// A sale line's VAT typed by hand on the sale document screen, against the oracle (sales/documents/tests/oracle/
// sale_oracle.py, decimal arithmetic written apart from this code): every case's document is recalculated by the
// client's procedures, its VAT amount or base typed into the line's field with the screen's handlers bound to the
// fields as the screen binds them, and the document recalculated again; the typed lines' figures and then every
// line's and the header's must be the oracle's to the cent.
#include "sales/saledoc/SaleDocVat.h"

#include "base/connection/LocalData.h"
#include "base/utils/VATTotals.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "sales/documents/server/tests/OracleCases.h"
#include "sales/documents/uSaleCallculations.h"

#include <gtest/gtest.h>

namespace SaleDocVatByHandTestUnit {

namespace {

// These become the float columns of the lines dataset. Every name in the two line lists below must
// also stand here, since the comparisons fetch each figure from the lines by name.
const char *const kLineFloat[] = {
    "Quantity",         "QtyPerUnitOfMeasure", "Quantity_Base",      "UnitPrice",     "OriginalPrice", "LineDiscount",
    "OriginalDiscount", "MaxDiscount",         "LineDiscountAmount", "InvDiscAmount", "UnitCost_ACY",  "UnitCost_LCY",
    "VATPercent",       "TotalPrice",          "TotalValue",         "VATBaseAmount", "VATValue",      "TotalVAT",
    "TotalValue_LCY",   "VatValue_LCY",        "TotalVAT_LCY"};
// Compared straight after a value is typed into a line. The net TotalValue is left to the list
// below, which is checked once the whole document has been recalculated.
const char *const kTypedFigures[] = {"VATBaseAmount",  "VATValue",     "TotalVAT",
                                     "TotalValue_LCY", "VatValue_LCY", "TotalVAT_LCY"};
const char *const kLineFigures[] = {"TotalValue",     "VATBaseAmount", "VATValue",    "TotalVAT",
                                    "TotalValue_LCY", "VatValue_LCY",  "TotalVAT_LCY"};
// Each name serves twice, as a column of the header dataset and as a key of the oracle's JSON.
// JSON keys are case-sensitive, so the mixed spelling (TotalVat beside TotalVAT_LCY) has to match
// the oracle's output exactly.
const char *const kHeaderFigures[] = {"TotalValue",   "TotalValue_LCY", "TotalVat",
                                      "TotalVAT_LCY", "VatValue",       "VATValue_LCY"};

// A key that is absent or holds anything but a number gives def. The filling of a document relies
// on this for its defaults, such as quantity 1 and 20 % VAT.
double value(const QJsonObject &o, const char *name, double def = 0)
{
    const QJsonValue v = o.value(QString::fromLatin1(name));
    return v.isDouble() ? v.toDouble() : def;
}

// A header and its lines, with the two VAT handlers bound to the lines' fields as the screen binds them (only while
// the line is being written), sharing the screen's two guards.
struct TDocument {
    TClientDataSet master{nullptr}, detail{nullptr};
    // Passed by reference to both handlers and to the recalculation, so a flag raised in one is
    // seen by the others. While inCalc is set the VAT handler returns at once; while inFieldChange
    // is set the base handler does.
    bool inCalc = false, inFieldChange = false;
    TDocument()
    {
        for (const char *n : {"Id", "Currency_Id"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        for (const char *n : {"PriceIncludingVAT", "DocumentType"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n :
             {"CurrencyFactor", "TotalValue", "TotalValue_LCY", "TotalVat", "TotalVAT_LCY", "VatValue", "VATValue_LCY"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        master.CreateDataSet();
        for (const char *n : {"ID", "AccountDimension_Id"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        for (const char *n : {"Line_No", "Type", "PriceIncludingVAT", "DocumentType"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n : kLineFloat) detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        detail.CreateDataSet();
    }
    // The handlers keep a pointer to this document, so it must not be copied or moved once bound.
    void bind()
    {
        // The state is read at each change, not when binding, so a change outside edit or insert
        // runs neither procedure.
        const auto writing = [this] { return detail.State() == dsEdit || detail.State() == dsInsert; };
        // Typing 10.00 at 20 % sets the base to 10 / 0.20 = 50.00. That write runs the base
        // handler below, which works the VAT out again as 50.00 x 20 / 100 = 10.00 before the
        // line's totals are taken.
        detail.FieldByName(QStringLiteral("VATValue"))->OnChange = TFieldNotifyEvent([this, writing](TField *) {
            if (writing()) SaleVATValueOnChange(&master, &detail, inCalc);
        });
        // Typing a base writes the VAT, whose handler writes the base once more. That second write
        // comes back here with inFieldChange set and stops, which ends the circle between the two
        // fields.
        detail.FieldByName(QStringLiteral("VATBaseAmount"))->OnChange = TFieldNotifyEvent([this, writing](TField *) {
            if (writing()) SaleVATBaseAmountOnChange(&master, &detail, inCalc, inFieldChange);
        });
    }
    void recalc()
    {
        detail.First();
        // New totals for each run, so nothing carries over from an earlier recalculation. They
        // take the precision in force now, so the case's PrecisionAmount must be set before this
        // is called.
        TVATTotals groups(LocalData.PrecisionAmount);
        RecalcSaleDocument(&master, &detail, inCalc, inFieldChange, groups);
        if (detail.State() != dsBrowse) detail.Post();
        if (master.State() != dsBrowse) master.Post();
    }
};

// Writes only what a user would enter; the totals and VAT figures are left for the first
// recalculation.
void fill(TDocument &d, const QJsonObject &doc)
{
    d.master.Append();
    d.master.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("D"));
    d.master.FieldByName(QStringLiteral("PriceIncludingVAT"))
        ->SetAsInteger(doc.value(QStringLiteral("PriceIncludingVAT")).toInt());
    d.master.FieldByName(QStringLiteral("DocumentType"))->SetAsInteger(2);
    d.master.FieldByName(QStringLiteral("Currency_Id"))
        ->SetAsString(doc.value(QStringLiteral("Currency_Id")).toString());
    d.master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(value(doc, "CurrencyFactor", 1));
    d.master.Post();
    int n = 0;
    for (const QJsonValue &lv : doc.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject l = lv.toObject();
        d.detail.Append();
        d.detail.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("L%1").arg(++n));
        d.detail.FieldByName(QStringLiteral("Line_No"))->SetAsInteger(n);
        d.detail.FieldByName(QStringLiteral("Type"))->SetAsInteger(int(value(l, "Type", 1)));
        // A line's own flag wins even when it is 0; only an absent one falls back to the
        // document's. In a document with 1, a line that says 0 therefore stays at 0.
        const QJsonValue flag = l.value(QStringLiteral("PriceIncludingVAT"));
        d.detail.FieldByName(QStringLiteral("PriceIncludingVAT"))
            ->SetAsInteger(flag.isUndefined() ? doc.value(QStringLiteral("PriceIncludingVAT")).toInt() : flag.toInt());
        d.detail.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(value(l, "Quantity", 1));
        d.detail.FieldByName(QStringLiteral("QtyPerUnitOfMeasure"))->SetAsFloat(1);
        d.detail.FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(value(l, "UnitPrice"));
        d.detail.FieldByName(QStringLiteral("OriginalPrice"))->SetAsFloat(value(l, "UnitPrice"));
        d.detail.FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(value(l, "VATPercent", 20));
        d.detail.Post();
    }
}

}   // namespace

TEST(SaleDocVatByHand, EveryCaseOfTheOracleGivesItsFiguresToTheCent)
{
    QString why;
    QStringList files = testkit::FourTables(QStringLiteral("sale-oracle-vat-by-hand-client.json"));
    files << QStringLiteral("4-sale-oracle-vat-by-hand-client.json");
    const QJsonArray cases =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"), files, 4,
                           &why)
            .array();
    // If the oracle could not be run the array is empty and the loop below would check nothing, so
    // this stops the test and prints the reason from why.
    ASSERT_GE(cases.size(), 8) << why.toStdString();
    // LocalData is shared beyond this test and each case sets its own precisions, so the values
    // found are kept and put back at the end.
    const qint8 pa = LocalData.PrecisionAmount, pp = LocalData.PrecisionPrice;
    int checked = 0;
    for (const QJsonValue &cv : cases) {
        const QJsonObject c = cv.toObject(), doc = c.value(QStringLiteral("document")).toObject();
        const std::string name = c.value(QStringLiteral("name")).toString().toStdString();
        LocalData.PrecisionAmount = qint8(doc.value(QStringLiteral("PA")).toInt());
        LocalData.PrecisionPrice = qint8(doc.value(QStringLiteral("PP")).toInt());
        TDocument d;
        fill(d, doc);
        // Bound after filling and before the first recalculation, which gives each line the
        // TotalValue that the VAT handler adds the VAT to.
        d.bind();
        d.recalc();
        const QJsonArray typed = c.value(QStringLiteral("typed")).toArray(),
                         typedLines = c.value(QStringLiteral("typed_lines")).toArray();
        ASSERT_EQ(typed.size(), typedLines.size()) << name;
        for (int i = 0; i < typed.size(); ++i) {
            const QJsonObject t = typed[i].toObject(), e = typedLines[i].toObject();
            ASSERT_TRUE(
                d.detail.Locate(QStringLiteral("Line_No"), Variant(t.value(QStringLiteral("line")).toInt() + 1), {}))
                << name;
            // Without edit state the bound handlers would ignore the typed value.
            d.detail.Edit();
            if (t.contains(QStringLiteral("VATValue")))
                d.detail.FieldByName(QStringLiteral("VATValue"))->SetAsFloat(value(t, "VATValue"));
            else
                d.detail.FieldByName(QStringLiteral("VATBaseAmount"))->SetAsFloat(value(t, "VATBaseAmount"));
            d.detail.Post();
            // A guard left set would make a handler skip the next typed value without any error.
            EXPECT_FALSE(d.inCalc) << name;
            EXPECT_FALSE(d.inFieldChange) << name;
            // Compared before the next value is typed, because each entry of typed_lines belongs
            // to the typing at the same index.
            for (const char *f : kTypedFigures) {
                const double got = d.detail.FieldByName(QString::fromLatin1(f))->AsFloat();
                EXPECT_TRUE(sale_oracle::SameCent(got, value(e, f)))
                    << name << " typed line " << i << " " << f << ": " << got << " against " << value(e, f);
                ++checked;
            }
        }
        // The document recalculated before its save keeps the bases set by hand.
        d.recalc();
        const QJsonArray lines = c.value(QStringLiteral("lines")).toArray();
        int i = 0;
        // Lines are paired with the oracle's by position, which relies on the dataset keeping the
        // order in which they were filled.
        for (d.detail.First(); !d.detail.Eof(); d.detail.Next(), ++i) {
            const QJsonObject e = lines[i].toObject();
            for (const char *f : kLineFigures) {
                const double got = d.detail.FieldByName(QString::fromLatin1(f))->AsFloat();
                EXPECT_TRUE(sale_oracle::SameCent(got, value(e, f)))
                    << name << " line " << i + 1 << " " << f << ": " << got << " against " << value(e, f);
                ++checked;
            }
        }
        const QJsonObject h = c.value(QStringLiteral("header")).toObject();
        for (const char *f : kHeaderFigures) {
            const double got = d.master.FieldByName(QString::fromLatin1(f))->AsFloat();
            EXPECT_TRUE(sale_oracle::SameCent(got, value(h, f)))
                << name << " header " << f << ": " << got << " against " << value(h, f);
            ++checked;
        }
    }
    LocalData.PrecisionAmount = pa;
    LocalData.PrecisionPrice = pp;
    // Guards against a run that passes by comparing little. A case with one typed value and two
    // lines adds 6 + 2 x 7 + 6 = 26 checks.
    EXPECT_GT(checked, 150);
}

// A VAT amount typed on a line at 0 % is ignored: the line's VAT is put back to 0 at once, the base stays the net
// value and the recalculation leaves no VAT.
TEST(SaleDocVatByHand, ALineAtZeroPercentIgnoresATypedVAT)
{
    const qint8 pa = LocalData.PrecisionAmount;
    // Fixed here so that the result does not depend on the precision in force before the test.
    LocalData.PrecisionAmount = 2;
    TDocument d;
    QJsonObject doc{
        {QStringLiteral("PriceIncludingVAT"), 0},
        {QStringLiteral("lines"),
         QJsonArray{QJsonObject{
             {QStringLiteral("Quantity"), 2}, {QStringLiteral("UnitPrice"), 10}, {QStringLiteral("VATPercent"), 0}}}}};
    fill(d, doc);
    d.bind();
    d.recalc();
    d.detail.First();
    d.detail.Edit();
    // With the percent at 0 the handler never divides by it; seeing a VAT other than 0, it has the
    // line's totals recomputed, which restores the 0.
    d.detail.FieldByName(QStringLiteral("VATValue"))->SetAsFloat(3);
    d.detail.Post();
    EXPECT_DOUBLE_EQ(d.detail.FieldByName(QStringLiteral("VATValue"))->AsFloat(), 0.0);
    // The base is the net value, 2 x 10 = 20; the typed 3 leaves no trace in it.
    EXPECT_DOUBLE_EQ(d.detail.FieldByName(QStringLiteral("VATBaseAmount"))->AsFloat(), 20.0);
    d.recalc();
    EXPECT_DOUBLE_EQ(d.detail.FieldByName(QStringLiteral("VATValue"))->AsFloat(), 0.0);
    // The header's TotalVat is the total with VAT included, so it is 20 + 0 = 20 here and not 0.
    EXPECT_DOUBLE_EQ(d.master.FieldByName(QStringLiteral("TotalVat"))->AsFloat(), 20.0);
    LocalData.PrecisionAmount = pa;
}

}   // namespace SaleDocVatByHandTestUnit
