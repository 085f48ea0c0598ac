// The workshop's posting of a dealer work order on the demo database: a work order whose reception has no car
// inspection certificate, or which awaits parts from the store, is refused with the reason and nothing is written;
// a work order of a reception with a certificate posts by each kind, the posted order carries the edition's
// columns, and the books have no fault. The routines the work order screen reads: the awaited parts, the labour
// lines without a mechanic, the norm hours of an operation for a VIN.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace WorkOrderPostingTestUnit {

namespace {

const char *const kTouched[] = {"D_ServiceOrderHeader",
                                "D_ServiceOrderLine",
                                "D_PostServiceOrderHeader",
                                "D_PostServiceOrderLine",
                                "D_SaleInvoiceHeader",
                                "G_LItemEntry",
                                "G_ValueEntry",
                                "G_LEntry",
                                "G_VATEntry",
                                "G_ContragentEntry"};

}   // namespace

class WorkOrderPosting : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QString scalar(const QString &sql) { return VarToStr(db.Execute(sql).rows.value(0).value(0)); }
    // The posting's refusal, empty when it posted.
    QString post(const char *order, int kind)
    {
        try {
            db.CallProcedure(QStringLiteral("srv_PostServiceOrder"),
                             {Variant(QStringLiteral("2")), Variant(QStringLiteral("2")),
                              Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("S-1")),
                              Variant(QString::fromLatin1(order)), Variant(kind), Variant::Null()});
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    QString counts()
    {
        QStringList out;
        for (const char *t : kTouched)
            out << QStringLiteral("%1=%2").arg(QString::fromLatin1(t),
                                               scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))));
        return out.join(QLatin1Char(' '));
    }
    // A needed-parts transfer for the work order SO-2-1 from the store into its business group, 2 filters of
    // which `received` came.
    void transferForOrder(double received)
    {
        db.Query(
            QStringLiteral("INSERT INTO D_TransferHeader (Id, Comp_Id, DocumentNo, DocumentDate, Businessgroup_Id, "
                           "RecvBGroup_Id, ServiceOrder_Id) VALUES ('TRF-WO', '2', 'ТРWO', '20240315', '1', '2', "
                           "'SO-2-1')"));
        db.Query(
            QStringLiteral("INSERT INTO D_TransferLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, Quantity, "
                           "QtyPerUnit, Quantity_Base, QtyShipped, QtyReceived) VALUES ('TRL-WO', '2', 'TRF-WO', 1, "
                           "'C-00010', 2, 1, 2, 2, ?1)"),
            {Variant(received)});
    }
};

TEST_F(WorkOrderPosting, AWorkOrderWithoutCertificateOrAwaitingPartsIsRefusedAndNothingIsWritten)
{
    struct {
        const char *what, *setup, *refusal;
    } cases[] = {
        {"reception without certificate",
         "UPDATE D_ServiceOrderHeader SET ServiceMaster_Id = 'MSO-2-2', SrvItem_Id = 'АС000003' WHERE Id = 'SO-2-1'",
         "свидетелство за преглед"},
        {"parts awaited", nullptr, "C-00010"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db.Close();
        OpenWith(BuiltPackages());
        if (c.setup)
            db.Query(QString::fromUtf8(c.setup));
        else
            transferForOrder(1);
        const QString before = counts();
        for (int kind : {0, 1, 2}) {
            const QString why = post("SO-2-1", kind);
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.refusal))) << kind << ": " << why.toStdString();
        }
        EXPECT_EQ(counts(), before);
    }
}

