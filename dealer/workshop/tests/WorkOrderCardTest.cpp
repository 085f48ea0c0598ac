// The dealer edition's work order card (860051) against the server program, opened from its list (860050) as the
// demo user of company 2: a part of a line group priced with VAT in an order priced without is brought to the
// order's price basis before the group's wanted total is spread, so the group's lines add up to it to the cent, and
// the server's recalculation of the saved order keeps every figure the card showed; a new work order is numbered
// from its reception; the certified work order is posted from the card once, with no fault in the books.
#include "dealer/workshop/uBrServiceOrderVostrel.h"
#include "dealer/workshop/uEdServiceOrderOfferVostrel.h"
#include "dealer/workshop/uEdServiceOrderVostrel.h"

#include "base/connection/DataModule.h"
#include "base/formbases/BaseBrowseCard.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/formbases/uItemInfo.h"
#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "sales/prepayment/uEdSaleAdvancePayment.h"
#include "testkit/LedgerCheck.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QMap>

#include <vector>

#include <gtest/gtest.h>

namespace WorkOrderCardTestUnit {

class WorkOrderCardTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("dealer-work-order-card"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
    }
    void login()
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    TTestClient &client()
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return *peek;
    }
    QString stored(const QString &select) { return VarToStr(client().Value(select)); }
    std::unique_ptr<TTestClient> peek;
};

TEST_F(WorkOrderCardTest, APartPricedWithVatIsConvertedBeforeItsGroupIsSpreadAndTheServerAgrees)
{
    // The group's part (net 129.92) priced with VAT: 155.90, 129.92 again at the company's two decimals of price.
    ASSERT_EQ(client().S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE D_ServiceOrderLine SET PriceIncludingVAT = 1, UnitPrice = 155.90, OriginalPrice = 155.90, "
                  "VATPercent = 20 WHERE Comp_Id = '2' AND Id = 'SOL-2-1-2'")),
              0);
    login();
    EXPECT_EQ(RequestForm(860050, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrServiceOrderVostrel>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrderVostrel>();
    ASSERT_NE(card, nullptr);
    TDataSet *h = card->cdsMaster;
    TDataSet *l = card->cdsDetail;
    ASSERT_EQ(h->FieldByName(QStringLiteral("PriceIncludingVAT"))->AsInteger(), 0);

    card->acReCalcDocument->Execute();
    Application()->ProcessMessages();
    QMap<QString, QString> shown;
    double group = 0, lines = 0;
    // The parts on their page, the labour on its own; the group spans both.
    EXPECT_EQ(l->RecordCount(), 2);
    EXPECT_EQ(card->cdsDetailSvr->RecordCount(), 2);
    for (TDataSet *d : {l, static_cast<TDataSet *>(card->cdsDetailSvr.get())})
        for (d->First(); !d->Eof(); d->Next()) {
            const QString id = d->FieldByName(QStringLiteral("Id"))->AsString();
            EXPECT_EQ(d->FieldByName(QStringLiteral("PriceIncludingVAT"))->AsInteger(), 0) << id.toStdString();
            EXPECT_EQ(d->FieldByName(QStringLiteral("Type"))->AsInteger() == 3, d == card->cdsDetailSvr.get())
                << id.toStdString();
            const double value = d->FieldByName(QStringLiteral("TotalValue"))->AsFloat();
            shown.insert(id, QString::number(value, 'f', 2));
            if (d->FieldByName(QStringLiteral("LinesDscr_id"))->AsString() == QStringLiteral("LD-2-1")) group += value;
            lines += value;
        }
    ASSERT_EQ(shown.size(), 4);
    ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SOL-2-1-2"))));
    EXPECT_NEAR(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 129.92, 0.00005);
    EXPECT_NEAR(group, 196.93, 0.001);
    EXPECT_NEAR(h->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), lines, 0.001);

    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_TRUE(card->pblSuccessSave);
    for (auto at = shown.cbegin(); at != shown.cend(); ++at)
        EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', TotalValue) || '/' || PriceIncludingVAT FROM "
                                        "D_ServiceOrderLine WHERE Id = '%1'")
                             .arg(at.key())),
                  at.value() + QStringLiteral("/0"))
            << at.key().toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', TotalValue) FROM D_ServiceOrderHeader WHERE Id = 'SO-2-1'")),
              QString::number(lines, 'f', 2));
}

