// The server's recalculation of stored purchase documents (usp_RecalcDocument kind 0) and global purchase invoices and
// credit memos (kinds 3 and 5) against the oracle of the purchase calculations
// (purchase/documents/tests/oracle/purch_oracle.py, decimal arithmetic written apart from this code): every case's
// document is stored in the demo database and recalculated by the server; every stored line figure and header total
// must be the oracle's to the cent. Also: a foreign-currency document with a factor of 0 is refused and left as it
// is; a document of another kind or company is refused naming it.
#include "appserver/db/tests/RoutineDbTest.h"
#include "PurchOracleCases.h"

#include <gtest/gtest.h>

#include <cmath>

namespace PurchRecalcTestUnit {

namespace {

using purch_oracle::Value;

// Each name serves twice, as a column of the line table and as a key of the oracle's expected
// line, so the two spellings must agree exactly. Both D_PurchaseLine and D_PurchOrderBufLine are
// read by these names.
const char *const kLineFigures[] = {"LineDiscountAmount", "UnitCost_ACY",  "UnitCost_LCY", "TotalPrice",
                                    "TotalValue",         "VATBaseAmount", "VATValue",     "TotalVAT",
                                    "TotalValue_LCY",     "VATValue_LCY",  "TotalVAT_LCY"};
// The global lines keep their unit cost as UnitCost where the document lines have UnitCost_ACY;
// the other ten names are the same.
const char *const kGlobalFigures[] = {"LineDiscountAmount", "UnitCost",      "UnitCost_LCY", "TotalPrice",
                                      "TotalValue",         "VATBaseAmount", "VATValue",     "TotalVAT",
                                      "TotalValue_LCY",     "VATValue_LCY",  "TotalVAT_LCY"};
// One list for all three header tables. TotalVat is the total with the tax in it, VatValue the tax
// alone: values of 100.00 at 20 percent give 120.00 and 20.00.
const char *const kHeaderFigures[] = {"TotalValue",   "TotalValue_LCY", "TotalVat",
                                      "TotalVAT_LCY", "VatValue",       "VATValue_LCY"};

// The fixture the tests share. A test sets the case's precisions, stores the document with the
// client's figures, calls recalc and reads the stored figures back with number; the recalculation
// takes its input from the database, so that order matters.
class PurchRecalc : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    // Reads the first column of the first row. No row and a null both read as 0, just as
    // purch_oracle::Value gives 0 for a key the case does not have.
    double number(const QString &sql, const SqlParams &params)
    {
        const SqlResult r = db.Query(sql, params);
        return r.rows.isEmpty() || r.rows[0][0].IsNull() ? 0.0 : r.rows[0][0].ToDouble();
    }
    // The recalculation's error, empty when it ran.
    QString recalc(const QString &document, int kind, const char *company = "1")
    {
        // The exception becomes text so that a test can either demand an empty string or look for
        // a phrase of the refusal.
        try {
            // The values are written into the statement itself between quotes, not bound, so an id
            // passed here must not contain an apostrophe.
            db.Execute(QStringLiteral("exec dbo.usp_RecalcDocument '%1', '%2', %3")
                           .arg(document, QString::fromLatin1(company))
                           .arg(kind));
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    // The precisions belong to company 1, not to the document. They must be set before recalc and
    // stay in force for every later document until the next call.
    void precision(const QJsonObject &doc)
    {
        db.Query(QStringLiteral("UPDATE C_CompanySetup SET PrecisionAmount = ?1, PrecisionPrice = ?2 WHERE Id = '1'"),
                 {Variant(doc.value(QStringLiteral("PA")).toInt()), Variant(doc.value(QStringLiteral("PP")).toInt())});
    }
    // A case without a currency is stored with null, which makes it a local-currency document:
    // computeLine then takes UnitCost_LCY straight from UnitCost_ACY, whatever the factor.
    static Variant currencyOf(const QJsonObject &doc)
    {
        const QString currency = doc.value(QStringLiteral("Currency_Id")).toString();
        return currency.isEmpty() ? Variant::Null() : Variant(currency);
    }
    // The table chosen here must match the kind given to recalc: kind 8 looks only in the buffer
    // tables, kind 0 only in the document tables.
    static QString headerTable(bool Buffer)
    {
        return Buffer ? QStringLiteral("D_PurchOrderBufHeader") : QStringLiteral("D_PurchHeader");
    }
    static QString lineTable(bool Buffer)
    {
        return Buffer ? QStringLiteral("D_PurchOrderBufLine") : QStringLiteral("D_PurchaseLine");
    }
    // A purchase document (an order buffer) of company 1 with its lines as the oracle's case gives them; `saved`,
    // when given, the lines' figures as the client saved them (their local values).
    void storeDocument(const QString &id, const QJsonObject &doc, const QJsonArray &saved = QJsonArray(),
                       bool Buffer = false)
    {
        // A case that names no factor gets 1, not 0, because a factor of 0 on a foreign-currency
        // document is refused.
        db.Query(QStringLiteral("INSERT INTO %1 (Id, Comp_Id, DocumentDate, PriceIncludingVAT, Currency_Id, "
                                "CurrencyFactor) VALUES (?1, '1', '20240603', ?2, ?3, ?4)")
                     .arg(headerTable(Buffer)),
                 {Variant(id), Variant(doc.value(QStringLiteral("PriceIncludingVAT")).toInt()), currencyOf(doc),
                  Variant(Value(doc, "CurrencyFactor", 1))});
        int line = 0;
        for (const QJsonValue &lv : doc.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject l = lv.toObject();
            ++line;
            // Line numbers are stored as 10, 20, 30, so the 1, 2, 3 found later can only come from
            // the recalculation. TotalValue, VATBaseAmount and VATValue are real input: the old
            // base stays while the new value is less than a cent from the old one, and a line
            // without a price is worked out from its VATValue. When `saved` is empty, its missing
            // elements read as 0, so every line gets a local value of 0.
            db.Query(
                QStringLiteral(
                    "INSERT INTO %1 (Id, Comp_Id, Master_Id, Line_No, Type, AccountDimension_Id, "
                    "VATLedger, PriceIncludingVAT, Quantity, DirectUnitCost_ACY, LineDiscount, "
                    "IndirectCostPercent, VATPercent, TotalValue, VATBaseAmount, VATValue, InvDiscAmount, "
                    "TotalValue_LCY) "
                    "VALUES (?1, '1', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)")
                    .arg(lineTable(Buffer)),
                {Variant(id + QStringLiteral("-%1").arg(line)), Variant(id), Variant(line * 10),
                 Variant(int(Value(l, "Type", 1))), Variant(l.value(QStringLiteral("AccountDimension_Id")).toString()),
                 Variant(int(Value(l, "VATLedger", 1))), Variant(int(Value(l, "PriceIncludingVAT"))),
                 Variant(Value(l, "Quantity", 1)), Variant(Value(l, "DirectUnitCost_ACY")),
                 Variant(Value(l, "LineDiscount")), Variant(Value(l, "IndirectCostPercent")),
                 Variant(Value(l, "VATPercent", 20)), Variant(Value(l, "TotalValue")),
                 Variant(Value(l, "VATBaseAmount")), Variant(Value(l, "VATValue")), Variant(Value(l, "InvDiscAmount")),
                 Variant(Value(saved.at(line - 1).toObject(), "TotalValue_LCY"))});
        }
    }
};

}   // namespace

TEST_F(PurchRecalc, EveryDocumentOfTheOracleIsStoredWithItsFiguresToTheCent)
{
    QString why;
    const QJsonArray cases = purch_oracle::Cases(QStringLiteral("purch-oracle-server.json"), 0, &why);
    // An oracle that could not run gives an empty array, and the loop below would then pass
    // without checking anything. The reason it failed is printed instead.
    ASSERT_GT(cases.size(), 100) << why.toStdString();
    int n = 0, checked = 0, buffers = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject(), doc = k.value(QStringLiteral("document")).toObject();
        const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
        // All cases are stored in the same database, so the running number keeps their ids, and
        // the line ids built from them, apart.
        const QString id = QStringLiteral("PD-ORACLE-%1").arg(++n);
        precision(doc);
        // Stored as the client saved it: where no line qualifies for the remainder, the line that was current
        // carries it.
        const QJsonArray expected = k.value(QStringLiteral("lines")).toArray();
        // An order buffer's case is stored as a buffer and recalculated by kind 8.
        const bool buffer = k.value(QStringLiteral("buffer")).toBool();
        // Counted so that the check at the end can tell whether the buffer path ran: a case
        // without the key reads as false and goes through kind 0.
        buffers += buffer ? 1 : 0;
        storeDocument(id, doc, expected, buffer);
        // Stops the test here, because after a refusal the figures read below would still be the
        // ones stored above.
        ASSERT_EQ(recalc(id, buffer ? 8 : 0).toStdString(), std::string()) << name;
        for (int i = 0; i < expected.size(); ++i) {
            const QString lineId = id + QStringLiteral("-%1").arg(i + 1);
            const QJsonObject e = expected[i].toObject();
            EXPECT_EQ(number(QStringLiteral("SELECT Line_No FROM %1 WHERE Id = ?1").arg(lineTable(buffer)),
                             {Variant(lineId)}),
                      i + 1)
                << name;
            for (const char *f : kLineFigures) {
                // A column or table name cannot be a bound parameter, so both are put into the
                // text; only the id is bound.
                const double got =
                    number(QStringLiteral("SELECT %1 FROM %2 WHERE Id = ?1").arg(QLatin1String(f), lineTable(buffer)),
                           {Variant(lineId)});
                EXPECT_TRUE(purch_oracle::SameCent(got, Value(e, f)))
                    << name << " line " << i + 1 << " " << f << ": " << got << " against " << Value(e, f);
                ++checked;
            }
        }
        const QJsonObject h = k.value(QStringLiteral("header")).toObject();
        for (const char *f : kHeaderFigures) {
            const double got =
                number(QStringLiteral("SELECT %1 FROM %2 WHERE Id = ?1").arg(QLatin1String(f), headerTable(buffer)),
                       {Variant(id)});
            EXPECT_TRUE(purch_oracle::SameCent(got, Value(h, f)))
                << name << " header " << f << ": " << got << " against " << Value(h, f);
            ++checked;
        }
    }
    // Eleven figures a line and six a header are counted, so 101 cases of one line each would
    // already give 1717. A lower count means the cases have lost their lines.
    EXPECT_GT(checked, 1500);
    EXPECT_GE(buffers, 4);
}

// Where no line qualifies for the local-currency remainder, the line that carries it as the client saved the document
// (the line that was current) keeps it after the server's recalculation; a document stored without the client's
// local values gives it to the first line.
TEST_F(PurchRecalc, WithoutALineThatQualifiesTheRemainderStaysOnTheLineTheClientGaveItElseOnTheFirst)
{
    QString why;
    const QJsonArray cases = purch_oracle::Cases(QStringLiteral("purch-oracle-server-remainder.json"), 0, &why);
    ASSERT_GT(cases.size(), 100) << why.toStdString();
    int n = 0, found = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject(), doc = k.value(QStringLiteral("document")).toObject();
        const QString name = k.value(QStringLiteral("name")).toString();
        // The cases are picked by the opening words of their name, so renaming them in the oracle
        // empties this test and the count at the end fails.
        if (!name.startsWith(QStringLiteral("no line qualifies"))) continue;
        // Counted from 0, like the expected array, while the stored line ids count from 1; localOf
        // adds the 1.
        const int current = doc.value(QStringLiteral("current")).toInt();
        const QJsonArray expected = k.value(QStringLiteral("lines")).toArray();
        const double cf = Value(doc, "CurrencyFactor", 1);
        auto localOf = [&](const QString &id, int line) {
            return number(QStringLiteral("SELECT TotalValue_LCY FROM D_PurchaseLine WHERE Id = ?1"),
                          {Variant(id + QStringLiteral("-%1").arg(line + 1))});
        };
        // The remainder the current line carries in the client's figures.
        const double remainder = Value(expected[current].toObject(), "TotalValue_LCY") -
            std::round(cf * Value(expected[current].toObject(), "TotalValue") * 100.0) / 100.0;
        // With a factor of 1.5 and three lines of 0.01, each local value rounds to 0.02 and they
        // sum to 0.06, but the document's 0.045 rounds to 0.05: the remainder is -0.01. A case
        // where it is 0 cannot show which line carries it and is not counted.
        if (std::fabs(remainder) < 0.005) continue;
        ++found;
        precision(doc);
        // In the first pass the stored local value of the current line equals its own value plus
        // the remainder, which is how the server finds it. In the second the stored values are 0,
        // no line matches and the server falls back on the first.
        for (const bool saved : {true, false}) {
            SCOPED_TRACE(name.toStdString() + (saved ? " (saved by the client)" : " (stored without local values)"));
            const QString id = QStringLiteral("PD-REMAINDER-%1").arg(++n);
            storeDocument(id, doc, saved ? expected : QJsonArray());
            ASSERT_EQ(recalc(id, 0), QString());
            const int carrier = saved ? current : 0;
            for (int i = 0; i < expected.size(); ++i) {
                const double client = Value(expected[i].toObject(), "TotalValue_LCY");
                const double shift = i == carrier ? remainder : 0.0;
                // The remainder is taken off the client's current line and put on the expected
                // carrier. With lines of 0.02, 0.02 and 0.01, the third being current, the second
                // pass expects 0.01, 0.02 and 0.02.
                const double own = i == current ? client - remainder : client;
                EXPECT_TRUE(purch_oracle::SameCent(localOf(id, i), own + shift))
                    << "line " << i + 1 << ": " << localOf(id, i) << " against " << own + shift;
            }
            // The header is the same in both passes, since it comes from the sum of the values
            // times the factor and not from the lines' local values.
            EXPECT_TRUE(purch_oracle::SameCent(
                number(QStringLiteral("SELECT TotalValue_LCY FROM D_PurchHeader WHERE Id = ?1"), {Variant(id)}),
                Value(k.value(QStringLiteral("header")).toObject(), "TotalValue_LCY")));
        }
    }
    // An exact count: adding such a case to the oracle means changing it here.
    EXPECT_EQ(found, 2);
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
            // The number runs on over both kinds, because invoices and credit memos lie in the
            // same table.
            const QString id = QStringLiteral("GP-ORACLE-%1").arg(++n);
            // DocumentType has to go with the kind recalculated below, 0 with 3 and 1 with 5, or
            // the server does not find the document.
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
                // JSON keys are case-sensitive: the case spells LineDiscount_percent where the
                // column is LineDiscount_Percent, and a key mistyped here would quietly read as 0.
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
    // Each case is counted under both kinds, so one line and its header give 34.
    EXPECT_GT(checked, 1000);
}

