// The order buffers' posting on the demo database, called as the server's method calls it (one unit of work): each
// operation of a demo buffer with the order's quantities, the documents and entries it writes worked out by hand from
// the demo rows, the refusals that leave every table as it was (a quantity above what the order has left, a free
// line, a buffer posted twice, two buffers of one order, a user without the right), and the suggestion.
#include "testkit/LedgerCheck.h"
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"
#include "testkit/OracleRun.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>

#include <gtest/gtest.h>

namespace OrderPostingTestUnit {

namespace {

const char *const kTouched[] = {"D_SaleOrderBufHeader",
                                "D_SaleOrderBufLine",
                                "D_ShipmentHeader",
                                "D_ShipmentLine",
                                "D_SaleHeader",
                                "D_SaleLine",
                                "D_SaleInvoiceHeader",
                                "D_SaleInvoiceLine",
                                "D_SaleOrderInvoicedLine",
                                "G_LItemEntry",
                                "G_ValueEntry",
                                "G_LEntry",
                                "G_VATEntry",
                                "G_ContragentEntry",
                                "S_PostingLog",
                                "D_ItemChargeAssignment",
                                "D_PostItemChargeAssigment"};

QStringList texts(const Variant &array)
{
    QStringList out;
    for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

}   // namespace

class OrderPosting : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        ledger = std::make_unique<TLedgerCheck>(db);
    }
    void TearDown() override
    {
        if (ledger) {
            EXPECT_EQ(ledger->Faults(), QStringList());
        }
        ledger.reset();
        RoutineDbTest::TearDown();
    }
    QList<Variant> call(const QString &buffer, int op, const Variant &split = Variant::Null())
    {
        const SqlResult r =
            db.CallProcedure(QStringLiteral("srv_PostSaleOrder"),
                             {Variant(company), Variant(QStringLiteral("1")), Variant(user),
                              Variant(QStringLiteral("S-1")), Variant(buffer), Variant::Null(), Variant(op), split});
        EXPECT_EQ(r.rows.size(), 1);
        return r.rows.value(0);
    }
    QString refusal(const QString &buffer, int op)
    {
        try {
            call(buffer, op);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    Variant value(const QString &sql, const QList<Variant> &params = {})
    {
        SqlParams p;
        p.positional = params;
        return db.Query(sql, p).rows.value(0).value(0);
    }
    QString text(const QString &sql, const QList<Variant> &params = {}) { return VarToStr(value(sql, params)); }
    // The order line's figures: ordered, shipped, invoiced, returned, rejected, to ship.
    QString orderLine(const char *id)
    {
        return text(QStringLiteral("SELECT Quantity || '/' || ShippedQty || '/' || InvoicedQty || '/' || ReturnedQty "
                                   "|| '/' || RejectedQty || '/' || QtyToShip FROM D_SaleLine WHERE Id = ?1"),
                    {Variant(QString::fromLatin1(id))});
    }
    double stock(const char *item)
    {
        return value(QStringLiteral("SELECT ifnull(SUM(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = ?1 AND "
                                    "Item_Id = ?2 AND BusinessGroup_Id = '1'"),
                     {Variant(company), Variant(QString::fromLatin1(item))})
            .ToDouble();
    }
    QStringList counts()
    {
        QStringList out;
        for (const char *t : kTouched)
            out << QStringLiteral("%1=%2").arg(QString::fromLatin1(t),
                                               text(QStringLiteral("SELECT count(*) FROM %1").arg(t)));
        out << text(QStringLiteral("SELECT group_concat(Id || ':' || ShippedQty || ':' || InvoicedQty || ':' || "
                                   "RejectedQty) FROM D_SaleLine WHERE Id LIKE 'SOL-%'"));
        return out;
    }
    std::unique_ptr<TLedgerCheck> ledger;
    QString company = QStringLiteral("1");
    QString user = QStringLiteral("DEMO");
};

// BUF-1-0 ships 5 of A-1001 (20 ordered, 5 shipped) and 4 of A-1003 (10 ordered): one shipment with two lines
// whose item entries take the goods out of store 1, the order's figures moved, the buffer gone.
TEST_F(OrderPosting, AShipmentTakesTheGoodsOutAndMovesTheOrdersShippedQuantities)
{
    const double a1001 = stock("A-1001"), a1003 = stock("A-1003");
    const QList<Variant> a = call(QStringLiteral("BUF-1-0"), 0);
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].ToInt(), 1);
    const QStringList created = texts(a[1]);
    ASSERT_EQ(created.size(), 7);
    const QString shipment = created[0];
    EXPECT_FALSE(shipment.isEmpty());
    // No return, no invoice; the shipment's number after the payments, no return's number.
    EXPECT_EQ(created.mid(1), QStringList({"", "", "", "", "ЕБ00000001", ""}));
    EXPECT_EQ(text(QStringLiteral("SELECT DocKind || '|' || DocumentNo || '|' || Order_Id || '|' || AppliesToDoc_Id "
                                  "|| '|' || Contragent_Id || '|' || PostingDate || '|' || TotalValue_LCY FROM "
                                  "D_ShipmentHeader WHERE Id = ?1"),
                   {Variant(shipment)}),
              QStringLiteral("0|ЕБ00000001|SO-1-0001|SO-1-0001|1|20240617|107.6"));   // 5 x 9.60 + 4 x 14.90
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Code || ':' || Quantity || ':' || OrderLine_Id, ' ') FROM "
                                  "(SELECT * FROM D_ShipmentLine WHERE Master_Id = ?1 ORDER BY Line_No)"),
                   {Variant(shipment)}),
              QStringLiteral("A-1001:5:SOL-1-0001 A-1003:4:SOL-1-0002"));
    EXPECT_DOUBLE_EQ(stock("A-1001"), a1001 - 5);
    EXPECT_DOUBLE_EQ(stock("A-1003"), a1003 - 4);
    // The goods leave at the item's cost (A-1001 7.35 -> -36.75, A-1003 11.00 -> -44.00).
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Item_Id || ':' || CostAmount, ' ') FROM (SELECT * FROM "
                                  "G_ValueEntry WHERE Document_Id = ?1 ORDER BY Item_Id)"),
                   {Variant(shipment)}),
              QStringLiteral("A-1001:-36.75 A-1003:-44"));
    EXPECT_EQ(orderLine("SOL-1-0001"), QStringLiteral("20/10/0/0/0/10"));
    EXPECT_EQ(orderLine("SOL-1-0002"), QStringLiteral("10/4/0/0/0/6"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM D_SaleOrderBufHeader WHERE Id = 'BUF-1-0'")), "0");
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM D_SaleOrderBufLine WHERE Master_Id = 'BUF-1-0'")), "0");
}

// Every operation of the demo buffers of company 1 posted on its own: the order lines' figures after it
// (ordered/shipped/invoiced/returned/rejected/to ship), the documents it writes and the stock it moves.
TEST_F(OrderPosting, EachOperationMovesTheOrderByItsRule)
{
    struct Case {
        const char *buffer;
        int op;
        const char *sol1, *sol2, *sol3;   // SOL-1-0001 (A-1001), SOL-1-0002 (A-1003), SOL-1-0003 (transport)
        const char *kinds;                // the warehouse documents' kinds written
        double a1001, a1003;              // stock moved
        const char *invoice;              // the invoice's net and gross, or empty
        int entries;                      // item entries written
    } cases[] = {
        {"BUF-1-1", 1, "20/3/0/2/0/17", "10/0/0/0/0/10", "1/0/0/0/0/1", "1", +2, 0, "", 1},
        {"BUF-1-2", 2, "20/5/0/0/0/15", "10/0/0/0/1/9", "1/0/0/0/0/1", "2", 0, 0, "", 0},
        // 3 x 9.60 = 28.80, VAT 5.76: the goods left with the shipments already.
        {"BUF-1-3", 3, "20/5/3/0/0/15", "10/0/0/0/0/10", "1/0/0/0/0/1", "", 0, 0, "28.8|34.56", 0},
        // 2 x 14.90 + 103.00 transport = 132.80, VAT 26.56: the shipment applies to the invoice.
        {"BUF-1-4", 4, "20/5/0/0/0/15", "10/2/2/0/0/8", "1/0/1/0/0/1", "0", 0, -2, "132.8|159.36", 1},
        {"BUF-1-5", 5, "20/4/0/1/1/15", "10/0/0/0/0/10", "1/0/0/0/0/1", "1 2", +1, 0, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buffer);
        SetUp();
        const double a1001 = stock("A-1001"), a1003 = stock("A-1003");
        const int items = value(QStringLiteral("SELECT count(*) FROM G_LItemEntry")).ToInt();
        const QStringList created = texts(call(QString::fromLatin1(c.buffer), c.op).value(1));
        ASSERT_EQ(created.size(), 7);
        // Each warehouse document's number comes with the answer (elements 5, shipment, and 6, return).
        for (const auto &[at, numberAt] : {std::pair{0, 5}, std::pair{1, 6}})
            EXPECT_EQ(created[numberAt],
                      created[at].isEmpty()
                          ? QString()
                          : text(QStringLiteral("SELECT DocumentNo FROM D_ShipmentHeader WHERE Id = ?1"),
                                 {Variant(created[at])}));
        if (c.op == 1 || c.op == 5)
            EXPECT_TRUE(created[6].startsWith(QStringLiteral("ВР"))) << created[6].toStdString();
        EXPECT_EQ(orderLine("SOL-1-0001"), QString::fromLatin1(c.sol1));
        EXPECT_EQ(orderLine("SOL-1-0002"), QString::fromLatin1(c.sol2));
        EXPECT_EQ(orderLine("SOL-1-0003"), QString::fromLatin1(c.sol3));
        EXPECT_EQ(text(QStringLiteral("SELECT ifnull(group_concat(DocKind, ' '), '') FROM (SELECT DocKind FROM "
                                      "D_ShipmentHeader WHERE SourceDoc_Id = ?1 ORDER BY DocKind)"),
                       {Variant(QString::fromLatin1(c.buffer))}),
                  QString::fromLatin1(c.kinds));
        EXPECT_DOUBLE_EQ(stock("A-1001"), a1001 + c.a1001);
        EXPECT_DOUBLE_EQ(stock("A-1003"), a1003 + c.a1003);
        const QString invoice = created[2];
        EXPECT_EQ(invoice.isEmpty(), QByteArray(c.invoice).isEmpty());
        if (!invoice.isEmpty()) {
            EXPECT_EQ(text(QStringLiteral("SELECT TotalValue_LCY || '|' || TotalVAT_LCY FROM D_SaleInvoiceHeader "
                                          "WHERE Id = ?1"),
                           {Variant(invoice)}),
                      QString::fromLatin1(c.invoice));
            EXPECT_EQ(
                created[3],
                text(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(invoice)}));
            // The invoice takes no goods out itself; its VAT ledger row is an invoice's (01).
            EXPECT_EQ(
                text(QStringLiteral("SELECT count(*) FROM G_LItemEntry WHERE Document_Id = ?1"), {Variant(invoice)}),
                "0");
            EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id = ?1"),
                           {Variant(QString::fromLatin1(c.buffer) + "-INV")}),
                      "0");
        }
        if (c.op == 4) {
            EXPECT_EQ(text(QStringLiteral("SELECT AppliesToDoc_Id FROM D_ShipmentHeader WHERE Id = ?1"),
                           {Variant(created[0])}),
                      invoice);
        }
        EXPECT_EQ(created[1].isEmpty(), c.op != 1 && c.op != 5);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_LItemEntry")).ToInt() - items, c.entries);
        EXPECT_EQ(ledger->Faults(), QStringList());
        TearDown();
    }
}

