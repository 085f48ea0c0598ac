// The closed period through the real server's methods: a sale document, its annulment, a global sale invoice and its
// annulment dated on the company's last closed day (C_PostingSetup.ClosedUntil) are refused with the rule's one
// message and change nothing; dated the day after, each goes through, the books of the server's database balance
// after each posting and each annulment restores the balances the posting moved (the ledger checker).
#include "testkit/AppServerFixture.h"
#include "testkit/LedgerCheck.h"
#include "testkit/Print.h"

#include "appserver/db/Database.h"
#include "platform/net/NetErrors.h"
#include "platform/rtl/DateUtils.h"

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ClosedPeriodServerTestUnit {

namespace {

QStringList texts(const Variant &array)
{
    QStringList out;
    if (array.IsArray())
        for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

// The rows of the tables a posting or an annulment writes.
QString state(TTestClient &c)
{
    return VarToStr(c.Value(QStringLiteral(
        "SELECT (SELECT count(*) FROM D_SaleHeader) || ' ' || (SELECT count(*) FROM D_SaleInvoiceHeader) || ' ' || "
        "(SELECT count(*) FROM D_SaleInvoiceHeader WHERE Annulled = 1) || ' ' || (SELECT count(*) FROM G_LEntry) || "
        "' ' || (SELECT count(*) FROM G_LItemEntry) || ' ' || (SELECT count(*) FROM G_VATEntry) || ' ' || "
        "(SELECT count(*) FROM D_GlobalSaleHeader WHERE GlobDocIsPosted = 1)")));
}

// The server's refusal of the call; empty when it went through.
QString refusal(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EServerError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

QString closedMessage(const char *closed, const QString &document, const char *date)
{
    return QStringLiteral("Периодът до %1 е приключен: документ %2 с дата %3 не може да се осчетоводи или анулира.")
        .arg(QString::fromLatin1(closed), document, QString::fromLatin1(date));
}

}   // namespace

class ClosedPeriodServerTest : public AppServerTest {
protected:
    void TearDown() override
    {
        if (m_ledger) EXPECT_EQ(m_ledger->Faults(), QStringList());
        m_ledger.reset();
        m_db.reset();
        AppServerTest::TearDown();
    }
    // The ledger checker over the server's database, made at the first call (once a login has made the database).
    TLedgerCheck &Ledger()
    {
        if (!m_ledger) {
            m_db = std::make_unique<Database>();
            m_db->Open(DbPath(), QString());
            m_ledger = std::make_unique<TLedgerCheck>(*m_db);
        }
        return *m_ledger;
    }
    // Company 1's last closed day (yyyymmdd), written to the server's database as the period's closing would.
    void closeUntil(const char *day)
    {
        Database db;
        db.Open(DbPath());
        db.Query(QStringLiteral("UPDATE C_PostingSetup SET ClosedUntil = ?1 WHERE Comp_Id = '1'"),
                 {Variant(QString::fromLatin1(day))});
    }

private:
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TLedgerCheck> m_ledger;
};

TEST_F(ClosedPeriodServerTest, ASalePostingAndItsAnnulmentOnTheClosedDayAreRefusedAndTheDayAfterGoThrough)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    Variant created;
    // SD-1-0002 is dated 04.06.2024.
    closeUntil("20240604");
    QString before = state(*c);
    EXPECT_EQ(refusal([&] { c->S().PostSale(QStringLiteral("SD-1-0002"), created, Variant::Null()); }),
              closedMessage("04.06.2024", QStringLiteral("ПД00000002"), "04.06.2024"));
    EXPECT_EQ(state(*c), before);

    closeUntil("20240603");
    const QMap<QString, qint64> balances = Ledger().Balances();
    ASSERT_EQ(c->S().PostSale(QStringLiteral("SD-1-0002"), created, Variant::Null()), 1);
    const QStringList docs = texts(created);
    ASSERT_EQ(docs.size(), 4);
    const QString invoice = docs[0];
    EXPECT_EQ(Ledger().Faults(), QStringList());

    Variant reversed;
    before = state(*c);
    EXPECT_EQ(refusal([&] {
                  c->S().AnnulDocument(invoice, 2, QStringLiteral("Грешка"), EncodeDate(2024, 6, 3), Variant::Null(),
                                       reversed);
              }),
              closedMessage("03.06.2024", docs[2], "03.06.2024"));
    EXPECT_EQ(state(*c), before);
    EXPECT_EQ(
        c->S().AnnulDocument(invoice, 2, QStringLiteral("Грешка"), EncodeDate(2024, 6, 4), Variant::Null(), reversed),
        0);
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT Annulled FROM D_SaleInvoiceHeader WHERE Id = '") + invoice +
                                QStringLiteral("'"))),
              QStringLiteral("1"));
    EXPECT_EQ(Ledger().Faults(), QStringList());
    EXPECT_EQ(Ledger().Restored(balances), QStringList());
}

TEST_F(ClosedPeriodServerTest, AGlobalInvoiceAndItsAnnulmentOnTheClosedDayAreRefusedAndTheDayAfterGoThrough)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    Variant created;
    // GSH-1-0001 is dated 03.06.2024 and has no number until it is posted.
    closeUntil("20240603");
    QString before = state(*c);
    EXPECT_EQ(refusal([&] { c->S().PostGlobalDoc(QStringLiteral("GSH-1-0001"), 2, created); }),
              closedMessage("03.06.2024", QStringLiteral("GSH-1-0001"), "03.06.2024"));
    EXPECT_EQ(state(*c), before);

    closeUntil("20240602");
    const QMap<QString, qint64> balances = Ledger().Balances();
    ASSERT_EQ(c->S().PostGlobalDoc(QStringLiteral("GSH-1-0001"), 2, created), 0);
    const QStringList docs = texts(created);
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(Ledger().Faults(), QStringList());

    before = state(*c);
    EXPECT_EQ(refusal([&] {
                  c->S().AnnulGlobalDoc(QStringLiteral("GSH-1-0001"), 2, QStringLiteral("Грешка"),
                                        EncodeDate(2024, 6, 2));
              }),
              closedMessage("02.06.2024", docs[1], "02.06.2024"));
    EXPECT_EQ(state(*c), before);
    EXPECT_EQ(c->S().AnnulGlobalDoc(QStringLiteral("GSH-1-0001"), 2, QStringLiteral("Грешка"), EncodeDate(2024, 6, 3)),
              0);
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT Annulled FROM D_SaleInvoiceHeader WHERE Id = '") + docs[0] +
                                QStringLiteral("'"))),
              QStringLiteral("1"));
    EXPECT_EQ(Ledger().Faults(), QStringList());
    EXPECT_EQ(Ledger().Restored(balances), QStringList());
}

}   // namespace ClosedPeriodServerTestUnit
