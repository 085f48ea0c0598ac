// The posting of the demo sale document through the real server's methods, as the client calls them: PostSale with
// its created documents, the chain's counts, the receipt data and confirmation, the annulment; a refusal reaches the
// client with its reason and changes nothing; a second post, from the same or a second session, and two sessions
// posting at once, post once.
#include "testkit/AppServerFixture.h"
#include "testkit/LedgerCheck.h"
#include "testkit/Print.h"

#include "platform/net/NetErrors.h"
#include "platform/rtl/DateUtils.h"

#include <atomic>
#include <thread>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SalePostingServerTestUnit {

namespace {

QStringList texts(const Variant &array)
{
    QStringList out;
    if (array.IsArray())
        for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

// The rows of the tables a posting writes, and the numbering counter of the posting series.
QString state(TTestClient &c)
{
    return VarToStr(c.Value(QStringLiteral(
        "SELECT (SELECT count(*) FROM D_SaleHeader) || ' ' || (SELECT count(*) FROM D_SaleLine) || ' ' || "
        "(SELECT count(*) FROM D_SaleInvoiceHeader) || ' ' || (SELECT count(*) FROM D_SaleInvoiceLine) || ' ' || "
        "(SELECT count(*) FROM G_LItemEntry) || ' ' || (SELECT count(*) FROM G_ValueEntry) || ' ' || "
        "(SELECT count(*) FROM G_LEntry) || ' ' || (SELECT count(*) FROM G_VATEntry) || ' ' || "
        "(SELECT count(*) FROM G_ContragentEntry) || ' ' || (SELECT count(*) FROM G_LJnlLine_Archive) || ' ' || "
        "(SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'SINV' AND BusinessGroup_Id = '1')")));
}

// The server's refusal of a posting; empty when it posted.
QString refusal(TTestClient &c, const QString &doc, const Variant &split = Variant::Null())
{
    Variant created;
    try {
        c.S().PostSale(doc, created, split);
    } catch (const EServerError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

}   // namespace

// The server's tests, after each of which the books of its database balance (read beside the server).
class SalePostingServer : public AppServerTest {
protected:
    void TearDown() override
    {
        EXPECT_EQ(Books().Faults(), QStringList());
        m_ledger.reset();
        m_db.reset();
        AppServerTest::TearDown();
    }
    // The checker over the server's database, made at the first call (once a login has made the database).
    TLedgerCheck &Books()
    {
        if (!m_ledger) {
            m_db = std::make_unique<Database>();
            m_db->Open(DbPath(), QString());
            m_ledger = std::make_unique<TLedgerCheck>(*m_db);
        }
        return *m_ledger;
    }

private:
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TLedgerCheck> m_ledger;
};

TEST_F(SalePostingServer, TheDemoDocumentIsPostedCountedPrintedAndAnnulledThroughTheServersMethods)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    const QMap<QString, qint64> balances = Books().Balances();
    Variant created;
    ASSERT_EQ(c->S().PostSale(QStringLiteral("SD-1-0002"), created, Variant::Null()), 1);
    const QStringList docs = texts(created);
    // [invoice id, shipment id (none of its own), number, payment ids].
    ASSERT_EQ(docs.size(), 4);
    const QString inv = docs[0];
    EXPECT_EQ(docs[1], QString());
    EXPECT_EQ(docs[2], QStringLiteral("2000000042"));
    EXPECT_EQ(docs[3], inv + QStringLiteral("-P1"));
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = "
                                               "'SD-1-0002'"))),
              QStringLiteral("2000000042"));

    Variant counts;
    ASSERT_EQ(c->S().GetCountOfDocs(inv, 0, 0, QStringLiteral("3"), counts), 0);
    EXPECT_EQ(texts(counts).join(u' '), QStringLiteral("1 0 0 0 2 2 3 1 1 0 0 1 0"));

    // The receipt of the cash payment, then its confirmation with the payment document's id in quotes.
    Variant lines;
    ASSERT_EQ(c->S().RequestFiscalPrinterData(inv, 173.66, lines), 0);
    QStringList receipt;
    for (const Variant &line : lines.Elements()) receipt << texts(line).join(u'|');
    // The rounded prices add up to 173.72: each line is sold once at its share of the 173.66 paid.
    EXPECT_EQ(receipt, QStringList({"Лепило плочки 25кг|135.87|1|20|Б", "Ръкавици работни|37.79|1|20|Б"}));
    EXPECT_EQ(c->S().FiscalCheckPrinted(u'\'' + docs[3] + u'\''), 0);
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT FiscalCheckPrinted FROM D_SaleInvoiceHeader WHERE DocumentNo = "
                                               "'2000000042'"))),
              QStringLiteral("1"));

    Variant reversed;
    EXPECT_EQ(c->S().AnnulDocument(inv, 2, QStringLiteral("Сгрешен клиент"), EncodeDate(2024, 6, 10), Variant::Null(),
                                   reversed),
              0);
    EXPECT_DOUBLE_EQ(reversed.ToDouble(), 173.66);
    // Every ledger entry of the invoice and its payment has its reversal: the sums come back to 0.
    EXPECT_EQ(
        VarToStr(c->Value(QStringLiteral("SELECT CASE WHEN ABS(SUM(DebitAmount)) < 0.005 AND ABS(SUM(CreditAmount)) "
                                         "< 0.005 THEN 'balanced' ELSE 'open' END + ' ' + CAST(COUNT(*) AS "
                                         "VARCHAR(10)) FROM G_LEntry WHERE Document_Id LIKE '") +
                          inv + QStringLiteral("%'"))),
        QStringLiteral("balanced 10"));
    EXPECT_EQ(Books().Restored(balances), QStringList());
    const QString before = state(*c);
    try {
        c->S().AnnulDocument(inv, 2, QStringLiteral("x"), EncodeDate(2024, 6, 11), Variant::Null(), reversed);
        ADD_FAILURE() << "a second annulment was taken";
    } catch (const EServerError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("анулирана вече"))) << e.what();
    }
    EXPECT_EQ(state(*c), before);
}

