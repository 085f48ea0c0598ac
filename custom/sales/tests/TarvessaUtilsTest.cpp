// The customer's direct-pay and own-transport switches against the oracle (sales/documents/tests/oracle/
// sale_oracle.py): a line that takes an invoice discount gets the header's percent added when a flag is switched on
// and taken off when it is switched off, capped at 100 by the line's discount rule, and is recomputed; the other
// lines keep their discount. No screen binds these hooks yet: they are checked here directly.
#include "custom/sales/uTarvessaUtils.h"

#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "sales/documents/server/tests/OracleCases.h"

#include <gtest/gtest.h>

namespace TarvessaUtilsTestUnit {

namespace {

// Reads a number of an oracle case. A missing key and a value that is not a JSON number both give
// def, so a case that leaves out percent counts as 0 and falls into the untouched branch below.
double value(const QJsonObject &o, const char *name, double def = 0)
{
    const QJsonValue v = o.value(QString::fromLatin1(name));
    return v.isDouble() ? v.toDouble() : def;
}

// Float columns of the one-line detail dataset. They are created up front because the calculation
// writes its results through fields that have to exist; the test itself fills five of them and the
// rest start out null.
const char *const kLineFloat[] = {"Quantity",       "QtyPerUnitOfMeasure", "UnitPrice",          "OriginalPrice",
                                  "LineDiscount",   "OriginalDiscount",    "LineDiscountAmount", "InvDiscAmount",
                                  "UnitCost_ACY",   "UnitCost_LCY",        "VATPercent",         "TotalPrice",
                                  "TotalValue",     "VATBaseAmount",       "VATValue",           "TotalVAT",
                                  "TotalValue_LCY", "VatValue_LCY",        "TotalVAT_LCY"};

}   // namespace

// Builds for each oracle case a header and a line in memory, calls one switch hook and compares
// the line with the expected values. With a discount of 5 and a percent of 3, flag 1 should give 8
// and flag 0 should give 2, since switching off takes the percent away.
TEST(TarvessaUtils, TheSurchargeSwitchesGiveTheOraclesDiscountsAndValues)
{
    QString why;
    const QJsonArray cases =
        sale_oracle::Cases(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                           QStringLiteral("sale-oracle-hooks.json"), &why, 2);
    // Stops before the precisions below are changed; a missing or short case list would otherwise
    // let the loops pass with little checked.
    ASSERT_GE(cases.size(), 6) << why.toStdString();
    // LocalData is shared state, so its precisions are kept and put back at the end. The checks in
    // the loops are EXPECT, which carry on after a mismatch; an ASSERT there would leave the
    // function before the restore.
    const qint8 pa = LocalData.PrecisionAmount, pp = LocalData.PrecisionPrice;
    LocalData.PrecisionAmount = 2;
    LocalData.PrecisionPrice = 4;
    for (const bool ownTransport : {false, true})
        for (const QJsonValue &c : cases) {
            const QJsonObject k = c.toObject(), e = k.value(QStringLiteral("expected")).toObject();
            const std::string name = k.value(QStringLiteral("name")).toString().toStdString() +
                (ownTransport ? " (own transport)" : " (direct pay)");
            TClientDataSet master(nullptr), detail(nullptr);
            master.AddFieldDef(QStringLiteral("Currency_Id"), TFieldType::ftWideString, 10);
            for (const char *f : {"PriceIncludingVAT", "_DirectPay", "_OwnTransport"})
                master.AddFieldDef(QString::fromLatin1(f), TFieldType::ftInteger);
            for (const char *f : {"CurrencyFactor", "_DirectPayPercent", "_OwnTransportPercent"})
                master.AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat);
            master.CreateDataSet();
            detail.AddFieldDef(QStringLiteral("Id"), TFieldType::ftWideString, 10);
            for (const char *f : {"Type", "AllowInvoiceDisc", "PriceIncludingVAT"})
                detail.AddFieldDef(QString::fromLatin1(f), TFieldType::ftInteger);
            for (const char *f : kLineFloat) detail.AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat);
            detail.CreateDataSet();
            master.Append();
            master.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
            master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1);
            // One flag and its percent are filled and the other pair stays null, so a hook that
            // read the wrong pair would see percent 0 and leave the line as it was.
            master.FieldByName(QString::fromLatin1(ownTransport ? "_OwnTransport" : "_DirectPay"))
                ->SetAsInteger(k.value(QStringLiteral("flag")).toInt());
            master.FieldByName(QString::fromLatin1(ownTransport ? "_OwnTransportPercent" : "_DirectPayPercent"))
                ->SetAsFloat(value(k, "percent"));
            master.Post();
            detail.Append();
            detail.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("L1"));
            detail.FieldByName(QStringLiteral("Type"))->SetAsInteger(1);
            detail.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
            detail.FieldByName(QStringLiteral("AllowInvoiceDisc"))
                ->SetAsInteger(k.value(QStringLiteral("AllowInvoiceDisc")).toInt());
            detail.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(value(k, "Quantity"));
            detail.FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(value(k, "UnitPrice"));
            detail.FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(value(k, "LineDiscount"));
            // Both discounts start equal and the hook moves them by the same amount, so the case's
            // single LineDiscount feeds both.
            detail.FieldByName(QStringLiteral("OriginalDiscount"))->SetAsFloat(value(k, "LineDiscount"));
            detail.FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(20);
            detail.Post();
            bool inCalc = false;
            if (ownTransport)
                SaleOwnTransportOnChangeTZ(&master, &detail, inCalc);
            else
                SaleDirectPayOnChangeTZ(&master, &detail, inCalc);
            EXPECT_FALSE(inCalc) << name;
            // The flag is not part of this condition: with flag 0 and a percent of 3 the hook
            // still changes the line, by -3.
            if (k.value(QStringLiteral("AllowInvoiceDisc")).toInt() != 1 || value(k, "percent") == 0) {
                // Untouched: its discount stays, nothing is recomputed.
                EXPECT_EQ(detail.FieldByName(QStringLiteral("LineDiscount"))->AsFloat(), value(k, "LineDiscount"))
                    << name;
                // The test never writes TotalValue, so a 0 here is the sign that the line has not
                // been recomputed.
                EXPECT_EQ(detail.FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 0.0) << name;
                continue;
            }
            for (const char *f :
                 {"LineDiscount", "OriginalDiscount", "LineDiscountAmount", "TotalValue", "VATValue", "TotalVAT"}) {
                const double got = detail.FieldByName(QString::fromLatin1(f))->AsFloat();
                EXPECT_TRUE(sale_oracle::SameCent(got, value(e, f)))
                    << name << " " << f << ": " << got << " against " << value(e, f);
            }
        }
    LocalData.PrecisionAmount = pa;
    LocalData.PrecisionPrice = pp;
}

