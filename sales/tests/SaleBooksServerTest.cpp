// The books of the sale postings through the real server's methods, the ledger checker after every posting and
// annulment: foreign-currency sale documents with one to three VAT rates and VAT bases set by hand post with the
// document's own VAT per rate (computed in the document's currency on each rate's summed base and converted with its
// factor); a posted global sale invoice is counted in the sales VAT ledger once, under its own number, its source
// invoices leaving the ledger, and its annulment takes it out again.
#include "testkit/AppServerFixture.h"
#include "testkit/LedgerCheck.h"
#include "testkit/Print.h"

#include "appserver/db/Database.h"
#include "platform/net/NetErrors.h"
#include "platform/rtl/DateUtils.h"

#include <QtCore/QRandomGenerator>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SaleBooksServerTestUnit {

namespace {

QStringList texts(const Variant &array)
{
    QStringList out;
    if (array.IsArray())
        for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

// n / d (d > 0) rounded half away from zero.
qint64 roundedDiv(__int128 n, qint64 d)
{
    const __int128 a = n < 0 ? -n : n;
    const __int128 m = a / d + (2 * (a % d) >= d ? 1 : 0);
    return qint64(n < 0 ? -m : m);
}

QString money(qint64 cents)
{
    return QString::number(double(cents) / 100.0, 'f', 2);
}

// One line of a generated document: quantity, net price (cents), VAT rate (whole percent), the VAT base set by
// hand (cents; 0 when the line keeps its net value as its base).
struct TGenLine {
    int quantity = 1;
    qint64 price = 0;
    int rate = 20;
    qint64 handBase = 0;
    qint64 value() const { return quantity * price; }
};

struct TGenDocument {
    QString id, currency;
    qint64 factor = 1000000;   // millionths
    QList<TGenLine> lines;
    // The document's rule: each rate's VAT in the document's currency on the rate's summed base, then the local VAT
    // of the rates in ascending order as the steps of the converted running sum. "rate:base:VAT" in local money.
    QStringList expected() const
    {
        // The lines' local values: each converted, the currency difference of the whole on the line of the largest.
        QList<qint64> lcy;
        qint64 sum = 0, sumLcy = 0;
        int largest = 0;
        for (const TGenLine &l : lines) {
            lcy << roundedDiv(__int128(l.value()) * factor, 1000000);
            sum += l.value();
            sumLcy += lcy.last();
            if (lcy.last() > lcy.value(largest)) largest = int(lcy.size()) - 1;
        }
        lcy[largest] += roundedDiv(__int128(sum) * factor, 1000000) - sumLcy;
        QMap<int, qint64> base;
        QMap<int, long double> lcyBase;
        for (int i = 0; i < lines.size(); ++i) {
            const TGenLine &l = lines[i];
            base[l.rate] += l.handBase ? l.handBase : l.value();
            lcyBase[l.rate] += l.handBase ? (long double)l.handBase * factor / 1000000.0L : (long double)lcy[i];
        }
        QStringList out;
        qint64 running = 0;
        for (auto it = base.cbegin(); it != base.cend(); ++it) {
            const qint64 before = roundedDiv(__int128(running) * factor, 1000000);
            running += roundedDiv(__int128(it.value()) * it.key() * 100, 10000);
            const qint64 vat = roundedDiv(__int128(running) * factor, 1000000) - before;
            const long double b = lcyBase.value(it.key());
            out << QStringLiteral("%1:%2:%3")
                       .arg(QString::number(it.key()), money(qint64(std::floor(b + 0.5L))), money(vat));
        }
        return out;
    }
    // The document's VAT in each rate, converted with the factor unrounded (for the one-cent check).
    QMap<int, long double> convertedVat() const
    {
        QMap<int, qint64> base;
        for (const TGenLine &l : lines) base[l.rate] += l.handBase ? l.handBase : l.value();
        QMap<int, long double> out;
        for (auto it = base.cbegin(); it != base.cend(); ++it)
            out[it.key()] = (long double)roundedDiv(__int128(it.value()) * it.key() * 100, 10000) * factor / 1e8L;
        return out;
    }
};

}   // namespace

class SaleBooksServer : public AppServerTest {
protected:
    void TearDown() override
    {
        m_ledger.reset();
        m_db.reset();
        AppServerTest::TearDown();
    }
    // The server's database opened beside it (once a login has made it), and the ledger checker over it.
    Database &Db()
    {
        if (!m_db) {
            m_db = std::make_unique<Database>();
            m_db->Open(DbPath(), QString());
        }
        return *m_db;
    }
    TLedgerCheck &Books()
    {
        if (!m_ledger) m_ledger = std::make_unique<TLedgerCheck>(Db());
        return *m_ledger;
    }
    // The document written as a sale card saves it: the header and its lines with their net values, and each line's
    // VAT base (the one set by hand, else its net value).
    void write(const TGenDocument &d, int number)
    {
        Db().Query(QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                                  "DocumentDate, DocStatus, Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, "
                                  "Currency_Id, CurrencyFactor, C_User_Id, C_Datetime, C_Businessgroup_Id) VALUES "
                                  "(?1, '1', '1', 'SAL', ?2, '20240610', 0, '2', 'БАНКА', 0, 0, ?3, ?4, 'DEMO', "
                                  "'20240610 10:00:00', '1')"),
                   {Variant(d.id), Variant(QStringLiteral("ВП%1").arg(number, 8, 10, QLatin1Char('0'))),
                    Variant(d.currency), Variant(double(d.factor) / 1e6)});
        int n = 0;
        for (const TGenLine &l : d.lines) {
            ++n;
            Db().Query(
                QStringLiteral("INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                               "Quantity, UnitPrice, OriginalPrice, LineDiscount, VATPercent, PriceIncludingVAT, "
                               "Currency_Id, TotalValue, VATBaseAmount) VALUES (?1, '1', ?2, ?3, 2, '703', "
                               "'Услуга', ?4, ?5, ?5, 0, ?6, 0, ?7, ?8, ?9)"),
                {Variant(d.id + QStringLiteral("-L%1").arg(n)), Variant(d.id), Variant(n), Variant(l.quantity),
                 Variant(double(l.price) / 100.0), Variant(l.rate), Variant(d.currency),
                 Variant(double(l.value()) / 100.0), Variant(double(l.handBase ? l.handBase : l.value()) / 100.0)});
        }
    }
    // The posted invoice's VAT entries, "rate:base:VAT" by ascending rate.
    QStringList vatEntries(const QString &invoice)
    {
        QStringList out;
        for (const auto &r : Db().Query(QStringLiteral("SELECT CAST(round(VATPercent) AS INTEGER), printf('%.2f', "
                                                       "VATBase), printf('%.2f', VATAmount) FROM G_VATEntry WHERE "
                                                       "Document_Id = ?1 AND Reversal = 0 ORDER BY VATPercent"),
                                        {Variant(invoice)})
                                 .rows)
            out << QStringLiteral("%1:%2:%3").arg(VarToStr(r[0]), VarToStr(r[1]), VarToStr(r[2]));
        return out;
    }
    // The sales VAT ledger of a month as the server builds it: "number base/VAT" per line.
    QStringList ledger(TTestClient &c, const char *first, const char *last)
    {
        const Variant range = VarArrayOf({Variant(QStringLiteral("1")), Variant(QString::fromLatin1(first)),
                                          Variant(QString::fromLatin1(first)), Variant(QString::fromLatin1(last))});
        EXPECT_EQ(c.S().ExecuteStoredProcedure(QStringLiteral("usp_GetSalesVATledgerNew"), range), 0);
        QStringList out;
        for (const auto &r :
             Db().Query(QStringLiteral("SELECT DocumentNo, printf('%.2f/%.2f', TotalBase, TotalVAT) FROM "
                                       "G_VATSalesLedger WHERE Comp_Id = '1' AND TaxPeriod = ?1 ORDER BY Line_No"),
                        {Variant(QString::fromLatin1(first).left(6))})
                 .rows)
            out << VarToStr(r[0]) + u' ' + VarToStr(r[1]);
        return out;
    }

private:
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TLedgerCheck> m_ledger;
};

