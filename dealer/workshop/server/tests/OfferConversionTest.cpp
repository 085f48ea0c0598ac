// An offer turned into a work order by the procedure the offer screen calls (usp_CopySrvOrderOfferToSrvOderVostrel):
// without an open reception a new one is made under a number of the setup's series drawn in the same unit of work,
// the work order is numbered from it and carries the offer's lines to the cent; with the open reception of the
// offer's customer and vehicle it joins it; a refusal after the number was drawn leaves the series, the receptions
// and the orders as they were.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace OfferConversionTestUnit {

class OfferConversion : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QString scalar(const QString &sql) { return VarToStr(db.Execute(sql).rows.value(0).value(0)); }
    // The conversion's refusal, empty when it ran (one unit of work, as the server runs a client's call).
    QString convert(const char *offer, const char *order, const char *reception, const char *found)
    {
        return Failure(QStringLiteral("exec usp_CopySrvOrderOfferToSrvOderVostrel '2', '%1', '', '%2', '%3', '%4', "
                                      "'DEMO', '2'")
                           .arg(QString::fromUtf8(offer), QString::fromUtf8(order), QString::fromUtf8(reception),
                                QString::fromUtf8(found)));
    }
    QString state()
    {
        return scalar(QStringLiteral(
            "SELECT (SELECT group_concat(Serie_Id || ':' || LastNo) FROM N_SeriesNo WHERE Serie_Id = 'MSO2') || '/' || "
            "(SELECT count(*) FROM D_MainServiceOrder) || '/' || (SELECT count(*) FROM D_ServiceOrderHeader) || '/' || "
            "(SELECT count(*) FROM D_ServiceOrderLine) || '/' || (SELECT group_concat(Id || ':' || OfferStatus || ':' "
            "|| "
            "ifnull(ServiceMaster_Id, '')) FROM D_ServiceOrderOfferHeader WHERE Comp_Id = '2')"));
    }
};

TEST_F(OfferConversion, WithoutAnOpenReceptionANewOneIsMadeAndTheWorkOrderCarriesTheOffer)
{
    Guard(QStringLiteral("2"));
    // The open offer's customer and vehicle have only a closed reception.
    ASSERT_EQ(convert("SQ-2-1", "WO-NEW", "", "0"), QString());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT m.DocumentNo || '|' || m.DocStatus || '|' || m.Contragent_Id || '|' || "
                              "m.SrvItem_Id || '|' || h.DocumentNo || '|' || h.ServiceOrderStatus FROM "
                              "D_ServiceOrderHeader h JOIN D_MainServiceOrder m ON m.Comp_Id = h.Comp_Id AND m.Id "
                              "= h.ServiceMaster_Id WHERE h.Id = 'WO-NEW'")),
        QStringLiteral("ПР00000004|0|G2-0003|АС000002|ПР00000004-01|1"));
    // The lines and the totals to the cent, in the offer's order.
    const QString figures = QStringLiteral(
        "SELECT group_concat(Line_No || ':' || Type || ':' || Code || ':' || Quantity || ':' || TotalValue || ':' || "
        "TotalVAT, ';') FROM (SELECT * FROM %1 WHERE Master_Id = '%2' ORDER BY Line_No)");
    EXPECT_EQ(scalar(figures.arg(QStringLiteral("D_ServiceOrderLine"), QStringLiteral("WO-NEW"))),
              scalar(figures.arg(QStringLiteral("D_ServiceOrderOfferLine"), QStringLiteral("SQ-2-1"))));
    const QString totals = QStringLiteral("SELECT TotalValue || '|' || VATValue || '|' || TotalVAT || '|' || "
                                          "TotalVAT_LCY FROM %1 WHERE Id = '%2'");
    EXPECT_EQ(scalar(totals.arg(QStringLiteral("D_ServiceOrderHeader"), QStringLiteral("WO-NEW"))),
              scalar(totals.arg(QStringLiteral("D_ServiceOrderOfferHeader"), QStringLiteral("SQ-2-1"))));
    EXPECT_EQ(scalar(QStringLiteral("SELECT OfferStatus FROM D_ServiceOrderOfferHeader WHERE Id = 'SQ-2-1'")),
              QStringLiteral("1"));
    // A second offer of the same customer and vehicle joins the reception just made, as its second work order.
    const QString reception =
        scalar(QStringLiteral("SELECT ServiceMaster_Id FROM D_ServiceOrderHeader WHERE Id = 'WO-NEW'"));
    // The offer, which named no reception, names the one made for it (the offer list shows its number).
    const QString offerReception = QStringLiteral("SELECT ifnull(ServiceMaster_Id, '') FROM D_ServiceOrderOfferHeader "
                                                  "WHERE Id = '%1'");
    EXPECT_FALSE(reception.isEmpty());
    EXPECT_EQ(scalar(offerReception.arg(QStringLiteral("SQ-2-1"))), reception);
    ASSERT_EQ(convert("SQ-2-1", "WO-NEW-2", reception.toUtf8().constData(), "1"), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT DocumentNo FROM D_ServiceOrderHeader WHERE Id = 'WO-NEW-2'")),
              QStringLiteral("ПР00000004-02"));
    EXPECT_EQ(scalar(offerReception.arg(QStringLiteral("SQ-2-1"))), reception);
    // An offer that came from a reception keeps it, though its work order joins another one.
    ASSERT_EQ(scalar(offerReception.arg(QStringLiteral("SQ-2-2"))), QStringLiteral("MSO-2-3"));
    ASSERT_EQ(convert("SQ-2-2", "WO-NEW-3", reception.toUtf8().constData(), "1"), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ServiceMaster_Id FROM D_ServiceOrderHeader WHERE Id = 'WO-NEW-3'")),
              reception);
    EXPECT_EQ(scalar(offerReception.arg(QStringLiteral("SQ-2-2"))), QStringLiteral("MSO-2-3"));
}

