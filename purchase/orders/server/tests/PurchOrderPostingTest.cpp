// The posting of purchase order buffers on the demo database: what each operation writes (receipt and its stock,
// return, rejection, invoice and its ledger), the order lines' quantities after it read from the database, the
// invariants that refuse a buffer asking more than its order has left (also a second buffer over one order, and a
// buffer posted twice), and the refusals that leave the books as they were; the ledger checker after each.
#include "testkit/LedgerCheck.h"
#include "appserver/db/RoutineChecks.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace PurchOrderPostingTestUnit {

class PurchOrderPostingTest : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }

    QString value(const QString &sql) { return VarToStr(db.Query(sql).rows.value(0).value(0)); }

    // A buffer of company 1 over the demo order PO-1-0003 (vendor 2): one line per (order line, quantity) at the
    // order's price, the vendor's invoice number Ф-<id>; the server's recalculation gives its figures.
    void buffer(const QString &id, const QList<std::pair<QString, double>> &lines, int op = 0,
                const QString &company = QStringLiteral("1"), const QString &order = QStringLiteral("PO-1-0003"))
    {
        db.Query(QStringLiteral("INSERT INTO D_PurchOrderBufHeader (Id, Comp_Id, BusinessGroup_Id, DocumentNo, "
                                "DocumentDate, DocSubType_Id, Contragent_Id, PayMethod_Id, Currency_Id, "
                                "CurrencyFactor, VATBusPostGroup_Id, AppliesToDoc_Id, ToOrderNo, Operation, "
                                "VendorInvoiceNo, C_User_Id) SELECT ?1, ?2, '1', 'БТ-' || ?1, '20240710', '520', "
                                "Contragent_Id, 'БАНКА', 'BGN', 1, 'ВЪТР', Id, DocumentNo, ?4, 'Ф-' || ?1, 'DEMO' "
                                "FROM D_PurchHeader "
                                "WHERE Comp_Id = ?2 AND Id = ?3"),
                 {Variant(id), Variant(company), Variant(order), Variant(op)});
        int no = 0;
        for (const auto &[orderLine, qty] : lines) {
            ++no;
            db.Query(QStringLiteral("INSERT INTO D_PurchOrderBufLine (Id, Comp_Id, Master_Id, Line_No, Type, "
                                    "OrderLine_Id, Code, Description, Measure_Id, Quantity, QtyPerUnitOfMeasure, "
                                    "DirectUnitCost_ACY, LineDiscount, VATPercent, VATLedger, Currency_Id, "
                                    "GenProdPostGroup_Id, VATProdPostGroup_Id, BusinessGroup_Id) "
                                    "SELECT ?1 || '-' || ?3, Comp_Id, ?1, ?3, Type, CASE WHEN ?4 = '' THEN NULL "
                                    "ELSE Id END, Code, Description, Measure_Id, ?5, 1, DirectUnitCost_ACY, "
                                    "LineDiscount, VATPercent, VATLedger, Currency_Id, GenProdPostGroup_Id, "
                                    "VATProdPostGroup_Id, '1' FROM D_PurchaseLine WHERE Comp_Id = ?2 AND Id = "
                                    "CASE WHEN ?4 = '' THEN 'POL-1-0001-1' ELSE ?4 END"),
                     {Variant(id), Variant(company), Variant(no), Variant(orderLine), Variant(qty)});
        }
        db.CallProcedure(QStringLiteral("srv_RecalcDocument_8"), {Variant(company), Variant(id)});
    }
    // The routine's answer [result, [receipt, return or rejection, invoice]], or its refusal in *why; a refusal
    // rolls back the unit of work as the server does.
    QList<Variant> post(const QString &id, int op, QString *why = nullptr,
                        const QString &user = QStringLiteral("SYSADMIN"), const QString &company = QStringLiteral("1"))
    {
        db.BeginTransaction();
        try {
            const QList<Variant> r =
                db.CallProcedure(QStringLiteral("srv_PostPurchOrder"),
                                 {Variant(company), Variant(QStringLiteral("1")), Variant(user),
                                  Variant(QStringLiteral("S-1")), Variant(id), Variant::Null(), Variant(op)})
                    .rows.value(0);
            db.Commit();
            return r;
        } catch (const std::exception &e) {
            db.Rollback();
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    QString created(const QList<Variant> &r, int at) { return VarToStr(r.value(1).Elements().value(at)); }
    // An order line's quantities: "ordered received invoiced returned rejected".
    QString orderLine(const QString &id)
    {
        return value(QStringLiteral("SELECT printf('%g %g %g %g %g', Quantity, ReceivedQty, InvoicedQty, ReturnedQty, "
                                    "RejectedQty) FROM D_PurchaseLine WHERE Id = '%1'")
                         .arg(id));
    }
    QString entries(const QString &document)
    {
        return value(QStringLiteral("SELECT group_concat(Item_Id || ':' || printf('%g', Quantity) || '/' || EntryType "
                                    "|| '/' || Contragent_Id || '/' || BusinessGroup_Id, ' ') FROM (SELECT * FROM "
                                    "G_LItemEntry WHERE Document_Id = '%1' ORDER BY Id)")
                         .arg(document));
    }
    QString ledgerOf(const QString &document)
    {
        return value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || printf('%.2f', DebitAmount) || '/' || "
                                    "printf('%.2f', CreditAmount), ' ') FROM (SELECT * FROM G_LEntry WHERE "
                                    "Document_Id = '%1' ORDER BY Id)")
                         .arg(document));
    }
};