// The rate dialog of the work order: the factor typed recomputes the part lines and the labour page's lines with
// it, each line's local value its value times the factor; the header's totals follow at the save, the local total
// the lines' sum.
TEST_F(WorkOrderCardTest, TheRateDialogRecomputesThePartAndLabourLinesWithTheOneFactor)
{
    login();
    EXPECT_EQ(RequestForm(860050, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrServiceOrderVostrel>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrderVostrel>();
    ASSERT_NE(card, nullptr);
    TDataSet *h = card->cdsMaster;
    ASSERT_DOUBLE_EQ(h->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat(), 1.0);
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *dialog = dynamic_cast<TfChangeCurrencyRate *>(f);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->eFixing->Text(), QStringLiteral("1"));
            dialog->eFixing->SetText(QStringLiteral("2"));
            f->SetModalResult(mrOk);
        },
        QStringLiteral("TfChangeCurrencyRate"));
    card->acSetCurrencyFactorExecute(nullptr);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_DOUBLE_EQ(h->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat(), 2.0);
    int seen = 0;
    double local = 0;
    for (TDataSet *d :
         {static_cast<TDataSet *>(card->cdsDetail.get()), static_cast<TDataSet *>(card->cdsDetailSvr.get())})
        for (d->First(); !d->Eof(); d->Next(), ++seen) {
            const double value = d->FieldByName(QStringLiteral("TotalValue"))->AsFloat();
            EXPECT_NEAR(d->FieldByName(QStringLiteral("TotalValue_LCY"))->AsFloat(), 2 * value, 0.0051)
                << d->FieldByName(QStringLiteral("Id"))->AsString().toStdString();
            local += d->FieldByName(QStringLiteral("TotalValue_LCY"))->AsFloat();
        }
    EXPECT_EQ(seen, 4);
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', TotalValue_LCY) || '/' || printf('%.2f', CurrencyFactor) "
                                    "FROM D_ServiceOrderHeader WHERE Id = 'SO-2-1'")),
              QString::number(local, 'f', 2) + QStringLiteral("/2.00"));
}

