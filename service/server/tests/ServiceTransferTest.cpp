// The workshop's transfers on the demo database: the transfer of an order's needed parts (one line per part line
// with a quantity to transfer, from the parts store through the transit store into the workshop, numbered from the
// transfer series; refused with its reason and nothing written), the parts a changed order gives back, and the free
// quantities of a store.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ServiceTransferTestUnit {

class ServiceTransfer : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }

    QString scalar(const QString &sql) { return VarToStr(db.Query(sql).rows.value(0).value(0)); }
    // usp_CallTransferForNeededQty for SO-1-1 (company 1, workshop 1): [Doc_Id, Error, ErrMsg] as text.
    QStringList needed(const char *source, const char *transit, const char *order = "SO-1-1")
    {
        const SqlResult r = db.CallProcedure(QStringLiteral("usp_CallTransferForNeededQty"),
                                             {Variant(QStringLiteral("1")), Variant(QString::fromUtf8(source)),
                                              Variant(QString::fromUtf8(transit)), Variant(QStringLiteral("1")),
                                              Variant(QStringLiteral("SYSADMIN")), Variant(QString::fromUtf8(order))});
        EXPECT_EQ(r.rows.size(), 1);
        QStringList out;
        for (const Variant &v : r.rows.value(0)) out << VarToStr(v);
        return out;
    }
    // usp_CorrectTransfer of SO-1-1 between workshop 1 and parts store 3: "quantity item" per row.
    QStringList surplus(const QString &deleted = QString())
    {
        const SqlResult r =
            db.CallProcedure(QStringLiteral("usp_CorrectTransfer"),
                             {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("3")),
                              Variant(QStringLiteral("SO-1-1")), Variant(deleted)});
        QStringList out;
        for (const QList<Variant> &row : r.rows) out << VarToStr(row[0]) + QLatin1Char(' ') + VarToStr(row[1]);
        return out;
    }
    QString transfers() { return scalar(QStringLiteral("SELECT count(*) FROM D_TransferHeader")); }
};

TEST_F(ServiceTransfer, TheNeededPartsAreOneTransferFromTheStoreThroughTransitIntoTheWorkshop)
{
    // The screen has worked out that the boxes of screws lack 2 (of 2) and nothing else.
    db.Query(QStringLiteral("UPDATE D_ServiceOrderLine SET _CalculatedQty = 2 WHERE Id = 'SOL-1-1-1'"));
    const QStringList answer = needed("3", "2");
    ASSERT_EQ(answer.size(), 3);
    EXPECT_EQ(answer[1], QStringLiteral("0")) << answer[2].toStdString();
    const QString doc = answer[0];
    ASSERT_FALSE(doc.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT DocumentNo || '|' || Businessgroup_Id || '|' || InTransitBGroup_Id || '|' "
                                    "|| RecvBGroup_Id || '|' || ServiceOrder_Id || '|' || Comment || '|' || "
                                    "CompletelyShiped FROM D_TransferHeader WHERE Id = '%1'")
                         .arg(doc)),
              QString::fromUtf8("ТР00000002|3|2|1|SO-1-1|СП00000001|0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(Item_Id || ' ' || Quantity || ' ' || QtyToShip || ' ' || "
                                    "ShipFromBg || '>' || ShipToBg, ',') FROM D_TransferLine WHERE Master_Id = '%1'")
                         .arg(doc)),
              QStringLiteral("A-3001 2 2 3>1"));
    // What the order asked for is what its part lines need: nothing to give back.
    EXPECT_EQ(surplus(), QStringList());
}

TEST_F(ServiceTransfer, ARefusedTransferSaysWhyAndWritesNothing)
{
    const QString before = transfers();
    struct TCase {
        const char *source, *transit, *order, *calculated, *says;
    } const cases[] = {
        {"3", "2", "SO-1-1", "0", "Няма редове"},           // the stock covers every line
        {"1", "2", "SO-1-1", "2", "различни от сервиза"},   // the workshop itself as the source
        {"9", "2", "SO-1-1", "2", "различни от сервиза"},   // a store the company does not have
        {"3", "", "SO-1-1", "2", "различни от сервиза"},    // no transit store
        {"3", "2", "SO-2-1", "2", "не е намерена"},         // another company's order
    };
    for (const TCase &c : cases) {
        db.Query(QStringLiteral("UPDATE D_ServiceOrderLine SET _CalculatedQty = %1 WHERE Id = 'SOL-1-1-1'")
                     .arg(QLatin1String(c.calculated)));
        const QStringList answer = needed(c.source, c.transit, c.order);
        ASSERT_EQ(answer.size(), 3) << c.source;
        EXPECT_EQ(answer[0], QString()) << c.source;
        EXPECT_EQ(answer[1], QStringLiteral("1")) << c.source;
        EXPECT_TRUE(answer[2].contains(QString::fromUtf8(c.says))) << answer[2].toStdString();
        EXPECT_EQ(transfers(), before) << c.source;
    }
}