// A EUR line of 10.03 at 20 %: its VAT is 2.01 EUR, 3.93 in leva (where 20 % of its 19.62 leva would be 3.92); then
// 200 seeded random documents in euro or in a currency of a random factor, each of one to three VAT rates with VAT
// bases set by hand on about half of the lines. Every one posts, its VAT entries are the document's VAT per rate,
// each rate's local VAT a cent at most from its own VAT converted, and the books have no fault after each posting;
// every tenth invoice is annulled and the balances it moved are restored.
TEST_F(SaleBooksServer, ForeignCurrencyDocumentsWithHandSetBasesPostTheirOwnVatPerRate)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    QList<TGenDocument> docs;
    TGenDocument first;
    first.id = QStringLiteral("FX-0000");
    first.currency = QStringLiteral("EUR");
    first.factor = 1955830;
    first.lines = {TGenLine{1, 1003, 20, 0}};
    docs << first;
    QRandomGenerator random(20240610);
    const int rates[] = {20, 9, 0};
    for (int i = 1; i <= 200; ++i) {
        TGenDocument d;
        d.id = QStringLiteral("FX-%1").arg(i, 4, 10, QLatin1Char('0'));
        const bool euro = random.bounded(3) == 0;
        d.currency = euro ? QStringLiteral("EUR") : QStringLiteral("USD");
        d.factor = euro ? 1955830 : 400000 + qint64(random.bounded(2600000)) / 10 * 10;   // 0.4 to 3.0, 5 decimals
        const int kinds = 1 + random.bounded(3);
        const int n = kinds + random.bounded(3);
        for (int k = 0; k < n; ++k) {
            TGenLine l;
            l.rate = rates[k < kinds ? k : random.bounded(kinds)];
            l.quantity = 1 + random.bounded(20);
            l.price = 1 + random.bounded(99999);
            if (random.bounded(2) == 1) l.handBase = qMax<qint64>(1, l.value() + 1 + random.bounded(500) - 250);
            if (l.handBase == l.value()) ++l.handBase;
            d.lines << l;
        }
        docs << d;
    }
    for (int i = 0; i < docs.size(); ++i) write(docs[i], i + 1);
    Books();   // the books as written, before the first posting

    int posted = 0, refused = 0;
    for (int i = 0; i < docs.size(); ++i) {
        const TGenDocument &d = docs[i];
        SCOPED_TRACE(d.id.toStdString());
        // Every tenth invoice is annulled: its books before the posting, to be restored.
        const bool annulled = i % 10 == 5;
        const QMap<QString, qint64> before = annulled ? Books().Balances() : QMap<QString, qint64>();
        Variant created;
        QString why;
        try {
            c->S().PostSale(d.id, created, Variant::Null());
        } catch (const EServerError &e) {
            why = QString::fromUtf8(e.what());
        }
        if (!why.isEmpty()) {
            ++refused;
            ADD_FAILURE() << why.toStdString();
            continue;
        }
        ++posted;
        const QString invoice = texts(created).value(0);
        ASSERT_FALSE(invoice.isEmpty());
        const QStringList entries = vatEntries(invoice);
        EXPECT_EQ(entries, d.expected());
        const QMap<int, long double> converted = d.convertedVat();
        for (const QString &e : entries) {
            const QStringList p = e.split(u':');
            EXPECT_LE(std::fabs((long double)p[2].toDouble() - converted.value(p[0].toInt())), 0.01L + 1e-9L)
                << e.toStdString();
        }
        EXPECT_EQ(Books().Faults(), QStringList());
        if (annulled) {
            Variant reversed;
            ASSERT_EQ(c->S().AnnulDocument(invoice, 2, QStringLiteral("Грешен курс"), EncodeDate(2024, 6, 11),
                                           Variant::Null(), reversed),
                      0);
            EXPECT_EQ(Books().Faults(), QStringList());
            EXPECT_EQ(Books().Restored(before), QStringList());
        }
    }
    EXPECT_EQ(posted, 201);
    EXPECT_EQ(refused, 0);
}

