// The line procedures of global sale documents against the oracle (sales/documents/tests/oracle/sale_oracle.py,
// decimal arithmetic written apart from this code): every case is a line after one edit (the discount percent, the
// discount amount or the line total typed), run through the procedure bound to that field; every figure must be the
// oracle's to the cent. No screen binds them yet: they are checked here directly.
#include "sales/global/uSaleGlobalDocCalc.h"

#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "sales/documents/server/tests/OracleCases.h"

#include <gtest/gtest.h>

namespace SaleGlobalDocCalcTestUnit {

namespace {

// These twelve names serve both as field definitions in the two tests and as the list of compared
// figures. LineDiscount, LineDiscountAmount and TotalPrice are inputs too and are defined only
// through this list, so dropping one leaves the code that sets it without its field.
const char *const kFigures[] = {"LineDiscount", "LineDiscountAmount", "UnitCost_ACY",  "UnitCost_LCY",
                                "TotalPrice",   "TotalValue",         "VATBaseAmount", "VATValue",
                                "TotalVAT",     "TotalValue_LCY",     "VatValue_LCY",  "TotalVAT_LCY"};

// A missing key, or a value that is not a JSON number (a number in quotes, say), gives def. A
// figure absent from the expected object is therefore compared as 0.
double value(const QJsonObject &o, const char *name, double def = 0)
{
    const QJsonValue v = o.value(QString::fromLatin1(name));
    return v.isDouble() ? v.toDouble() : def;
}

}   // namespace

TEST(SaleGlobalDocCalc, EveryLineOfTheOracleGivesItsFiguresToTheCent)
{
    QString why;
    const QJsonArray cases =
        sale_oracle::Cases(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                           QStringLiteral("sale-oracle-global.json"), &why, 1);
    // Without this floor an empty or short case list would pass with little or nothing checked. It
    // returns before the precisions are touched, so nothing needs restoring.
    ASSERT_GT(cases.size(), 100) << why.toStdString();
    // The loop overwrites both precisions for each case, so they are kept here and put back at the
    // end. The loop uses only EXPECT checks, because an ASSERT would return before the restore.
    const qint8 pa = LocalData.PrecisionAmount, pp = LocalData.PrecisionPrice;
    int checked = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject(), l = k.value(QStringLiteral("line")).toObject(),
                          e = k.value(QStringLiteral("expected")).toObject();
        const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
        LocalData.PrecisionAmount = qint8(l.value(QStringLiteral("PA")).toInt());
        LocalData.PrecisionPrice = qint8(l.value(QStringLiteral("PP")).toInt());
        // New datasets for every case, so no row or figure of one case reaches the next.
        TClientDataSet master(nullptr), detail(nullptr);
        master.AddFieldDef(QStringLiteral("Currency_Id"), TFieldType::ftWideString, 10);
        master.AddFieldDef(QStringLiteral("PriceIncludingVAT"), TFieldType::ftInteger);
        master.AddFieldDef(QStringLiteral("CurrencyFactor"), TFieldType::ftFloat);
        master.CreateDataSet();
        detail.AddFieldDef(QStringLiteral("Id"), TFieldType::ftWideString, 10);
        for (const char *f : {"Quantity", "UnitPrice", "VATPercent", "InvDiscAmount"})
            detail.AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat);
        for (const char *f : kFigures) detail.AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat);
        detail.CreateDataSet();
        master.Append();
        master.FieldByName(QStringLiteral("Currency_Id"))
            ->SetAsString(l.value(QStringLiteral("Currency_Id")).toString());
        master.FieldByName(QStringLiteral("PriceIncludingVAT"))
            ->SetAsInteger(l.value(QStringLiteral("PriceIncludingVAT")).toInt());
        // A case without a factor counts as 1; the general default of 0 would not be a neutral
        // rate.
        master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(value(l, "CurrencyFactor", 1));
        master.Post();
        detail.Append();
        // The master row is posted, but the detail row stays in its Append, so the procedure works
        // on a line still being entered. InvDiscAmount is defined yet given no value.
        for (const char *f :
             {"Quantity", "UnitPrice", "VATPercent", "LineDiscount", "LineDiscountAmount", "TotalPrice"})
            detail.FieldByName(QString::fromLatin1(f))->SetAsFloat(value(l, f));
        bool inCalc = false;
        const QString edit = l.value(QStringLiteral("edit")).toString();
        // Any edit other than "disc" or "amount", a missing one included, runs as a typed line
        // total.
        if (edit == QLatin1String("disc"))
            uSaleGlobalDocCalc::SaleLineDiscOnChange(&master, &detail, inCalc);
        else if (edit == QLatin1String("amount"))
            uSaleGlobalDocCalc::SaleLineDiscAmntOnChange(&master, &detail, inCalc);
        else
            uSaleGlobalDocCalc::SaleTotalPriceOnChange(&master, &detail, inCalc);
        // The flag goes in false and must be false after the call.
        EXPECT_FALSE(inCalc) << name;
        for (const char *f : kFigures) {
            const double got = detail.FieldByName(QString::fromLatin1(f))->AsFloat();
            EXPECT_TRUE(sale_oracle::SameCent(got, value(e, f)))
                << name << " " << f << ": " << got << " against " << value(e, f);
            ++checked;
        }
    }
    LocalData.PrecisionAmount = pa;
    LocalData.PrecisionPrice = pp;
    // Twelve figures a case: 101 cases, the fewest allowed above, make 1212 comparisons.
    EXPECT_GT(checked, 1000);
}