TEST_F(ServiceTransfer, ACutOrDeletedPartGoesBackOnceAndOnlyWhatTheWorkshopGot)
{
    db.Query(QStringLiteral("UPDATE D_ServiceOrderLine SET _CalculatedQty = 2 WHERE Id = 'SOL-1-1-1'"));
    ASSERT_EQ(needed("3", "2").value(1), QStringLiteral("0"));
    // A transfer of the same store for no order, and one of another order, are not the order's.
    db.Query(QStringLiteral("INSERT INTO D_TransferHeader (Id, Comp_Id, DocumentNo, Businessgroup_Id, "
                            "InTransitBGroup_Id, RecvBGroup_Id, ServiceOrder_Id) VALUES ('T-X', '1', 'X-1', '3', '2', "
                            "'1', NULL), ('T-Y', '1', 'X-2', '3', '2', '1', 'SO-OTHER')"));
    db.Query(QStringLiteral("INSERT INTO D_TransferLine (Id, Comp_Id, Master_Id, Item_Id, Quantity, Quantity_Base) "
                            "VALUES ('TL-X', '1', 'T-X', 'A-3001', 5, 5), ('TL-Y', '1', 'T-Y', 'A-3001', 7, 7)"));

    // The line cut from 2 to 0.5 boxes: 1.5 go back.
    db.Query(
        QStringLiteral("UPDATE D_ServiceOrderLine SET Quantity = 0.5, Quantity_Base = 0.5 WHERE Id = 'SOL-1-1-1'"));
    EXPECT_EQ(surplus(), QStringList({QStringLiteral("1.5 A-3001")}));
    // The line deleted: the 2 boxes go back, named or not.
    db.Query(QStringLiteral("DELETE FROM D_ServiceOrderLine WHERE Id = 'SOL-1-1-1'"));
    EXPECT_EQ(surplus(QStringLiteral("A-3001")), QStringList({QStringLiteral("2 A-3001")}));
    EXPECT_EQ(surplus(), QStringList({QStringLiteral("2 A-3001")}));
    // Once a transfer back has asked for them, nothing more goes.
    db.Query(QStringLiteral("INSERT INTO D_TransferHeader (Id, Comp_Id, DocumentNo, Businessgroup_Id, "
                            "InTransitBGroup_Id, RecvBGroup_Id, ServiceOrder_Id) VALUES ('T-B', '1', 'X-3', '1', '2', "
                            "'3', 'SO-1-1')"));
    db.Query(QStringLiteral("INSERT INTO D_TransferLine (Id, Comp_Id, Master_Id, Item_Id, Quantity, Quantity_Base) "
                            "VALUES ('TL-B', '1', 'T-B', 'A-3001', 2, 2)"));
    EXPECT_EQ(surplus(), QStringList());
}

TEST_F(ServiceTransfer, TheFreeQuantityIsTheStoresStockLessItsOpenOrdersParts)
{
    // Company 2's workshop (2): the open orders take one oil filter (C-00010) and one shock absorber (C-00005).
    // The workshop's own stock of the case only: the demo's entries there (the dealer workshop's transfers and the
    // posted orders' parts) go, with the value entries of their cost.
    db.Query(QStringLiteral("DELETE FROM G_ValueEntry WHERE ItemEntry_Id IN (SELECT Id FROM G_LItemEntry WHERE "
                            "Comp_Id = '2' AND BusinessGroup_Id = '2')"));
    db.Query(QStringLiteral("DELETE FROM G_LItemEntry WHERE Comp_Id = '2' AND BusinessGroup_Id = '2'"));
    db.Query(QStringLiteral(
        "INSERT INTO G_LItemEntry (Comp_Id, Document_Id, Item_Id, Quantity, BusinessGroup_Id, PostingDate) VALUES "
        "('2', 'T', 'C-00010', 4, '2', '20240301'), ('2', 'T', 'C-00010', -1, '2', '20240302'), "
        "('2', 'T', 'C-00005', 1, '2', '20240301'), ('2', 'T', 'C-00004', 2.5, '2', '20240301'), "
        "('2', 'T', 'C-00004', 9, '1', '20240301')"));
    const SqlResult r = db.Execute(QStringLiteral("SELECT Item_Id, FreeQty FROM fn_GetAllFreeQty('2', '2')"));
    QStringList rows;
    for (const QList<Variant> &row : r.rows) rows << VarToStr(row[0]) + QLatin1Char(' ') + VarToStr(row[1]);
    // C-00004 (its 2.5 less the 1 the brake-pad line takes), C-00010 (4 - 1 - 1); C-00005 is all taken.
    EXPECT_EQ(rows, QStringList({QStringLiteral("C-00004 1.5"), QStringLiteral("C-00010 2")}));
    EXPECT_TRUE(db.Execute(QStringLiteral("SELECT * FROM fn_GetAllFreeQty('2', '')")).rows.isEmpty());
}

}   // namespace ServiceTransferTestUnit