TEST_F(WorkOrderPosting, TheCertifiedWorkOrderPostsWithTheEditionsColumnsAndTheBooksHaveNoFault)
{
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        db.Close();
        OpenWith(BuiltPackages());
        // The parts it waited for came whole; its part line had one filter moved and none given back.
        transferForOrder(2);
        db.Query(QStringLiteral("UPDATE D_ServiceOrderLine SET _QtyAddToTransfer = 1, PromoCode = 'PC-1' WHERE Id = "
                                "'SOL-2-1-1'"));
        TLedgerCheck ledger(db);
        ASSERT_EQ(post("SO-2-1", kind), QString());
        EXPECT_EQ(ledger.Faults(), QStringList{});
        EXPECT_EQ(scalar(QStringLiteral("SELECT ServiceMaster_Id || '|' || DriverName || '|' || _DriverChecked || '|' "
                                        "|| AvailableFuel FROM D_PostServiceOrderHeader WHERE Id = 'SO-2-1'")),
                  QStringLiteral("MSO-2-1|Иван Димитров|1|1/4"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT _QtyAddToTransfer || '|' || PromoCode FROM D_PostServiceOrderLine "
                                        "WHERE Id = 'SOL-2-1-1'")),
                  QStringLiteral("1|PC-1"));
        // With an invoice the posted work order keeps its own number and the invoice takes the next of its own
        // series (the sub-document's posted series, else the company's posting setup's); without one (kind 2) the
        // posted order is numbered from its posting series.
        const QString invoiceSeries = scalar(QStringLiteral(
            "SELECT coalesce((SELECT nullif(trim(Post_Series_Id), '') FROM N_SubDocument WHERE Comp_Id = '2' AND Id = "
            "(SELECT DocSubType_Id FROM D_PostServiceOrderHeader WHERE Id = 'SO-2-1') AND SaleOrPurchase = 0), "
            "(SELECT PostingSeries_Id FROM C_PostingSetup WHERE Comp_Id = '2'))"));
        const QString invoiceNo = scalar(QStringLiteral(
            "SELECT i.DocumentNo || '|' || i.Series_Id FROM D_SaleInvoiceHeader i JOIN D_PostServiceOrderHeader p ON "
            "p.Comp_Id = i.Comp_Id AND p.Invoice_Id = i.Id WHERE p.Id = 'SO-2-1'"));
        const QString postedNo = scalar(
            QStringLiteral("SELECT DocumentNo || '|' || OrderNo FROM D_PostServiceOrderHeader WHERE Id = 'SO-2-1'"));
        if (kind == 2) {
            EXPECT_EQ(invoiceNo, QString());
            EXPECT_TRUE(postedNo.startsWith(QStringLiteral("СФ"))) << postedNo.toStdString();
        } else {
            EXPECT_EQ(postedNo, QStringLiteral("СП00000001|СП00000001"));
            ASSERT_FALSE(invoiceSeries.isEmpty());
            EXPECT_TRUE(invoiceNo.endsWith(u'|' + invoiceSeries)) << invoiceNo.toStdString();
            EXPECT_FALSE(invoiceNo.startsWith(QStringLiteral("СП00000001|"))) << invoiceNo.toStdString();
            EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE DocumentNo = '%1' AND "
                                            "Series_Id = '%2'")
                                 .arg(invoiceNo.section(u'|', 0, 0), invoiceSeries)),
                      QStringLiteral("1"));
        }
        // No longer an open work order of the reception; its other one (ПР00000001-02) still is.
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(Id) FROM dv_ServiceOrders_Vostrel WHERE "
                                        "ServiceMaster_Id = 'MSO-2-1'")),
                  QStringLiteral("SO-2-3"));
    }
}

// What a work order gives back to the store: what its transfers brought and was received, less what return
// transfers carry already, less what its lines need now; never below nothing.
TEST_F(WorkOrderPosting, TheQuantityGivenBackIsWhatWasMovedAndIsNoLongerNeeded)
{
    transferForOrder(2);   // two filters received; the order's line needs one
    auto giveBack = [&](const char *item) {
        const SqlResult r = db.Execute(
            QStringLiteral("exec usp_CorrectTransfer_ZUV '2', '2', '1', '%1', 'SO-2-1'").arg(QString::fromUtf8(item)));
        return r.rows.isEmpty() ? QStringLiteral("none") : VarToStr(r.rows[0][0]);
    };
    EXPECT_EQ(giveBack("C-00010"), QStringLiteral("1"));
    // An item never moved to the order: nothing.
    EXPECT_EQ(giveBack("C-00004"), QStringLiteral("none"));
    // A return transfer of the one filter carries it: nothing more to give back.
    db.Query(QStringLiteral("INSERT INTO D_TransferHeader (Id, Comp_Id, DocumentNo, DocumentDate, Businessgroup_Id, "
                            "RecvBGroup_Id, ServiceOrder_Id) VALUES ('TRF-BACK', '2', 'ТРBACK', '20240316', '2', '1', "
                            "'SO-2-1')"));
    db.Query(QStringLiteral("INSERT INTO D_TransferLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, Quantity, "
                            "QtyPerUnit, Quantity_Base) VALUES ('TRL-BACK', '2', 'TRF-BACK', 1, 'C-00010', 1, 1, 1)"));
    EXPECT_EQ(giveBack("C-00010"), QStringLiteral("none"));
    // The line deleted: the filter still at the order goes back too.
    db.Query(QStringLiteral("DELETE FROM D_ServiceOrderLine WHERE Id = 'SOL-2-1-1'"));
    EXPECT_EQ(giveBack("C-00010"), QStringLiteral("1"));
}

