// The routines the work order card runs on its save (the server's recalculation, usp_RecalcDocument of kind 2) and on
// its transfer of the needed parts (usp_CallTransferForNeededQty) take the rights of the work order screens: a demo
// user whose role holds the rights of the work order list and card (860050, 860051) and none of the workshop's order
// screens runs them; a user holding neither, or only their read right, is refused and nothing is written. The offer
// card's save recalculates with the rights of the offer screens (860230, 860231) alike, which recalculate no work
// order.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace WorkOrderRightsTestUnit {

namespace {

// The rights of the demo user's role (SALES, company 2) left on the order screens.
enum class TRights { WorkOrderScreens, OfferScreens, ReadOnly, None };

struct TCase {
    const char *Name;
    TRights Rights;
    bool OrderRecalculated;   // the work order's save recalculates it
    bool OfferRecalculated;   // the offer's save recalculates it
    bool Transferred;         // the needed parts' transfer is written
};

const TCase kCases[] = {
    {"WorkOrderScreensOnly", TRights::WorkOrderScreens, true, false, true},
    {"OfferScreensOnly", TRights::OfferScreens, false, true, false},
    {"ReadRightOnly", TRights::ReadOnly, false, false, false},
    {"NoneOfTheScreens", TRights::None, false, false, false},
};

}   // namespace

class WorkOrderRights : public RoutineDbTest, public ::testing::WithParamInterface<TCase> {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QString scalar(const QString &sql) { return VarToStr(db.Execute(sql).rows.value(0).value(0)); }
    // The refusal of the call as the demo user's session in company 2; empty when it ran.
    QString call(const QString &procedure, const QList<Variant> &args)
    {
        Guard(QStringLiteral("2"));
        QString failure;
        try {
            db.CallProcedure(procedure, args);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        db.SetGuard(SqlGuardPolicy());
        return failure;
    }
};

INSTANTIATE_TEST_SUITE_P(Rights, WorkOrderRights, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase> &i) { return std::string(i.param.Name); });

TEST_P(WorkOrderRights, TheCardsRecalculationAndTransferTakeTheRightsOfTheScreensThatCallThem)
{
    const TCase c = GetParam();
    // The role keeps the transfers' rights (10410, 10411) and of the order screens only what the case says.
    db.Execute(QStringLiteral("DELETE FROM N_UserRightsDetail WHERE Comp_Id = '2' AND Master_Id = 'SALES' AND "
                              "Object_Id IN (10480, 10481, 860050, 860051, 860230, 860231)"));
    const QString kept =
        c.Rights == TRights::OfferScreens ? QStringLiteral("860230, 860231") : QStringLiteral("860050, 860051");
    if (c.Rights != TRights::None)
        db.Execute(QStringLiteral("INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, "
                                  "EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, "
                                  "EditPropsRight, AnnulRight) SELECT '2', 'SALES', f.value, 1, %1, %1, %1, %1, 1, "
                                  "1, 0, 0 FROM json_each('[%2]') f")
                       .arg(c.Rights == TRights::ReadOnly ? 0 : 1)
                       .arg(kept));
    ASSERT_EQ(scalar(QStringLiteral("SELECT count(*) FROM v_UserFormRights WHERE Comp_Id = '2' AND User_Id = 'DEMO' "
                                    "AND Form_Id IN (10480, 10481) AND EditRight = 1")),
              QStringLiteral("0"));
    ASSERT_EQ(scalar(QStringLiteral("SELECT count(*) FROM v_UserFormRights WHERE Comp_Id = '2' AND User_Id = 'DEMO' "
                                    "AND Form_Id IN (10410, 10411) AND InsertRight = 1")),
              QStringLiteral("2"));
    const QString offer =
        scalar(QStringLiteral("SELECT Id FROM D_ServiceOrderOfferHeader WHERE Comp_Id = '2' ORDER BY Id LIMIT 1"));
    ASSERT_FALSE(offer.isEmpty());

    // Totals left wrong on both documents: a recalculation that runs puts them right.
    db.Execute(QStringLiteral("UPDATE D_ServiceOrderHeader SET TotalValue = -1 WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));
    db.Execute(QStringLiteral("UPDATE D_ServiceOrderOfferHeader SET TotalValue = -1 WHERE Comp_Id = '2' AND Id = '%1'")
                   .arg(offer));
    const QString orderRecalc = call(QStringLiteral("usp_RecalcDocument"),
                                     {Variant(QStringLiteral("SO-2-1")), Variant(QStringLiteral("2")), Variant(2)});
    const QString offerRecalc =
        call(QStringLiteral("usp_RecalcDocument"), {Variant(offer), Variant(QStringLiteral("2")), Variant(2)});
    EXPECT_EQ(orderRecalc.isEmpty(), c.OrderRecalculated) << orderRecalc.toStdString();
    EXPECT_EQ(offerRecalc.isEmpty(), c.OfferRecalculated) << offerRecalc.toStdString();
    const QString orderTotal = scalar(QStringLiteral(
        "SELECT TotalValue = (SELECT round(sum(TotalValue), 2) FROM D_ServiceOrderLine WHERE Comp_Id = '2' AND "
        "Master_Id = 'SO-2-1') FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));
    EXPECT_EQ(orderTotal, c.OrderRecalculated ? QStringLiteral("1") : QStringLiteral("0"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT TotalValue FROM D_ServiceOrderOfferHeader WHERE Comp_Id = '2' AND Id = '%1'")
                   .arg(offer)) != QStringLiteral("-1"),
        c.OfferRecalculated);
    if (!c.OrderRecalculated) EXPECT_TRUE(orderRecalc.contains(QStringLiteral("10481"))) << orderRecalc.toStdString();

    // The needed parts of the first line: 2 from the store (1) through the transit (3) into the workshop (2).
    db.Execute(QStringLiteral("UPDATE D_ServiceOrderLine SET _CalculatedQty = 2 WHERE Comp_Id = '2' AND Id = "
                              "'SOL-2-1-1'"));
    const QString before = scalar(QStringLiteral("SELECT count(*) FROM D_TransferHeader WHERE Comp_Id = '2'"));
    const QString transfer =
        call(QStringLiteral("usp_CallTransferForNeededQty"),
             {Variant(QStringLiteral("2")), Variant(QStringLiteral("1")), Variant(QStringLiteral("3")),
              Variant(QStringLiteral("2")), Variant(QStringLiteral("DEMO")), Variant(QStringLiteral("SO-2-1"))});
    EXPECT_EQ(transfer.isEmpty(), c.Transferred) << transfer.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM D_TransferHeader WHERE Comp_Id = '2' AND ServiceOrder_Id = "
                                    "'SO-2-1' AND C_User_Id = 'DEMO' AND Businessgroup_Id = '1' AND RecvBGroup_Id = "
                                    "'2'")) != QStringLiteral("0"),
              c.Transferred);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM D_TransferHeader WHERE Comp_Id = '2'")).toInt(),
              before.toInt() + (c.Transferred ? 1 : 0));
}

}   // namespace WorkOrderRightsTestUnit