// A discount typed as an amount comes back as the same amount from its percent, whatever the quantity.
TEST(SaleGlobalDocCalc, AnAmountAndItsPercentGiveEachOtherBack)
{
    const qint8 pa = LocalData.PrecisionAmount, pp = LocalData.PrecisionPrice;
    // Set here so that the result does not hang on the precisions the program happens to hold.
    LocalData.PrecisionAmount = 2;
    LocalData.PrecisionPrice = 4;
    TClientDataSet master(nullptr), detail(nullptr);
    master.AddFieldDef(QStringLiteral("Currency_Id"), TFieldType::ftWideString, 10);
    master.AddFieldDef(QStringLiteral("PriceIncludingVAT"), TFieldType::ftInteger);
    master.AddFieldDef(QStringLiteral("CurrencyFactor"), TFieldType::ftFloat);
    master.CreateDataSet();
    for (const char *f : {"Quantity", "UnitPrice", "VATPercent", "InvDiscAmount"})
        detail.AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat);
    for (const char *f : kFigures) detail.AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat);
    detail.CreateDataSet();
    master.Append();
    master.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(1);
    master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1);
    master.Post();
    // The quantity changes how fine the percent must be: 12 x 23.99 = 287.88, of which 1.23 is
    // about 0.4273%. Cut to 0.43% it would give 1.2379, so 1.24 and not 1.23.
    for (const double qty : {1.0, 3.0, 0.5, 12.0}) {
        detail.Append();
        detail.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(qty);
        detail.FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(23.99);
        detail.FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(20);
        detail.FieldByName(QStringLiteral("LineDiscountAmount"))->SetAsFloat(1.23);
        bool inCalc = false;
        // The amount goes first, as the row has no percent yet; the second call then works from
        // the percent the first one left.
        uSaleGlobalDocCalc::SaleLineDiscAmntOnChange(&master, &detail, inCalc);
        uSaleGlobalDocCalc::SaleLineDiscOnChange(&master, &detail, inCalc);
        // Stricter than the cent comparison above: the amount must be 1.23 itself, not merely near
        // it.
        EXPECT_DOUBLE_EQ(detail.FieldByName(QStringLiteral("LineDiscountAmount"))->AsFloat(), 1.23) << qty;
        // Closes this row before the next quantity appends its own.
        detail.Post();
    }
    LocalData.PrecisionAmount = pa;
    LocalData.PrecisionPrice = pp;
}

}   // namespace SaleGlobalDocCalcTestUnit
