// The posting of stock transfers on the demo database: a shipment moves the goods and their cost out of the sender
// into the transit store, a receipt from there into the receiver, a return back to the sender as the exact inverse
// of what is in transit; the company's stock and cost stay as they were. The refusals leave every table as it was.
// The ledger checker of the test kit after each posting.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace TransferPostingTestUnit {

class TransferPostingTest : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        // The demo transfer of company 1: 10 x A-1001 and 2 x A-2001 from store 1 through transit 2 to store 3, at
        // unit costs set here so that the values are known.
        db.ExecScript(QStringLiteral("UPDATE D_TransferLine SET UnitCost = 7.3456 WHERE Id = 'TRL-1-0001';"
                                     "UPDATE D_TransferLine SET UnitCost = 42.105 WHERE Id = 'TRL-1-0002';"));
    }
    // The routine's answer, or its refusal in *why.
    QList<Variant> post(const QString &group, int mode, QString *why = nullptr,
                        const QString &user = QStringLiteral("MARIA"),
                        const QString &doc = QStringLiteral("TRF-1-0001"))
    {
        try {
            return db
                .CallProcedure(QStringLiteral("srv_PostTransfer"),
                               {Variant(QStringLiteral("1")), Variant(group), Variant(user),
                                Variant(QStringLiteral("S-1")), Variant(doc), Variant(mode)})
                .rows.value(0);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    QString value(const QString &sql) { return VarToStr(db.Query(sql).rows.value(0).value(0)); }
    // A store's quantity and cost of an item: "quantity/cost".
    QString store(const QString &group, const QString &item)
    {
        return value(QStringLiteral("SELECT printf('%g/%.2f', ifnull((SELECT sum(Quantity) FROM G_LItemEntry WHERE "
                                    "Comp_Id = '1' AND BusinessGroup_Id = '%1' AND Item_Id = '%2'), 0), "
                                    "ifnull((SELECT sum(CostAmount) FROM G_ValueEntry v JOIN G_LItemEntry e ON e.Id = "
                                    "v.ItemEntry_Id WHERE e.Comp_Id = '1' AND e.BusinessGroup_Id = '%1' AND e.Item_Id "
                                    "= '%2'), 0))")
                         .arg(group, item));
    }
    // Everything a posting writes, as text: a refusal must leave it as it was.
    QString books()
    {
        QStringList out;
        for (const char *sql :
             {"SELECT count(*) || '/' || ifnull(sum(Quantity), 0) FROM G_LItemEntry",
              "SELECT count(*) || '/' || ifnull(sum(CostAmount), 0) FROM G_ValueEntry",
              "SELECT count(*) FROM D_TransferShipmentHeader", "SELECT count(*) FROM D_TransferReceiptHeader",
              "SELECT group_concat(CompletelyShiped || CompletelyReceived || ifnull(LastShipmentNo, '-') || "
              "ifnull(LastReceiptNo, '-')) FROM D_TransferHeader",
              "SELECT group_concat(QtyShipped || '/' || QtyReceived || '/' || QtyReturned || '/' || CostShipped) "
              "FROM D_TransferLine",
              "SELECT group_concat(Serie_Id || LastNo) FROM N_SeriesNo"})
            out << value(QString::fromLatin1(sql));
        return out.join(u'|');
    }
};

TEST_F(TransferPostingTest, AShipmentAndItsReceiptMoveStockAndCostThroughTransitAndKeepTheCompanysTotals)
{
    TLedgerCheck ledger(db);
    const auto before = ledger.Balances();
    const QString sender = store(QStringLiteral("1"), QStringLiteral("A-1001"));

    const QList<Variant> shipped = post(QStringLiteral("1"), 0);
    ASSERT_EQ(shipped.value(0).ToInt(), 0);
    const TVariantArray created = shipped.value(1).Elements();
    EXPECT_EQ(VarToStr(created.value(1)), QStringLiteral("ЕТ00000003"));
    EXPECT_EQ(ledger.Faults(), QStringList());
    // 10 x 7.3456 = 73.456 -> 73.46; 2 x 42.105 = 84.21.
    EXPECT_EQ(store(QStringLiteral("2"), QStringLiteral("A-1001")), QStringLiteral("10/73.46"));
    EXPECT_EQ(store(QStringLiteral("2"), QStringLiteral("A-2001")), QStringLiteral("2/84.21"));
    EXPECT_EQ(value(QStringLiteral("SELECT TotalCost || ' ' || Returned || ' ' || Transfer_Id FROM "
                                   "D_TransferShipmentHeader WHERE Id = '%1'")
                        .arg(VarToStr(created.value(0)))),
              QStringLiteral("157.67 0 TRF-1-0001"));
    // The shipment is the sender's, to the receiver, of the transfer's number.
    EXPECT_EQ(value(QStringLiteral("SELECT Businessgroup_Id || ShipToBGroup_Id || ' ' || SourceDocumentNo || ' ' || "
                                   "User_Id FROM D_TransferShipmentHeader WHERE Id = '%1'")
                        .arg(VarToStr(created.value(0)))),
              QStringLiteral("13 ТР00000001 MARIA"));
    EXPECT_EQ(value(QStringLiteral("SELECT CompletelyShiped || CompletelyReceived || LastShipmentNo FROM "
                                   "D_TransferHeader WHERE Id = 'TRF-1-0001'")),
              QStringLiteral("10ЕТ00000003"));
    // Only the stores moved: the company's stock and cost of each item are what they were.
    for (const QString &moved : ledger.Restored(before))
        EXPECT_TRUE(moved.startsWith(QLatin1String("STORE 1/"))) << moved.toStdString();

    const QList<Variant> received = post(QStringLiteral("3"), 1);
    ASSERT_EQ(received.value(0).ToInt(), 0);
    EXPECT_EQ(VarToStr(received.value(1).Elements().value(1)), QStringLiteral("ПТ00000002"));
    // The receipt is the receiver's, from the sender, with the cost the shipment put in transit.
    EXPECT_EQ(value(QStringLiteral("SELECT Businessgroup_Id || ReceiveFromBGroup_Id || ' ' || TotalCost || ' ' || "
                                   "(SELECT group_concat(Item_Id || ':' || Quantity || ':' || TotalCost, ' ') FROM "
                                   "D_TransferReceiptLine l WHERE l.Master_Id = h.Id) FROM D_TransferReceiptHeader h "
                                   "WHERE Id = '%1'")
                        .arg(VarToStr(received.value(1).Elements().value(0)))),
              QStringLiteral("31 157.67 A-1001:10:73.46 A-2001:2:84.21"));
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(store(QStringLiteral("2"), QStringLiteral("A-1001")), QStringLiteral("0/0.00"));
    EXPECT_EQ(store(QStringLiteral("3"), QStringLiteral("A-1001")).section(u'/', 1), QStringLiteral("73.46"));
    EXPECT_EQ(store(QStringLiteral("3"), QStringLiteral("A-2001")), QStringLiteral("2/84.21"));
    EXPECT_NE(store(QStringLiteral("1"), QStringLiteral("A-1001")), sender);
    EXPECT_EQ(value(QStringLiteral("SELECT CompletelyShiped || CompletelyReceived || LastReceiptNo FROM "
                                   "D_TransferHeader WHERE Id = 'TRF-1-0001'")),
              QStringLiteral("11ПТ00000002"));
    for (const QString &moved : ledger.Restored(before))
        EXPECT_TRUE(moved.startsWith(QLatin1String("STORE 1/"))) << moved.toStdString();
    // Received: neither a second receipt nor a return.
    const QString after = books();
    QString why;
    post(QStringLiteral("3"), 1, &why);
    EXPECT_TRUE(why.contains(QStringLiteral("Трансферът вече е получен"))) << why.toStdString();
    why.clear();
    post(QStringLiteral("1"), 2, &why);
    EXPECT_TRUE(why.contains(QStringLiteral("Трансферът вече е получен"))) << why.toStdString();
    EXPECT_EQ(books(), after);
}

TEST_F(TransferPostingTest, AReturnIsTheExactInverseOfWhatIsInTransit)
{
    TLedgerCheck ledger(db);
    const auto before = ledger.Balances();
    // Part of the first line: 4 of 10, at 4 x 7.3456 = 29.3824 -> 29.38; the whole second line, 84.21.
    db.Execute(QStringLiteral("UPDATE D_TransferLine SET QtyToShip = 4 WHERE Id = 'TRL-1-0001'"));
    ASSERT_EQ(post(QStringLiteral("1"), 0).value(0).ToInt(), 0);
    EXPECT_EQ(store(QStringLiteral("2"), QStringLiteral("A-1001")), QStringLiteral("4/29.38"));
    EXPECT_EQ(value(QStringLiteral("SELECT CompletelyShiped FROM D_TransferHeader WHERE Id = 'TRF-1-0001'")),
              QStringLiteral("0"));
    QString why;
    ASSERT_EQ(post(QStringLiteral("3"), 2, &why).value(0).ToInt(), -0) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("Обектът получател не може да връща трансфер"))) << why.toStdString();
    why.clear();
    const QList<Variant> r = post(QStringLiteral("1"), 2, &why);
    ASSERT_EQ(r.value(0).ToInt(), 0) << why.toStdString();
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(store(QStringLiteral("2"), QStringLiteral("A-1001")), QStringLiteral("0/0.00"));
    EXPECT_EQ(store(QStringLiteral("2"), QStringLiteral("A-2001")), QStringLiteral("0/0.00"));
    EXPECT_EQ(ledger.Restored(before), QStringList());
    // The return's entries are the shipment's with the sign turned, store by store and item by item.
    EXPECT_EQ(
        value(QStringLiteral("SELECT group_concat(k, ' ') FROM (SELECT e.BusinessGroup_Id || ':' || e.Item_Id || "
                             "':' || sum(e.Quantity) || ':' || sum(v.CostAmount) AS k FROM G_LItemEntry e JOIN "
                             "G_ValueEntry v ON v.ItemEntry_Id = e.Id WHERE e.EntryType = 4 AND e.Document_Id IN "
                             "(SELECT Id FROM D_TransferShipmentHeader WHERE Transfer_Id = 'TRF-1-0001') GROUP BY "
                             "e.BusinessGroup_Id, e.Item_Id HAVING sum(e.Quantity) <> 0 OR sum(v.CostAmount) "
                             "<> 0)")),
        QString());
    EXPECT_EQ(value(QStringLiteral("SELECT Returned || ' ' || TotalCost FROM D_TransferShipmentHeader WHERE Id = '%1'")
                        .arg(VarToStr(r.value(1).Elements().value(0)))),
              QStringLiteral("1 113.59"));
    // Nothing is in transit any more: a receipt has nothing to take; the sender may ship again.
    const QString after = books();
    why.clear();
    post(QStringLiteral("3"), 1, &why);
    EXPECT_TRUE(why.contains(QStringLiteral("няма стоки в транзит"))) << why.toStdString();
    EXPECT_EQ(books(), after);
    ASSERT_EQ(post(QStringLiteral("1"), 0).value(0).ToInt(), 0);
    EXPECT_EQ(store(QStringLiteral("2"), QStringLiteral("A-1001")), QStringLiteral("10/73.46"));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// Each refusal names its reason and leaves the books as they were.