// The surcharge of a header: the percent only while its flag is 1 and both fields exist.
TEST(TarvessaUtils, ASurchargeCountsOnlyWhileItsFlagIsOn)
{
    // The row stays unposted while Surcharge is read, so the flag can be switched between the
    // checks on the same record.
    TClientDataSet master(nullptr);
    master.AddFieldDef(QStringLiteral("_DirectPay"), TFieldType::ftInteger);
    master.AddFieldDef(QStringLiteral("_DirectPayPercent"), TFieldType::ftFloat);
    master.CreateDataSet();
    master.Append();
    master.FieldByName(QStringLiteral("_DirectPayPercent"))->SetAsFloat(3);
    // The flag is still null here, which counts as off although the percent is 3.
    EXPECT_EQ(tarvessa::Surcharge(&master, "_DirectPay", "_DirectPayPercent"), 0.0);
    master.FieldByName(QStringLiteral("_DirectPay"))->SetAsInteger(1);
    EXPECT_EQ(tarvessa::Surcharge(&master, "_DirectPay", "_DirectPayPercent"), 3.0);
    // This header has no own-transport fields at all; that must give 0 and not an error.
    EXPECT_EQ(tarvessa::Surcharge(&master, "_OwnTransport", "_OwnTransportPercent"), 0.0);
    master.Post();
}

}   // namespace TarvessaUtilsTestUnit