TEST_F(SalePostingServer, ARefusedPostingReachesTheClientWithItsReasonAndChangesNothing)
{
    auto c = LoggedIn();
    ASSERT_EQ(c->S().ExecuteSQLScript(QStringLiteral("UPDATE D_SaleLine SET Quantity = 43 WHERE Id = 'SL-1-0005'")), 0);
    const QString before = state(*c);
    EXPECT_TRUE(
        refusal(*c, QStringLiteral("SD-1-0003")).contains(QStringLiteral("Недостатъчна наличност на артикул A-2001")));
    EXPECT_EQ(state(*c), before);
    // A split that does not add up to the document's amount.
    const Variant split = VarArrayOf({VarArrayOf({Variant(QStringLiteral("В БРОЙ")), Variant(100.0), Variant(1)})});
    EXPECT_TRUE(refusal(*c, QStringLiteral("SD-1-0002"), split).contains(QStringLiteral("не е равно на сумата")));
    EXPECT_EQ(state(*c), before);
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id = 'SD-1-0002'"))),
              QStringLiteral("1"));
}

// The server checks the session's user: the store's user may neither post nor annul, whatever the client asks.
TEST_F(SalePostingServer, AUserWithoutTheRightPostsAndAnnulsNothing)
{
    auto store = Client();
    ASSERT_EQ(store->LogIn(QStringLiteral("MARIA"), QStringLiteral("maria2024"), QStringLiteral("2")), 0);
    auto seller = LoggedIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024"));
    const QString before = state(*seller);
    EXPECT_TRUE(refusal(*store, QStringLiteral("SD-1-0002"))
                    .contains(QStringLiteral("няма права за приключване на документи от текущия тип за форма с код : "
                                             "10111. Документ ПД00000002 не е осчетоводен")));
    EXPECT_EQ(state(*seller), before);
    Variant created, reversed;
    ASSERT_EQ(seller->S().PostSale(QStringLiteral("SD-1-0002"), created, Variant::Null()), 1);
    const QString after = state(*seller);
    for (TTestClient *c : {store.get(), seller.get()}) {
        try {
            c->S().AnnulDocument(texts(created).value(0), 2, QStringLiteral("x"), EncodeDate(2024, 6, 10),
                                 Variant::Null(), reversed);
            ADD_FAILURE() << "annulled without the right";
        } catch (const EServerError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("няма права за анулиране на документи")))
                << e.what();
        }
    }
    EXPECT_EQ(state(*seller), after);
}

