// The sale order card against the real application server: the quantity each operation takes of a line; a shipment
// saves the quantities and, with no order buffer to take them, says that the copy template is missing and keeps the
// order open; an invoicing hands the order to a new sale document with the lines it takes and closes; a locked order
// is neither edited nor deleted, and is reopened only with the right to change attributes; locking stamps the time;
// an ECOD order file fills a new order (its customer and delivery address by their location numbers, its items by
// their EANs) and its faults are told without losing what was typed.
#include "sales/documents/uEdSale.h"
#include "sales/documents/uEdSaleOrder.h"

#include "appserver/db/Database.h"
#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace SaleOrderTestUnit {

namespace {

using Op = TfEdSaleOrder::TOrderOperation;

class SaleOrderTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("sale-order")); }
    void TearDown() override
    {
        FreeScreens();
        ScreenServerTest::TearDown();
    }
    TfEdSaleOrder *open(const QString &id, const char *user = "DEMO", const char *password = "demo")
    {
        login(user, password, "1");
        if (HasFatalFailure()) return nullptr;
        EXPECT_EQ(RequestForm(10171, {so_Normal},
                              FilterRows().Where(QStringLiteral("D_SaleHeader.Id"), QStringLiteral("="), id)),
                  0);
        auto *o = FindOpenScreen<TfEdSaleOrder>();
        EXPECT_NE(o, nullptr);
        if (o) EXPECT_EQ(o->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), id);
        return o;
    }
    QString stored(const QString &select)
    {
        Database db;
        db.Open(server->DbPath());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
    // The company without a copy template into the order buffer: the order card's own fallbacks.
    void dropBufferTemplates()
    {
        Database db;
        db.Open(server->DbPath());
        db.ExecScript(QStringLiteral("DELETE FROM S_CopyDocTemplateLine WHERE Master_Id IN (SELECT Id FROM "
                                     "S_CopyDocTemplateHeader WHERE TrgForm_Id = 10551); DELETE FROM "
                                     "S_CopyDocTemplateHeader WHERE TrgForm_Id = 10551"));
    }
    QStringList storedColumn(const QString &select)
    {
        Database db;
        db.Open(server->DbPath());
        QStringList out;
        for (const auto &row : db.Query(select).rows) out << VarToStr(row.value(0));
        return out;
    }
    // The shipment choice answered with an option.
    void chooseOption(int option)
    {
        ui.ExpectModal(
            [option](TCustomForm *f) {
                auto *d = dynamic_cast<TfSelectOption *>(f);
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->rgOptions->Items()->Count(), 3);
                d->rgOptions->SetItemIndex(option);
                f->SetModalResult(option < 0 ? mrCancel : 1);
            },
            QStringLiteral("TfSelectOption"));
    }
    static QString text(TDataSet *ds, const char *f) { return ds->FieldByName(QString::fromLatin1(f))->AsString(); }
};

}   // namespace