// An invoicing buffer (3, 4) without the sub-type its invoice is made as is refused, naming the buffer, and nothing
// is written; the demo's buffers name sub-type 101, which their invoice takes (the other operations need none).
TEST_F(OrderPosting, AnInvoiceOfABufferTakesItsSubTypeAndABufferWithoutOneIsRefused)
{
    for (const auto &[buffer, op] : {std::pair{"BUF-1-3", 3}, std::pair{"BUF-1-4", 4}}) {
        SCOPED_TRACE(buffer);
        SetUp();
        db.ExecScript(QStringLiteral("UPDATE D_SaleOrderBufHeader SET DocSubType_Id = NULL WHERE Id = '%1';")
                          .arg(QString::fromLatin1(buffer)));
        const QStringList before = counts();
        const QString why = refusal(QString::fromLatin1(buffer), op);
        EXPECT_TRUE(why.contains(QStringLiteral("няма подвид документ"))) << why.toStdString();
        EXPECT_TRUE(why.contains(text(QStringLiteral("SELECT DocumentNo FROM D_SaleOrderBufHeader WHERE Id = ?1"),
                                      {Variant(QString::fromLatin1(buffer))})))
            << why.toStdString();
        EXPECT_EQ(counts(), before);
        TearDown();
        SetUp();
        EXPECT_EQ(text(QStringLiteral("SELECT group_concat(DISTINCT DocSubType_Id) FROM D_SaleOrderBufHeader")), "101");
        const QString invoice = texts(call(QString::fromLatin1(buffer), op).value(1)).value(2);
        ASSERT_FALSE(invoice.isEmpty());
        EXPECT_EQ(
            text(QStringLiteral("SELECT DocSubType_Id FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(invoice)}),
            "101");
        TearDown();
    }
    SetUp();
    // A shipment needs no sub-type.
    db.ExecScript(QStringLiteral("UPDATE D_SaleOrderBufHeader SET DocSubType_Id = NULL WHERE Id = 'BUF-1-0';"));
    EXPECT_EQ(call(QStringLiteral("BUF-1-0"), 0).value(0).ToInt(), 1);
}

// A buffer that asks for more than the order has left is refused naming the line and the order, and nothing is
// written: ship above ordered - shipped - rejected, return above shipped - invoiced, invoice above shipped.
TEST_F(OrderPosting, AQuantityAboveWhatTheOrderHasLeftIsRefusedAndNothingIsWritten)
{
    struct Case {
        const char *buffer;
        int op;
        const char *line;
        double qty;
        const char *why;
        const char *figures;   // the order line's, as the refusal states them (the tenth the rejected quantity)
    } cases[] = {
        {"BUF-1-0", 0, "BUF-1-0-1", 15.001, "експедираното и отказаното стават повече от поръчаното",
         "(поръчано 20.000, експедирано 5.000, фактурирано 0.000, отказано 0.000)"},
        {"BUF-1-1", 1, "BUF-1-1-1", 5.5, "връща се повече от експедираното",
         "(поръчано 20.000, експедирано 5.000, фактурирано 0.000, отказано 0.000)"},
        {"BUF-1-3", 3, "BUF-1-3-1", 6, "фактурира се повече от експедираното",
         "(поръчано 20.000, експедирано 5.000, фактурирано 0.000, отказано 0.000)"},
        {"BUF-1-2", 2, "BUF-1-2-1", 10.5, "експедираното и отказаното стават повече от поръчаното",
         "(поръчано 10.000, експедирано 0.000, фактурирано 0.000, отказано 0.000)"},
        {"BUF-1-4", 4, "BUF-1-4-2", 2, "фактурираното и отказаното стават повече от поръчаното",
         "(поръчано 1.000, експедирано 0.000, фактурирано 0.000, отказано 0.000)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buffer);
        db.Query(QStringLiteral("UPDATE D_SaleOrderBufLine SET Quantity = ?2 WHERE Id = ?1"),
                 {Variant(QString::fromLatin1(c.line)), Variant(c.qty)});
        const QStringList before = counts();
        const QString why = refusal(QString::fromLatin1(c.buffer), c.op);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("ПР00000183"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.figures))) << why.toStdString();
        EXPECT_EQ(counts(), before);
    }
}

// Two buffers of one order posted one after the other (as two users' postings are, under the server's write lock):
// the second is checked against what the first shipped and cannot over-ship; a buffer posts once.
TEST_F(OrderPosting, TwoBuffersOfOneOrderCannotOverShipAndABufferPostsOnce)
{
    db.ExecScript(QStringLiteral(
        "UPDATE D_SaleOrderBufLine SET Quantity = 10 WHERE Id = 'BUF-1-0-1';"
        "INSERT INTO D_SaleOrderBufHeader (Id, Comp_Id, Operation, DocumentNo, DocumentDate, Contragent_Id, "
        "BusinessGroup_Id) VALUES ('BUF-1-X', '1', 0, 'БФ00000099', '20240617', '1', '1');"
        "INSERT INTO D_SaleOrderBufLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, OrderLine_Id, Quantity, "
        "UnitPrice, UnitPrice_LCY, TotalValue, TotalValue_LCY) VALUES ('BUF-1-X-1', '1', 'BUF-1-X', 1, 1, 'A-1001', "
        "'SOL-1-0001', 10, 9.60, 9.60, 96, 96);"));
    call(QStringLiteral("BUF-1-0"), 0);
    EXPECT_EQ(orderLine("SOL-1-0001"), QStringLiteral("20/15/0/0/0/5"));
    const QStringList before = counts();
    const QString why = refusal(QStringLiteral("BUF-1-X"), 0);
    EXPECT_TRUE(why.contains(QStringLiteral("поръчано 20.000, експедирано 15.000"))) << why.toStdString();
    EXPECT_EQ(counts(), before);
    EXPECT_TRUE(refusal(QStringLiteral("BUF-1-0"), 0).contains(QStringLiteral("осчетоводен е вече")));
    EXPECT_EQ(counts(), before);
}

// The other refusals, each leaving every table as it was.
TEST_F(OrderPosting, RefusalsLeaveEveryTableAsItWas)
{
    // A free item line (no order line) blocks a shipment; an operation outside 0-5; a line below 0; a buffer of
    // another company; a user of the store's role, who may not post buffers.
    db.ExecScript(QStringLiteral(
        "INSERT INTO D_SaleOrderBufLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Quantity, UnitPrice) VALUES "
        "('BUF-1-0-9', '1', 'BUF-1-0', 9, 1, 'A-1003', 1, 14.90);"
        "UPDATE D_SaleOrderBufLine SET Quantity = -1 WHERE Id = 'BUF-1-2-1';"));
    const QStringList before = counts();
    const QString free = refusal(QStringLiteral("BUF-1-0"), 0);
    EXPECT_TRUE(free.contains(QStringLiteral("не е от поръчката"))) << free.toStdString();
    EXPECT_TRUE(refusal(QStringLiteral("BUF-1-1"), 9).contains(QStringLiteral("не е операция")));
    EXPECT_TRUE(refusal(QStringLiteral("BUF-1-2"), 2).contains(QStringLiteral("под 0")));
    EXPECT_TRUE(refusal(QStringLiteral("BUF-2-0"), 0).contains(QStringLiteral("няма буфер")));
    user = QStringLiteral("MARIA");
    EXPECT_FALSE(refusal(QStringLiteral("BUF-1-1"), 1).isEmpty());
    EXPECT_EQ(counts(), before);
}

// The suggestion lists the open item lines of the company's orders with what is left to ship; the order line's
// description comes from the function the message table names.
TEST_F(OrderPosting, TheSuggestionListsTheOpenOrderLines)
{
    db.Query(QStringLiteral("UPDATE D_SaleLine SET Description2 = 'CL-7788' WHERE Id = 'SOL-1-0001'"));
    db.CallProcedure(QStringLiteral("usp_GetSaleOrderSuggestion"), {Variant(company)});
    // The customer's code of each line as its order line has it: none is the item's description.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(SaleLine_Id || ':' || coalesce(Description2, ''), ' ') FROM "
                                  "(SELECT * FROM D_SaleOrderSuggestion ORDER BY Id)")),
              QStringLiteral("SOL-1-0001:CL-7788 SOL-1-0002: SOL-1-0004:"));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(SaleLine_Id || ':' || Quantity || ':' || ShippedQty || ':' || "
                                  "QtyToShip, ' ') FROM (SELECT * FROM D_SaleOrderSuggestion ORDER BY Id)")),
              QStringLiteral("SOL-1-0001:20:5:15 SOL-1-0002:10:0:10 SOL-1-0004:10:0:10"));
    company = QStringLiteral("2");
    db.CallProcedure(QStringLiteral("usp_GetSaleOrderSuggestion"), {Variant(company)});
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(SaleLine_Id || ':' || QtyToShip, ' ') FROM (SELECT * FROM "
                                  "D_SaleOrderSuggestion WHERE Comp_Id = '2' ORDER BY Id)")),
              QStringLiteral("SOL-2-0001:3 SOL-2-0002:1 SOL-2-0003:1"));
    EXPECT_EQ(text(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = 'proc_GetOrderDescription'")),
              QStringLiteral("fn_GetOrderLineDescription"));
    EXPECT_EQ(VarToStr(db.Execute(QStringLiteral("SELECT Description2 FROM fn_GetOrderLineDescription('1', "
                                                 "'SOL-1-0002')"))
                           .rows.value(0)
                           .value(0)),
              QStringLiteral("Лепило за плочки С1Т, 25 кг"));
}