TEST_F(WorkOrderPosting, TheScreensLookUpsAnswerFromTheTables)
{
    transferForOrder(0.5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Item_Id || '|' || Quantity || '|' || WaitForStore FROM "
                                    "fn_CheckSrvOrderTransferVostrel('2', 'SO-2-1', 1)")),
              QStringLiteral("C-00010|1.5|1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM fn_CheckSrvOrderTransferVostrel('2', 'SO-2-2', 1)")),
              QStringLiteral("0"));
    // SO-2-1's two labour lines have no mechanic; one given, one is left.
    EXPECT_EQ(scalar(QStringLiteral("SELECT HaveRowWithNoResource FROM fn_CheckSrvOrdForMissingResoursVostrel('2', "
                                    "'SO-2-1')")),
              QStringLiteral("2"));
    db.Query(QStringLiteral("UPDATE D_ServiceOrderLine SET Resource_Id = '4' WHERE Id = 'SOL-2-1-3'"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT HaveRowWithNoResource FROM fn_CheckSrvOrdForMissingResoursVostrel('2', "
                                    "'SO-2-1')")),
              QStringLiteral("1"));
    // The oil change's norm for the first vehicle's make and model (Валмер Аркта: 0.6 h); none for another VIN.
    Guard(QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TimeRate FROM fn_GetTimeRate_VKLD('WVWZZZ1KZ9W654321', 'СУ000005')")),
              QStringLiteral("0.6"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM fn_GetTimeRate_VKLD('NO-SUCH-VIN', 'СУ000005')")),
              QStringLiteral("0"));
}