// The Part's table of operations over lines of every kind: R = Quantity - Shipped - Rejected, never below 0.
TEST(SaleOrderQuantities, EachOperationTakesItsQuantityOfALine)
{
    struct Case {
        unsigned char op;
        int type;
        double qty, shipped, invoiced, rejected, free, stock, expected;
    } cases[] = {
        // Quantity 10, shipped 4, rejected 1, free 3: R = 5.
        {Op::opShipFree, 1, 10, 4, 0, 1, 3, 0, 3},
        {Op::opShipAll, 1, 10, 4, 0, 1, 3, 0, 5},
        {Op::opShipFree, 2, 10, 4, 0, 1, 3, 0, 0},
        {Op::opShipAndInvoiceFree, 2, 10, 4, 0, 1, 3, 0, 3},
        // Stock options: the business group's stock caps an item line; without stock 0.
        {Op::opShipStock, 1, 10, 4, 0, 1, 0, 2, 2},
        {Op::opShipStock, 1, 10, 4, 0, 1, 0, 0, 0},
        {Op::opShipStock, 2, 10, 0, 0, 0, 0, 50, 0},
        {Op::opShipAndInvoiceStock, 2, 10, 4, 0, 1, 0, 0, 5},
        {Op::opShipAndInvoiceStock, 1, 10, 4, 0, 1, 0, 9, 5},
        // Returns: shipped less invoiced, never negative.
        {Op::opReturn, 1, 10, 4, 1, 0, 0, 0, 3},
        {Op::opReturn, 1, 10, 2, 5, 0, 0, 0, 0},
        {Op::opReject, 2, 10, 4, 0, 1, 0, 0, 5},
        // Invoicing: an item what was shipped and not invoiced; any other line what is neither invoiced nor rejected.
        {Op::opInvoice, 1, 10, 4, 1, 1, 0, 0, 3},
        {Op::opInvoice, 2, 10, 0, 2, 1, 0, 0, 7},
        {Op::opReturnAndReject, 2, 10, 0, 2, 1, 0, 0, 7},
        {Op::opShipAndInvoiceAll, 2, 10, 4, 0, 1, 0, 0, 5},
        {Op::opShipAll, 1, 10, 8, 0, 3, 0, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(
            TfEdSaleOrder::CalculatedQuantity(c.op, c.type, c.qty, c.shipped, c.invoiced, c.rejected, c.free, c.stock),
            c.expected)
            << "operation " << int(c.op) << ", type " << c.type;
    const std::pair<unsigned char, unsigned char> handed[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                                              {5, 0}, {6, 4}, {7, 5}, {8, 0}, {9, 4}};
    for (const auto &[op, to] : handed) EXPECT_EQ(TfEdSaleOrder::HandedOperation(op), to) << int(op);
}

TEST_F(SaleOrderTest, AShipmentSavesTheQuantitiesAndWithoutABufferTemplateKeepsTheOrderOpen)
{
    dropBufferTemplates();
    auto *o = open(QStringLiteral("SO-1-0001"));
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->cdsDetail->RecordCount(), 3);
    // Option 3, the ordered quantities: the items' rest (20 - 5 shipped, 10), nothing of the transport line.
    chooseOption(2);
    ui.ExpectMessage(mrOk, QStringLiteral("шаблон за копиране"));
    o->acShipment->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(storedColumn(QStringLiteral("SELECT CalculatedQTY FROM D_SaleLine WHERE Master_Id = 'SO-1-0001' "
                                          "ORDER BY Line_No")),
              (QStringList{"15", "10", "0"}));
    EXPECT_EQ(FindOpenScreen<TfEdSaleOrder>(), o);
    EXPECT_EQ(FindOpenScreen<TfEdSale>(), nullptr);

    // Option 1, the free quantities: each item's stock in the business group beyond the other open orders' rest.
    o->cdsDetail->First();
    const double free1 = o->cdsDetail->FieldByName(QStringLiteral("FreeQty"))->AsFloat();
    o->cdsDetail->Next();
    const double free2 = o->cdsDetail->FieldByName(QStringLiteral("FreeQty"))->AsFloat();
    chooseOption(0);
    ui.ExpectMessage(mrOk, QStringLiteral("шаблон за копиране"));
    o->acShipment->Execute();
    const QStringList taken = storedColumn(
        QStringLiteral("SELECT CalculatedQTY FROM D_SaleLine WHERE Master_Id = 'SO-1-0001' ORDER BY Line_No"));
    ASSERT_EQ(taken.size(), 3);
    EXPECT_DOUBLE_EQ(taken[0].toDouble(), std::min(15.0, free1));
    EXPECT_DOUBLE_EQ(taken[1].toDouble(), std::min(10.0, free2));
    EXPECT_EQ(taken[2], "0");

    // Cancelling the choice saves nothing.
    const QString before = stored(QStringLiteral("SELECT C_Datetime FROM D_SaleHeader WHERE Id = 'SO-1-0001'"));
    chooseOption(-1);
    o->acShipment->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT C_Datetime FROM D_SaleHeader WHERE Id = 'SO-1-0001'")), before);
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

TEST_F(SaleOrderTest, InvoicingHandsTheOrderToANewSaleDocumentWithTheLinesItTakes)
{
    dropBufferTemplates();
    auto *o = open(QStringLiteral("SO-1-0001"));
    ASSERT_NE(o, nullptr);
    ui.ExpectMessage(mrOk, QStringLiteral("фактурирате"));
    o->acInvoice->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // The cement's 5 shipped and not invoiced, nothing of the glue, the transport line whole.
    EXPECT_EQ(storedColumn(QStringLiteral("SELECT CalculatedQTY FROM D_SaleLine WHERE Master_Id = 'SO-1-0001' "
                                          "ORDER BY Line_No")),
              (QStringList{"5", "0", "1"}));
    auto *sale = FindOpenScreen<TfEdSale>();
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->cdsMaster->State(), dsInsert);
    EXPECT_EQ(text(sale->cdsMaster, "Contragent_Id"), "1");
    EXPECT_EQ(text(sale->cdsMaster, "N_Contragent_Code"), "K-0001");
    QStringList lines;
    for (sale->cdsDetail->First(); !sale->cdsDetail->Eof(); sale->cdsDetail->Next())
        lines << text(sale->cdsDetail, "Code") + "=" + text(sale->cdsDetail, "Quantity");
    EXPECT_EQ(lines, (QStringList{"A-1001=5", "703=1"}));
    EXPECT_TRUE(o->prvCalledBuffer);
    EXPECT_TRUE(ui.Failures().isEmpty()) << ui.Failures().join('|').toStdString();
}

TEST_F(SaleOrderTest, ALockedOrderIsNeitherEditedNorDeletedNorReopenedByASeller)
{
    auto *o = open(QStringLiteral("SO-1-0002"));
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->CheckDataModification(true, false, false));
    EXPECT_FALSE(o->CheckDataModification(false, true, false));
    EXPECT_FALSE(o->acDeleteRecord->Enabled());
    // The handler itself refuses too, and reads the order again.
    ui.ExpectMessage(mrOk, QStringLiteral("заключена"));
    o->acDeleteRecordExecute(o->acDeleteRecord.get());
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id = 'SO-1-0002'")), "1");
    // A seller lacks the right to change attributes: told, nothing changes.
    try {
        o->acUnLockOrderExecute(nullptr);
        ADD_FAILURE() << "reopened without the right";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("10171"))) << e.Message().toStdString();
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT DocStatus FROM D_SaleHeader WHERE Id = 'SO-1-0002'")), "1");
}