// Against the oracle (sales/documents/tests/oracle/sale_oracle.py, decimal arithmetic written apart from this code):
// order lines with what is ordered, shipped, rejected and set aside to ship; the suggestion has a row for each line
// with something left to ship, proposing the oracle's quantity to the thousandth, and none for the others.
TEST_F(OrderPosting, TheSuggestionProposesTheOraclesQuantities)
{
    QString why;
    const QJsonDocument table =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                           {QStringLiteral("suggestion-proposals.json")}, 0, &why);
    ASSERT_TRUE(table.isArray()) << why.toStdString();
    const Variant order(text(QStringLiteral("SELECT Master_Id FROM D_SaleLine WHERE Id = 'SOL-1-0001'")));
    db.ExecScript(QStringLiteral("DELETE FROM D_SaleLine WHERE Comp_Id = '1' AND Master_Id IN (SELECT Id FROM "
                                 "D_SaleHeader WHERE DocumentType = 1)"));
    QMap<QString, double> expected;
    int at = 0, rows = 0;
    for (const QJsonValue &v : table.array()) {
        const QJsonArray lines = v.toObject().value(QStringLiteral("lines")).toArray();
        const QJsonArray proposed = v.toObject().value(QStringLiteral("rows")).toArray();
        int row = 0;
        for (int n = 0; n < lines.size(); ++n) {
            const QJsonObject l = lines[n].toObject();
            const auto q = [&l](const char *key) { return Variant(l.value(QLatin1String(key)).toDouble()); };
            const QString id = QStringLiteral("ORC-%1-%2").arg(at).arg(n);
            db.Query(QStringLiteral("INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Quantity, "
                                    "ShippedQty, RejectedQty, QtyToShip) VALUES (?1, '1', ?2, ?3, 1, 'A-1003', ?4, "
                                    "?5, ?6, ?7)"),
                     {Variant(id), order, Variant(n + 1), q("ordered"), q("shipped"), q("rejected"), q("to_ship")});
            const double left = l.value(QStringLiteral("ordered")).toDouble() -
                l.value(QStringLiteral("shipped")).toDouble() - l.value(QStringLiteral("rejected")).toDouble();
            if (left > 1e-9)
                expected.insert(id, proposed[row++].toObject().value(QStringLiteral("proposed")).toDouble());
        }
        ASSERT_EQ(row, proposed.size()) << "case " << at;
        rows += row;
        ++at;
    }
    db.CallProcedure(QStringLiteral("usp_GetSaleOrderSuggestion"), {Variant(company)});
    QMap<QString, double> got;
    for (const auto &r : db.Query(QStringLiteral("SELECT SaleLine_Id, QtyToShip FROM D_SaleOrderSuggestion WHERE "
                                                 "Comp_Id = '1'"))
                             .rows)
        got.insert(VarToStr(r[0]), r[1].ToDouble());
    ASSERT_EQ(got.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(qRound64(got.value(it.key()) * 1000), qRound64(it.value() * 1000)) << it.key().toStdString();
    EXPECT_GT(rows, 500);
}