TEST_F(TransferPostingTest, RefusalsWriteNothing)
{
    struct TCase {
        const char *what;
        const char *setup;   // SQL run before the posting(s)
        const char *group;
        int mode;
        const char *user;
        const char *refusal;
    };
    const TCase cases[] = {
        {"a shipment by the receiver's session", "", "3", 0, "MARIA", "Текущият обект не може да осчетоводи"},
        {"a shipment by the transit store's session", "", "2", 0, "MARIA", "Текущият обект не може да осчетоводи"},
        {"a receipt by the sender's session", "", "1", 1, "MARIA", "Текущият обект не може да осчетоводи"},
        {"a receipt with nothing shipped", "", "3", 1, "MARIA", "няма стоки в транзит"},
        {"a return with nothing shipped", "", "1", 2, "MARIA", "няма стоки в транзит"},
        {"an unknown mode", "", "1", 3, "MARIA", "Непознат вид осчетоводяване"},
        {"a transfer in a warehouse check", "UPDATE D_TransferHeader SET CheckStatus = 1 WHERE Id = 'TRF-1-0001'", "1",
         0, "MARIA", "изпратен за проверка"},
        {"a rejected transfer", "UPDATE D_TransferHeader SET Rejected = 1 WHERE Id = 'TRF-1-0001'", "1", 0, "MARIA",
         "отказан"},
        {"a transfer locked by another store",
         "UPDATE D_TransferHeader SET Locked = 1, LockedByBG = '3' WHERE Id = 'TRF-1-0001'", "1", 0, "MARIA",
         "заключен от обект Магазин Варна (3)"},
        {"sender and transit alike", "UPDATE D_TransferHeader SET InTransitBGroup_Id = '1' WHERE Id = 'TRF-1-0001'",
         "1", 0, "MARIA", "трябва да са различни"},
        {"a shipment above what is left", "UPDATE D_TransferLine SET QtyToShip = 11 WHERE Id = 'TRL-1-0001'", "1", 0,
         "MARIA", "за експедиране 11, а остават 10"},
        {"a shipment above the sender's stock",
         "UPDATE C_CompanySetup SET AllowNegativeQTY = 0 WHERE Id = '1';"
         "UPDATE D_TransferLine SET Quantity = 100000 WHERE Id = 'TRL-1-0001'",
         "1", 0, "MARIA", "A-1001"},
        {"a user without the finish right", "", "1", 0, "DEMO", "10411"},
        {"no series for the shipments", "UPDATE C_InventorySetup SET ShipmentSeries_Id = NULL WHERE Id = '1'", "1", 0,
         "MARIA", "няма серия"},
        {"a closed period", "UPDATE D_TransferHeader SET PostingDate = '20231215' WHERE Id = 'TRF-1-0001'", "1", 0,
         "MARIA", "31.12.2023"},
    };
    for (const TCase &c : cases) {
        SetUp();
        if (*c.setup) db.ExecScript(QString::fromUtf8(c.setup));
        TLedgerCheck ledger(db);
        const QString was = books();
        QString why;
        const QList<Variant> r = post(QString::fromLatin1(c.group), c.mode, &why, QString::fromLatin1(c.user));
        EXPECT_TRUE(r.isEmpty()) << c.what;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.refusal))) << c.what << ": " << why.toStdString();
        EXPECT_EQ(books(), was) << c.what;
        EXPECT_EQ(ledger.Faults(), QStringList()) << c.what;
    }
}

