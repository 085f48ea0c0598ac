// Item charges posted with their sale document through the real server's methods, as the cards and lists call them:
// a charge line (Type 4) of an invoice, a debit memo or a credit memo that was never spread is refused naming the
// line; a share naming an item entry that is no sale of the document's customer, or from a memo no sale of the
// invoice it corrects, is refused naming the entry. Each refusal reaches the client with its reason and leaves every
// table as it was; the shares the rules allow post on their entries and the books have no fault
// (testkit/LedgerCheck.h).
#include "testkit/AppServerFixture.h"
#include "testkit/LedgerCheck.h"

#include "platform/net/NetErrors.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace ItemChargeServerTestUnit {

namespace {

QStringList texts(const Variant &array)
{
    QStringList out;
    if (array.IsArray())
        for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

}   // namespace

class ItemChargeServer : public AppServerTest {
protected:
    void TearDown() override
    {
        if (m_ledger) EXPECT_EQ(m_ledger->Faults(), QStringList());
        m_ledger.reset();
        m_db.reset();
        AppServerTest::TearDown();
    }
    // The server's database read (and, for entries no client may write, prepared) beside the server.
    Database &Side()
    {
        if (!m_db) {
            m_db = std::make_unique<Database>();
            m_db->Open(DbPath(), QString());
            m_ledger = std::make_unique<TLedgerCheck>(*m_db);
        }
        return *m_db;
    }
    QString value(const QString &select, const QString &id = QString())
    {
        return VarToStr(Side().Query(select, {Variant(id)}).rows.value(0).value(0));
    }
    // The demo's sale document SD-1-0001 posted (customer 1: 10 x A-1001 at 9.60, 2 x A-2001 at 58.00): its id.
    QString postedInvoice(TTestClient &c)
    {
        Variant created;
        EXPECT_EQ(c.S().PostSale(QStringLiteral("SD-1-0001"), created, Variant::Null()), 1);
        return texts(created).value(0);
    }
    // An unposted document of company 1 of kind 2 (invoice), 3 (credit memo) or 4 (debit memo) of the customer given,
    // correcting the invoice given, written as its card saves it, with lines "Type|Code|quantity|price" at 20 %.
    void document(TTestClient &c, const QString &id, int kind, const QString &customer, const QString &invoice,
                  const QStringList &lines)
    {
        const QString subdoc = kind == 3 ? QStringLiteral("102")
            : kind == 4                  ? QStringLiteral("103")
                                         : QStringLiteral("101");
        QString sql = QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, "
                                     "DocumentNo, DocumentDate, DocStatus, Contragent_Id, PayMethod_Id, DirectPay, "
                                     "PriceIncludingVAT, Currency_Id, C_User_Id, DocSubType_Id, AppliesToDoc_Id) "
                                     "VALUES ('%1', '1', %2, '1', '%1', '20240610', 0, '%3', 'БАНКА', 0, 0, 'BGN', "
                                     "'DEMO', '%4', %5);")
                          .arg(id)
                          .arg(kind)
                          .arg(customer, subdoc, invoice.isEmpty() ? QStringLiteral("NULL") : u'\'' + invoice + u'\'');
        int n = 0;
        for (const QString &line : lines) {
            const QStringList f = line.split(u'|');
            ++n;
            sql += QStringLiteral("\nINSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                                  "Quantity, UnitPrice, UnitPrice_LCY, VATPercent) VALUES ('%1-%2', '1', '%1', %2, "
                                  "%3, '%4', '%4', %5, %6, %6, 20);")
                       .arg(id)
                       .arg(n)
                       .arg(f[0], f[1], f[2], f[3]);
        }
        ASSERT_EQ(c.S().ExecuteSQLScript(sql), 0) << sql.toStdString();
    }
    // A share of the charge line given, as the assignment grid saves it: on the item entry named (entry above 0) or
    // on a line of the document (line not empty).
    void share(TTestClient &c, const QString &id, const QString &doc, const QString &line, qint64 entry,
               const QString &onLine, const QString &amount)
    {
        const QString sql =
            QStringLiteral("INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, SalePurch, Document_Id, DocumentLine_Id, "
                           "AppliesToDoc_Id, AppliesToDocType, AppliesToDocLine_Id, AppliesToItemEntry_Id, "
                           "Contragent_Id, EntryType, ItemCharge_Id, Item_Id, Description, Amount, Quantity, "
                           "UnitCost, QtyToAssign, AmountToAssign) VALUES ('%1', '1', 1, '%2', '%3', '%2', 3, %4, %5, "
                           "'1', 1, 'ТРАНСПОРТ', 'A-1001', 'Цимент', 10, 1, %6, 1, %6);")
                .arg(id, doc, line, onLine.isEmpty() ? QStringLiteral("NULL") : u'\'' + onLine + u'\'',
                     entry > 0 ? QString::number(entry) : QStringLiteral("NULL"), amount);
        ASSERT_EQ(c.S().ExecuteSQLScript(sql), 0) << sql.toStdString();
    }
    // The refusal of the document's posting (a credit memo by its own method), empty when it posted.
    QString refusal(TTestClient &c, const QString &doc, int kind)
    {
        Variant created;
        try {
            if (kind == 3)
                c.S().PostSaleCrMemo(doc, created, true);
            else
                c.S().PostSale(doc, created, Variant::Null());
        } catch (const EServerError &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    // Everything a posting writes or changes, counted.
    QString state()
    {
        return value(QStringLiteral(
            "SELECT (SELECT count(*) FROM D_SaleHeader) || ' ' || (SELECT count(*) FROM D_SaleLine) || ' ' || "
            "(SELECT count(*) FROM D_SaleInvoiceHeader) || ' ' || (SELECT count(*) FROM D_SaleCrMemoHeader) || ' ' || "
            "(SELECT count(*) FROM G_LEntry) || ' ' || (SELECT count(*) FROM G_VATEntry) || ' ' || "
            "(SELECT count(*) FROM G_VATDocument) || ' ' || (SELECT count(*) FROM G_LItemEntry) || ' ' || "
            "(SELECT count(*) FROM G_ValueEntry) || ' ' || (SELECT count(*) FROM G_ContragentEntry) || ' ' || "
            "(SELECT count(*) FROM D_ItemChargeAssignment) || ' ' || (SELECT count(*) FROM "
            "D_PostItemChargeAssigment) || ' ' || (SELECT printf('%.3f', sum(ReturnedQty)) FROM D_SaleInvoiceLine) "
            "|| ' ' || (SELECT ifnull(max(LastNo), '') FROM N_SeriesNo)"));
    }
    // An item entry of company 1 written beside the server (entries are written by postings only): its id.
    qint64 entry(int type, const QString &customer, const QString &doc)
    {
        Side().Execute(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, "
                                      "Item_Id, Description, Quantity, BusinessGroup_Id, EntryType, Contragent_Id) "
                                      "VALUES ('1', '%1', '%1', '20240601', 'A-1001', 'Цимент', %2, '1', %3, '%4')")
                           .arg(doc, type == 0 ? QStringLiteral("5") : QStringLiteral("-5"))
                           .arg(type)
                           .arg(customer));
        return value(QStringLiteral("SELECT max(Id) FROM G_LItemEntry")).toLongLong();
    }

private:
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TLedgerCheck> m_ledger;
};

// An invoice, a debit memo and a credit memo, each with a charge line no share spreads: refused naming the line, the
// document left unposted and every table as it was.
TEST_F(ItemChargeServer, AChargeLineSpreadOverNothingIsRefusedAndChangesNothing)
{
    auto c = LoggedIn();
    const QString inv = postedInvoice(*c);
    ASSERT_FALSE(inv.isEmpty());
    struct {
        const char *id;
        int kind;
        QStringList lines;
        const char *line;   // the charge line named
    } cases[] = {
        {"INV-C", 2, {"1|A-1001|1|9.6", "4|ТРАНСПОРТ|1|5"}, "Ред 2 (ТРАНСПОРТ) на документ INV-C"},
        {"DM-C", 4, {"2|702|1|15", "4|ТРАНСПОРТ|1|5"}, "Ред 2 (ТРАНСПОРТ) на документ DM-C"},
        {"CM-C", 3, {"4|ТРАНСПОРТ|1|5", "1|A-1001|1|9.6"}, "Ред 1 (ТРАНСПОРТ) на документ CM-C"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.id);
        const QString id = QString::fromLatin1(k.id);
        document(*c, id, k.kind, QStringLiteral("1"), k.kind == 2 ? QString() : inv, k.lines);
        const QString before = state();
        const QString why = refusal(*c, id, k.kind);
        EXPECT_TRUE(why.contains(QString::fromUtf8(k.line))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("не е разпределен върху стоките"))) << why.toStdString();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id = ?1"), id), QStringLiteral("1"));
    }
    // Spread over its own item line, the invoice's charge posts on that line's item entry.
    share(*c, QStringLiteral("ICA-INV-C"), QStringLiteral("INV-C"), QStringLiteral("INV-C-2"), 0,
          QStringLiteral("INV-C-1"), QStringLiteral("5"));
    EXPECT_EQ(refusal(*c, QStringLiteral("INV-C"), 2), QString());
    const QString posted = value(QStringLiteral("SELECT Id FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'INV-C'"));
    ASSERT_FALSE(posted.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT e.Document_Id || ':' || printf('%.2f', v.SalesAmount) FROM G_ValueEntry v "
                                   "JOIN G_LItemEntry e ON e.Id = v.ItemEntry_Id WHERE v.Document_Id = ?1 AND "
                                   "v.Quantity = 0"),
                    posted),
              posted + QStringLiteral(":5.00"));
}