// A cash payment goes into the cash desk only by the company's cashier, whatever the client checked: DEMO (a
// seller with the posting right, the cashier of the other company only) is refused every split that takes cash and
// nothing is written; the same document on account posts for him; IVAN, the company's cashier, posts it in cash.
TEST_F(SalePostingServer, OnlyTheCompanysCashierTakesACashPayment)
{
    auto seller = LoggedIn();
    const QString before = state(*seller);
    auto row = [](const char *method, double amount, int direct) {
        return VarArrayOf({Variant(QString::fromUtf8(method)), Variant(amount), Variant(direct)});
    };
    const struct {
        const char *why;
        Variant split;
    } cash[] = {
        {"the document's own method (В БРОЙ)", Variant::Null()},
        {"one cash row", VarArrayOf({row("В БРОЙ", 173.66, 1)})},
        {"a bank row and a cash row", VarArrayOf({row("БАНКА", 100.0, 0), row("В БРОЙ", 73.66, 1)})},
        {"a cash method sent as not direct", VarArrayOf({row("В БРОЙ", 173.66, 0)})},
    };
    for (const auto &c : cash) {
        SCOPED_TRACE(c.why);
        const QString why = refusal(*seller, QStringLiteral("SD-1-0002"), c.split);
        EXPECT_TRUE(why.contains(QStringLiteral("Нямате права за работа с каса!"))) << why.toStdString();
        EXPECT_EQ(state(*seller), before);
    }
    EXPECT_EQ(VarToStr(seller->Value(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id = 'SD-1-0002'"))),
              QStringLiteral("1"));

    // On account (the bank, no cash row) the seller posts: the refusal is the cash's, not the document's. The bank's
    // method takes no cash even sent as direct: no cash receipt, the invoice stays open.
    Variant created;
    ASSERT_EQ(seller->S().PostSale(
                  QStringLiteral("SD-1-0003"), created,
                  VarArrayOf({VarArrayOf({Variant(QStringLiteral("БАНКА")), Variant(69.60), Variant(1), Variant(3)})})),
              1);
    EXPECT_EQ(texts(created).value(3), QString());
    EXPECT_EQ(VarToStr(seller->Value(
                  QStringLiteral("SELECT printf('%.2f', Remaining) FROM D_SaleInvoiceHeader WHERE Id = '") +
                  texts(created).value(0) + u'\'')),
              QStringLiteral("69.60"));

    auto cashier = LoggedIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024"));
    ASSERT_EQ(cashier->S().PostSale(QStringLiteral("SD-1-0002"), created, Variant::Null()), 1);
    const QStringList docs = texts(created);
    ASSERT_EQ(docs.size(), 4);
    EXPECT_EQ(docs[3], docs[0] + QStringLiteral("-P1"));
    EXPECT_EQ(VarToStr(cashier->Value(QStringLiteral("SELECT C_User_Id || ' ' || Amount_LCY FROM G_LJnlLine_Archive "
                                                     "WHERE Id = '") +
                                      docs[3] + u'\'')),
              QStringLiteral("IVAN 173.66"));
}

TEST_F(SalePostingServer, ASecondPostFromTheSameOrAnotherSessionPostsOnce)
{
    auto a = LoggedIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024")), b = LoggedIn();
    Variant created;
    ASSERT_EQ(a->S().PostSale(QStringLiteral("SD-1-0002"), created, Variant::Null()), 1);
    const QString after = state(*a);
    EXPECT_TRUE(refusal(*a, QStringLiteral("SD-1-0002")).contains(QStringLiteral("осчетоводен вече")));
    EXPECT_TRUE(
        refusal(*b, QStringLiteral("SD-1-0002")).contains(QStringLiteral("осчетоводен вече: фактура 2000000042")));
    EXPECT_EQ(state(*a), after);
}

// Two sessions post the same document at once (a double click, two workstations): one posts, the other is refused
// with the reason, and there is one invoice with one number.
TEST_F(SalePostingServer, TwoSessionsPostingOneDocumentAtOncePostItOnce)
{
    const quint16 port = Server->Port();
    for (int round = 0; round < 3; ++round) {
        const QString doc = QStringList({"SD-1-0001", "SD-1-0002", "SD-1-0003"})[round];
        std::atomic<int> posted{0}, refused{0}, other{0};
        std::atomic<int> ready{0};
        auto worker = [&](const QString &user, const QString &pass) {
            TTestClient client(port);   // a client lives on the thread that uses it
            if (client.LogIn(user, pass) != 0) {
                ++other;
                return;
            }
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
            Variant created;
            try {
                if (client.S().PostSale(doc, created, Variant::Null()) == 1)
                    ++posted;
                else
                    ++other;
            } catch (const EServerError &e) {
                if (QString::fromUtf8(e.what()).contains(QStringLiteral("осчетоводен вече")))
                    ++refused;
                else
                    ++other;
            }
        };
        // Two who may take the cash of SD-1-0002: the administrator and the company's cashier.
        std::thread t1(worker, QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
        std::thread t2(worker, QStringLiteral("IVAN"), QStringLiteral("ivan2024"));
        t1.join();
        t2.join();
        EXPECT_EQ(posted.load(), 1) << doc.toStdString();
        EXPECT_EQ(refused.load(), 1) << doc.toStdString();
        EXPECT_EQ(other.load(), 0) << doc.toStdString();
        auto c = LoggedIn();
        EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = '") +
                                    doc + u'\'')),
                  QStringLiteral("1"));
    }
    auto c = LoggedIn();
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT group_concat(DocumentNo, ' ') FROM (SELECT DocumentNo FROM "
                                               "D_SaleInvoiceHeader WHERE Series_Id = 'SINV' ORDER BY DocumentNo)"))),
              QStringLiteral("2000000042 2000000043 2000000044"));
}

