// The sale posting (srv_PostSale, run as the demo user with the finish right) against the oracle of the sale
// calculations (sales/documents/tests/oracle/sale_oracle.py, decimal arithmetic written apart from this code): every
// case of the oracle a sale can post (amounts to the cent, no line below 0) is stored as a document of the demo's
// customer and store (its item lines of a demo item, negative stock allowed), recalculated by the server and posted.
// The posted invoice's totals, its lines' local values, the VAT entries per rate (base and VAT, in local currency),
// the customer's entry and the general ledger must be the oracle's to the cent, and the ledger checker of the test
// kit finds no fault after each posting.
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

namespace SaleOraclePostingTestUnit {

namespace {

QJsonArray oracleCases(QString *why)
{
    return testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                              testkit::FourTables(QStringLiteral("sale-oracle-posting.json")), 0, why)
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

// The oracle's cases a sale posts: amounts to the cent, lines, none of them below 0 as given or as the oracle
// computes it (a sale takes goods out; what comes back is a credit memo's, and the posting refuses such a line).
bool postable(const QJsonObject &k)
{
    const QJsonObject doc = k.value(QStringLiteral("document")).toObject();
    const QJsonArray lines = doc.value(QStringLiteral("lines")).toArray();
    if (doc.value(QStringLiteral("PA")).toInt() != 2 || lines.isEmpty()) return false;
    for (const QJsonValue &lv : lines) {
        const QJsonObject l = lv.toObject();
        if (value(l, "Quantity", 1) < 0 || value(l, "UnitPrice") < 0 || value(l, "TotalValue") < 0) return false;
    }
    for (const QJsonValue &lv : k.value(QStringLiteral("lines")).toArray())
        if (value(lv.toObject(), "TotalValue_LCY") < 0 || value(lv.toObject(), "TotalValue") < 0) return false;
    return true;
}

// What the posted cases cover.
struct TSpread {
    int posted = 0, foreign = 0, gross = 0, discounted = 0, rates = 0;
};

// The table of chosen cases: every case written by hand and every eighth generated one.
bool isChosen(const QString &name)
{
    static const QLatin1String generated("generated ");
    return !name.startsWith(generated) || name.mid(generated.size()).toInt() % 8 == 0;
}

class SaleOraclePosting : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        // DEMO posts the demo's cash sale here: the company's cashier (the cashier rule's tests are
        // SalePostingServer's, through the server).
        db.ExecScript(QStringLiteral("UPDATE N_Users SET is_Cashier = 1 WHERE Comp_Id = '1' AND Id = 'DEMO'"));
        db.ExecScript(QStringLiteral("UPDATE C_CompanySetup SET AllowNegativeQTY = 1 WHERE Id = '1'"));
        // The cases' advance lines are advance payments of the demo document's customer (3) on account 412.
        db.ExecScript(QStringLiteral("INSERT INTO G_LAccountDimension (Id, Comp_Id, Account_Id, Description, "
                                     "ReferenceType, Reference_Id) VALUES ('ADV-1', '1', '412', 'Аванс', 0, '3')"));
        item = text(QStringLiteral("SELECT Code FROM D_SaleLine WHERE Comp_Id = '1' AND Master_Id = 'SD-1-0002' AND "
                                   "Type = 1 ORDER BY Line_No LIMIT 1"));
        ledger = std::make_unique<TLedgerCheck>(db);
    }
    void TearDown() override
    {
        ledger.reset();
        RoutineDbTest::TearDown();
    }
    QString text(const QString &sql, const QList<Variant> &params = {})
    {
        SqlParams p;
        p.positional = params;
        return VarToStr(db.Query(sql, p).rows.value(0).value(0));
    }
    qint64 money(const QString &sql, const QList<Variant> &params = {})
    {
        SqlParams p;
        p.positional = params;
        const SqlResult r = db.Query(sql, p);
        return r.rows.isEmpty() || r.rows[0][0].IsNull() ? 0 : cents(r.rows[0][0].ToDouble());
    }
    // The case's document: the header of the demo's document SD-1-0002 (its customer, store, day and payment) with
    // the case's price basis and currency, the case's lines (item lines of the demo's item).
    void store(const QString &id, int n, const QJsonObject &doc)
    {
        db.Query(QStringLiteral("UPDATE C_CompanySetup SET PrecisionAmount = ?1, PrecisionPrice = ?2 WHERE Id = '1'"),
                 {Variant(doc.value(QStringLiteral("PA")).toInt()), Variant(doc.value(QStringLiteral("PP")).toInt())});
        const QString currency = doc.value(QStringLiteral("Currency_Id")).toString();
        db.ExecScript(QStringLiteral("DROP TABLE IF EXISTS temp.oracle_head; CREATE TEMP TABLE oracle_head AS SELECT "
                                     "* FROM D_SaleHeader WHERE Comp_Id = '1' AND Id = 'SD-1-0002'"));
        db.Query(QStringLiteral("UPDATE temp.oracle_head SET Id = ?1, DocumentNo = ?2, PriceIncludingVAT = ?3, "
                                "Currency_Id = ?4, CurrencyFactor = ?5"),
                 {Variant(id), Variant(QStringLiteral("ОР%1").arg(n, 8, 10, QLatin1Char('0'))),
                  Variant(doc.value(QStringLiteral("PriceIncludingVAT")).toInt()),
                  currency.isEmpty() ? Variant::Null() : Variant(currency), Variant(value(doc, "CurrencyFactor", 1))});
        db.ExecScript(QStringLiteral("INSERT INTO D_SaleHeader SELECT * FROM temp.oracle_head; DROP TABLE "
                                     "temp.oracle_head"));
        int line = 0;
        for (const QJsonValue &lv : doc.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject l = lv.toObject();
            const QJsonValue flag = l.value(QStringLiteral("PriceIncludingVAT"));
            const Variant ownFlag = flag.isUndefined() ? Variant(doc.value(QStringLiteral("PriceIncludingVAT")).toInt())
                : flag.isNull()                        ? Variant::Null()
                                                       : Variant(flag.toInt());
            const int type = int(value(l, "Type", 1));
            ++line;
            db.Query(
                QStringLiteral("INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                               "AccountDimension_Id, PriceIncludingVAT, Quantity, UnitPrice, OriginalPrice, "
                               "LineDiscount, VATPercent, TotalValue, VATBaseAmount, InvDiscAmount) "
                               "VALUES (?1, '1', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)"),
                {Variant(id + QStringLiteral("-%1").arg(line)), Variant(id), Variant(line * 10), Variant(type),
                 type == 1 ? Variant(item)
                     : l.value(QStringLiteral("AccountDimension_Id")).toString().isEmpty()
                     ? Variant::Null()
                     : Variant(QStringLiteral("412")),
                 Variant(QStringLiteral("Ред %1").arg(line)),
                 Variant(l.value(QStringLiteral("AccountDimension_Id")).toString()), ownFlag,
                 Variant(value(l, "Quantity", 1)), Variant(value(l, "UnitPrice")),
                 Variant(value(l, "OriginalPrice", value(l, "UnitPrice"))),
                 Variant(std::min(100.0, value(l, "LineDiscount"))), Variant(value(l, "VATPercent", 20)),
                 Variant(value(l, "TotalValue")), Variant(value(l, "VATBaseAmount")),
                 Variant(value(l, "InvDiscAmount"))});
        }
    }
    // The posting's invoice id, or its refusal in *why. A charge line is first spread whole, as the charge grid
    // spreads it, over the document's first item line, or without one over a sale of the document's customer (an
    // earlier sale of the item written here): a charge spread over nothing is not posted.
    QString post(const QString &doc, QString *why)
    {
        try {
            db.CallProcedure(QStringLiteral("srv_RecalcDocument_1"), {Variant(QStringLiteral("1")), Variant(doc)});
            const SqlResult charges = db.Query(
                QStringLiteral("SELECT l.Id, l.TotalValue_LCY, (SELECT i.Id FROM D_SaleLine i WHERE i.Comp_Id = "
                               "l.Comp_Id AND i.Master_Id = l.Master_Id AND i.Type = 1 ORDER BY i.Line_No LIMIT 1), "
                               "h.Contragent_Id FROM D_SaleLine l JOIN D_SaleHeader h ON h.Comp_Id = l.Comp_Id AND "
                               "h.Id = l.Master_Id WHERE l.Comp_Id = '1' AND l.Master_Id = ?1 AND l.Type = 4"),
                {Variant(doc)});
            for (const auto &c : charges.rows) {
                Variant entry = Variant::Null();
                if (c[2].IsNull()) {
                    db.Query(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, "
                                            "Item_Id, Quantity, BusinessGroup_Id, EntryType, Contragent_Id) VALUES "
                                            "('1', 'SALE-' || ?1, 'SALE-' || ?1, '20240101', ?2, 0, '1', 1, ?3)"),
                             {Variant(doc), Variant(item), c[3]});
                    entry = db.Query(QStringLiteral("SELECT max(Id) FROM G_LItemEntry")).rows[0][0];
                }
                db.Query(QStringLiteral("INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, SalePurch, Document_Id, "
                                        "DocumentLine_Id, AppliesToDoc_Id, AppliesToDocLine_Id, AppliesToItemEntry_Id, "
                                        "ItemCharge_Id, Item_Id, QtyToAssign, AmountToAssign) VALUES ('ICA-' || ?1, "
                                        "'1', 1, ?2, ?1, ?2, ?3, ?4, 'ТРАНСПОРТ', ?5, 1, ?6)"),
                         {c[0], Variant(doc), c[2], entry, Variant(item), c[1]});
            }
            const SqlResult r = db.CallProcedure(QStringLiteral("srv_PostSale"),
                                                 {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                                                  Variant(QStringLiteral("DEMO")), Variant(QStringLiteral("S-1")),
                                                  Variant(doc), Variant::Null()});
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
        ASSERT_FALSE(item.isEmpty());
        int n = 0;
        int &posted = spread->posted;
        int &foreign = spread->foreign;
        int &gross = spread->gross;
        int &discounted = spread->discounted;
        int &rates = spread->rates;
        for (const QJsonValue &c : cases) {
            const QJsonObject k = c.toObject(), doc = k.value(QStringLiteral("document")).toObject();
            ++n;
            if (chosen && !isChosen(k.value(QStringLiteral("name")).toString())) continue;
            if (!postable(k)) {
                if (!chosen)
                    std::cout << "not a sale's case: " << k.value(QStringLiteral("name")).toString().toStdString()
                              << "\n";
                continue;
            }
            const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
            const QString id = QStringLiteral("SD-ORACLE-%1").arg(n);
            store(id, n, doc);
            const QString invoice = post(id, &why);
            ASSERT_FALSE(invoice.isEmpty()) << name << ": " << why.toStdString();
            ++posted;

            const QJsonObject h = k.value(QStringLiteral("header")).toObject();
            const QJsonArray lines = k.value(QStringLiteral("lines")).toArray(),
                             given = doc.value(QStringLiteral("lines")).toArray();
            const double factor = value(doc, "CurrencyFactor", 1);
            const bool local = doc.value(QStringLiteral("Currency_Id")).toString().isEmpty();
            const qint64 net = cents(value(h, "TotalValue_LCY")), vat = cents(value(h, "VATValue_LCY")),
                         withVat = cents(value(h, "TotalVAT_LCY"));
            foreign += local ? 0 : 1;
            gross += doc.value(QStringLiteral("PriceIncludingVAT")).toInt();
            const Variant vInv(invoice);

            // The posted invoice and its lines.
            EXPECT_EQ(money(QStringLiteral("SELECT TotalValue_LCY FROM D_SaleInvoiceHeader WHERE Id = ?1"), {vInv}),
                      net)
                << name;
            EXPECT_EQ(money(QStringLiteral("SELECT TotalVAT_LCY FROM D_SaleInvoiceHeader WHERE Id = ?1"), {vInv}),
                      withVat)
                << name;
            for (int i = 0; i < lines.size(); ++i)
                EXPECT_EQ(money(QStringLiteral("SELECT TotalValue_LCY FROM D_SaleInvoiceLine WHERE Master_Id = ?1 AND "
                                               "Line_No = ?2"),
                                {vInv, Variant(i + 1)}),
                          cents(value(lines[i].toObject(), "TotalValue_LCY")))
                    << name << " line " << i + 1;

            // The VAT per rate: the base is the rate's lines' local values (a base typed by hand taken into local
            // currency), the VAT the rate's VAT in the document's currency (on the rate's summed base) taken into local
            // currency; together the document's VAT.
            std::map<qint64, qint64> baseOf, docVatOf;
            std::map<qint64, double> handBase;
            std::map<qint64, double> docBaseOf;
            for (int i = 0; i < lines.size(); ++i) {
                const QJsonObject e = lines[i].toObject(), g = given[i].toObject();
                const qint64 rate = cents(value(g, "VATPercent", 20));
                const bool hand = cents(value(e, "VATBaseAmount")) != cents(value(e, "TotalValue"));
                if (hand)
                    handBase[rate] += value(e, "VATBaseAmount") * factor;
                else
                    baseOf[rate] += cents(value(e, "TotalValue_LCY"));
                docBaseOf[rate] += hand ? value(e, "VATBaseAmount") : value(e, "TotalValue");
                if (value(g, "LineDiscount") > 0) ++discounted;
            }
            for (const auto &[rate, b] : handBase) baseOf[rate] += cents(b);
            for (const auto &[rate, b] : docBaseOf) docVatOf[rate] = cents(double(rate) / 10000.0 * b);
            rates += docVatOf.size() > 1 ? 1 : 0;
            const SqlResult entries = db.Query(QStringLiteral("SELECT CAST(round(VATPercent * 100) AS INTEGER), "
                                                              "total(VATBase), total(VATAmount) FROM G_VATEntry WHERE "
                                                              "Document_Id = ?1 GROUP BY 1 ORDER BY 1"),
                                               {vInv});
            std::map<qint64, std::pair<qint64, qint64>> entryOf;
            qint64 vatSum = 0;
            for (const auto &r : entries.rows) {
                entryOf[r[0].ToInt64()] = {cents(r[1].ToDouble()), cents(r[2].ToDouble())};
                vatSum += cents(r[2].ToDouble());
            }
            EXPECT_EQ(entryOf.size(), baseOf.size()) << name;
            EXPECT_EQ(vatSum, vat) << name << ": the VAT entries against the document's VAT";
            for (const auto &[rate, b] : baseOf) {
                EXPECT_EQ(entryOf[rate].first, b) << name << " base at " << rate / 100.0 << " %";
                const qint64 converted = cents(double(docVatOf[rate]) / 100.0 * factor);
                if (local)
                    EXPECT_EQ(entryOf[rate].second, docVatOf[rate]) << name << " VAT at " << rate / 100.0 << " %";
                else
                    EXPECT_LE(std::llabs(entryOf[rate].second - converted), qint64(docVatOf.size()))
                        << name << " VAT at " << rate / 100.0 << " %: " << entryOf[rate].second << " against "
                        << converted;
            }

            // The customer's entry: the total with VAT in local currency.
            EXPECT_EQ(
                money(QStringLiteral("SELECT total(Amount) FROM G_ContragentEntry WHERE Document_Id = ?1"), {vInv}),
                withVat)
                << name;
            // The general ledger: the receivable is the total with VAT, the credits net and VAT; debits equal credits.
            EXPECT_EQ(money(QStringLiteral("SELECT total(DebitAmount) FROM G_LEntry WHERE Document_Id = ?1"), {vInv}),
                      withVat)
                << name;
            EXPECT_EQ(money(QStringLiteral("SELECT total(CreditAmount) FROM G_LEntry WHERE Document_Id = ?1"), {vInv}),
                      net + vat)
                << name;
            if (chosen) EXPECT_EQ(ledger->Faults(), QStringList()) << name;
        }
        if (!chosen) EXPECT_EQ(ledger->Faults(), QStringList()) << "after the last case";
    }
    std::unique_ptr<TLedgerCheck> ledger;
    QString item;
};

}   // namespace

// The chosen table, the ledger checker after each posting.
TEST_F(SaleOraclePosting, TheChosenCasesOfTheOracleArePostedWithTheirFiguresToTheCentAndTheBooksWithoutFault)
{
    TSpread spread;
    postCases(true, &spread);
    EXPECT_GE(spread.posted, 20);
    EXPECT_GT(spread.foreign, 0);
    EXPECT_GT(spread.gross, 0);
    EXPECT_GT(spread.discounted, 0);
    EXPECT_GT(spread.rates, 0);
}

// Every postable case, the ledger checker after the last posting.
TEST_F(SaleOraclePosting, EveryPostableCaseOfTheOracleIsPostedWithItsFiguresToTheCent)
{
    TSpread spread;
    postCases(false, &spread);
    EXPECT_GT(spread.posted, 100);
    EXPECT_GT(spread.foreign, 20);
    EXPECT_GT(spread.gross, 20);
    EXPECT_GT(spread.discounted, 50);
    EXPECT_GT(spread.rates, 50);
}

}   // namespace SaleOraclePostingTestUnit