TEST_F(OfferConversion, ARefusedConversionLeavesTheSeriesAndTheDocumentsAsTheyWere)
{
    // A line id of the new work order taken already: the copy fails after the reception's number was drawn.
    const QString lineId = QStringLiteral("WO-BAD-1-") +
        scalar(QStringLiteral("SELECT rowid FROM D_ServiceOrderOfferLine WHERE Master_Id = 'SQ-2-1' AND Line_No = 1"));
    db.Query(QStringLiteral("INSERT INTO D_ServiceOrderLine (Id, Comp_Id, Master_Id, Line_No) VALUES (?1, '2', "
                            "'SO-2-1', 99)"),
             {Variant(lineId)});
    const QString before = state();
    Guard(QStringLiteral("2"));
    EXPECT_NE(convert("SQ-2-1", "WO-BAD", "", "0"), QString());
    EXPECT_EQ(state(), before);
    struct {
        const char *what, *offer, *order, *reception, *found;
    } cases[] = {
        {"unknown offer", "SQ-X", "WO-X", "", "0"},
        {"work order id in use", "SQ-2-2", "SO-2-1", "", "0"},
        {"a closed reception", "SQ-2-2", "WO-X", "MSO-2-3", "1"},
        {"another customer's reception", "SQ-2-2", "WO-X", "MSO-2-1", "1"},
    };
    for (const auto &c : cases) EXPECT_NE(convert(c.offer, c.order, c.reception, c.found), QString()) << c.what;
    EXPECT_EQ(state(), before);
}

// The conversion writes a work order: a user who may add offers but not work orders is refused, naming the work
// order screen, and nothing is written.
TEST_F(OfferConversion, AUserWhoMayNotAddWorkOrdersIsRefusedAndNothingIsWritten)
{
    db.Query(QStringLiteral("UPDATE N_UserRightsDetail SET InsertRight = 0 WHERE Comp_Id = '2' AND Master_Id = "
                            "'SALES' AND Object_Id IN (860050, 860051)"));
    ASSERT_EQ(scalar(QStringLiteral("SELECT min(InsertRight) FROM N_UserRightsDetail WHERE Comp_Id = '2' AND "
                                    "Master_Id = 'SALES' AND Object_Id IN (860230, 860231)")),
              QStringLiteral("1"));
    const QString before = state();
    Guard(QStringLiteral("2"));
    EXPECT_TRUE(convert("SQ-2-1", "WO-NEW", "", "0").contains(QStringLiteral("860051")));
    EXPECT_EQ(state(), before);
}

}   // namespace OfferConversionTestUnit