// A foreign-currency document whose factor is 0 (a currency without a rate) is refused and left as it is; a document
// the company does not have, or of the other global kind, is refused naming it; what the client stored is replaced by
// the server's figures.
TEST_F(PurchRecalc, RefusalsLeaveTheDocumentAsItIsAndTheServersFiguresReplaceTheClients)
{
    // The stored totals, 77 here and 5 on the line, differ from the 20 that 2 x 10.00 gives, so an
    // untouched figure can be told from a recalculated one.
    db.Query(QStringLiteral("INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentDate, Currency_Id, CurrencyFactor, "
                            "TotalValue) VALUES ('PD-X', '1', '20240603', 'USD', 0, 77)"));
    db.Query(QStringLiteral("INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, Quantity, "
                            "DirectUnitCost_ACY, TotalValue) VALUES ('PD-X-1', '1', 'PD-X', 1, 2, 10, 5)"));
    EXPECT_TRUE(recalc(QStringLiteral("PD-X"), 0).contains(QStringLiteral("currency factor of 0")));
    // Header and line are both looked at: the server computes everything before its first UPDATE,
    // so a refusal must leave neither changed.
    EXPECT_EQ(number(QStringLiteral("SELECT TotalValue FROM D_PurchHeader WHERE Id = 'PD-X'"), {}), 77);
    EXPECT_EQ(number(QStringLiteral("SELECT TotalValue FROM D_PurchaseLine WHERE Id = 'PD-X-1'"), {}), 5);
    EXPECT_TRUE(recalc(QStringLiteral("PD-NONE"), 0).contains(QStringLiteral("has no purchase document \"PD-NONE\"")));
    db.Query(QStringLiteral("INSERT INTO D_GlobalPurchHeader (Id, Comp_Id, DocumentType, DocumentDate) "
                            "VALUES ('GP-1', '1', 0, '20240603')"));
    // GP-1 is stored as an invoice, and kind 5 searches only for DocumentType 1. Kind 3 then
    // accepts the same document, although it has no lines.
    EXPECT_TRUE(recalc(QStringLiteral("GP-1"), 5).contains(QStringLiteral("no global purchase credit memo")));
    EXPECT_EQ(recalc(QStringLiteral("GP-1"), 3), QString());
    // The factor set: the client's figures (a value of 5 for 2 x 10.00) give way to the server's.
    db.Query(QStringLiteral("UPDATE D_PurchHeader SET CurrencyFactor = 1.8122 WHERE Id = 'PD-X'"));
    ASSERT_EQ(recalc(QStringLiteral("PD-X"), 0), QString());
    EXPECT_EQ(number(QStringLiteral("SELECT TotalValue FROM D_PurchaseLine WHERE Id = 'PD-X-1'"), {}), 20);
    EXPECT_EQ(number(QStringLiteral("SELECT TotalValue FROM D_PurchHeader WHERE Id = 'PD-X'"), {}), 20);
    // 20 x 1.8122 is 36.244, which rounds to 36.24.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT TotalValue_LCY FROM D_PurchHeader WHERE Id = 'PD-X'"), {}), 36.24);
    // The line was stored without a quantity per unit; null or 0 counts as 1, so the base quantity
    // is 2 x 1.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT Quantity_Base FROM D_PurchaseLine WHERE Id = 'PD-X-1'"), {}), 2);
}

}   // namespace PurchRecalcTestUnit