// A new work order of a reception (the reception's screen hands it the reception; its contact person checks the
// driver, its odometer is checked against the vehicle's) takes the reception's number and
// the next counter at its first save, with the empty check list; past the setup's maximum the save is refused with
// the message, nothing is written and what was typed stays.
TEST_F(WorkOrderCardTest, ANewWorkOrderIsNumberedFromItsReceptionUpToTheMaximum)
{
    login();
    EXPECT_EQ(RequestForm(860050, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrServiceOrderVostrel>();
    ASSERT_NE(list, nullptr);
    auto newOrder = [&](const QString &complaint) -> TfEdServiceOrderVostrel * {
        list->acInsertRecord->Execute();
        Application()->ProcessMessages();
        auto *card = FindOpenScreen<TfEdServiceOrderVostrel>();
        if (!card) return nullptr;
        TDataSet *h = card->cdsMaster;
        h->FieldByName(QStringLiteral("ServiceMaster_Id"))->SetAsString(QStringLiteral("MSO-2-2"));
        h->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("7"));
        h->FieldByName(QStringLiteral("SrvItem_Id"))->SetAsString(QStringLiteral("АС000001"));
        h->FieldByName(QStringLiteral("CustomerComplain"))->SetAsString(complaint);
        h->FieldByName(QStringLiteral("_Contact_Id"))->SetAsString(QStringLiteral("Петър Колев"));
        TDataSet *l = card->cdsDetail;
        l->Append();
        // The service's business group has no oil filter free: its code and its quantity each bring the item's
        // information up.
        for (int i = 0; i < 2; ++i)
            ui.ExpectModal(
                [](TCustomForm *f) {
                    auto *info = dynamic_cast<TfItemInfo *>(f);
                    ASSERT_NE(info, nullptr);
                    EXPECT_EQ(info->dbeItem->Text(), QStringLiteral("C-00010"));
                    EXPECT_LT(TfItemInfo::FloatValue(info->dbeDivide), 0);
                    f->SetModalResult(mrOk);
                },
                QStringLiteral("TfItemInfo"));
        l->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("C-00010"));
        l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1);
        l->Post();
        return card;
    };
    const QString count =
        QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader WHERE ServiceMaster_Id = 'MSO-2-2'");

    TfEdServiceOrderVostrel *card = newOrder(QStringLiteral("Шум отпред"));
    ASSERT_NE(card, nullptr);
    // The contact person checked the driver.
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("_DriverChecked"))->AsInteger(), 1);
    // An odometer value below the vehicle's warns and is kept; one above it says nothing.
    const double vehicle =
        stored(QStringLiteral("SELECT CounterValue FROM N_SrvItem WHERE Comp_Id = '2' AND Id = 'АС000001'")).toDouble();
    ASSERT_GT(vehicle, 1);
    ui.ExpectMessage(mrOk, QStringLiteral("по-малко от последно въведеното"));
    card->cdsMaster->FieldByName(QStringLiteral("CounterValue"))->SetAsFloat(1);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("CounterValue"))->AsFloat(), 1);
    card->cdsMaster->FieldByName(QStringLiteral("CounterValue"))->SetAsFloat(vehicle + 10);
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_TRUE(card->pblSuccessSave);
    const QString id = card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString(), QStringLiteral("ПР00000002-01"));
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentNo || '|' || _DriverChecked || '|' || CheckData FROM "
                                    "D_ServiceOrderHeader WHERE Id = '%1'")
                         .arg(id)),
              QStringLiteral("ПР00000002-01|1|") + TfEdServiceOrderVostrel::GetCheckXML());
    EXPECT_EQ(TfEdServiceOrderVostrel::GetCheckXML(),
              QStringLiteral("<Document><Row><Col/><Col/><Col/><Col/></Row><Row><Col/><Col/><Col/><Col/></Row>"
                             "<Row><Col/><Col/><Col/><Col/></Row></Document>"));
    card->Close();
    Application()->ProcessMessages();

    // The setup allows one work order a reception: the next one is refused.
    ASSERT_EQ(client().S().ExecuteSQLScript(
                  QStringLiteral("UPDATE C_VostrelDMSSetup SET MaxSrvOrdersPerReception = 1 WHERE Id = '2'")),
              0);
    card = newOrder(QStringLiteral("Втора карта"));
    ASSERT_NE(card, nullptr);
    ui.ExpectMessage(mrOk, QStringLiteral("максималният брой работни карти"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_FALSE(card->pblSuccessSave);
    EXPECT_EQ(stored(count), QStringLiteral("1"));
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("CustomerComplain"))->AsString(),
              QStringLiteral("Втора карта"));
    EXPECT_TRUE(card->cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString().isEmpty());
}

