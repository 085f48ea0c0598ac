// The purchase posting (srv_PostPurchase, run as the administrator with the finish right) against the oracle of the
// purchase calculations (purchase/documents/tests/oracle/purch_oracle.py, decimal arithmetic written apart from this
// code): every case of the oracle a purchase invoice can post (amounts to the cent, no line below 0, no line of a
// general-ledger account, the lines of one column of the purchase VAT ledger) is stored as an invoice of the demo's
// vendor and store (its item lines of a demo item), recalculated by the server and posted. The posted invoice's
// totals and its lines' local values, the VAT entries per rate (base and VAT, in local currency), the vendor's entry
// and the general ledger must be the oracle's to the cent, and the ledger checker of the test kit finds no fault after
// each posting.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include "testkit/OracleRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>

namespace PurchOraclePostingTestUnit {

namespace {

QJsonArray oracleCases(QString *why)
{
    return testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/purchase/documents/tests/oracle/purch_oracle.py"),
                              testkit::FourTables(QStringLiteral("purch-oracle-posting.json")), 0, why)
        .array();
}

double value(const QJsonObject &o, const char *name, double def = 0)
{
    const QJsonValue v = o.value(QString::fromLatin1(name));
    return v.isDouble() ? v.toDouble() : def;
}

qint64 cents(double v)
{
    return qint64(std::floor(std::fabs(v) * 100.0 + 0.5 + 1e-7)) * (v < 0 ? -1 : 1);
}

// The column of the purchase VAT ledger a line's VATLedger puts it in: 3 without tax credit, 2 partial, else full.
int column(const QJsonObject &l)
{
    const int ledger = int(value(l, "VATLedger", 1));
    return ledger == 3 || ledger == 2 ? ledger : 1;
}

// The oracle's cases a purchase invoice posts: amounts to the cent, lines, none below 0 as given or as the oracle
// computes it (what goes back is a credit memo's), none of a general-ledger account (the advances' lines), all of one
// column of the purchase VAT ledger (the posting refuses a document that mixes them).
bool postable(const QJsonObject &k)
{
    const QJsonObject doc = k.value(QStringLiteral("document")).toObject();
    const QJsonArray lines = doc.value(QStringLiteral("lines")).toArray();
    // An order buffer's case has the buffer's own totals: it is no purchase invoice's.
    if (k.value(QStringLiteral("buffer")).toBool()) return false;
    if (doc.value(QStringLiteral("PA")).toInt() != 2 || lines.isEmpty()) return false;
    for (const QJsonValue &lv : lines) {
        const QJsonObject l = lv.toObject();
        if (value(l, "Quantity", 1) < 0 || value(l, "DirectUnitCost_ACY") < 0 || value(l, "TotalValue") < 0 ||
            int(value(l, "Type", 1)) == 2 || column(l) != column(lines.first().toObject()))
            return false;
    }
    // An item charge goes into the cost of goods: a case of charges without goods is none of an invoice's.
    bool charges = false, goods = false;
    for (const QJsonValue &lv : lines) {
        charges = charges || int(value(lv.toObject(), "Type", 1)) == 3;
        goods = goods || int(value(lv.toObject(), "Type", 1)) == 1;
    }
    if (charges && !goods) return false;
    for (const QJsonValue &lv : k.value(QStringLiteral("lines")).toArray())
        if (value(lv.toObject(), "TotalValue_LCY") < 0 || value(lv.toObject(), "TotalValue") < 0 ||
            value(lv.toObject(), "VATValue_LCY") < 0)
            return false;
    return true;
}

const char *const kHeaderFigures[] = {"TotalValue",   "TotalValue_LCY", "TotalVat",
                                      "TotalVAT_LCY", "VatValue",       "VATValue_LCY"};

// What the posted cases cover.
struct TSpread {
    int posted = 0, foreign = 0, gross = 0, discounted = 0, rates = 0, noCredits = 0;
};

// The table of chosen cases: every case written by hand and every eighth generated one.
bool isChosen(const QString &name)
{
    static const QLatin1String generated("generated ");
    return !name.startsWith(generated) || name.mid(generated.size()).toInt() % 8 == 0;
}

class PurchOraclePosting : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        ledger = std::make_unique<TLedgerCheck>(db);
    }
    void TearDown() override
    {
        ledger.reset();
        RoutineDbTest::TearDown();
    }
    qint64 money(const QString &sql, const QList<Variant> &params = {})
    {
        SqlParams p;
        p.positional = params;
        const SqlResult r = db.Query(sql, p);
        return r.rows.isEmpty() || r.rows[0][0].IsNull() ? 0 : cents(r.rows[0][0].ToDouble());
    }
    // The case's invoice of Стройинвест Варна АД in the demo's store, its lines as the client saved them (their local
    // values: where no line qualifies for the local remainder, the line that was current carries it).
    void store(const QString &id, int n, const QJsonObject &doc, const QJsonArray &saved)
    {
        db.Query(QStringLiteral("UPDATE C_CompanySetup SET PrecisionAmount = ?1, PrecisionPrice = ?2 WHERE Id = '1'"),
                 {Variant(doc.value(QStringLiteral("PA")).toInt()), Variant(doc.value(QStringLiteral("PP")).toInt())});
        const QString currency = doc.value(QStringLiteral("Currency_Id")).toString();
        db.Query(QStringLiteral("INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, "
                                "DocSubType_Id, DocumentNo, DocumentDate, DueDate, Contragent_Id, VendorInvoiceNo, "
                                "PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, CurrencyFactor, "
                                "GenBusPostGroup_Id, CheckStatus, C_User_Id) VALUES (?1, '1', 2, '1', 'ФДОСТ', ?2, "
                                "'20240612', '20240712', '2', ?3, 'БАНКА', 0, ?4, ?5, ?6, 'ВЪТР', 0, 'DEMO')"),
                 {Variant(id), Variant(QStringLiteral("ДО%1").arg(n, 8, 10, QLatin1Char('0'))),
                  Variant(QStringLiteral("77%1").arg(n, 8, 10, QLatin1Char('0'))),
                  Variant(doc.value(QStringLiteral("PriceIncludingVAT")).toInt()),
                  currency.isEmpty() ? Variant(QStringLiteral("BGN")) : Variant(currency),
                  Variant(value(doc, "CurrencyFactor", 1))});
        int line = 0;
        for (const QJsonValue &lv : doc.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject l = lv.toObject();
            const int type = int(value(l, "Type", 1));
            ++line;
            db.Query(
                QStringLiteral(
                    "INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, Code, "
                    "Description, AccountDimension_Id, VATLedger, PriceIncludingVAT, Quantity, DirectUnitCost_ACY, "
                    "LineDiscount, IndirectCostPercent, VATPercent, TotalValue, VATBaseAmount, VATValue, "
                    "InvDiscAmount, TotalValue_LCY, GenProdPostGroup_Id) "
                    "VALUES (?1, '1', ?2, ?3, 2, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
                    "?19, 'СТОКИ')"),
                {Variant(id + QStringLiteral("-%1").arg(line)), Variant(id), Variant(line * 10), Variant(type),
                 type == 1 ? Variant(QStringLiteral("A-1001")) : Variant::Null(),
                 Variant(QStringLiteral("Ред %1").arg(line)),
                 Variant(l.value(QStringLiteral("AccountDimension_Id")).toString()),
                 Variant(int(value(l, "VATLedger", 1))), Variant(int(value(l, "PriceIncludingVAT"))),
                 Variant(value(l, "Quantity", 1)), Variant(value(l, "DirectUnitCost_ACY")),
                 Variant(value(l, "LineDiscount")), Variant(value(l, "IndirectCostPercent")),
                 Variant(value(l, "VATPercent", 20)), Variant(value(l, "TotalValue")),
                 Variant(value(l, "VATBaseAmount")), Variant(value(l, "VATValue")), Variant(value(l, "InvDiscAmount")),
                 Variant(value(saved.at(line - 1).toObject(), "TotalValue_LCY"))});
        }
        // Each item charge spread whole over the case's first goods line.
        int goods = 0;
        for (int i = 0; i < doc.value(QStringLiteral("lines")).toArray().size() && goods == 0; ++i)
            if (int(value(doc.value(QStringLiteral("lines")).toArray().at(i).toObject(), "Type", 1)) == 1)
                goods = i + 1;
        line = 0;
        for (const QJsonValue &lv : doc.value(QStringLiteral("lines")).toArray()) {
            ++line;
            if (int(value(lv.toObject(), "Type", 1)) != 3 || goods == 0) continue;
            db.Query(QStringLiteral("INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, SalePurch, Document_Id, "
                                    "DocumentLine_Id, AppliesToDoc_Id, AppliesToDocLine_Id, QtyToAssign, "
                                    "AmountToAssign) VALUES (?1, '1', 0, ?2, ?3, ?2, ?4, 1, round(?5, 2))"),
                     {Variant(id + QStringLiteral("-ICA-%1").arg(line)), Variant(id),
                      Variant(id + QStringLiteral("-%1").arg(line)), Variant(id + QStringLiteral("-%1").arg(goods)),
                      Variant(value(saved.at(line - 1).toObject(), "TotalValue_LCY"))});
        }
    }
    // The posting's invoice id, or its refusal in *why.
    QString post(const QString &doc, QString *why)
    {
        try {
            const SqlResult r =
                db.CallProcedure(QStringLiteral("srv_PostPurchase"),
                                 {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                                  Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("S-1")), Variant(doc)});
            return VarToStr(r.rows.value(0).value(1).Elements().value(0));
        } catch (const std::exception &e) {
            *why = QString::fromUtf8(e.what());
        }
        return QString();
    }
    // Posts the postable cases of the oracle (with `chosen`, only those of the table chosen below), each checked
    // against the oracle; the ledger checker after each posting of the chosen, else once after the last.
    void postCases(bool chosen, TSpread *spread)
    {
        QString why;
        const QJsonArray cases = oracleCases(&why);
        ASSERT_GT(cases.size(), 100) << why.toStdString();
        int n = 0;
        int &posted = spread->posted;
        int &foreign = spread->foreign;
        int &gross = spread->gross;
        int &discounted = spread->discounted;
        int &rates = spread->rates;
        int &noCredits = spread->noCredits;
        for (const QJsonValue &c : cases) {
            const QJsonObject k = c.toObject(), doc = k.value(QStringLiteral("document")).toObject();
            ++n;
            if (chosen && !isChosen(k.value(QStringLiteral("name")).toString())) continue;
            if (!postable(k)) {
                if (!chosen)
                    std::cout << "not a purchase invoice's case: "
                              << k.value(QStringLiteral("name")).toString().toStdString() << "\n";
                continue;
            }
            const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
            const QString id = QStringLiteral("PD-ORACLE-%1").arg(n);
            const QJsonObject h = k.value(QStringLiteral("header")).toObject();
            const QJsonArray lines = k.value(QStringLiteral("lines")).toArray(),
                             given = doc.value(QStringLiteral("lines")).toArray();
            store(id, n, doc, lines);
            const QString invoice = post(id, &why);
            ASSERT_FALSE(invoice.isEmpty()) << name << ": " << why.toStdString();
            ++posted;

            const double factor = value(doc, "CurrencyFactor", 1);
            const bool local = doc.value(QStringLiteral("Currency_Id")).toString().isEmpty();
            const bool noCredit = column(given.first().toObject()) == 3;
            const qint64 net = cents(value(h, "TotalValue_LCY")), vat = cents(value(h, "VATValue_LCY")),
                         total = cents(value(h, "TotalVAT_LCY"));
            foreign += local ? 0 : 1;
            gross += doc.value(QStringLiteral("PriceIncludingVAT")).toInt();
            noCredits += noCredit ? 1 : 0;
            const Variant vInv(invoice);

            // The posted invoice and its lines.
            for (const char *f : kHeaderFigures)
                EXPECT_EQ(
                    money(QStringLiteral("SELECT %1 FROM D_PurchInvoiceHeader WHERE Id = ?1").arg(QLatin1String(f)),
                          {vInv}),
                    cents(value(h, f)))
                    << name << " " << f;
            for (int i = 0; i < lines.size(); ++i)
                for (const char *f : {"TotalValue", "TotalValue_LCY", "VATValue_LCY"})
                    EXPECT_EQ(
                        money(QStringLiteral("SELECT %1 FROM D_PurchInvoiceLine WHERE Master_Id = ?1 AND Line_No = "
                                             "?2")
                                  .arg(QLatin1String(f)),
                              {vInv, Variant(i + 1)}),
                        cents(value(lines[i].toObject(), f)))
                        << name << " line " << i + 1 << " " << f;

            // The VAT per rate: the VAT is the rate's VAT in the document's currency (on the rate's summed base, a
            // base typed by hand in place of the net value) taken into local currency; together the document's VAT.
            // The base is the one the VAT was taken on: the rate's lines' local values, a base typed by hand counting
            // for its line's, the rate's typed bases taken into local currency together. Without tax credit the VAT
            // is part of the base, which is the lines' local values.
            std::map<qint64, qint64> baseOf, docVatOf, entryBaseOf;
            std::map<qint64, double> docBaseOf, typedOf;
            for (int i = 0; i < lines.size(); ++i) {
                const QJsonObject e = lines[i].toObject(), g = given[i].toObject();
                const qint64 rate = cents(value(g, "VATPercent", 20));
                const bool hand = cents(value(e, "VATBaseAmount")) != cents(value(e, "TotalValue"));
                baseOf[rate] += cents(value(e, "TotalValue_LCY"));
                if (hand)
                    typedOf[rate] += value(e, "VATBaseAmount");
                else
                    entryBaseOf[rate] += cents(value(e, "TotalValue_LCY"));
                docBaseOf[rate] += hand ? value(e, "VATBaseAmount") : value(e, "TotalValue");
                if (value(g, "LineDiscount") > 0) ++discounted;
            }
            for (const auto &[rate, b] : docBaseOf) docVatOf[rate] = cents(double(rate) / 10000.0 * b);
            qint64 entryBases = 0;
            for (auto &[rate, b] : entryBaseOf) {
                b += cents(typedOf[rate] * factor);
                entryBases += b;
            }
            for (const auto &[rate, t] : typedOf)
                if (!entryBaseOf.count(rate)) entryBases += (entryBaseOf[rate] = cents(t * factor));
            rates += docVatOf.size() > 1 ? 1 : 0;
            const SqlResult entries = db.Query(QStringLiteral("SELECT CAST(round(VATPercent * 100) AS INTEGER), "
                                                              "total(VATBase), total(VATAmount) FROM G_VATEntry WHERE "
                                                              "Document_Id = ?1 GROUP BY 1 ORDER BY 1"),
                                               {vInv});
            std::map<qint64, std::pair<qint64, qint64>> entryOf;
            qint64 vatSum = 0, baseSum = 0;
            for (const auto &r : entries.rows) {
                entryOf[r[0].ToInt64()] = {cents(r[1].ToDouble()), cents(r[2].ToDouble())};
                baseSum += cents(r[1].ToDouble());
                vatSum += cents(r[2].ToDouble());
            }
            EXPECT_EQ(entryOf.size(), baseOf.size()) << name;
            EXPECT_EQ(vatSum, noCredit ? 0 : vat) << name << ": the VAT entries against the document's VAT";
            EXPECT_EQ(baseSum, noCredit ? total : entryBases)
                << name << ": the VAT entries' bases against the document's";
            for (const auto &[rate, b] : baseOf) {
                const qint64 converted = cents(double(docVatOf[rate]) / 100.0 * factor);
                const qint64 postedVat = noCredit ? entryOf[rate].first - b : entryOf[rate].second;
                if (!noCredit)
                    EXPECT_EQ(entryOf[rate].first, entryBaseOf[rate]) << name << " base at " << rate / 100.0 << " %";
                if (local)
                    EXPECT_EQ(postedVat, docVatOf[rate]) << name << " VAT at " << rate / 100.0 << " %";
                else
                    EXPECT_LE(std::llabs(postedVat - converted), qint64(docVatOf.size()))
                        << name << " VAT at " << rate / 100.0 << " %: " << postedVat << " against " << converted;
            }

            // The vendor's entry: the total with VAT in local currency, owed.
            EXPECT_EQ(
                money(QStringLiteral("SELECT total(Amount) FROM G_ContragentEntry WHERE Document_Id = ?1"), {vInv}),
                -total)
                << name;
            // The general ledger: the payable is the total with VAT, the debits the net and the VAT; debits equal
            // credits.
            EXPECT_EQ(money(QStringLiteral("SELECT total(CreditAmount) FROM G_LEntry WHERE Document_Id = ?1"), {vInv}),
                      total)
                << name;
            EXPECT_EQ(money(QStringLiteral("SELECT total(DebitAmount) FROM G_LEntry WHERE Document_Id = ?1"), {vInv}),
                      net + vat)
                << name;
            if (chosen) EXPECT_EQ(ledger->Faults(), QStringList()) << name;
        }
        if (!chosen) EXPECT_EQ(ledger->Faults(), QStringList()) << "after the last case";
    }
    std::unique_ptr<TLedgerCheck> ledger;
};

}   // namespace

// The chosen table, the ledger checker after each posting.
TEST_F(PurchOraclePosting, TheChosenCasesOfTheOracleArePostedWithTheirFiguresToTheCentAndTheBooksWithoutFault)
{
    TSpread spread;
    postCases(true, &spread);
    EXPECT_GE(spread.posted, 20);
    EXPECT_GT(spread.foreign, 0);
    EXPECT_GT(spread.gross, 0);
    EXPECT_GT(spread.discounted, 0);
    EXPECT_GT(spread.rates, 0);
    EXPECT_GT(spread.noCredits, 0);
}

// Every postable case, the ledger checker after the last posting.
TEST_F(PurchOraclePosting, EveryPostableCaseOfTheOracleIsPostedWithItsFiguresToTheCent)
{
    TSpread spread;
    postCases(false, &spread);
    EXPECT_GT(spread.posted, 60);
    EXPECT_GT(spread.foreign, 15);
    EXPECT_GT(spread.gross, 15);
    EXPECT_GT(spread.discounted, 30);
    EXPECT_GT(spread.rates, 20);
    EXPECT_GT(spread.noCredits, 5);
}

}   // namespace PurchOraclePostingTestUnit