// The demo buffer PB-1-0002 receives the other 30 bags of its order: a receipt under the buffer's number, the stock
// as a purchase of the vendor, no ledger entries (the invoice brings them), the order line fully received.
TEST_F(PurchOrderPostingTest, TheDemoBufferReceivesTheRestOfItsOrder)
{
    TLedgerCheck ledger(db);
    const auto before = ledger.Balances();
    const QList<Variant> r = post(QStringLiteral("PB-1-0002"), 0);
    ASSERT_EQ(r.value(0).ToInt(), 0);
    const QString receipt = created(r, 0);
    ASSERT_FALSE(receipt.isEmpty());
    EXPECT_EQ(created(r, 1), QString());
    EXPECT_EQ(created(r, 2), QString());
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(entries(receipt), QStringLiteral("A-1002:30/0/2/1"));
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', sum(CostAmount)) FROM G_ValueEntry WHERE Document_Id = '%1'")
                        .arg(receipt)),
              QStringLiteral("240.00"));
    EXPECT_EQ(ledgerOf(receipt), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT DocumentNo || ' ' || AppliedToDoc_Id || ' ' || printf('%.2f', "
                                   "TotalValue_LCY) FROM D_PurchReceiptHeader WHERE Id = '%1'")
                        .arg(receipt)),
              QStringLiteral("БП00000002 PO-1-0003 240.00"));
    EXPECT_EQ(orderLine(QStringLiteral("POL-1-0003-1")), QStringLiteral("50 50 0 0 0"));
    EXPECT_EQ(value(QStringLiteral("SELECT Posted || ' ' || Receipt_Id FROM D_PurchOrderBufHeader "
                                   "WHERE Id = 'PB-1-0002'")),
              QStringLiteral("1 ") + receipt);
    // The grout is received but not invoiced yet: the order stays confirmed.
    EXPECT_EQ(value(QStringLiteral("SELECT DocStatus FROM D_PurchHeader WHERE Id = 'PO-1-0003'")), QStringLiteral("1"));
    const QStringList moved = ledger.Restored(before);
    EXPECT_EQ(moved.filter(QStringLiteral("STOCK 1/A-1002:")).size(), 1) << moved.join(u'\n').toStdString();
    // The navigation's entries of the order's receipts.
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%g', sum(Quantity)) FROM dv_ItemEntryAndReceiptHeader WHERE "
                                   "AppliedToDoc_Id = 'PO-1-0003' AND Item_Id = 'A-1002'")),
              QStringLiteral("50"));
}

// Invoicing what was received: the invoice's ledger to the cent (goods, VAT, the vendor's payable), its VAT entry,
// the vendor's open payable and no second stock movement.
TEST_F(PurchOrderPostingTest, InvoicingTheReceivedGroutPostsItsLedgerToTheCent)
{
    buffer(QStringLiteral("T-INV"), {{QStringLiteral("POL-1-0003-2"), 20}}, 3);
    TLedgerCheck ledger(db);
    const QList<Variant> r = post(QStringLiteral("T-INV"), 3);
    ASSERT_EQ(r.value(0).ToInt(), 0);
    const QString invoice = created(r, 2);
    ASSERT_FALSE(invoice.isEmpty());
    EXPECT_EQ(created(r, 0), QString());
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(ledgerOf(invoice), QStringLiteral("304:450.00/0.00 4531:90.00/0.00 401:0.00/540.00"));
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', Amount) || ' ' || Gen_PostingType || ' ' || Contragent_Id "
                                   "FROM G_ContragentEntry WHERE Document_Id = '%1'")
                        .arg(invoice)),
              QStringLiteral("-540.00 0 2"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT printf('%.2f/%.2f', VATBase, VATAmount) FROM G_VATEntry WHERE Document_Id = '%1'")
                  .arg(invoice)),
        QStringLiteral("450.00/90.00"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT DocType || ' ' || Side FROM G_VATDocument WHERE Document_Id = '%1'").arg(invoice)),
        QStringLiteral("01 0"));
    EXPECT_EQ(entries(invoice), QString());
    EXPECT_EQ(orderLine(QStringLiteral("POL-1-0003-2")), QStringLiteral("20 20 20 0 0"));
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', TotalVAT_LCY) || ' ' || SourceDoc_Id FROM "
                                   "D_PurchInvoiceHeader WHERE Id = '%1'")
                        .arg(invoice)),
              QStringLiteral("540.00 T-INV"));
}

// Receive and invoice in one: both documents; the order is done once every line is received and invoiced.
TEST_F(PurchOrderPostingTest, ReceiveAndInvoiceWritesBothAndFinishesTheOrder)
{
    buffer(QStringLiteral("T-ALL"), {{QStringLiteral("POL-1-0001-1"), 40}, {QStringLiteral("POL-1-0001-2"), 10}}, 4,
           QStringLiteral("1"), QStringLiteral("PO-1-0001"));
    TLedgerCheck ledger(db);
    const QList<Variant> r = post(QStringLiteral("T-ALL"), 4);
    ASSERT_EQ(r.value(0).ToInt(), 0);
    const QString receipt = created(r, 0), invoice = created(r, 2);
    ASSERT_FALSE(receipt.isEmpty());
    ASSERT_FALSE(invoice.isEmpty());
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(entries(receipt), QStringLiteral("A-1001:40/0/2/1 A-2001:10/0/2/1"));
    EXPECT_EQ(ledgerOf(invoice), QStringLiteral("304:715.00/0.00 4531:143.00/0.00 401:0.00/858.00"));
    EXPECT_EQ(orderLine(QStringLiteral("POL-1-0001-1")), QStringLiteral("40 40 40 0 0"));
    EXPECT_EQ(value(QStringLiteral("SELECT DocStatus || ' ' || (AutoOrderStartDate IS NOT NULL) FROM D_PurchHeader "
                                   "WHERE Id = 'PO-1-0001'")),
              QStringLiteral("2 1"));
}