// The card posts its certified work order through the server's posting (on the customer's account): the posted
// order keeps its reception and the books have no fault; posted again it is refused and nothing more is written.
TEST_F(WorkOrderCardTest, TheCertifiedWorkOrderIsPostedFromTheCardOnceAndTheBooksHaveNoFault)
{
    Database books;
    books.Open(tmp->path() + QStringLiteral("/server.db"), QString());
    TLedgerCheck ledger(books);
    login();
    EXPECT_EQ(RequestForm(860050, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrServiceOrderVostrel>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrderVostrel>();
    ASSERT_NE(card, nullptr);
    Variant created;
    QString why;
    EXPECT_TRUE(card->PostOrder(TfEdServiceOrder::pkInvoiceOnAccount, created, why)) << why.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT ServiceMaster_Id || '|' || PostKind || '|' || (Invoice_Id IS NOT NULL) "
                                    "FROM D_PostServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'")),
              QStringLiteral("MSO-2-1|1|1"));
    EXPECT_EQ(ledger.Faults(), QStringList());
    const QString invoices = QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE Comp_Id = '2'");
    const QString before = stored(invoices);
    EXPECT_FALSE(card->PostOrder(TfEdServiceOrder::pkInvoiceOnAccount, created, why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(stored(invoices), before);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// The card's advance and transfer commands refused: nothing opened, nothing moved, the user told why.
//   - two copy templates of the work order into an advance payment: the three-part message, no advance opened;
//   - no advance account in the sales setup: said, and no choice is left pending for a later selection;
//   - no workshop store set up for the order's business group (the demo's): said, no transfer, nothing moved;
//   - the server refusing the transfer (the user may not make transfers): its reason said, nothing moved.
TEST_F(WorkOrderCardTest, TheAdvanceAndTransferCommandsRefusedOpenAndMoveNothing)
{
    const QString moved = QStringLiteral("SELECT group_concat(_QtyAddToTransfer, ' ') FROM D_ServiceOrderLine WHERE "
                                         "Comp_Id = '2' AND Master_Id = 'SO-2-1' AND Type = 1");
    const QString transfers = QStringLiteral("SELECT count(*) FROM D_TransferHeader WHERE Comp_Id = '2'");
    const QString movedBefore = stored(moved), transfersBefore = stored(transfers);
    login();
    EXPECT_EQ(RequestForm(860050, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrServiceOrderVostrel>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrderVostrel>();
    ASSERT_NE(card, nullptr);

    ASSERT_EQ(client().S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id) VALUES "
                  "('CT-860051-11051-2B', '2', 'Втори шаблон', 860051, 11051)")),
              0);
    ui.ExpectMessage(mrOk,
                     QStringLiteral("Не е намерен шаблон за копиране!\nНе е намерен запис в базата или е "
                                    "намерен повече от един!\nМоля, обърнете се към системния администратор"));
    card->acGenerateAdvancePayment->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdSaleAdvancePayment>(), nullptr);

    ASSERT_EQ(client().S().ExecuteSQLScript(
                  QStringLiteral("UPDATE C_SalesSetup SET AdvancePaymentAccount = NULL WHERE Id = '2'")),
              0);
    ui.ExpectMessage(mrOk, QStringLiteral("Не е избрана сметка за авансово плащане"));
    card->acAddAdvancePayment->Execute();
    Application()->ProcessMessages();
    EXPECT_FALSE(card->bAdvanceSelectedRecords);

    // The demo's workshop store and transit group taken out of the setup.
    ASSERT_EQ(client().S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_BusinessGroup SET SrvStoreBG_Id = NULL WHERE Comp_Id = '2' AND Id = '2'; "
                                 "UPDATE C_InventorySetup SET DefaultTransitBG = NULL WHERE Id = '2'")),
              0);
    ui.ExpectMessage(mrOk, QStringLiteral("Не са намерени сервизният склад и транзитният обект"));
    card->acTransferNeededQty->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(moved), movedBefore);
    EXPECT_EQ(stored(transfers), transfersBefore);

    ASSERT_EQ(client().S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO N_BusinessGroup (Id, Comp_Id, Name, IsStore) VALUES ('9', '2', 'Транзит', 0); "
                  "UPDATE N_BusinessGroup SET SrvStoreBG_Id = '1' WHERE Comp_Id = '2' AND Id = '2'; "
                  "UPDATE C_InventorySetup SET DefaultTransitBG = '9' WHERE Id = '2'; "
                  "DELETE FROM N_UserRightsDetail WHERE Comp_Id = '2' AND Master_Id = 'SALES' AND Object_Id IN "
                  "(10410, 10411)")),
              0);
    ui.ExpectMessage(mrOk, QStringLiteral("няма права за създаване на трансфери"));
    card->acTransferNeededQty->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(moved), movedBefore);
    EXPECT_EQ(stored(transfers), transfersBefore);
    EXPECT_EQ(card->cdsDetail->ChangeCount(), 0);

    // The driver not checked: the order's save is refused, and the user is told no transfer was made.
    ASSERT_EQ(client().S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE D_ServiceOrderHeader SET _DriverChecked = 0 WHERE Comp_Id = '2' AND Id = 'SO-2-1'")),
              0);
    card->acRefresh->Execute();
    Application()->ProcessMessages();
    ui.ExpectMessage(mrOk,
                     QStringLiteral("шофьора не са проверени: изберете лицето за контакт!\nТрансферът не е "
                                    "направен"));
    card->acTransferNeededQty->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored(moved), movedBefore);
    EXPECT_EQ(stored(transfers), transfersBefore);
}