// The demo global invoice GSH-1-0001 (3.6.2024) takes all the lines of two May invoices of Тракия Трейд posted
// outside the VAT ledger (ФГ-0000000905, 906): posted, the June ledger lists it once with its VAT (182.00 and 36.40),
// May's is as it was (its sources were never in it), and the books have no fault. Annulled, it leaves the June
// ledger.
TEST_F(SaleBooksServer, APostedGlobalInvoiceIsCountedInTheSalesLedgerOnce)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    const QStringList june = ledger(*c, "20240601", "20240630"), may = ledger(*c, "20240501", "20240531");
    ASSERT_TRUE(may.contains(QStringLiteral("ФГ-0000000901 83.33/16.67"))) << may.join(u'\n').toStdString();
    for (const QString &l : may)
        EXPECT_FALSE(l.startsWith(QStringLiteral("ФГ-0000000905 ")) || l.startsWith(QStringLiteral("ФГ-0000000906 ")))
            << l.toStdString();
    Books();
    Variant created;
    ASSERT_EQ(c->S().PostGlobalDoc(QStringLiteral("GSH-1-0001"), 2, created), 0);
    const QStringList docs = texts(created);
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(Books().Faults(), QStringList());

    const QStringList postedJune = ledger(*c, "20240601", "20240630");
    QStringList added;
    for (const QString &l : postedJune)
        if (!june.contains(l)) added << l;
    EXPECT_EQ(added, QStringList{docs[1] + QStringLiteral(" 182.00/36.40")}) << postedJune.join(u'\n').toStdString();
    EXPECT_EQ(postedJune.size(), june.size() + 1);
    EXPECT_EQ(ledger(*c, "20240501", "20240531"), may);

    ASSERT_EQ(c->S().AnnulGlobalDoc(QStringLiteral("GSH-1-0001"), 2, QStringLiteral("Сгрешен клиент"),
                                    EncodeDate(2024, 6, 5)),
              0);
    EXPECT_EQ(Books().Faults(), QStringList());
    EXPECT_EQ(ledger(*c, "20240601", "20240630"), june);
    EXPECT_EQ(ledger(*c, "20240501", "20240531"), may);
}