// The annulment of a buffer's invoice gives its order lines back what it invoiced (the goods stay received), in the
// one unit of work of the annulment: the order is open again and its lines are invoiced once more through another
// buffer, which the quantities refused before.
TEST_F(PurchOrderPostingTest, AnnullingABuffersInvoiceGivesTheOrderItsQuantitiesBack)
{
    buffer(QStringLiteral("T-ALL"), {{QStringLiteral("POL-1-0001-1"), 40}, {QStringLiteral("POL-1-0001-2"), 10}}, 4,
           QStringLiteral("1"), QStringLiteral("PO-1-0001"));
    TLedgerCheck ledger(db);
    const QList<Variant> r = post(QStringLiteral("T-ALL"), 4);
    ASSERT_EQ(r.value(0).ToInt(), 0);
    const QString invoice = created(r, 2);
    const auto status = [this] {
        return value(QStringLiteral("SELECT DocStatus FROM D_PurchHeader WHERE Id = 'PO-1-0001'"));
    };
    const auto toInvoice = [this](const QString &line) {
        return value(QStringLiteral("SELECT printf('%g %g', QtyToInvoice, QtyRcdNotInvoiced) FROM D_PurchaseLine "
                                    "WHERE Id = '%1'")
                         .arg(line));
    };
    EXPECT_EQ(status(), QStringLiteral("2"));
    // Invoicing the order's goods again before the annulment is refused: they are invoiced.
    buffer(QStringLiteral("T-AGAIN"), {{QStringLiteral("POL-1-0001-1"), 40}, {QStringLiteral("POL-1-0001-2"), 10}}, 3,
           QStringLiteral("1"), QStringLiteral("PO-1-0001"));
    QString why;
    EXPECT_TRUE(post(QStringLiteral("T-AGAIN"), 3, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("не може да се фактурират още"))) << why.toStdString();

    db.BeginTransaction();
    const QList<Variant> a = db.CallProcedure(QStringLiteral("srv_AnnulDocument"),
                                              {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                                               Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("S-1")),
                                               Variant(invoice), Variant(0), Variant(QStringLiteral("грешка")),
                                               Variant(QStringLiteral("20240711")), Variant(0)})
                                 .rows.value(0);
    db.Commit();
    ASSERT_EQ(a.value(0).ToInt(), 0);
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(orderLine(QStringLiteral("POL-1-0001-1")), QStringLiteral("40 40 0 0 0"));
    EXPECT_EQ(orderLine(QStringLiteral("POL-1-0001-2")), QStringLiteral("10 10 0 0 0"));
    EXPECT_EQ(toInvoice(QStringLiteral("POL-1-0001-1")), QStringLiteral("40 40"));
    EXPECT_EQ(status(), QStringLiteral("1"));

    const QList<Variant> again = post(QStringLiteral("T-AGAIN"), 3, &why);
    ASSERT_EQ(again.value(0).ToInt(), 0) << why.toStdString();
    EXPECT_FALSE(created(again, 2).isEmpty());
    EXPECT_EQ(orderLine(QStringLiteral("POL-1-0001-1")), QStringLiteral("40 40 40 0 0"));
    EXPECT_EQ(toInvoice(QStringLiteral("POL-1-0001-1")), QStringLiteral("0 0"));
    EXPECT_EQ(status(), QStringLiteral("2"));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// A return takes goods received and not invoiced back out of the store; a rejection refuses what has not come.
TEST_F(PurchOrderPostingTest, AReturnAndARejectionMoveTheOrderLine)
{
    buffer(QStringLiteral("T-RET"), {{QStringLiteral("POL-1-0003-1"), 5}}, 1);
    TLedgerCheck ledger(db);
    const QList<Variant> r = post(QStringLiteral("T-RET"), 1);
    ASSERT_EQ(r.value(0).ToInt(), 0);
    const QString back = created(r, 1);
    ASSERT_FALSE(back.isEmpty());
    EXPECT_EQ(entries(back), QStringLiteral("A-1002:-5/0/2/1"));
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', sum(CostAmount)) FROM G_ValueEntry WHERE Document_Id = '%1'")
                        .arg(back)),
              QStringLiteral("-40.00"));
    EXPECT_EQ(value(QStringLiteral("SELECT Operation FROM D_PurchReturnHeader WHERE Id = '%1'").arg(back)),
              QStringLiteral("1"));
    EXPECT_EQ(orderLine(QStringLiteral("POL-1-0003-1")), QStringLiteral("50 15 0 5 0"));

    buffer(QStringLiteral("T-REJ"), {{QStringLiteral("POL-1-0003-1"), 35}}, 2);
    const QList<Variant> j = post(QStringLiteral("T-REJ"), 2);
    ASSERT_EQ(j.value(0).ToInt(), 0);
    EXPECT_EQ(entries(created(j, 1)), QString());
    EXPECT_EQ(orderLine(QStringLiteral("POL-1-0003-1")), QStringLiteral("50 15 0 5 35"));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// Each case builds a buffer over PO-1-0003 (A-1002: 50 ordered, 20 received; A-2002: 20 ordered, 20 received, none