// The invoice of an invoicing buffer annulled by the posted invoices' annulment: the books balance after the posting
// and after the annulment, and the annulment gives back exactly what the invoice moved (its goods left with the
// order's shipments before, and stay out).
TEST_F(OrderPosting, TheInvoiceOfABufferIsAnnulledExactly)
{
    db.ExecScript(QStringLiteral("UPDATE N_UserRightsDetail SET AnnulRight = 1 WHERE Master_Id = 'SALES' AND "
                                 "Object_Id IN (10120, 10121)"));
    const auto before = ledger->Balances();
    const QList<Variant> a = call(QStringLiteral("BUF-1-3"), 3);
    const QString invoice = texts(a.value(1)).value(2);
    ASSERT_FALSE(invoice.isEmpty());
    EXPECT_EQ(ledger->Faults(), QStringList());
    // The invoice is listed for the sales VAT ledger as an invoice (01).
    EXPECT_EQ(text(QStringLiteral("SELECT DocType FROM G_VATDocument WHERE Document_Id = ?1"), {Variant(invoice)}),
              "01");
    const SqlResult r =
        db.CallProcedure(QStringLiteral("srv_AnnulDocument"),
                         {Variant(company), Variant(QStringLiteral("1")), Variant(user), Variant(QStringLiteral("S-1")),
                          Variant(invoice), Variant(2), Variant(QStringLiteral("грешка")),
                          Variant(QStringLiteral("20240618")), Variant(0)});
    EXPECT_EQ(r.rows.value(0).value(0).ToInt(), 0);
    EXPECT_EQ(ledger->Faults(), QStringList());
    EXPECT_EQ(text(QStringLiteral("SELECT Annulled FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(invoice)}), "1");
    EXPECT_EQ(ledger->Restored(before), QStringList());
}

// A free line added to a demo buffer (a charge or an advance deducted), priced in the local currency at 20 %, and the
// buffer recalculated as its card has the server do after a save.
void addLine(Database &db, const QString &company, const QString &buffer, int lineNo, int type, const char *code,
             double qty, double price, const char *dimension)
{
    const QString id = buffer + QStringLiteral("-%1").arg(lineNo);
    db.Query(QStringLiteral("INSERT INTO D_SaleOrderBufLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                            "Quantity, QtyPerUnitOfMeasure, Quantity_Base, PriceIncludingVAT, Currency_Id, UnitPrice, "
                            "OriginalPrice, UnitPrice_LCY, VATPercent, BusinessGroup_Id, AccountDimension_Id) VALUES "
                            "(?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, 1, ?7, 0, 'BGN', ?8, ?8, ?8, 20, '1', ?9)"),
             {Variant(id), Variant(company), Variant(buffer), Variant(lineNo), Variant(type),
              Variant(QString::fromUtf8(code)), Variant(qty), Variant(price),
              dimension ? Variant(QString::fromUtf8(dimension)) : Variant::Null()});
    db.CallProcedure(QStringLiteral("srv_RecalcDocument_7"), {Variant(company), Variant(buffer)});
}

// A charge of the invoicing buffer BUF-1-3 (12.00 on A-1001, shipped by BUF-1-0 before) posts with its invoice: a
// value entry of the invoice on the sales amount of the shipment's item entry, the shares kept posted, none left on
// the buffer. Shares that do not add up to the charge are refused with nothing written; the invoice's annulment
// gives back exactly what it moved.
TEST_F(OrderPosting, AChargeOnABufferPostsWithItsInvoiceOnTheGoodsShipped)
{
    const QString shipment = texts(call(QStringLiteral("BUF-1-0"), 0).value(1)).value(0);
    ASSERT_FALSE(shipment.isEmpty());
    addLine(db, company, QStringLiteral("BUF-1-3"), 2, 4, "ТРАНСПОРТ", 1, 12, nullptr);
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', TotalValue_LCY) FROM D_SaleOrderBufHeader WHERE Id = "
                                  "'BUF-1-3'")),
              "40.80");   // 3 x 9.60 + 12.00
    db.Query(QStringLiteral("INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, SalePurch, Document_Id, DocumentLine_Id, "
                            "AppliesToDoc_Id, AppliesToDocLine_Id, ItemCharge_Id, Item_Id, UnitCost, QtyToAssign, "
                            "AmountToAssign) VALUES ('ICA-B1', '1', 1, 'BUF-1-3', 'BUF-1-3-2', 'BUF-1-3', 'BUF-1-3-1', "
                            "'ТРАНСПОРТ', 'A-1001', 12, 1, 11.99)"));
    const QStringList before = counts();
    EXPECT_TRUE(refusal(QStringLiteral("BUF-1-3"), 3)
                    .contains(QStringLiteral("(11.99) не са равни на допълнителния "
                                             "разход (12.00)")));
    EXPECT_EQ(counts(), before);
    db.Query(QStringLiteral("UPDATE D_ItemChargeAssignment SET AmountToAssign = 12 WHERE Id = 'ICA-B1'"));
    const auto balances = ledger->Balances();
    const QString invoice = texts(call(QStringLiteral("BUF-1-3"), 3).value(1)).value(2);
    ASSERT_FALSE(invoice.isEmpty());
    EXPECT_EQ(ledger->Faults(), QStringList());
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', TotalValue_LCY) FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                   {Variant(invoice)}),
              "40.80");
    // The share's value entry sits on the item entry the shipment took A-1001 out with.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(e.Document_Id || ':' || e.Item_Id || ':' || printf('%.2f', "
                                  "v.SalesAmount), ' ') FROM G_ValueEntry v JOIN G_LItemEntry e ON e.Id = "
                                  "v.ItemEntry_Id WHERE v.Document_Id = ?1 AND v.Quantity = 0"),
                   {Variant(invoice)}),
              shipment + QStringLiteral(":A-1001:12.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) || '|' || printf('%.2f', sum(AmountToAssign)) || '|' || "
                                  "min(Document_Id) FROM D_PostItemChargeAssigment WHERE PostedDocument_Id = ?1"),
                   {Variant(invoice)}),
              "1|12.00|BUF-1-3");
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM D_ItemChargeAssignment WHERE Document_Id = 'BUF-1-3'")), "0");
    db.ExecScript(QStringLiteral("UPDATE N_UserRightsDetail SET AnnulRight = 1 WHERE Master_Id = 'SALES' AND "
                                 "Object_Id IN (10120, 10121)"));
    const SqlResult r =
        db.CallProcedure(QStringLiteral("srv_AnnulDocument"),
                         {Variant(company), Variant(QStringLiteral("1")), Variant(user), Variant(QStringLiteral("S-1")),
                          Variant(invoice), Variant(2), Variant(QStringLiteral("грешка")),
                          Variant(QStringLiteral("20240618")), Variant(0)});
    EXPECT_EQ(r.rows.value(0).value(0).ToInt(), 0);
    EXPECT_EQ(ledger->Faults(), QStringList());
    EXPECT_EQ(ledger->Restored(balances), QStringList());
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', sum(SalesAmount)) FROM G_ValueEntry WHERE Document_Id = ?1 "
                                  "AND Quantity = 0"),
                   {Variant(invoice)}),
              "0.00");
}

