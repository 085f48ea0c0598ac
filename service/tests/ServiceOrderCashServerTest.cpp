// The posting of a service order with its payment through the real server's method PostServiceOrder, as the client
// calls it: the cash of the payment split goes into the cash desk only by the company's cashier, whatever the client
// checked; on account any user with the posting right posts, and the invoice is then not paid in cash. The books of
// the server's database balance after each test.
#include "testkit/AppServerFixture.h"
#include "testkit/LedgerCheck.h"

#include "platform/net/NetErrors.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace ServiceOrderCashServerTestUnit {

namespace {

QStringList texts(const Variant &array)
{
    QStringList out;
    if (array.IsArray())
        for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

Variant row(const char *method, double amount, int direct, int fiscalType)
{
    return VarArrayOf({Variant(QString::fromUtf8(method)), Variant(amount), Variant(direct), Variant(fiscalType)});
}

// The rows of the tables a posting writes, and the numbers the posting series have given.
QString state(TTestClient &c)
{
    return VarToStr(c.Value(QStringLiteral(
        "SELECT (SELECT count(*) FROM D_ServiceOrderHeader) || ' ' || (SELECT count(*) FROM D_ServiceOrderLine) || ' ' "
        "|| (SELECT count(*) FROM D_PostServiceOrderHeader) || ' ' || (SELECT count(*) FROM D_SaleHeader) || ' ' || "
        "(SELECT count(*) FROM D_SaleInvoiceHeader) || ' ' || (SELECT count(*) FROM G_LItemEntry) || ' ' || "
        "(SELECT count(*) FROM G_LEntry) || ' ' || (SELECT count(*) FROM G_VATEntry) || ' ' || "
        "(SELECT count(*) FROM G_ContragentEntry) || ' ' || (SELECT count(*) FROM G_LJnlLine_Archive) || ' ' || "
        "(SELECT sum(LastNo) FROM N_SeriesNo)")));
}

QString refusal(TTestClient &c, const QString &order, int kind, const Variant &split)
{
    Variant created;
    try {
        c.S().PostServiceOrder(order, kind, created, split);
    } catch (const EServerError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

}   // namespace

class ServiceOrderCashServer : public AppServerTest {
protected:
    void TearDown() override
    {
        EXPECT_EQ(Books().Faults(), QStringList());
        m_ledger.reset();
        m_db.reset();
        AppServerTest::TearDown();
    }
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

// SO-1-1 (88.32, paid В БРОЙ) with its payment: DEMO, who posts the company's orders but is not its cashier (he is
// the other company's), is refused every split that takes cash and nothing is written; IVAN, the company's cashier,
// posts it with the cash payment.
TEST_F(ServiceOrderCashServer, OnlyTheCompanysCashierPostsAnOrderWithACashPayment)
{
    auto seller = LoggedIn();
    const QString before = state(*seller);
    const struct {
        const char *why;
        Variant split;
    } cash[] = {
        {"no split: the whole in cash", Variant::Null()},
        {"one cash row", VarArrayOf({row("В БРОЙ", 88.32, 1, 0)})},
        {"a bank row and a cash row", VarArrayOf({row("БАНКА", 50.0, 0, 3), row("В БРОЙ", 38.32, 1, 0)})},
    };
    for (const auto &c : cash) {
        SCOPED_TRACE(c.why);
        const QString why = refusal(*seller, QStringLiteral("SO-1-1"), 0, c.split);
        EXPECT_TRUE(why.contains(QStringLiteral("Нямате права за работа с каса!"))) << why.toStdString();
        EXPECT_EQ(state(*seller), before);
    }

    auto cashier = LoggedIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024"));
    Variant created;
    ASSERT_EQ(
        cashier->S().PostServiceOrder(QStringLiteral("SO-1-1"), 0, created, VarArrayOf({row("В БРОЙ", 88.32, 1, 0)})),
        0);
    const QStringList docs = texts(created);
    ASSERT_EQ(docs.size(), 5);
    EXPECT_FALSE(docs[4].isEmpty());
    EXPECT_EQ(VarToStr(cashier->Value(QStringLiteral("SELECT DirectPay FROM D_SaleInvoiceHeader WHERE Id = '") +
                                      docs[0] + u'\'')),
              QStringLiteral("1"));
    EXPECT_EQ(VarToStr(cashier->Value(QStringLiteral("SELECT C_User_Id || ' ' || Amount_LCY FROM G_LJnlLine_Archive "
                                                     "WHERE Id = '") +
                                      docs[4] + u'\'')),
              QStringLiteral("IVAN 88.32"));
}

// On account (the bank only, or the invoice without payment) the seller posts: the refusal above is the cash's. The
// invoice of a split without cash is not marked paid in cash.
TEST_F(ServiceOrderCashServer, AnOrderPaidByBankIsPostedByTheSellerAndItsInvoiceIsNotPaidInCash)
{
    auto seller = LoggedIn();
    Variant created;
    ASSERT_EQ(
        seller->S().PostServiceOrder(QStringLiteral("SO-1-1"), 0, created, VarArrayOf({row("БАНКА", 88.32, 0, 3)})), 0);
    const QStringList docs = texts(created);
    ASSERT_EQ(docs.size(), 5);
    EXPECT_EQ(docs[4], QString());
    EXPECT_EQ(VarToStr(seller->Value(QStringLiteral("SELECT DirectPay || ' ' || C_User_Id FROM D_SaleInvoiceHeader "
                                                    "WHERE Id = '") +
                                     docs[0] + u'\'')),
              QStringLiteral("0 DEMO"));
    EXPECT_EQ(
        VarToStr(seller->Value(QStringLiteral("SELECT count(*) FROM G_LJnlLine_Archive WHERE AppliesToDoc_Id = '") +
                               docs[0] + u'\'')),
        QStringLiteral("0"));
}

}   // namespace ServiceOrderCashServerTestUnit