// invoiced) or changes the demo buffer PB-1-0002 and posts it with the operation: refused with the text, the books,
// the order lines and the buffer as they were.
struct TRefusal {
    const char *orderLine;   // empty: the demo buffer PB-1-0002 as it is (after the change)
    double qty;
    int op;
    const char *change;
    const char *user;
    const char *says;
};

const TRefusal kRefusals[] = {
    {"POL-1-0003-1", 31, 0, "", "SYSADMIN", "не може да се получат или откажат още 31"},
    {"POL-1-0003-1", 31, 4, "", "SYSADMIN", "не може да се получат или откажат още 31"},
    {"POL-1-0003-1", 31, 2, "", "SYSADMIN", "не може да се получат или откажат още 31"},
    {"POL-1-0003-1", 21, 1, "", "SYSADMIN", "не може да се върнат 21"},
    {"POL-1-0003-2", 21, 3, "", "SYSADMIN", "не може да се фактурират още 21"},
    {"POL-1-0003-1", 21, 3, "", "SYSADMIN", "не може да се фактурират още 21"},
    // A free line (no order line) posts only with a rejection or a receipt and its invoice.
    {"", 3, 0, "UPDATE D_PurchOrderBufLine SET OrderLine_Id = NULL WHERE Master_Id = 'PB-1-0002'", "SYSADMIN",
     "не е от поръчка"},
    {"", 3, 3, "UPDATE D_PurchOrderBufLine SET OrderLine_Id = NULL WHERE Master_Id = 'PB-1-0002'", "SYSADMIN",
     "не е от поръчка"},
    {"", 0, 0, "UPDATE D_PurchOrderBufLine SET OrderLine_Id = 'POL-2-0003-1' WHERE Master_Id = 'PB-1-0002'", "SYSADMIN",
     "който фирмата няма"},
    {"", 0, 0, "UPDATE D_PurchOrderBufLine SET Quantity = -2 WHERE Master_Id = 'PB-1-0002'", "SYSADMIN", "под 0"},
    {"", 0, 0, "UPDATE D_PurchOrderBufLine SET Quantity = 0 WHERE Master_Id = 'PB-1-0002'", "SYSADMIN",
     "няма редове с количество"},
    {"", 0, 0, "UPDATE D_PurchOrderBufHeader SET CheckStatus = 1 WHERE Id = 'PB-1-0002'", "SYSADMIN",
     "проверка в склада"},
    {"", 0, 0, "UPDATE D_PurchOrderBufHeader SET DocumentDate = '20231215' WHERE Id = 'PB-1-0002'", "SYSADMIN",
     "приключен"},
    {"", 0, 0, "UPDATE D_PurchOrderBufHeader SET Contragent_Id = NULL WHERE Id = 'PB-1-0002'", "SYSADMIN",
     "няма доставчик"},
    // An invoice without the vendor's number would enter the purchase VAT ledger under the buffer's own.
    {"POL-1-0003-2", 20, 3, "UPDATE D_PurchOrderBufHeader SET VendorInvoiceNo = ' ' WHERE Id = 'T-BAD'", "SYSADMIN",
     "Буфер БТ-T-BAD няма номер на фактурата на доставчика (\"Фактура на доставчика\")"},
    {"POL-1-0003-1", 30, 4, "UPDATE D_PurchOrderBufHeader SET VendorInvoiceNo = NULL WHERE Id = 'T-BAD'", "SYSADMIN",
     "няма номер на фактурата на доставчика"},
    {"", 0, 7, "", "SYSADMIN", "Операция 7 не е позната"},
    {"", 0, 0, "", "NOBODY", "няма права за приключване"},
    {"", 0, 0, "DELETE FROM D_PurchOrderBufHeader WHERE Id = 'PB-1-0002'", "SYSADMIN", "няма буфер"},
    {"", 0, 0, "UPDATE D_PurchOrderBufHeader SET Posted = 1 WHERE Id = 'PB-1-0002'", "SYSADMIN", "осчетоводен вече"},
};

TEST_F(PurchOrderPostingTest, RefusalsWriteNothing)
{
    for (const TRefusal &c : kRefusals) {
        SCOPED_TRACE(std::string(c.orderLine) + " " + std::to_string(c.op) + " " + c.change);
        SetUp();
        QString id = QStringLiteral("PB-1-0002");
        if (*c.orderLine) {
            id = QStringLiteral("T-BAD");
            buffer(id, {{QString::fromUtf8(c.orderLine), c.qty}}, c.op);
        }
        db.ExecScript(QString::fromUtf8(c.change));
        TLedgerCheck ledger(db);
        const auto before = ledger.Balances();
        const QString lines = value(QStringLiteral(
            "SELECT group_concat(printf('%g/%g/%g/%g', ReceivedQty, InvoicedQty, ReturnedQty, RejectedQty)) FROM "
            "D_PurchaseLine WHERE Master_Id = 'PO-1-0003'"));
        const QString posted = value(QStringLiteral("SELECT (SELECT count(*) FROM D_PurchReceiptHeader) || ' ' || "
                                                    "(SELECT count(*) FROM D_PurchReturnHeader) || ' ' || "
                                                    "(SELECT count(*) FROM D_PurchInvoiceHeader)"));
        QString why;
        EXPECT_TRUE(post(id, c.op, &why, QString::fromUtf8(c.user)).isEmpty());
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
        EXPECT_EQ(ledger.Restored(before), QStringList());
        EXPECT_EQ(ledger.Faults(), QStringList());
        EXPECT_EQ(
            value(QStringLiteral("SELECT group_concat(printf('%g/%g/%g/%g', ReceivedQty, InvoicedQty, ReturnedQty, "
                                 "RejectedQty)) FROM D_PurchaseLine WHERE Master_Id = 'PO-1-0003'")),
            lines);
        EXPECT_EQ(value(QStringLiteral("SELECT (SELECT count(*) FROM D_PurchReceiptHeader) || ' ' || "
                                       "(SELECT count(*) FROM D_PurchReturnHeader) || ' ' || "
                                       "(SELECT count(*) FROM D_PurchInvoiceHeader)")),
                  posted);
    }
}