// An advance of the customer deducted on a buffer (a line of -1 on the advance account under the advance) posts with
// the buffer's invoice: the advance's account is debited under it and what is left of it goes down. An operation that
// invoices nothing refuses the buffer (the deduction would be lost with it), and so does one that would invoice a
// spread charge without an invoice; nothing is written.
TEST_F(OrderPosting, AnAdvanceDeductedOnABufferPostsWithItsInvoiceOnly)
{
    // The demo advance of company 1 made the order's customer's and taken by its advance invoice (500.00); what is
    // left of it is its dimension's credit balance.
    db.ExecScript(QStringLiteral("UPDATE G_LAccountDimension SET Reference_Id = '1' WHERE Comp_Id = '1' AND Id = "
                                 "'АВ-0001'; UPDATE D_SaleHeader SET Contragent_Id = '1' WHERE Id = 'ADV-1-0001';"));
    db.CallProcedure(QStringLiteral("srv_PostSale"),
                     {Variant(company), Variant(QStringLiteral("1")), Variant(user), Variant(QStringLiteral("S-1")),
                      Variant(QStringLiteral("ADV-1-0001")), Variant::Null()});
    auto left = [&] {
        return text(QStringLiteral("SELECT printf('%.2f', ifnull(sum(CreditAmount - DebitAmount), 0)) FROM G_LEntry "
                                   "WHERE Comp_Id = '1' AND GLAccount_Id = '412' AND AccountDimension_Id = "
                                   "'АВ-0001'"));
    };
    ASSERT_EQ(left(), "500.00");
    addLine(db, company, QStringLiteral("BUF-1-0"), 3, 2, "412", -1, 100, "АВ-0001");
    addLine(db, company, QStringLiteral("BUF-1-2"), 2, 4, "ТРАНСПОРТ", 1, 5, nullptr);
    db.Query(QStringLiteral("INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, SalePurch, Document_Id, DocumentLine_Id, "
                            "AppliesToDocLine_Id, ItemCharge_Id, UnitCost, QtyToAssign, AmountToAssign) VALUES "
                            "('ICA-R', '1', 1, 'BUF-1-2', 'BUF-1-2-2', 'BUF-1-2-1', 'ТРАНСПОРТ', 5, 1, 5)"));
    const QStringList before = counts();
    for (const auto &[buffer, op, why] : {std::tuple{"BUF-1-0", 0, "приспада аванс"},
                                          std::tuple{"BUF-1-2", 2, "е разпределен допълнителен разход за артикул"}}) {
        SCOPED_TRACE(buffer);
        const QString refused = refusal(QString::fromLatin1(buffer), op);
        EXPECT_TRUE(refused.contains(QString::fromUtf8(why))) << refused.toStdString();
        EXPECT_TRUE(refused.contains(QStringLiteral("се осчетоводява само с фактура"))) << refused.toStdString();
    }
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(left(), "500.00");
    // Shipped with its invoice: 2 x 14.90 + the transport 103.00 - the advance 100.00.
    addLine(db, company, QStringLiteral("BUF-1-4"), 3, 2, "412", -1, 100, "АВ-0001");
    const QString invoice = texts(call(QStringLiteral("BUF-1-4"), 4).value(1)).value(2);
    ASSERT_FALSE(invoice.isEmpty());
    EXPECT_EQ(ledger->Faults(), QStringList());
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', TotalValue_LCY) FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                   {Variant(invoice)}),
              "32.80");
    EXPECT_EQ(text(QStringLiteral("SELECT GLAccount_Id || ':' || printf('%.2f', DebitAmount) || ':' || "
                                  "AccountDimension_Id FROM G_LEntry WHERE Document_Id = ?1 AND "
                                  "ifnull(AccountDimension_Id, '') <> ''"),
                   {Variant(invoice)}),
              "412:100.00:АВ-0001");
    EXPECT_EQ(left(), "400.00");
    EXPECT_EQ(text(QStringLiteral("SELECT AccountDimension_Id FROM D_SaleInvoiceLine WHERE Master_Id = ?1 AND Type = "
                                  "2 AND Code = '412'"),
                   {Variant(invoice)}),
              "АВ-0001");
}