TEST_F(TransferPostingTest, AShipmentIsTakenOnceAndAUserWhoShipsAndReceivesTakesBothSteps)
{
    ASSERT_EQ(post(QStringLiteral("1"), 0).value(0).ToInt(), 0);
    const QString shipped = books();
    QString why;
    post(QStringLiteral("1"), 0, &why);
    EXPECT_TRUE(why.contains(QStringLiteral("Трансферът вече е изпратен"))) << why.toStdString();
    EXPECT_EQ(books(), shipped);
    // The receipt by the sender's session is the receiver's step: refused to MARIA, taken by a user who may ship and
    // receive.
    why.clear();
    post(QStringLiteral("1"), 1, &why);
    EXPECT_TRUE(why.contains(QStringLiteral("Текущият обект не може да осчетоводи"))) << why.toStdString();
    db.Execute(QStringLiteral("UPDATE N_Users SET TrShipRecRights = 1 WHERE Id = 'MARIA'"));
    TLedgerCheck ledger(db);
    ASSERT_EQ(post(QStringLiteral("1"), 1).value(0).ToInt(), 0);
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(store(QStringLiteral("3"), QStringLiteral("A-2001")), QStringLiteral("2/84.21"));
}

// A transfer that shipped is kept by its card (the server says so), and one with goods in transit is not deleted
// however the delete comes; received, it may go.
TEST_F(TransferPostingTest, ATransferWithGoodsInTransitIsNotDeleted)
{
    auto dell = [this] {
        return VarToStr(db.Execute(QStringLiteral("SELECT Dell FROM fn_CheckTransferForDelete('1', 'TRF-1-0001')"))
                            .rows.value(0)
                            .value(0));
    };
    EXPECT_EQ(dell(), QStringLiteral("0"));
    ASSERT_EQ(post(QStringLiteral("1"), 0).value(0).ToInt(), 0);
    EXPECT_EQ(dell(), QStringLiteral("1"));
    const QString refused = Failure(QStringLiteral("DELETE FROM D_TransferHeader WHERE Id = 'TRF-1-0001'"));
    EXPECT_TRUE(refused.contains(QStringLiteral("стоки в транзит"))) << refused.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_TransferLine WHERE Master_Id = 'TRF-1-0001'")),
              QStringLiteral("2"));
    ASSERT_EQ(post(QStringLiteral("3"), 1).value(0).ToInt(), 0);
    EXPECT_EQ(Failure(QStringLiteral("DELETE FROM D_TransferHeader WHERE Id = 'TRF-1-0001'")), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_TransferLine WHERE Master_Id = 'TRF-1-0001'")),
              QStringLiteral("0"));
}