// The work order's contact person stored on its vehicle: the text as typed (a quote is a character of the name), on
// a vehicle of the session's company only; a call naming another company is refused; an empty contact clears it.
TEST_F(WorkOrderPosting, TheContactPersonGoesToTheVehicleOfTheSessionsCompany)
{
    const QString vehicle = scalar(QStringLiteral("SELECT SrvItem_Id FROM D_ServiceOrderHeader WHERE Comp_Id = '2' "
                                                  "AND Id = 'SO-2-1'"));
    const QString other = scalar(QStringLiteral("SELECT Id FROM N_SrvItem WHERE Comp_Id = '1' ORDER BY Id LIMIT 1"));
    ASSERT_FALSE(vehicle.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    auto contactOf = [this](const QString &company, const QString &id) {
        return scalar(
            QStringLiteral("SELECT ifnull(_Contact_id, '-') FROM N_SrvItem WHERE Comp_Id = '%1' AND Id = '%2'")
                .arg(company, id));
    };
    const QString otherBefore = contactOf(QStringLiteral("1"), other);
    const QString quoted = QStringLiteral("Д'Арсо Колев', _Contact_id = (SELECT 1)");
    const struct {
        QString company, id, contact, stored;
        bool refused;
    } cases[] = {{QStringLiteral("2"), vehicle, quoted, quoted, false},
                 {QStringLiteral("1"), vehicle, QStringLiteral("Иван Петров"), quoted, true},
                 {QStringLiteral("2"), other, QStringLiteral("Чужд"), quoted, false},
                 {QStringLiteral("2"), vehicle, QString(), QStringLiteral("-"), false}};
    for (const auto &c : cases) {
        Guard(QStringLiteral("2"));
        QString failure;
        try {
            const SqlResult r = db.CallProcedure(QStringLiteral("usp_SetSrvItemContactVostrel"),
                                                 {Variant(c.company), Variant(c.id), Variant(c.contact)});
            EXPECT_EQ(VarToStr(r.rows.value(0).value(0)), QStringLiteral("0"));
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        db.SetGuard(SqlGuardPolicy());
        EXPECT_EQ(!failure.isEmpty(), c.refused) << c.contact.toStdString() << failure.toStdString();
        EXPECT_EQ(contactOf(QStringLiteral("2"), vehicle), c.stored) << c.contact.toStdString();
        EXPECT_EQ(contactOf(QStringLiteral("1"), other), otherBefore);
    }
    // A user whose role has only the read right of the work order screens is refused, and the vehicle keeps its
    // contact person.
    db.Query(QStringLiteral("UPDATE N_UserRightsDetail SET EditRight = 0 WHERE Comp_Id = '2' AND Master_Id = 'SALES' "
                            "AND Object_Id IN (860050, 860051)"));
    Guard(QStringLiteral("2"));
    QString failure;
    try {
        db.CallProcedure(QStringLiteral("usp_SetSrvItemContactVostrel"),
                         {Variant(QStringLiteral("2")), Variant(vehicle), Variant(QStringLiteral("Петър Петров"))});
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    db.SetGuard(SqlGuardPolicy());
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(contactOf(QStringLiteral("2"), vehicle), QStringLiteral("-"));
}

// The sale check of a work order's posting reads the unit costs of the work order's own part lines: none below its
// item's cost, then one; a document the company has neither as a sale document nor as a service order is an error.
TEST_F(WorkOrderPosting, TheUnitCostCheckReadsTheWorkOrdersPartLines)
{
    auto check = [this](const char *document) {
        return VarToStr(
            db.CallProcedure(QStringLiteral("usp_CheckItemUnitCost"),
                             {Variant(QStringLiteral("2")), Variant(QString::fromLatin1(document)), Variant(1)})
                .rows.value(0)
                .value(0));
    };
    db.Query(QStringLiteral("UPDATE D_ServiceOrderLine SET UnitCost_LCY = 1000000 WHERE Comp_Id = '2' AND "
                            "Master_Id = 'SO-2-1' AND Type = 1"));
    EXPECT_EQ(check("SO-2-1"), QStringLiteral("0"));
    db.Query(QStringLiteral("UPDATE N_Item SET UnitCost = 2000000 WHERE Comp_Id = '2' AND Id = (SELECT Code FROM "
                            "D_ServiceOrderLine WHERE Comp_Id = '2' AND Master_Id = 'SO-2-1' AND Type = 1 AND "
                            "Quantity > 0 LIMIT 1)"));
    EXPECT_EQ(check("SO-2-1"), QStringLiteral("1"));
    EXPECT_THROW(check("NO-SUCH-DOC"), std::exception);
}

// A work order deducting its customer's advance (an account line one unit below 0 naming the advance, as the card's
// "Добавяне на авансови плащания" adds it) posts with its invoice: the advance account is debited under the advance
// and its total is the order less the advance; a deduction above what is left on the advance is refused and
// nothing is written.
TEST_F(WorkOrderPosting, AnAdvanceLineIsDeductedByTheInvoiceAndNeverBeyondWhatIsLeft)
{
    const struct {
        const char *what;
        double deducted;
        const char *refusal;
    } cases[] = {{"the whole advance", 100, nullptr}, {"more than is left", 150, "аванс"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db.Close();
        OpenWith(BuiltPackages());
        transferForOrder(2);
        db.Query(QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, "
                                "DebitAmount, CreditAmount, Reversal, AccountDimension_Id) VALUES ('2', 'ADV-T-2', "
                                "'АВ-Т-2', '20240612', '503', 100, 0, 0, NULL), ('2', 'ADV-T-2', 'АВ-Т-2', "
                                "'20240612', '412', 0, 100, 0, 'АВ-0001')"));
        db.Query(QStringLiteral("INSERT INTO D_ServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, "
                                "Description, Quantity, Quantity_Base, QtyPerUnitOfMeasure, PriceIncludingVAT, "
                                "UnitPrice, OriginalPrice, UnitPrice_LCY, VATPercent, BusinessGroup_Id, "
                                "AccountDimension_Id) VALUES ('SOL-2-1-ADV', '2', 'SO-2-1', 9, 2, '412', "
                                "'Аванс по договор 7/2024', -1, -1, 1, 0, ?1, ?1, ?1, 20, '2', 'АВ-0001')"),
                 {Variant(c.deducted)});
        db.CallProcedure(QStringLiteral("usp_RecalcDocument"),
                         {Variant(QStringLiteral("SO-2-1")), Variant(QStringLiteral("2")), Variant(2)});
        const QString total = scalar(QStringLiteral("SELECT printf('%.2f', TotalValue_LCY) FROM D_ServiceOrderHeader "
                                                    "WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));
        TLedgerCheck ledger(db);
        const QString before = counts();
        const QString why = post("SO-2-1", 1);
        if (c.refusal) {
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.refusal))) << why.toStdString();
            EXPECT_EQ(counts(), before);
            continue;
        }
        ASSERT_EQ(why, QString());
        EXPECT_EQ(total, QStringLiteral("146.83"));
        EXPECT_EQ(ledger.Faults(), QStringList{});
        EXPECT_EQ(scalar(QStringLiteral("SELECT printf('%.2f', i.TotalValue_LCY) || '|' || (SELECT printf('%.2f', "
                                        "sum(e.DebitAmount)) FROM G_LEntry e WHERE e.Document_Id = i.Id AND "
                                        "e.GLAccount_Id = '412' AND e.AccountDimension_Id = 'АВ-0001') FROM "
                                        "D_PostServiceOrderHeader p JOIN D_SaleInvoiceHeader i ON i.Comp_Id = "
                                        "p.Comp_Id AND i.Id = p.Invoice_Id WHERE p.Id = 'SO-2-1'")),
                  QStringLiteral("146.83|100.00"));
        Guard(QStringLiteral("2"));
        // What stays is the demo's paid advance АВ-0002, net of VAT.
        EXPECT_EQ(scalar(QStringLiteral("SELECT printf('%.2f', ContragentAdvancePayment) FROM "
                                        "fn_GetContragentAdvancePayment('2', '7', 0)")),
                  QStringLiteral("125.00"));
        db.SetGuard(SqlGuardPolicy());
    }
}

}   // namespace WorkOrderPostingTestUnit