TEST_F(SaleOrderTest, TheAdministratorReopensALockedOrder)
{
    auto *o = open(QStringLiteral("SO-1-0002"), "SYSADMIN", "admin");
    ASSERT_NE(o, nullptr);
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    o->acUnLockOrder->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT DocStatus FROM D_SaleHeader WHERE Id = 'SO-1-0002'")), "0");
    EXPECT_TRUE(o->CheckDataModification(true, false, false));
    EXPECT_FALSE(o->pblStatusChange);
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

TEST_F(SaleOrderTest, LockingStampsTheTimeAndNewLinesShipWhatTheyOrder)
{
    auto *o = open(QStringLiteral("SO-1-0001"));
    ASSERT_NE(o, nullptr);
    // A new line ships what it orders; a shipped line keeps its quantity to ship.
    o->cdsDetail->Append();
    o->cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A-2001"));
    o->cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(4);
    EXPECT_EQ(o->cdsDetail->FieldByName(QStringLiteral("QtyToShip"))->AsFloat(), 4);
    o->cdsDetail->Post();
    ASSERT_TRUE(o->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SOL-1-0001")), {}));
    o->cdsDetail->Edit();
    // 20 ordered, 5 shipped, 15 to ship: below what was shipped and is to ship is refused and changes nothing.
    EXPECT_ANY_THROW(o->cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(18));
    EXPECT_EQ(o->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 20);
    o->cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(25);
    EXPECT_EQ(o->cdsDetail->FieldByName(QStringLiteral("QtyToShip"))->AsFloat(), 15);
    EXPECT_ANY_THROW(o->cdsDetail->FieldByName(QStringLiteral("QtyToShip"))->SetAsFloat(21));
    o->cdsDetail->FieldByName(QStringLiteral("QtyToShip"))->SetAsFloat(20);
    EXPECT_EQ(o->cdsDetail->FieldByName(QStringLiteral("QtyToShip_base"))->AsFloat(), 20);
    o->cdsDetail->Post();

    EXPECT_TRUE(o->cdsMaster->FieldByName(QStringLiteral("AutoOrderStartDate"))->IsNull());
    o->cdsMaster->FieldByName(QStringLiteral("DocStatus"))->SetAsInteger(1);
    EXPECT_FALSE(o->cdsMaster->FieldByName(QStringLiteral("AutoOrderStartDate"))->IsNull());
    o->acSave->Execute();
    EXPECT_TRUE(o->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT DocStatus || '/' || (AutoOrderStartDate IS NOT NULL) FROM D_SaleHeader "
                                    "WHERE Id = 'SO-1-0001'")),
              "1/1");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleLine WHERE Master_Id = 'SO-1-0001'")), "4");
    EXPECT_FALSE(o->CheckDataModification(true, false, false));
}