// Annulled in the next month, the global invoice stays in June's filed ledger and July's carries its reversal.
TEST_F(SaleBooksServer, AGlobalInvoiceAnnulledNextMonthKeepsItsMonthAndTheNextCarriesTheReversal)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    Variant created;
    ASSERT_EQ(c->S().PostGlobalDoc(QStringLiteral("GSH-1-0001"), 2, created), 0);
    const QStringList docs = texts(created);
    ASSERT_EQ(docs.size(), 2);
    const QStringList june = ledger(*c, "20240601", "20240630");
    ASSERT_TRUE(june.contains(docs[1] + QStringLiteral(" 182.00/36.40"))) << june.join(u'\n').toStdString();
    ASSERT_EQ(c->S().AnnulGlobalDoc(QStringLiteral("GSH-1-0001"), 2, QStringLiteral("Сгрешен клиент"),
                                    EncodeDate(2024, 7, 5)),
              0);
    EXPECT_EQ(Books().Faults(), QStringList());
    EXPECT_EQ(ledger(*c, "20240601", "20240630"), june);
    EXPECT_TRUE(ledger(*c, "20240701", "20240731").contains(docs[1] + QStringLiteral(" -182.00/-36.40")))
        << ledger(*c, "20240701", "20240731").join(u'\n').toStdString();
}

}   // namespace SaleBooksServerTestUnit