// A buffer posts once; two buffers over one order line cannot together take more than the order has left.
TEST_F(PurchOrderPostingTest, ABufferPostsOnceAndTwoBuffersDoNotOverReceiveOneOrder)
{
    buffer(QStringLiteral("T-TWO"), {{QStringLiteral("POL-1-0003-1"), 10}}, 0);
    ASSERT_EQ(post(QStringLiteral("PB-1-0002"), 0).value(0).ToInt(), 0);
    QString why;
    EXPECT_TRUE(post(QStringLiteral("PB-1-0002"), 0, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("осчетоводен вече"))) << why.toStdString();
    EXPECT_TRUE(post(QStringLiteral("T-TWO"), 0, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("поръчани 50, получени 50"))) << why.toStdString();
    EXPECT_EQ(orderLine(QStringLiteral("POL-1-0003-1")), QStringLiteral("50 50 0 0 0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_PurchReceiptHeader WHERE AppliedToDoc_Id = 'PO-1-0003'")),
              QStringLiteral("2"));
    // Two lines of one buffer over one order line count together.
    buffer(QStringLiteral("T-SPLIT"), {{QStringLiteral("POL-1-0003-2"), 15}, {QStringLiteral("POL-1-0003-2"), 6}}, 3);
    EXPECT_TRUE(post(QStringLiteral("T-SPLIT"), 3, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("не може да се фактурират още 21"))) << why.toStdString();
}

// Free lines: a rejection records them, a receipt with its invoice brings them in and invoices them.
TEST_F(PurchOrderPostingTest, FreeLinesPostWithARejectionOrAReceiptAndInvoice)
{
    buffer(QStringLiteral("T-FREE"), {{QString(), 4}}, 4);
    TLedgerCheck ledger(db);
    const QList<Variant> r = post(QStringLiteral("T-FREE"), 4);
    ASSERT_EQ(r.value(0).ToInt(), 0);
    EXPECT_EQ(entries(created(r, 0)), QStringLiteral("A-1001:4/0/2/1"));
    EXPECT_EQ(ledgerOf(created(r, 2)), QStringLiteral("304:29.40/0.00 4531:5.88/0.00 401:0.00/35.28"));
    EXPECT_EQ(orderLine(QStringLiteral("POL-1-0001-1")), QStringLiteral("40 0 0 0 0"));
    EXPECT_EQ(ledger.Faults(), QStringList());
    buffer(QStringLiteral("T-FREE2"), {{QString(), 2}}, 2);
    EXPECT_EQ(post(QStringLiteral("T-FREE2"), 2).value(0).ToInt(), 0);
}

// The second company's demo buffer receives and invoices under its own company and numbers.
TEST_F(PurchOrderPostingTest, TheSecondCompanysBufferReceivesAndInvoices)
{
    TLedgerCheck ledger(db);
    const QList<Variant> r =
        post(QStringLiteral("PB-2-0002"), 4, nullptr, QStringLiteral("SYSADMIN"), QStringLiteral("2"));
    ASSERT_EQ(r.value(0).ToInt(), 0);
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(entries(created(r, 0)), QStringLiteral("P-0102:7/0/7/1"));
    EXPECT_EQ(ledgerOf(created(r, 2)), QStringLiteral("304:315.00/0.00 4531:63.00/0.00 401:0.00/378.00"));
    EXPECT_EQ(orderLine(QStringLiteral("POL-2-0003-1")), QStringLiteral("12 12 7 0 0"));
    EXPECT_EQ(value(QStringLiteral("SELECT Comp_Id FROM D_PurchInvoiceHeader WHERE Id = '%1'").arg(created(r, 2))),
              QStringLiteral("2"));
}

// Called with the session's guard, the routine acts for the session's user only.
TEST_F(PurchOrderPostingTest, AnotherUsersNameIsRefused)
{
    Guard(QStringLiteral("1"));
    QString why;
    EXPECT_TRUE(post(QStringLiteral("PB-1-0002"), 0, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("a session acts as its own user"))) << why.toStdString();
}