TEST_F(SaleOrderTest, AnECODFileFillsANewOrderAndItsFaultsAreToldWithoutLosingWhatWasTyped)
{
    auto *o = open(QStringLiteral("SO-1-0001"));
    ASSERT_NE(o, nullptr);
    o->acInsertRecord->Execute();
    ASSERT_EQ(o->cdsMaster->State(), dsInsert);
    o->cdsMaster->FieldByName(QStringLiteral("Comment"))->SetAsString(QStringLiteral("написано на ръка"));

    // An empty file: said, the typed comment stays, the card stays open.
    ui.ExpectMessage(mrOk, QStringLiteral("не съдържа"));
    EXPECT_FALSE(o->LoadECOD(QByteArray()));
    EXPECT_EQ(text(o->cdsMaster, "Comment"), "написано на ръка");
    EXPECT_EQ(o->cdsMaster->State(), dsInsert);

    // No Order-Lines: the header's values set, then the lines' fault told.
    const QByteArray noLines = R"(<Document-Order><Order-Header><OrderNumber>E-1</OrderNumber>
        <OrderDate>2024-06-20</OrderDate><ExpectedDeliveryDate>2024-06-25</ExpectedDeliveryDate>
        <Remarks>ECOD</Remarks></Order-Header><Order-Parties><Buyer><ILN>3800000000017</ILN></Buyer>
        <DeliveryPoint><ILN>3800000000024</ILN></DeliveryPoint></Order-Parties></Document-Order>)";
    ui.ExpectMessage(mrOk, QStringLiteral("Order-Lines"));
    EXPECT_FALSE(o->LoadECOD(noLines));
    EXPECT_EQ(text(o->cdsMaster, "ContragentOrderNo"), "E-1");
    EXPECT_EQ(text(o->cdsMaster, "Contragent_Id"), "1");
    EXPECT_FALSE(text(o->cdsMaster, "DeliveryAddress_ID").isEmpty());
    EXPECT_EQ(o->cdsDetail->RecordCount(), 0);

    // An envelope holding the order: a known EAN becomes an item line, an unknown one a line of its code and the
    // buyer's code, a quantity that is no number 0 and named.
    const QByteArray envelope = R"(<Envelope><Document-Order><Order-Header><OrderNumber>E-2</OrderNumber>
        <OrderDate>2024-06-21</OrderDate></Order-Header><Order-Lines>
        <Line><Line-Item><EAN>3800123450019</EAN><OrderedQuantity>12.5</OrderedQuantity>
          <BuyerItemCode>B-1</BuyerItemCode></Line-Item></Line>
        <Line><Line-Item><EAN>1111111111111</EAN><OrderedQuantity>3</OrderedQuantity>
          <BuyerItemCode>B-2</BuyerItemCode></Line-Item></Line>
        <Line><Line-Item><EAN>3800123450033</EAN><OrderedQuantity>три</OrderedQuantity></Line-Item></Line>
        </Order-Lines></Document-Order></Envelope>)";
    ui.ExpectMessage(mrOk, QStringLiteral("три"));
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    EXPECT_TRUE(o->LoadECOD(envelope));
    EXPECT_EQ(o->ECODBadQuantities, QStringList{QStringLiteral("3800123450033: \"три\"")});
    EXPECT_EQ(text(o->cdsMaster, "ContragentOrderNo"), "E-2");
    QStringList lines;
    for (o->cdsDetail->First(); !o->cdsDetail->Eof(); o->cdsDetail->Next())
        lines << text(o->cdsDetail, "Type") + "|" + text(o->cdsDetail, "Code") + "|" + text(o->cdsDetail, "Quantity") +
                "|" + text(o->cdsDetail, "Description2");
    EXPECT_EQ(lines, (QStringList{"1|A-1001|12.5|", "0|1111111111111|3|B-2", "1|A-2001|0|"}));

    // A date that is no date: the whole command is told as not completed.
    ui.ExpectMessage(mrOk, QStringLiteral("2024/06/21"));
    EXPECT_FALSE(o->LoadECOD(R"(<Document-Order><Order-Header><OrderDate>2024/06/21</OrderDate></Order-Header>
        </Document-Order>)"));
    EXPECT_EQ(ui.PendingExpectations(), 0);

    o->acSave->Execute();
    EXPECT_TRUE(o->pblSuccessSave);
    const QString id = text(o->cdsMaster, "Id");
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentType || '/' || Contragent_Id || '/' || DocSubType_Id || '/' || "
                                    "Series_Id FROM D_SaleHeader WHERE Id = '%1'")
                         .arg(id)),
              "1/1/120/ORD");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleLine WHERE Master_Id = '%1'").arg(id)), "3");
}

