// Job entries charged by a sale invoice through the real server's PostSale, as the invoice card's "Зареди запис от
// проект" leaves them on its lines (kind 6, the entry's id in JobEntry_Id): an entry is invoiced once and only to its
// own customer. Two lines of one invoice naming one entry, an entry invoiced already, another customer's entry are
// refused naming the line, and leave every table as it was; the entry a posted invoice charges is marked invoiced by
// it (testkit/LedgerCheck.h finds no fault in the books).
#include "testkit/AppServerFixture.h"
#include "testkit/LedgerCheck.h"

#include "platform/net/NetErrors.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace JobEntryInvoiceServerTestUnit {

namespace {

QStringList texts(const Variant &array)
{
    QStringList out;
    if (array.IsArray())
        for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

}   // namespace

class JobEntryInvoiceServer : public AppServerTest {
protected:
    void TearDown() override
    {
        if (m_ledger) EXPECT_EQ(m_ledger->Faults(), QStringList());
        m_ledger.reset();
        m_db.reset();
        AppServerTest::TearDown();
    }
    QString value(const QString &select, const QString &id = QString())
    {
        if (!m_db) {
            m_db = std::make_unique<Database>();
            m_db->Open(DbPath(), QString());
            m_ledger = std::make_unique<TLedgerCheck>(*m_db);
        }
        return VarToStr(m_db->Query(select, {Variant(id)}).rows.value(0).value(0));
    }
    // An unposted sale invoice of company 1 for the customer given whose lines charge the job entries named (kind 6,
    // the resource of the demo's entries, 30.00 an hour at 20 %).
    void invoice(TTestClient &c, const QString &id, const QString &customer, const QStringList &entries)
    {
        QString sql = QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, "
                                     "DocumentNo, DocumentDate, DocStatus, Contragent_Id, PayMethod_Id, DirectPay, "
                                     "PriceIncludingVAT, Currency_Id, C_User_Id, DocSubType_Id) VALUES ('%1', '1', 2, "
                                     "'1', '%1', '20240610', 0, '%2', 'БАНКА', 0, 0, 'BGN', 'DEMO', '101');")
                          .arg(id, customer);
        int n = 0;
        for (const QString &entry : entries) {
            ++n;
            sql += QStringLiteral("\nINSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                                  "Quantity, UnitPrice, UnitPrice_LCY, VATPercent, JobEntry_Id) VALUES ('%1-%2', '1', "
                                  "'%1', %2, 6, '1', 'Оглед на обекта', 4, 30, 30, 20, '%3');")
                       .arg(id)
                       .arg(n)
                       .arg(entry);
        }
        ASSERT_EQ(c.S().ExecuteSQLScript(sql), 0) << sql.toStdString();
    }
    QString refusal(TTestClient &c, const QString &doc)
    {
        Variant created;
        try {
            c.S().PostSale(doc, created, Variant::Null());
        } catch (const EServerError &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    QString state()
    {
        return value(QStringLiteral(
            "SELECT (SELECT count(*) FROM D_SaleHeader) || ' ' || (SELECT count(*) FROM D_SaleInvoiceHeader) || ' ' || "
            "(SELECT count(*) FROM D_SaleInvoiceLine) || ' ' || (SELECT count(*) FROM G_LEntry) || ' ' || "
            "(SELECT count(*) FROM G_VATEntry) || ' ' || (SELECT count(*) FROM G_VATDocument) || ' ' || "
            "(SELECT count(*) FROM G_ContragentEntry) || ' ' || (SELECT ifnull(max(LastNo), '') FROM N_SeriesNo) || "
            "' ' || (SELECT group_concat(Id || ':' || Invoiced || ':' || ifnull(SaleInvoice_Id, '-'), ',') FROM "
            "(SELECT * FROM G_LJobEntry ORDER BY Id))"));
    }

private:
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TLedgerCheck> m_ledger;
};

// JE-1-1 and JE-1-2 are customer 1's posted chargeable entries of the demo. The first invoice charges JE-1-1 and
// posts; then one entry on two lines, the entry just invoiced, and customer 1's entry on customer 3's invoice are
// refused and change nothing.
TEST_F(JobEntryInvoiceServer, AnEntryIsInvoicedOnceAndOnlyToItsCustomer)
{
    auto c = LoggedIn();
    invoice(*c, QStringLiteral("JI-OK"), QStringLiteral("1"), {QStringLiteral("JE-1-1")});
    Variant created;
    ASSERT_EQ(c->S().PostSale(QStringLiteral("JI-OK"), created, Variant::Null()), 1);
    const QString posted = texts(created).value(0);
    ASSERT_FALSE(posted.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT Invoiced || ':' || SaleInvoice_Id FROM G_LJobEntry WHERE Id = 'JE-1-1'")),
              QStringLiteral("1:") + posted);
    const QString postedNo = value(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Id = ?1"), posted);

    struct {
        const char *id;
        const char *customer;
        QStringList entries;
        QString expected;
    } cases[] = {
        {"JI-TWICE",
         "1",
         {QStringLiteral("JE-1-2"), QStringLiteral("JE-1-2")},
         QStringLiteral("Документ JI-TWICE, ред 2: записът за проект \"ЗП00000002\" е вече на ред 1")},
        {"JI-AGAIN",
         "1",
         {QStringLiteral("JE-1-2"), QStringLiteral("JE-1-1")},
         QStringLiteral("Документ JI-AGAIN, ред 2: записът за проект \"ЗП00000001\" е фактуриран вече (%1)")
             .arg(postedNo)},
        {"JI-OTHER",
         "3",
         {QStringLiteral("JE-1-2")},
         QStringLiteral("Документ JI-OTHER, ред 1: записът за проект \"ЗП00000002\" е на друг клиент")},
        {"JI-NONE",
         "1",
         {QStringLiteral("JE-NO-SUCH")},
         QStringLiteral("Документ JI-NONE, ред 1: фирмата няма запис за проект \"JE-NO-SUCH\"")},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.id);
        const QString id = QString::fromLatin1(k.id);
        invoice(*c, id, QString::fromLatin1(k.customer), k.entries);
        const QString before = state();
        const QString why = refusal(*c, id);
        EXPECT_TRUE(why.contains(k.expected)) << why.toStdString();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id = ?1"), id), QStringLiteral("1"));
    }
    // JE-1-2 once on customer 1's invoice posts.
    invoice(*c, QStringLiteral("JI-OK2"), QStringLiteral("1"), {QStringLiteral("JE-1-2")});
    EXPECT_EQ(refusal(*c, QStringLiteral("JI-OK2")), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT Invoiced FROM G_LJobEntry WHERE Id = 'JE-1-2'")), QStringLiteral("1"));
}

}   // namespace JobEntryInvoiceServerTestUnit