// A share naming an entry the document may not reach: a purchase, another customer's sale, and from a memo a sale of
// the customer by another invoice. Refused naming the entry, nothing written; the corrected invoice's own entry posts.
TEST_F(ItemChargeServer, AShareOnAnEntryThatIsNoSaleOfTheDocumentIsRefusedAndChangesNothing)
{
    auto c = LoggedIn();
    const QString inv = postedInvoice(*c);
    ASSERT_FALSE(inv.isEmpty());
    const qint64 purchase = entry(0, QStringLiteral("1"), QStringLiteral("PURCH-X"));
    const qint64 otherCustomer = entry(1, QStringLiteral("3"), QStringLiteral("SALE-3"));
    const qint64 otherInvoice = entry(1, QStringLiteral("1"), QStringLiteral("SALE-1-OTHER"));
    const qint64 own =
        value(QStringLiteral("SELECT min(Id) FROM G_LItemEntry WHERE Document_Id = ?1 AND Item_Id = 'A-1001'"), inv)
            .toLongLong();
    ASSERT_GT(own, 0);
    struct {
        const char *id;
        int kind;
        qint64 entry;
        const char *expected;
    } cases[] = {
        {"CM-P", 3, purchase, "не е продажба по коригираната фактура"},
        {"CM-O", 3, otherCustomer, "не е продажба по коригираната фактура"},
        {"CM-I", 3, otherInvoice, "не е продажба по коригираната фактура"},
        {"DM-P", 4, purchase, "не е продажба по коригираната фактура"},
        {"DM-I", 4, otherInvoice, "не е продажба по коригираната фактура"},
        {"INV-P", 2, purchase, "не е продажба на клиента на документа"},
        {"INV-O", 2, otherCustomer, "не е продажба на клиента на документа"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.id);
        const QString id = QString::fromLatin1(k.id);
        document(*c, id, k.kind, QStringLiteral("1"), k.kind == 2 ? QString() : inv,
                 {"1|A-1001|1|9.6", "4|ТРАНСПОРТ|1|5"});
        share(*c, QStringLiteral("ICA-") + id, id, id + QStringLiteral("-2"), k.entry, QString(), QStringLiteral("5"));
        const QString before = state();
        const QString why = refusal(*c, id, k.kind);
        EXPECT_TRUE(why.contains(QStringLiteral("складов запис %1").arg(k.entry))) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(k.expected))) << why.toStdString();
        EXPECT_EQ(state(), before);
    }
    // The memo's share moved to the corrected invoice's entry: posted, the value entry on that entry.
    Side().Execute(
        QStringLiteral("UPDATE D_ItemChargeAssignment SET AppliesToItemEntry_Id = %1 WHERE Id = 'ICA-CM-P'").arg(own));
    EXPECT_EQ(refusal(*c, QStringLiteral("CM-P"), 3), QString());
    const QString memo = value(QStringLiteral("SELECT Id FROM D_SaleCrMemoHeader WHERE SourceDoc_Id = 'CM-P'"));
    ASSERT_FALSE(memo.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT v.ItemEntry_Id || ':' || printf('%.2f', v.SalesAmount) FROM G_ValueEntry v "
                                   "WHERE v.Document_Id = ?1 AND v.Quantity = 0"),
                    memo),
              QStringLiteral("%1:-5.00").arg(own));
    // The invoice's share on an earlier sale of its own customer posts there.
    Side().Execute(QStringLiteral("UPDATE D_ItemChargeAssignment SET AppliesToItemEntry_Id = %1 WHERE Id = 'ICA-INV-P'")
                       .arg(otherInvoice));
    EXPECT_EQ(refusal(*c, QStringLiteral("INV-P"), 2), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_ValueEntry WHERE ItemEntry_Id = ?1 AND Quantity = 0"),
                    QString::number(otherInvoice)),
              QStringLiteral("1"));
}

}   // namespace ItemChargeServerTestUnit
