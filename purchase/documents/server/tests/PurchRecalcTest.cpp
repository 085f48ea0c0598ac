// The server's recalculation of stored purchase documents (usp_RecalcDocument kind 0) and global purchase invoices and
// credit memos (kinds 3 and 5) against the oracle of the purchase calculations
// (purchase/documents/tests/oracle/purch_oracle.py, decimal arithmetic written apart from this code): every case's
// document is stored in the demo database and recalculated by the server; every stored line figure and header total
// must be the oracle's to the cent. Also: a foreign-currency document with a factor of 0 is refused and left as it
// is; a document of another kind or company is refused naming it.
#include "appserver/db/tests/RoutineDbTest.h"
#include "PurchOracleCases.h"

#include <gtest/gtest.h>

namespace PurchRecalcTestUnit {

namespace {

using purch_oracle::Value;

const char *const kLineFigures[] = {"LineDiscountAmount", "UnitCost_ACY",  "UnitCost_LCY", "TotalPrice",
                                    "TotalValue",         "VATBaseAmount", "VATValue",     "TotalVAT",
                                    "TotalValue_LCY",     "VATValue_LCY",  "TotalVAT_LCY"};
const char *const kGlobalFigures[] = {"LineDiscountAmount", "UnitCost",      "UnitCost_LCY", "TotalPrice",
                                      "TotalValue",         "VATBaseAmount", "VATValue",     "TotalVAT",
                                      "TotalValue_LCY",     "VATValue_LCY",  "TotalVAT_LCY"};
const char *const kHeaderFigures[] = {"TotalValue",   "TotalValue_LCY", "TotalVat",
                                      "TotalVAT_LCY", "VatValue",       "VATValue_LCY"};

class PurchRecalc : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    double number(const QString &sql, const SqlParams &params)
    {
        const SqlResult r = db.Query(sql, params);
        return r.rows.isEmpty() || r.rows[0][0].IsNull() ? 0.0 : r.rows[0][0].ToDouble();
    }
    // The recalculation's error, empty when it ran.
    QString recalc(const QString &document, int kind, const char *company = "1")
    {
        try {
            db.Execute(QStringLiteral("exec dbo.usp_RecalcDocument '%1', '%2', %3")
                           .arg(document, QString::fromLatin1(company))
                           .arg(kind));
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    void precision(const QJsonObject &doc)
    {
        db.Query(QStringLiteral("UPDATE C_CompanySetup SET PrecisionAmount = ?1, PrecisionPrice = ?2 WHERE Id = '1'"),
                 {Variant(doc.value(QStringLiteral("PA")).toInt()), Variant(doc.value(QStringLiteral("PP")).toInt())});
    }
    static Variant currencyOf(const QJsonObject &doc)
    {
        const QString currency = doc.value(QStringLiteral("Currency_Id")).toString();
        return currency.isEmpty() ? Variant::Null() : Variant(currency);
    }
    // A purchase document of company 1 with its lines as the oracle's case gives them.
    void storeDocument(const QString &id, const QJsonObject &doc)
    {
        db.Query(QStringLiteral("INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentDate, PriceIncludingVAT, Currency_Id, "
                                "CurrencyFactor) VALUES (?1, '1', '20240603', ?2, ?3, ?4)"),
                 {Variant(id), Variant(doc.value(QStringLiteral("PriceIncludingVAT")).toInt()), currencyOf(doc),
                  Variant(Value(doc, "CurrencyFactor", 1))});
        int line = 0;
        for (const QJsonValue &lv : doc.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject l = lv.toObject();
            ++line;
            db.Query(QStringLiteral(
                         "INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, Type, AccountDimension_Id, "
                         "VATLedger, PriceIncludingVAT, Quantity, DirectUnitCost_ACY, LineDiscount, "
                         "IndirectCostPercent, VATPercent, TotalValue, VATBaseAmount, VATValue, InvDiscAmount) "
                         "VALUES (?1, '1', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)"),
                     {Variant(id + QStringLiteral("-%1").arg(line)), Variant(id), Variant(line * 10),
                      Variant(int(Value(l, "Type", 1))),
                      Variant(l.value(QStringLiteral("AccountDimension_Id")).toString()),
                      Variant(int(Value(l, "VATLedger", 1))), Variant(int(Value(l, "PriceIncludingVAT"))),
                      Variant(Value(l, "Quantity", 1)), Variant(Value(l, "DirectUnitCost_ACY")),
                      Variant(Value(l, "LineDiscount")), Variant(Value(l, "IndirectCostPercent")),
                      Variant(Value(l, "VATPercent", 20)), Variant(Value(l, "TotalValue")),
                      Variant(Value(l, "VATBaseAmount")), Variant(Value(l, "VATValue")),
                      Variant(Value(l, "InvDiscAmount"))});
        }
    }
};

}   // namespace

TEST_F(PurchRecalc, EveryDocumentOfTheOracleIsStoredWithItsFiguresToTheCent)
{
    QString why;
    const QJsonArray cases = purch_oracle::Cases(QStringLiteral("purch-oracle-server.json"), 0, &why);
    ASSERT_GT(cases.size(), 100) << why.toStdString();
    int n = 0, checked = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject(), doc = k.value(QStringLiteral("document")).toObject();
        const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
        const QString id = QStringLiteral("PD-ORACLE-%1").arg(++n);
        precision(doc);
        storeDocument(id, doc);
        ASSERT_EQ(recalc(id, 0).toStdString(), std::string()) << name;
        // The server has no current line: where no line qualifies for the remainder, the first takes it.
        const bool remainderOnCurrent = doc.value(QStringLiteral("current")).toInt() != 0;
        const QJsonArray expected = k.value(QStringLiteral("lines")).toArray();
        for (int i = 0; i < expected.size(); ++i) {
            const QString lineId = id + QStringLiteral("-%1").arg(i + 1);
            const QJsonObject e = expected[i].toObject();
            EXPECT_EQ(number(QStringLiteral("SELECT Line_No FROM D_PurchaseLine WHERE Id = ?1"), {Variant(lineId)}),
                      i + 1)
                << name;
            for (const char *f : kLineFigures) {
                if (remainderOnCurrent && QByteArray(f).endsWith("_LCY") && QByteArray(f).startsWith("Total")) continue;
                const double got =
                    number(QStringLiteral("SELECT %1 FROM D_PurchaseLine WHERE Id = ?1").arg(QLatin1String(f)),
                           {Variant(lineId)});
                EXPECT_TRUE(purch_oracle::SameCent(got, Value(e, f)))
                    << name << " line " << i + 1 << " " << f << ": " << got << " against " << Value(e, f);
                ++checked;
            }
        }
        const QJsonObject h = k.value(QStringLiteral("header")).toObject();
        for (const char *f : kHeaderFigures) {
            const double got = number(
                QStringLiteral("SELECT %1 FROM D_PurchHeader WHERE Id = ?1").arg(QLatin1String(f)), {Variant(id)});
            EXPECT_TRUE(purch_oracle::SameCent(got, Value(h, f)))
                << name << " header " << f << ": " << got << " against " << Value(h, f);
            ++checked;
        }
    }
    EXPECT_GT(checked, 1500);
}

TEST_F(PurchRecalc, EveryGlobalDocumentOfTheOracleIsStoredWithItsFiguresToTheCentUnderBothKinds)
{
    QString why;
    const QJsonArray cases = purch_oracle::Cases(QStringLiteral("purch-oracle-server-global.json"), 2, &why);
    ASSERT_GT(cases.size(), 50) << why.toStdString();
    int n = 0, checked = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject(), doc = k.value(QStringLiteral("document")).toObject();
        const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
        precision(doc);
        // Every case as a global invoice (kind 3) and as a global credit memo (kind 5).
        for (const int kind : {3, 5}) {
            const QString id = QStringLiteral("GP-ORACLE-%1").arg(++n);
            db.Query(QStringLiteral("INSERT INTO D_GlobalPurchHeader (Id, Comp_Id, DocumentType, DocumentDate, "
                                    "PriceIncludingVAT, Currency_Id, CurrencyFactor) "
                                    "VALUES (?1, '1', ?2, '20240603', ?3, ?4, ?5)"),
                     {Variant(id), Variant(kind == 3 ? 0 : 1),
                      Variant(doc.value(QStringLiteral("PriceIncludingVAT")).toInt()), currencyOf(doc),
                      Variant(Value(doc, "CurrencyFactor", 1))});
            int line = 0;
            for (const QJsonValue &lv : doc.value(QStringLiteral("lines")).toArray()) {
                const QJsonObject l = lv.toObject();
                ++line;
                db.Query(QStringLiteral(
                             "INSERT INTO D_GlobalPurchLine (Id, Comp_Id, Master_Id, Line_No, VATLedger, Quantity, "
                             "DirectUnitCost, LineDiscount_Percent, IndirectCost_percent, VATPercent, TotalValue, "
                             "VATBaseAmount) VALUES (?1, '1', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"),
                         {Variant(id + QStringLiteral("-%1").arg(line)), Variant(id), Variant(line * 10),
                          Variant(int(Value(l, "VATLedger", 1))), Variant(Value(l, "Quantity", 1)),
                          Variant(Value(l, "DirectUnitCost")), Variant(Value(l, "LineDiscount_percent")),
                          Variant(Value(l, "IndirectCost_percent")), Variant(Value(l, "VATPercent", 20)),
                          Variant(Value(l, "TotalValue")), Variant(Value(l, "VATBaseAmount"))});
            }
            ASSERT_EQ(recalc(id, kind).toStdString(), std::string()) << name;
            const QJsonArray expected = k.value(QStringLiteral("lines")).toArray();
            for (int i = 0; i < expected.size(); ++i) {
                const QJsonObject e = expected[i].toObject();
                for (const char *f : kGlobalFigures) {
                    const double got =
                        number(QStringLiteral("SELECT %1 FROM D_GlobalPurchLine WHERE Id = ?1").arg(QLatin1String(f)),
                               {Variant(id + QStringLiteral("-%1").arg(i + 1))});
                    EXPECT_TRUE(purch_oracle::SameCent(got, Value(e, f)))
                        << name << " kind " << kind << " line " << i + 1 << " " << f << ": " << got << " against "
                        << Value(e, f);
                    ++checked;
                }
            }
            const QJsonObject h = k.value(QStringLiteral("header")).toObject();
            for (const char *f : kHeaderFigures) {
                const double got =
                    number(QStringLiteral("SELECT %1 FROM D_GlobalPurchHeader WHERE Id = ?1").arg(QLatin1String(f)),
                           {Variant(id)});
                EXPECT_TRUE(purch_oracle::SameCent(got, Value(h, f)))
                    << name << " kind " << kind << " header " << f << ": " << got << " against " << Value(h, f);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

// A foreign-currency document whose factor is 0 (a currency without a rate) is refused and left as it is; a document
// the company does not have, or of the other global kind, is refused naming it; what the client stored is replaced by
// the server's figures.
TEST_F(PurchRecalc, RefusalsLeaveTheDocumentAsItIsAndTheServersFiguresReplaceTheClients)
{
    db.Query(QStringLiteral("INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentDate, Currency_Id, CurrencyFactor, "
                            "TotalValue) VALUES ('PD-X', '1', '20240603', 'USD', 0, 77)"));
    db.Query(QStringLiteral("INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, Quantity, "
                            "DirectUnitCost_ACY, TotalValue) VALUES ('PD-X-1', '1', 'PD-X', 1, 2, 10, 5)"));
    EXPECT_TRUE(recalc(QStringLiteral("PD-X"), 0).contains(QStringLiteral("currency factor of 0")));
    EXPECT_EQ(number(QStringLiteral("SELECT TotalValue FROM D_PurchHeader WHERE Id = 'PD-X'"), {}), 77);
    EXPECT_EQ(number(QStringLiteral("SELECT TotalValue FROM D_PurchaseLine WHERE Id = 'PD-X-1'"), {}), 5);
    EXPECT_TRUE(recalc(QStringLiteral("PD-NONE"), 0).contains(QStringLiteral("has no purchase document \"PD-NONE\"")));
    db.Query(QStringLiteral("INSERT INTO D_GlobalPurchHeader (Id, Comp_Id, DocumentType, DocumentDate) "
                            "VALUES ('GP-1', '1', 0, '20240603')"));
    EXPECT_TRUE(recalc(QStringLiteral("GP-1"), 5).contains(QStringLiteral("no global purchase credit memo")));
    EXPECT_EQ(recalc(QStringLiteral("GP-1"), 3), QString());
    // The factor set: the client's figures (a value of 5 for 2 x 10.00) give way to the server's.
    db.Query(QStringLiteral("UPDATE D_PurchHeader SET CurrencyFactor = 1.8122 WHERE Id = 'PD-X'"));
    ASSERT_EQ(recalc(QStringLiteral("PD-X"), 0), QString());
    EXPECT_EQ(number(QStringLiteral("SELECT TotalValue FROM D_PurchaseLine WHERE Id = 'PD-X-1'"), {}), 20);
    EXPECT_EQ(number(QStringLiteral("SELECT TotalValue FROM D_PurchHeader WHERE Id = 'PD-X'"), {}), 20);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT TotalValue_LCY FROM D_PurchHeader WHERE Id = 'PD-X'"), {}), 36.24);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT Quantity_Base FROM D_PurchaseLine WHERE Id = 'PD-X-1'"), {}), 2);
}

}   // namespace PurchRecalcTestUnit