// The demo orders of both companies, open and locked, read through the server's order status function.
TEST_F(SaleOrderTest, BothCompaniesHaveOpenAndLockedOrders)
{
    for (const char *company : {"1", "2"})
        EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(DocStatus) FROM (SELECT DISTINCT DocStatus FROM "
                                        "D_SaleHeader WHERE Comp_Id = '%1' AND DocumentType = 1 ORDER BY 1)")
                             .arg(QString::fromLatin1(company))),
                  "0,1")
            << company;
}

}   // namespace SaleOrderTestUnit

namespace SaleOrderTestUnit {

// Every text the order card fetches by key has a text: the server's in the session's language, else the client's
// built-in one.
TEST_F(SaleOrderTest, EveryMessageKeyOfTheCardHasItsText)
{
    login();
    const char *keys[] = {"str_ShipOptions",
                          "str_Shipment",
                          "que_ConfirmReturnOrder",
                          "que_ConfirmRejectOrder",
                          "que_ConfirmInvoiceOrder",
                          "que_ConfirmShipInvoiceOrder",
                          "que_ConfirmReturnAndRejectOrder",
                          "queChangeContragent",
                          "msg_SaleOrderDocStatus",
                          "err_EditPropsRightNotAllowed",
                          "msg_OperSuccess",
                          "msg_OperNotCompleted",
                          "err_NotFountCopyTemplate",
                          "err_NoUniqueRecord",
                          "inf_CallSystemAdministrator",
                          "err_ECODLoadXMLDataFromFile",
                          "err_ECODLoadXMLHeaderInfo",
                          "err_ECODLoadXMLPartiesInfo",
                          "err_ECODLoadXMLLinesInfo",
                          "err_NoContragentByEcode",
                          "err_SaveBeforePostQuestion",
                          "err_NoPackageDeclare"};
    for (const char *key : keys) {
        const QString t = MessageTextOr(QString::fromLatin1(key), BuiltInText(QString::fromLatin1(key)));
        EXPECT_FALSE(t.trimmed().isEmpty()) << key;
    }
    // Three options for the shipment's choice; the lock's refusal in Bulgarian.
    EXPECT_EQ(MessageTextOr(QStringLiteral("str_ShipOptions"), QString()).split(u',').size(), 3);
    EXPECT_TRUE(
        MessageTextOr(QStringLiteral("msg_SaleOrderDocStatus"), QString()).contains(QStringLiteral("заключена")));
}

}   // namespace SaleOrderTestUnit