// A charge line invoiced with its goods: its shares become value entries of the invoice on the item entries the
// receipt wrote for the lines they name, adding up to the charge to the cent; shares that do not add up, or a share
// on a line that received nothing, are refused with nothing written; the books balance after the posting.
TEST_F(PurchOrderPostingTest, ItemChargeSharesGoOnTheReceivedGoodsToTheCent)
{
    buffer(QStringLiteral("PB-T-CH"), {{QStringLiteral("POL-1-0003-1"), 30}, {QString(), 2}}, 4);
    db.ExecScript(QStringLiteral(
        "INSERT INTO D_PurchOrderBufLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, "
        "QtyPerUnitOfMeasure, DirectUnitCost_ACY, LineDiscount, VATPercent, VATLedger, Currency_Id, "
        "VATProdPostGroup_Id, BusinessGroup_Id) VALUES ('PB-T-CH-3', '1', 'PB-T-CH', 3, 3, 'ТРАНСПОРТ', 'Транспорт', "
        "1, 1, 10, 0, 20, 1, 'BGN', 'ДДС20', '1');"));
    db.CallProcedure(QStringLiteral("srv_RecalcDocument_8"),
                     {Variant(QStringLiteral("1")), Variant(QStringLiteral("PB-T-CH"))});
    auto share = [&](const char *id, const char *line, const char *amount) {
        db.ExecScript(QStringLiteral("INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, Document_Id, DocumentLine_Id, "
                                     "AppliesToDocLine_Id, ItemCharge_Id, UnitCost, QtyToAssign, AmountToAssign) "
                                     "VALUES ('%1', '1', 'PB-T-CH', 'PB-T-CH-3', '%2', 'ТРАНСПОРТ', 10, 0.5, %3);")
                          .arg(QString::fromUtf8(id), QString::fromUtf8(line), QString::fromUtf8(amount)));
    };
    share("ICA-P1", "PB-T-CH-1", "6.67");
    share("ICA-P2", "PB-T-CH-2", "3.32");
    const QString receipts = QStringLiteral("SELECT count(*) FROM D_PurchReceiptHeader");
    const QString before = value(receipts);
    TLedgerCheck ledger(db);
    QString why;
    EXPECT_TRUE(post(QStringLiteral("PB-T-CH"), 4, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("(9.99) не са равни на допълнителния разход (10.00)")))
        << why.toStdString();
    EXPECT_EQ(value(receipts), before);
    // A share on a line that brings no goods (the charge line itself).
    db.ExecScript(QStringLiteral("UPDATE D_ItemChargeAssignment SET AmountToAssign = 3.33, AppliesToDocLine_Id = "
                                 "'PB-T-CH-3' WHERE Id = 'ICA-P2';"));
    why.clear();
    EXPECT_TRUE(post(QStringLiteral("PB-T-CH"), 4, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("без получена стока"))) << why.toStdString();
    EXPECT_EQ(value(receipts), before);

    db.ExecScript(QStringLiteral("UPDATE D_ItemChargeAssignment SET AppliesToDocLine_Id = 'PB-T-CH-2' WHERE Id = "
                                 "'ICA-P2';"));
    const QList<Variant> r = post(QStringLiteral("PB-T-CH"), 4, &why);
    ASSERT_EQ(r.value(0).ToInt(), 0) << why.toStdString();
    const QString invoice = created(r, 2);
    ASSERT_FALSE(invoice.isEmpty());
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(e.Item_Id || ':' || printf('%.2f', v.CostAmount), ' ') FROM "
                                   "(SELECT * FROM G_ValueEntry WHERE Document_Id = '%1' ORDER BY Id) v JOIN "
                                   "G_LItemEntry e ON e.Id = v.ItemEntry_Id")
                        .arg(invoice)),
              QStringLiteral("A-1002:6.67 A-1001:3.33"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) || '|' || printf('%.2f', sum(AmountToAssign)) || '|' || "
                                   "min(SalePurch) FROM D_PostItemChargeAssigment WHERE PostedDocument_Id = '%1'")
                        .arg(invoice)),
              QStringLiteral("2|10.00|0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_ItemChargeAssignment WHERE Document_Id = 'PB-T-CH'")),
              QStringLiteral("0"));
}