// Two sessions post two documents at once while the posting series has one number left: one takes it, the other
// is refused naming the series, and no number is taken twice.
TEST_F(SalePostingServer, TwoSessionsTakingTheLastNumberOfTheSeriesNeverTakeItTwice)
{
    LoggedIn();   // the server's database is made at the first login
    {
        Database direct;
        direct.Open(DbPath(), QString());
        // The series SINV numbers with 10 digits: 9999999999 is its last number.
        direct.ExecScript(QStringLiteral("UPDATE N_SeriesNo SET LastNo = 9999999998 WHERE Serie_Id = 'SINV'"));
    }
    const quint16 port = Server->Port();
    std::atomic<int> posted{0}, refused{0}, other{0}, ready{0};
    auto worker = [&](const QString &user, const QString &pass, const QString &doc) {
        TTestClient client(port);
        if (client.LogIn(user, pass) != 0) {
            ++other;
            return;
        }
        ++ready;
        while (ready.load() < 2) std::this_thread::yield();
        Variant created;
        try {
            if (client.S().PostSale(doc, created, Variant::Null()) == 1)
                ++posted;
            else
                ++other;
        } catch (const EServerError &e) {
            if (QString::fromUtf8(e.what()).contains(QStringLiteral("Серията SINV няма свободен номер")))
                ++refused;
            else
                ++other;
        }
    };
    std::thread t1(worker, QStringLiteral("DEMO"), QStringLiteral("demo"), QStringLiteral("SD-1-0001"));
    std::thread t2(worker, QStringLiteral("IVAN"), QStringLiteral("ivan2024"), QStringLiteral("SD-1-0002"));
    t1.join();
    t2.join();
    EXPECT_EQ(posted.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(other.load(), 0);
    auto c = LoggedIn();
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT DocumentNo) || ' ' || "
                                               "max(DocumentNo) FROM D_SaleInvoiceHeader WHERE Series_Id = 'SINV'"))),
              QStringLiteral("1 1 9999999999"));
}

}