// The print after posting: the posted order (10490) prints the company's forms of the posted order (kind "5", whatever
// the sub-document), the sale invoice (10120) the forms of the order's sub-document (kind "2"); the offer's card maps
// its forms the same way.
TEST_F(WorkOrderCardTest, EachPrintFormPrintsItsOwnDocument)
{
    login();
    EXPECT_EQ(RequestForm(860050, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrServiceOrderVostrel>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrderVostrel>();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsMaster->FieldByName(QStringLiteral("DocSubType_Id"))->AsString(), QStringLiteral("130"));
    // The form ids of the print forms the card gives for a form printed.
    auto forms = [](TfEdServiceOrder *c, const QString &form) {
        QStringList out;
        out << c->GetPrintDocumentType(form);
        Variant rows;
        c->GetPrintDocument(rows);
        if (VarIsArray(rows))
            for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i)
                out << VarToStr(rows[i][1]).trimmed() + u'/' + VarToStr(rows[i][4]).trimmed();
        return out;
    };
    const struct {
        const char *form;
        QStringList expected;
    } cases[] = {{"10120", {QStringLiteral("2"), QStringLiteral("10120/2")}},
                 {"10490", {QStringLiteral("5"), QStringLiteral("10490/5")}},
                 {"10491", {QStringLiteral("5"), QStringLiteral("10490/5")}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(forms(card, QString::fromLatin1(c.form)), c.expected);
    }
    EXPECT_EQ(RequestForm(860230, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *offers = FindOpenScreen<TfBaseBrowseCard>();
    ASSERT_NE(offers, nullptr);
    ASSERT_TRUE(offers->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SQ-2-1"))));
    offers->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *offer = FindOpenScreen<TfEdServiceOrderOfferVostrel>();
    ASSERT_NE(offer, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(offer->GetPrintDocumentType(QString::fromLatin1(c.form)), c.expected[0]);
    }
}

// An order type that sells at cost: a part's quantity changed takes its item's unit cost as price (22 for the oil
// filter) with the amounts of the new quantity; an item whose cost is 0 keeps its price. The free quantity is
// checked as on any order.
TEST_F(WorkOrderCardTest, AnOrderTypeSellingAtCostPricesAPartAtItsUnitCost)
{
    ASSERT_EQ(client().S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE D_ServiceOrderHeader SET ServiceOrderType_Id = 'ВЪТР' WHERE Comp_Id = '2' AND Id = 'SO-2-1';"
                  "UPDATE N_Item SET UnitCost = 0 WHERE Comp_Id = '2' AND Id = 'C-00004';")),
              0);
    login();
    EXPECT_EQ(RequestForm(860050, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrServiceOrderVostrel>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrderVostrel>();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsMaster->FieldByName(QStringLiteral("SrvType_SaleWithUnitCost"))->AsInteger(), 1);
    TDataSet *l = card->cdsDetail;
    const struct {
        const char *line;
        double price;
    } cases[] = {{"SOL-2-1-1", 22.0}, {"SOL-2-1-2", 129.92}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(c.line))));
        l->Edit();
        // Three are more than the business group has free: the item's information comes up and changes nothing.
        ui.ExpectModal(
            [](TCustomForm *f) {
                ASSERT_NE(dynamic_cast<TfItemInfo *>(f), nullptr);
                f->SetModalResult(mrOk);
            },
            QStringLiteral("TfItemInfo"));
        l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(3);
        l->Post();
        Application()->ProcessMessages();
        ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(c.line))));
        EXPECT_NEAR(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), c.price, 0.00005);
        EXPECT_NEAR(l->FieldByName(QStringLiteral("Quantity_Base"))->AsFloat(), 3, 0.00005);
        EXPECT_NEAR(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(),
                    c.price * 3 * (1 - l->FieldByName(QStringLiteral("LineDiscount"))->AsFloat() / 100), 0.0051);
    }
}

}   // namespace WorkOrderCardTestUnit