// The texts the order and buffer screens and the posting fetch by key: each has its Bulgarian row.
TEST_F(PurchOrderPostingTest, EveryTextTheScreensFetchHasItsBulgarianRow)
{
    const char *keys[] = {
        "que_ConfirmRecvOrder", "que_ConfirmReturnOrder", "que_ConfirmRejectOrder", "que_ConfirmInvoiceOrder",
        "que_ConfirmRecvAndInvOrder", "err_NotFountCopyTemplate", "err_NoUniqueRecord", "inf_CallSystemAdministrator",
        "err_EditPropsRightNotAllowed", "msg_OperSuccess", "msg_OperNotCompleted", "msg_ConfirmOrderFinish",
        "que_AcceptConfirmation", "err_CntrNoPartnerConnSettings",
        // err_CommonError: the client's own text (BuiltInTexts), as the other screens show it
        "msg_VendorCreatedDocs", "proc_GetContragentAdvancePayment", "str_Receive", "str_Return", "str_Reject",
        "str_Invoice", "str_Invoice_Common", "str_ReceiceAndIncoice", "str_PurchOrderPostDocumentOptions",
        "str_Oschetovodqvane", "err_CanNotPostPurchFreeLines", "err_PostPurchOrd_NoFinishRight",
        "err_PostPurchOrd_NoBuffer", "err_PostPurchOrd_Posted", "err_PostPurchOrd_Operation",
        "err_PostPurchOrd_InCheck", "err_PostPurchOrd_NoNumber", "err_PostPurchOrd_NoVendor",
        "err_PostPurchOrd_NoLines", "err_PostPurchOrd_NegativeLine", "err_PostPurchOrd_FreeLine",
        "err_PostPurchOrd_NoOrderLine", "err_PostPurchOrd_OverReceive", "err_PostPurchOrd_OverInvoice",
        "err_PostPurchOrd_OverReturn", "err_PostPurchOrd_Totals", "err_PostPurchOrd_NumberTaken",
        "err_PostPurchOrd_MixedLedger", "err_GLSetupNoPostingGroupInfo", "err_PostPurchOrd_ChargeShares",
        "err_PostPurchOrd_ChargeNoEntry", "err_PostPurchOrd_ChargeNotSpread", "err_PostPurchOrd_NoVendorInvoiceNo",
        "err_NoCntrFound_K5Service", "err_GetPartnerConnList", "err_PartnerConnectionExpired",
        "err_GettingItemInfoFromVendor", "err_MissingItemsFromAPI", "usp_GetItemFromAPI"};
    for (const char *key : keys)
        EXPECT_FALSE(
            value(QStringLiteral("SELECT trim(Caption) FROM S_Constants WHERE Id = '%1'").arg(QString::fromLatin1(key)))
                .isEmpty())
            << key;
    // The five operations in the order of their codes.
    EXPECT_EQ(value(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = 'str_PurchOrderPostDocumentOptions'"))
                  .split(u',')
                  .size(),
              5);
}

// A posted buffer keeps the figures it was posted with: the recalculation refuses it, naming it posted.
TEST_F(PurchOrderPostingTest, APostedBufferIsNotRecalculated)
{
    buffer(QStringLiteral("PB-T-RC"), {{QStringLiteral("POL-1-0003-1"), 5}});
    const QString total = QStringLiteral("SELECT printf('%.2f', TotalValue) FROM D_PurchOrderBufHeader WHERE Id = "
                                         "'PB-T-RC'");
    const QString stored = value(total);
    ASSERT_NE(stored, QStringLiteral("0.00"));
    db.ExecScript(QStringLiteral("UPDATE D_PurchOrderBufLine SET Quantity = 7 WHERE Master_Id = 'PB-T-RC';"
                                 "UPDATE D_PurchOrderBufHeader SET Posted = 1 WHERE Id = 'PB-T-RC';"));
    QString why;
    try {
        db.CallProcedure(QStringLiteral("srv_RecalcDocument_8"),
                         {Variant(QStringLiteral("1")), Variant(QStringLiteral("PB-T-RC"))});
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(why.contains(QStringLiteral("Буфер БТ-PB-T-RC е осчетоводен"))) << why.toStdString();
    EXPECT_EQ(value(total), stored);
}

// What the vendor panel shows of a vendor's advances (kind 1): what was paid to the vendor ahead (the debit of its
// dimension's entries less their credit), as the client asks it; the sale side (kind 0) keeps its own sign.
TEST_F(PurchOrderPostingTest, AVendorsAdvancePaymentIsWhatWasPaidToItAhead)
{
    db.ExecScript(QStringLiteral(
        "INSERT INTO G_LAccountDimension (Id, Comp_Id, Account_Id, Description, ReferenceType, Reference_Id) VALUES "
        "('AV-V2', '1', '402', 'Аванс доставчик 2', 0, '2');"
        "INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, DebitAmount, CreditAmount, "
        "AccountDimension_Id) VALUES ('1', 'ADV-T', 'ADV-T', '20240701', '402', 150, 0, 'AV-V2'), "
        "('1', 'ADV-T2', 'ADV-T2', '20240702', '402', 0, 30.5, 'AV-V2');"));
    const auto advance = [&](int kind) {
        return VarToStr(db.Execute(QStringLiteral("SELECT COALESCE(ContragentAdvancePayment, 0.00) As "
                                                  "ContragentAdvancePayment FROM "
                                                  "fn_GetContragentAdvancePayment('1','2',%1)")
                                       .arg(kind))
                            .rows.value(0)
                            .value(0));
    };
    EXPECT_EQ(advance(1), QStringLiteral("119.5"));
    EXPECT_EQ(advance(0), QStringLiteral("-119.5"));
}

// The demo's item-charge buffers, as they stand: each receives what its vendor did not refuse of the confirmed order
// and invoices it with its transport, whose share the item charge assignment put on the goods; the buyers (MARIA,
// of STORE) may spread it and post it. The receipt's item entry carries the goods' cost and the charge, the invoice
// goes into the purchase VAT ledger under the vendor's number, the order is done; the annulment of the invoice gives
// the books back. Without its share the charge line is refused, naming it, with nothing written.
struct TChargeBuffer {
    const char *company, *buffer, *user, *orderLine, *cost, *ledger, *vendorNo, *orderLineAfter;
};

const TChargeBuffer kChargeBuffers[] = {
    {"1", "PB-1-0003", "MARIA", "POL-1-0002-1", "A-1003:25:280.00", "304:280.00/0.00 4531:56.00/0.00 401:0.00/336.00",
     "0000002287", "30 25 25 0 5"},
    {"2", "PB-2-0003", "SYSADMIN", "POL-2-0002-1", "P-0103:5:147.50", "304:147.50/0.00 4531:29.50/0.00 401:0.00/177.00",
     "0000000941", "6 5 5 0 1"},
};

TEST_F(PurchOrderPostingTest, TheDemosItemChargeBuffersPostWithTheChargeInTheGoodsCost)
{
    // The buyers' group spreads charges: the assignment's write rights and the item entries' choice.
    EXPECT_TRUE(RoutineUserHolds(db, QStringLiteral("1"), QStringLiteral("MARIA"), RoutineRight::Insert, {10600}));
    EXPECT_TRUE(RoutineUserHolds(db, QStringLiteral("1"), QStringLiteral("MARIA"), RoutineRight::Edit, {10600}));
    EXPECT_TRUE(RoutineUserHolds(db, QStringLiteral("1"), QStringLiteral("MARIA"), RoutineRight::Read, {10610}));
    for (const TChargeBuffer &c : kChargeBuffers) {
        SCOPED_TRACE(c.buffer);
        const QString company = QString::fromLatin1(c.company), id = QString::fromLatin1(c.buffer);
        const QString user = QString::fromLatin1(c.user);
        // Unspread, the charge is refused naming its line.
        SetUp();
        db.Query(QStringLiteral("DELETE FROM D_ItemChargeAssignment WHERE Document_Id = ?1"), {Variant(id)});
        {
            TLedgerCheck ledger(db);
            const auto before = ledger.Balances();
            QString why;
            EXPECT_TRUE(post(id, 4, &why, user, company).isEmpty());
            EXPECT_TRUE(why.contains(QStringLiteral("Ред 2 (ТРАНСПОРТ) на буфер БП00000003 е допълнителен разход, "
                                                    "който не е разпределен върху стоките")))
                << why.toStdString();
            EXPECT_EQ(ledger.Restored(before), QStringList());
            EXPECT_EQ(value(QStringLiteral("SELECT Posted FROM D_PurchOrderBufHeader WHERE Id = '%1'").arg(id)),
                      QStringLiteral("0"));
        }

        SetUp();
        TLedgerCheck ledger(db);
        const auto before = ledger.Balances();
        QString why;
        const QList<Variant> r = post(id, 4, &why, user, company);
        ASSERT_EQ(r.value(0).ToInt(), 0) << why.toStdString();
        const QString receipt = created(r, 0), invoice = created(r, 2);
        ASSERT_FALSE(invoice.isEmpty());
        EXPECT_EQ(ledger.Faults(), QStringList());
        EXPECT_EQ(value(QStringLiteral("SELECT e.Item_Id || ':' || printf('%g', e.Quantity) || ':' || printf('%.2f', "
                                       "(SELECT sum(v.CostAmount) FROM G_ValueEntry v WHERE v.ItemEntry_Id = e.Id)) "
                                       "FROM G_LItemEntry e WHERE e.Document_Id = '%1'")
                            .arg(receipt)),
                  QString::fromUtf8(c.cost));
        EXPECT_EQ(ledgerOf(invoice), QString::fromUtf8(c.ledger));
        EXPECT_EQ(value(QStringLiteral("SELECT DocumentNo FROM G_VATDocument WHERE Document_Id = '%1'").arg(invoice)),
                  QString::fromLatin1(c.vendorNo));
        EXPECT_EQ(orderLine(QString::fromLatin1(c.orderLine)), QString::fromLatin1(c.orderLineAfter));
        EXPECT_EQ(value(QStringLiteral("SELECT DocStatus FROM D_PurchHeader WHERE Id = (SELECT AppliesToDoc_Id FROM "
                                       "D_PurchOrderBufHeader WHERE Id = '%1')")
                            .arg(id)),
                  QStringLiteral("2"));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_ItemChargeAssignment WHERE Document_Id = '%1'").arg(id)),
                  QStringLiteral("0"));

        db.BeginTransaction();
        const QList<Variant> a =
            db.CallProcedure(QStringLiteral("srv_AnnulDocument"),
                             {Variant(company), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
                              Variant(QStringLiteral("S-1")), Variant(invoice), Variant(0),
                              Variant(QStringLiteral("грешка")), Variant(QStringLiteral("20240711")), Variant(0)})
                .rows.value(0);
        db.Commit();
        ASSERT_EQ(a.value(0).ToInt(), 0);
        EXPECT_EQ(ledger.Faults(), QStringList());
        // The goods stay received; the invoice's ledger, VAT and charge are given back.
        const QStringList moved = ledger.Restored(before);
        EXPECT_EQ(moved.filter(QStringLiteral("GL ")), QStringList()) << moved.join(u'\n').toStdString();
        EXPECT_EQ(moved.filter(QStringLiteral("VAT ")), QStringList()) << moved.join(u'\n').toStdString();
    }
}

// A buffer kept out of the purchase VAT ledger invoices without the vendor's number and writes no ledger document.
TEST_F(PurchOrderPostingTest, ABufferKeptOutOfTheVATLedgerNeedsNoVendorNumber)
{
    buffer(QStringLiteral("T-OUT"), {{QStringLiteral("POL-1-0003-2"), 20}}, 3);
    db.ExecScript(QStringLiteral(
        "UPDATE D_PurchOrderBufHeader SET VendorInvoiceNo = NULL, NotIncludeVatLedger = 1 WHERE Id = 'T-OUT'"));
    TLedgerCheck ledger(db);
    QString why;
    const QList<Variant> r = post(QStringLiteral("T-OUT"), 3, &why);
    ASSERT_EQ(r.value(0).ToInt(), 0) << why.toStdString();
    const QString invoice = created(r, 2);
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_VATDocument WHERE Document_Id = '%1'").arg(invoice)),
              QStringLiteral("0"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT DoNotIncInVATLedger FROM D_PurchInvoiceHeader WHERE Id = '%1'").arg(invoice)),
        QStringLiteral("1"));
}

}   // namespace PurchOrderPostingTestUnit