// Which side of the transfer a business group sends to the warehouse check, and whether it has anything to check.
TEST_F(TransferPostingTest, EachSideSendsItsPartToTheWarehouseCheck)
{
    auto kind = [this](const char *group) {
        const SqlResult r = db.Execute(
            QStringLiteral(
                "SELECT CanSendForCheck, TransferType FROM fn_GetTransferTypeForCheck('1', 'TRF-1-0001', '%1')")
                .arg(QLatin1String(group)));
        return VarToStr(r.rows.value(0).value(0)) + u'/' + VarToStr(r.rows.value(0).value(1));
    };
    EXPECT_EQ(kind("1"), QStringLiteral("1/2"));   // the sender has all to ship
    EXPECT_EQ(kind("3"), QStringLiteral("0/5"));   // nothing in transit yet
    EXPECT_EQ(kind("2"), QStringLiteral("-1/"));   // the transit store is neither side
    ASSERT_EQ(post(QStringLiteral("1"), 0).value(0).ToInt(), 0);
    EXPECT_EQ(kind("1"), QStringLiteral("0/2"));
    EXPECT_EQ(kind("3"), QStringLiteral("1/5"));
}

// A shipment's courier waybill annulled in the books (usp_AnnulBillOfLading, kind 1): the waybill's columns are
// cleared under the annul right of the posted shipments; an unknown waybill answers 0 with its reason and writes
// nothing; the caller's rollback (the courier refused) keeps the waybill; another kind is refused by name.
TEST_F(TransferPostingTest, AShipmentsWaybillIsAnnulledInTheBooksOnlyWithTheRightAndInsideTheCallersTransaction)
{
    ASSERT_EQ(post(QStringLiteral("1"), 0).value(0).ToInt(), 0);
    db.Query(QStringLiteral("UPDATE D_TransferShipmentHeader SET BillOfLading = '300012345678', BillOfLadingType = 0, "
                            "CourierWasRequested = 1, EcontBOLPrintURLAddress = 'x' WHERE Transfer_Id = 'TRF-1-0001'"));
    const QString waybillColumns = QStringLiteral(
        "SELECT ifnull(BillOfLading, '-') || '/' || BillOfLadingType || '/' || CourierWasRequested || '/' || "
        "ifnull(EcontBOLPrintURLAddress, '-') FROM D_TransferShipmentHeader WHERE Transfer_Id = 'TRF-1-0001'");
    auto annul = [this](const char *number, const char *user, QString *why, int kind = 1) {
        try {
            return db
                .CallProcedure(QStringLiteral("usp_AnnulBillOfLading"),
                               {Variant(QStringLiteral("1")), Variant(QString::fromLatin1(number)),
                                Variant(QStringLiteral("1")), Variant(QString::fromLatin1(user)), Variant(kind)})
                .rows.value(0);
        } catch (const std::exception &e) {
            *why = QString::fromUtf8(e.what());
            return QList<Variant>{};
        }
    };
    QString why;
    // The store keeper reads the posted shipments but may not annul on them.
    EXPECT_TRUE(annul("300012345678", "MARIA", &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(value(waybillColumns), QStringLiteral("300012345678/0/1/x"));

    why.clear();
    const QList<Variant> unknown = annul("300099999999", "SYSADMIN", &why);
    EXPECT_EQ(why, QString());
    ASSERT_EQ(unknown.size(), 3);
    EXPECT_EQ(unknown[0].ToInt(), 0);
    EXPECT_EQ(VarToStr(unknown[1]), QStringLiteral("Няма експедиция по трансфер с товарителница 300099999999."));
    EXPECT_EQ(value(waybillColumns), QStringLiteral("300012345678/0/1/x"));

    // The courier refused: the caller rolls its transaction back and the shipment keeps the waybill.
    db.BeginTransaction();
    EXPECT_EQ(annul("300012345678", "SYSADMIN", &why).value(0).ToInt(), 1);
    EXPECT_EQ(value(waybillColumns), QStringLiteral("-/0/0/-"));
    db.Rollback();
    EXPECT_EQ(value(waybillColumns), QStringLiteral("300012345678/0/1/x"));

    db.BeginTransaction();
    const QList<Variant> done = annul("300012345678", "SYSADMIN", &why);
    db.Commit();
    ASSERT_EQ(done.size(), 3);
    EXPECT_EQ(done[0].ToInt(), 1);
    EXPECT_EQ(VarToStr(done[1]), QStringLiteral("ЕТ00000003"));
    EXPECT_EQ(value(waybillColumns), QStringLiteral("-/0/0/-"));

    why.clear();
    EXPECT_TRUE(annul("300012345678", "SYSADMIN", &why, 0).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("kind 0"))) << why.toStdString();
}

// Finishing: refused while goods are in transit (nothing removed), the transfer and its lines removed once the
// receipt took everything (which closes the transfer).
TEST_F(TransferPostingTest, AFinishedTransferIsRemovedOnlyWithNothingInTransit)
{
    auto finish = [this](QString *why) {
        try {
            db.CallProcedure(QStringLiteral("usp_FinishTransfer"),
                             {Variant(QStringLiteral("1")), Variant(QStringLiteral("TRF-1-0001")),
                              Variant(QStringLiteral("1")), Variant(QStringLiteral("MARIA"))});
        } catch (const std::exception &e) {
            *why = QString::fromUtf8(e.what());
        }
    };
    auto left = [this] {
        return value(QStringLiteral("SELECT (SELECT count(*) FROM D_TransferHeader WHERE Id = 'TRF-1-0001') || '/' || "
                                    "(SELECT count(*) FROM D_TransferLine WHERE Master_Id = 'TRF-1-0001')"));
    };
    ASSERT_EQ(post(QStringLiteral("1"), 0).value(0).ToInt(), 0);
    const QString shipped = books();
    QString why;
    finish(&why);
    EXPECT_TRUE(why.contains(QStringLiteral("в транзит"))) << why.toStdString();
    EXPECT_EQ(left(), QStringLiteral("1/2"));
    EXPECT_EQ(books(), shipped);

    ASSERT_EQ(post(QStringLiteral("3"), 1).value(0).ToInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT DocStatus FROM D_TransferHeader WHERE Id = 'TRF-1-0001'")),
              QStringLiteral("1"));
    why.clear();
    finish(&why);
    EXPECT_EQ(why, QString());
    EXPECT_EQ(left(), QStringLiteral("0/0"));
    // The posted shipment and receipt stay.
    EXPECT_EQ(value(QStringLiteral("SELECT (SELECT count(*) FROM D_TransferShipmentHeader WHERE Transfer_Id = "
                                   "'TRF-1-0001') || '/' || (SELECT count(*) FROM D_TransferReceiptHeader WHERE "
                                   "Transfer_Id = 'TRF-1-0001')")),
              QStringLiteral("1/1"));
}

// The side panel's figures: each store's stock of the item less what other open transfers from it have still to
// ship; the line asked for is not counted against itself.
TEST_F(TransferPostingTest, TheFreeQuantitiesOfAStoreCountTheOtherOpenTransfersFromIt)
{
    auto free = [this](const char *line) {
        const QList<Variant> row = db.Execute(QStringLiteral("SELECT FromBGFreeQty, ToBGFreeQty FROM "
                                                             "fn_GetTranBGFreeQty('1', 'A-1001', '1', '3', '%1')")
                                                  .arg(QLatin1String(line)))
                                       .rows.value(0);
        return QPair<double, double>(row.value(0).ToDouble(), row.value(1).ToDouble());
    };
    // Stock less what open warehouse checks block, read apart.
    auto expected = [this](const char *group) {
        return store(QString::fromLatin1(group), QStringLiteral("A-1001")).section(u'/', 0, 0).toDouble() -
            value(QStringLiteral("SELECT ifnull(sum(BlockedQty), 0) FROM dv_BlockedQty WHERE Comp_Id = '1' AND "
                                 "BusinessGroup_Id = '%1' AND Item_Id = 'A-1001'")
                      .arg(QLatin1String(group)))
                .toDouble();
    };
    const double sender = expected("1"), receiver = expected("3");
    ASSERT_GT(sender, 10);
    EXPECT_EQ(free("TRL-1-0001"), qMakePair(sender, receiver));
    // Asked for another line, the demo line's 10 still to ship are taken from the sender.
    EXPECT_EQ(free("other"), qMakePair(sender - 10, receiver));
}

}   // namespace TransferPostingTestUnit