// Every text the buffers, the selection and the suggestion fetch by key has its Bulgarian row.
TEST_F(OrderPosting, EveryMessageKeyHasItsBulgarianText)
{
    const char *keys[] = {"str_Shipment",
                          "str_Return",
                          "str_Reject",
                          "str_Invoice_Common",
                          "str_ShipAndInvoice",
                          "str_ReturnAndReject",
                          "str_SaleOrderPostDocumentOptions",
                          "str_Oschetovodqvane",
                          "str_ShipOptions",
                          "err_CanNotPostSaleFreeLines",
                          "err_NoPostQuantity",
                          "que_WantToPostCreatedDocuments",
                          "proc_GetOrderDescription",
                          "inf_SelectItemCharge",
                          "msg_MissingVATNotCalcReason",
                          "que_SaleOrderSuggestionGenerateAttention",
                          "que_SaleOrderSuggestionAddFromStore",
                          "que_SaleOrderSuggestionMakeOrderBufer",
                          "c_GenerateSaleByOrder",
                          "msg_SelectDocSubType",
                          "que_WantToPrint",
                          "msg_OperSuccess",
                          "msg_OperNotCompleted",
                          "err_NoOrderOfBuffer"};
    for (const char *key : keys)
        EXPECT_FALSE(text(QStringLiteral("SELECT trim(ifnull(Caption, '')) FROM S_Constants WHERE Id = ?1"),
                          {Variant(QString::fromLatin1(key))})
                         .isEmpty())
            << key;
    EXPECT_EQ(text(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = 'str_SaleOrderPostDocumentOptions'"))
                  .split(u',')
                  .size(),
              6);
}

}   // namespace OrderPostingTestUnit