namespace WorkOrderCardTestUnit {

// The header's rules are the workshop card's, run once for both pages. Opened with no invoiced customer, of the
// order type given, a part line and a labour line at a price of 1: the invoiced customer typed asks Question once,
// answered Answer, after which the part and the labour line have the prices given (1: kept).
class WorkOrderHeaderRulesTest : public WorkOrderCardTest {
protected:
    TfEdServiceOrderVostrel *card = nullptr;
    void invoicedCustomerTyped(const char *Type, const QString &Question, TModalResult Answer, double Part,
                               double Labour)
    {
        ASSERT_EQ(client().S().ExecuteSQLScript(
                      QStringLiteral("UPDATE D_ServiceOrderHeader SET ServiceOrderType_Id = '%1', InvToContragent_Id = "
                                     "NULL WHERE Comp_Id = '2' AND Id = 'SO-2-1';")
                          .arg(QString::fromUtf8(Type))),
                  0);
        login();
        EXPECT_EQ(RequestForm(860050, {so_Normal}), 0);
        Application()->ProcessMessages();
        auto *list = FindOpenScreen<TfBrServiceOrderVostrel>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        card = FindOpenScreen<TfEdServiceOrderVostrel>();
        ASSERT_NE(card, nullptr);
        TDataSet *h = card->cdsMaster;
        ASSERT_TRUE(h->FieldByName(QStringLiteral("InvToContragent_Id"))->IsNull());
        ASSERT_EQ(card->cdsDetailSvr->RecordCount(), 2);
        for (const auto &[d, id] : lines()) {
            ASSERT_TRUE(d->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(id))));
            d->Edit();
            d->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(1.0);
            d->FieldByName(QStringLiteral("OriginalPrice"))->SetAsFloat(1.0);
            d->Post();
        }
        shownBefore = int(ui.ShownOf(TShownKind::MessageBox).size());
        ui.ExpectMessage(Answer, Question);
        if (h->State() == dsBrowse) h->Edit();
        h->FieldByName(QStringLiteral("InvToContragent_Id"))->SetAsString(QStringLiteral("7"));
        Application()->ProcessMessages();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(int(ui.ShownOf(TShownKind::MessageBox).size()), shownBefore + 1);
        EXPECT_NEAR(price(0), Part, 0.00005);
        EXPECT_NEAR(price(1), Labour, 0.00005);
    }
    // The part line SOL-2-1-1 on its page and the labour line SOL-2-1-3 on the labour page.
    std::vector<std::pair<TDataSet *, const char *>> lines()
    {
        return {{card->cdsDetail.get(), "SOL-2-1-1"}, {card->cdsDetailSvr.get(), "SOL-2-1-3"}};
    }
    double price(int Line)
    {
        const auto [d, id] = lines()[Line];
        EXPECT_TRUE(d->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(id))));
        return d->FieldByName(QStringLiteral("UnitPrice"))->AsFloat();
    }
    int shownBefore = 0;
};

// The invoiced customer's question refused keeps both lines' prices; the sub-type typed then asks
// queReCalculateDiscount once and Yes prices the part and the labour line again.
TEST_F(WorkOrderHeaderRulesTest, TheCustomerAndTheSubTypeAskOnceForBothPages)
{
    invoicedCustomerTyped("РЕМ", QStringLiteral("При промяна на контрагент"), mrNo, 1.0, 1.0);
    ASSERT_NE(card, nullptr);
    ui.ExpectMessage(mrYes, QStringLiteral("отстъпките"));
    card->cdsMaster->FieldByName(QStringLiteral("DocSubType_Id"))->SetAsString(QStringLiteral("131"));
    Application()->ProcessMessages();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(int(ui.ShownOf(TShownKind::MessageBox).size()), shownBefore + 2);
    EXPECT_NEAR(price(0), 31.90, 0.00005);
    EXPECT_NEAR(price(1), 30.0, 0.00005);
    card->acCancel->Execute();
    Application()->ProcessMessages();
}

// An order type that sells at cost: the invoiced customer asks queReCalculateDiscount once, and Yes prices the part at
// its item's cost (22) while the labour line keeps its price.
TEST_F(WorkOrderHeaderRulesTest, AtUnitCostTheCustomerAsksOnceAndPricesThePartAtCost)
{
    invoicedCustomerTyped("ВЪТР", QStringLiteral("отстъпките"), mrYes, 22.0, 1.0);
    ASSERT_NE(card, nullptr);
    card->acCancel->Execute();
    Application()->ProcessMessages();
}

}   // namespace WorkOrderCardTestUnit
